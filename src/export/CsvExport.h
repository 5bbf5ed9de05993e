#pragma once
// The CSV file of the day: one line per race with its date, venue, race number and head count,
// then every horse's name, win odds and rating.

#include "eval/RaceEvaluation.h"

#include <string>
#include <string_view>

namespace zv {

std::string CsvFilter(); // "CSVファイル(*.CSV)|*.CSV"

// The race's line: year, month, day, venue name, race number, runner count N, then name, odds
// text and rating ("#0.0" of tenths) of horses 1 to N. Fields are not quoted, except a horse name
// holding a comma or a double quote, which is quoted as spreadsheets expect (a data service name
// never holds one; unquoted it would shift every later field of the line).
std::string CsvRaceLine(std::string_view headerLine, const RaceEvaluation& evaluation);

} // namespace zv
