#pragma once
// File names built from the date of a loaded day's first race (its date text "YYYY/MM/DD…").

#include "dataset/RaceDay.h"

#include <string>

namespace zv {

// YYMMDD: bytes 3-4, 6-7 and 9-10 of the first race's date text; empty without races.
std::string ShortDayDigits(const RaceDay& day);
// YYYYMMDD: bytes 1-4, 6-7 and 9-10 of the same text; empty without races.
std::string LongDayDigits(const RaceDay& day);
// The day's GAP data file: "Gap/" + YYMMDD + ".gap" below the program folder.
std::string DayGapFilePath(const std::string& programFolder, const RaceDay& day);
// The proposed name of a whole-day export: "zv" + YYMMDD + extension (".kmi", ".idx", ".csv").
std::string WholeDayFileName(const RaceDay& day, const std::string& extension);
// The proposed name of the GAP horses' buy-ticket file: "gap" + the last six digits + ".kmi".
std::string GapTicketFileName(const std::string& yyyymmdd);

} // namespace zv
