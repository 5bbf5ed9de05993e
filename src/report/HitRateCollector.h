#pragma once
// Gathers a hit-rate report one race day at a time, so a season never sits in memory whole:
// per day it keeps only what the tool said of each runner and each past run's result.

#include "dataset/RaceDay.h"
#include "eval/PastPerformance.h"
#include "report/HitRateReport.h"
#include "view/RaceView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace zv {

struct ReportPeriod {
    int fromYmd = 0; // YYYYMMDD; 0: open
    int toYmd = 0;
    bool contains(int ymd) const {
        return (fromYmd == 0 || ymd >= fromYmd) && (toYmd == 0 || ymd <= toYmd);
    }
};

// The history store's first row for a horse on a day, or none.
using HistoryRowLookup = std::function<std::optional<HistoryRow>(int horseCode, int ymd)>;

class HitRateCollector {
public:
    explicit HitRateCollector(ReportPeriod period = {}) : period_(period) {}

    // One loaded race day, in any order: every race is evaluated as the grid shows it (what the
    // tool said of each runner, its race's pattern, its mark and GAP flag), and every past run
    // of every runner gives a result. `options.history` is not used.
    void AddDay(const RaceDay& day, const RaceViewOptions& options);

    // A day that could not be read; it is listed in the report.
    void AddNotice(std::string notice) { notices_.push_back(std::move(notice)); }

    // Joins results with what the tool said: the history row of the horse and day when
    // `history` has one, else the evaluation of that day when it was added.
    HitRateReport Finish(const HistoryRowLookup& history = {}) const;

private:
    struct Said {
        int ratingRank = 0;
        int oddsRank = 0;
        Pattern pattern = Pattern::None;
        int markPosition = 0; // 1 … 6, 0 unmarked
        bool gap = false;
    };
    struct Outcome {
        int finish = 0; // 1 … 18, 31 … 35, 0 none
    };
    static std::uint64_t Key(int horseCode, int ymd) {
        return (std::uint64_t(std::uint32_t(horseCode)) << 32) | std::uint32_t(ymd);
    }

    ReportPeriod period_;
    int daysRead_ = 0;
    std::unordered_map<std::uint64_t, Said> said_;
    std::unordered_map<std::uint64_t, Outcome> outcomes_;
    std::vector<std::string> notices_;
};

} // namespace zv
