#pragma once
// The popularity entry mode: the ranks typed into column 6 of the race grid, their effect on the
// odds ranks, marks and picks of the shown race, and the per-day file that keeps them
// ("UserOdds/YYYYMMDD.ods", one profile section per race, key "OddsRank").

#include "dataset/RaceHeader.h"
#include "dataset/Result.h"
#include "view/RaceView.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The drop-down items of column 6: an empty item, then "1位" … "<rows>位".
std::vector<std::string> UserOddsChoices(int rows);

// The column-6 cell of a chosen item: empty for the empty item, else the item in a centred
// paragraph below a line break.
std::string UserOddsRankCell(std::string_view choice);

// The rank a column-6 cell holds: the number between the end of its first paragraph tag and
// "位"; 0 when the cell has no "位" (an R index cell), no paragraph tag, or no number there.
int RankFromCell(std::string_view cell);

// The file name of a day: YYYYMMDD from the date text "YYYY/MM/DD…" + ".ods".
std::string UserOddsFileName(std::string_view dateText);

// The section of a race: venue name + two-character race number + "R" (中山11R).
std::string UserOddsSectionName(const RaceHeader& header);

// The file after writing a race's ranks (horse-number order) into its section: the section's
// "OddsRank" line is replaced, or added; other sections and lines stay as they were. `file` is
// the current content (empty when there is no file).
std::string WriteUserOddsSection(std::string_view file, std::string_view section,
                                 const std::vector<int>& ranks);

// The ranks stored for a race, none when the file has no such section or key. A value list
// whose count differs from `runnerCount`, or a value that is not a rank from 0 to
// `runnerCount`, is an error with the message the user sees; `fileLabel` names the file in it.
Result<std::optional<std::vector<int>>> ReadUserOddsSection(std::string_view file,
                                                            std::string_view section,
                                                            int runnerCount,
                                                            std::string_view fileLabel);

// The ranks entered in the mode are kept per row apart from the cells (horse-number order): a
// rank 1 … rows, 0 where nothing was chosen yet (the row keeps the cell the race was shown
// with, an R index cell in a race with odds), kClearedRank where the empty item was chosen.
inline constexpr int kClearedRank = -1;

// Whether every row has a rank: only then are the ranks stored and applied.
bool AllRanksEntered(const std::vector<int>& entered);

// The shown race in the mode, made anew from the race as delivered at every choice, so that
// nothing of an unfinished entry stays behind: column 6 shows each entered rank as the
// drop-down leaves it and is empty where the entry was cleared. Once every row has a rank, the
// race is evaluated again with the ranks standing in for its odds ranks (RaceViewWithPublicRanks):
// the O順位 column shows them, and the O and ZV indices, pattern, marks, GAP horses and picks
// follow; until then, and after leaving the mode, the race is shown as delivered.
RaceView UserOddsEntryView(const RaceDay& day, const RaceView& delivered,
                           const std::vector<int>& entered);

} // namespace zv
