#pragma once
// The external index file (".idx"): the ZV index of every horse of the day for the betting tools.
// Comma-separated, no quoting: "ZV", then per horse venue code, YYYYMMDD, race number, horse
// number, horse name, ZV index (empty when 0).

#include "eval/RaceEvaluation.h"

#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr const char* kExternalIndexFirstLine = "ZV";
std::string ExternalIndexFilter(); // "外部指数ファイル(*.idx)|*.idx"

// Appends one line per entry of the race, in horse-number order.
void AppendExternalIndexLines(std::vector<std::string>& lines, std::string_view headerLine,
                              const RaceEvaluation& evaluation);

} // namespace zv
