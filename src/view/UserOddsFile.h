#pragma once
// The popularity file of a day in the program folder (UserOdds/YYYYMMDD.ods): the ranks entered by
// hand for each race, one section per race. Reading and writing it; the section format is in
// view/UserOdds.h.

#include "dataset/RaceDay.h"
#include "dataset/Result.h"

#include <string>
#include <vector>

namespace zv {

// programFolder + "UserOdds/" + the day's file name.
std::string UserOddsFilePath(const std::string& programFolder, const RaceHeader& header);

// The ranks stored for the race of `header` with `runnerCount` runners, in horse-number order;
// empty when none are stored (no file, no section). A stored 0 (written by an earlier version for
// a row that had no rank) is a row still to be entered. A file that cannot be read or a section
// that is not valid is an error with the message the user sees.
Result<std::vector<int>> LoadUserOdds(const std::string& programFolder, const RaceHeader& header,
                                      int runnerCount);

// Writes the race's ranks into its section, the other sections kept; through a temporary file,
// so that a failed write never leaves half a file. The folder is made when missing.
Result<bool> StoreUserOdds(const std::string& programFolder, const RaceHeader& header,
                           const std::vector<int>& ranks);

} // namespace zv
