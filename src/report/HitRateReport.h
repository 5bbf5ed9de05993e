#pragma once
// How the tool's own ranks, marks and GAP horses fared: the runs it rated, joined with their
// results as later race days report them in the horses' past runs.
//
// A run is one horse on one day. What the tool said of it comes from the history store (the
// R and O ranks of that day) or from the evaluation of that day when it is one of the race days
// given to the report, which also tells the race's pattern, the horse's mark and whether it was
// a GAP horse. Its result comes from the horse's record on any later race day given to the
// report; a run seen on several days counts once.

#include "eval/Pattern.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zv {

// A 95 % Wilson score interval of a rate: honest at small counts and rates near 0 or 1, where
// the textbook interval leaves [0, 1].
struct RateInterval {
    double low = 0;
    double high = 0;
};
RateInterval WilsonInterval(int hits, int trials);

// One row of a rate table: the runs of one rank (or mark, or GAP flag), how many won and how
// many finished in the first three.
struct RateRow {
    int key = 0; // the rank; the mark position (0 unmarked); 1 GAP horse, 0 other
    int runs = 0;
    int wins = 0;
    int top3 = 0;
    double winRate() const { return runs > 0 ? double(wins) / runs : 0.0; }
    double top3Rate() const { return runs > 0 ? double(top3) / runs : 0.0; }
    RateInterval winInterval() const { return WilsonInterval(wins, runs); }
    RateInterval top3Interval() const { return WilsonInterval(top3, runs); }
};

// Why a run that was seen does not count, in the order reports list them.
enum class SkipReason {
    OutsidePeriod, // its date lies outside --from / --to
    NoToolRecord,  // neither a history row nor an evaluated race of that day
    NoRanks,       // the record has rank 0 (no rating or no odds)
    Withdrawn,     // scratched or excluded (取消, 除外): no result to count
    NoFinish,      // no finishing position in the record
};
inline constexpr int kSkipReasonCount = 5;
const char* SkipReasonKey(SkipReason reason);  // "outsidePeriod", … (JSON keys)
const char* SkipReasonText(SkipReason reason); // Japanese words (UTF-8) for the reports

// The name the mark table gives a mark position (UTF-8): ◎ … ×, or 無印 for 0 (unmarked); ""
// for anything else. Patterns are named by PatternName.
const char* MarkLabel(int position);

struct PatternRates {
    Pattern pattern = Pattern::None;
    int runs = 0;
    std::vector<RateRow> byRatingRank;
    std::vector<RateRow> byOddsRank;
};

struct HitRateReport {
    int fromYmd = 0; // 0: open
    int toYmd = 0;   // 0: open
    int daysRead = 0;
    int runsSeen = 0;      // distinct runs (horse and day) in the past runs of the days read
    int runsJoined = 0;    // counted in the tables
    int runsEvaluated = 0; // of those, runs whose race was evaluated here (pattern, mark, GAP)
    std::array<int, kSkipReasonCount> skipped{}; // by SkipReason
    std::vector<RateRow> byRatingRank;           // ranks 1 … 18 that have runs, ascending
    std::vector<RateRow> byOddsRank;
    std::vector<RateRow> byGap;  // evaluated runs only: key 1 GAP horses, then key 0 the others
    std::vector<RateRow> byMark; // evaluated runs only: mark positions 1 … 6, then 0 unmarked
    std::vector<PatternRates> byPattern; // evaluated runs only: 本命, 順当, 波乱, 大穴 with runs
    std::vector<std::string> notices; // (UTF-8) days or races that could not be read, and why
};

} // namespace zv
