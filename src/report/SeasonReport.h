#pragma once
// The hit-rate report over a folder of race days: the edge that reads them one after another.

#include "report/HitRateCollector.h"

#include <functional>
#include <string>
#include <vector>

namespace zv {

// A race day of a season folder: a folder holding the data set files, or a data service
// archive (its companion odds archive beside it comes along and is not a day of its own).
struct SeasonDay {
    std::string path;
    bool archive = false;
};

// The days in `folder`: the folder itself when it holds a data set, its subfolders that hold
// one, and its ".lzh" archives; in name order.
std::vector<SeasonDay> ListSeasonDays(const std::string& folder);

// What the report says when `folder` gives no day, and when none of its days could be read
// (UTF-8; the program and zv-cli show the same words).
std::string NoSeasonDaysMessage(const std::string& folder);
inline constexpr const char* kNoSeasonDayReadMessage = "読める開催日がありませんでした";

struct SeasonCallbacks {
    std::function<void(int done, int total)> progress; // after each day; may be empty
    std::function<bool()> shouldStop;                  // asked before each day; may be empty
};

// Reads every day (archives are extracted into a temporary folder that is removed afterwards)
// into a collector and joins it with `history` (may be empty). A day that cannot be read is
// listed in the report's notices and the others go on. Stopped: the days read so far count.
HitRateReport ReportSeason(const std::vector<SeasonDay>& days, ReportPeriod period,
                           const HistoryRowLookup& history, const SeasonCallbacks& callbacks = {});

// The lookup over an open history store: the first row of the horse on the day. A failed query
// counts as no row; the first failure's words go to `firstFailure` when given.
class HistoryStore;
HistoryRowLookup MakeHistoryRowLookup(HistoryStore& store, std::string* firstFailure = nullptr);

} // namespace zv
