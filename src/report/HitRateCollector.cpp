/*
 * Collects results and ranks race day by race day into two tables keyed the same way, then joins
 * them. AddDay evaluates each race of a day and stores what the evaluation said of every runner,
 * under a key that packs horse code and date. It also reads every past run in the day's horse
 * records as a result under that same key. Finish walks the results, takes ranks from the history
 * lookup or from the stored evaluation, and drops each unusable run under one skip reason. It
 * tallies the rest into rate rows by rank, mark, GAP flag and pattern. Days may be added in any
 * order, and only Finish reads the tables.
 */
#include "report/HitRateCollector.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "history/RaceDayBatch.h"

#include <algorithm>
#include <map>

namespace zv {
namespace {

// The day of a past run as YYYYMMDD, or 0 when the field is not a plain date.
int RunDay(std::string_view digits) {
    // A length other than eight, or any non-digit, gives 0. A blank or half-filled date field
    // therefore never becomes a day that could match a key.
    if (digits.size() != 8 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return ToIntOrZero(digits);
}

// The horse number at the start of a GAP text: its first two bytes, trimmed and read by
// ToIntOrZero, so a text starting " 7" gives 7.
int GapHorseNumber(const std::string& text) {
    return ToIntOrZero(Trim(Field(text, 1, 2)));
}

// Counts runs per key in an ordered map, so each key gets exactly one row however many runs are
// added to it.
struct Tally {
    std::map<int, RateRow> rows;
    void add(int key, int finish) {
        // operator[] creates the row on its first run; setting key every time keeps it equal to
        // the map key.
        RateRow& row = rows[key];
        row.key = key;
        ++row.runs;
        // Finish 1 counts as a win and as top three, and 2 and 3 only as top three. Any other
        // finish that gets this far, such as 31 to 33, adds a run with neither.
        row.wins += finish == 1 ? 1 : 0;
        row.top3 += finish >= 1 && finish <= 3 ? 1 : 0;
    }
    // Rows in key order, or in the given order of keys (rows without runs left out).
    std::vector<RateRow> ascending() const {
        // std::map iterates in ascending key order, so ranks come out 1, 2, 3 and so on; every
        // stored row holds at least one run.
        std::vector<RateRow> out;
        for (const auto& [key, row] : rows)
            out.push_back(row);
        return out;
    }
    // Keys without a row are left out: a report with no GAP horse gets only the key 0 row.
    std::vector<RateRow> inOrder(std::initializer_list<int> keys) const {
        std::vector<RateRow> out;
        for (int key : keys)
            if (auto it = rows.find(key); it != rows.end())
                out.push_back(it->second);
        return out;
    }
};

} // namespace

void HitRateCollector::AddDay(const RaceDay& day, const RaceViewOptions& options) {
    // The day is counted even when none of its races can be evaluated.
    ++daysRead_;
    DayWalkOptions walk(options);
    RaceViewOptions& viewOptions = walk.options();
    // The views are built with the history part of the options emptied, so a race is evaluated
    // from the day's own files alone.
    viewOptions.history = {};

    for (int r = 0; r < day.raceCount; ++r) {
        const RaceHeader& header = day.headers[static_cast<size_t>(r)];
        auto view = BuildRaceView(day, r, viewOptions);
        // A race that cannot be evaluated is noted with its 0-based index and the day's date, and
        // the loop goes on with the next race.
        if (!view) {
            notices_.push_back("race " + std::to_string(r) + " of " + fromCp932(header.dateDigits) +
                               " not evaluated: " + fromCp932(view.error().message));
            continue;
        }
        const RaceEvaluation& ev = view->evaluation;
        // The runs the batch keeps in the history store, and no others.
        if (!WritesHistory(header, ev))
            continue;
        const int ymd = ToIntOrZero(header.dateDigits);
        for (size_t k = 0; k < ev.entries.size(); ++k) {
            const RunnerEvaluation& entry = ev.entries[k];
            // Entries are in horse-number order, so index k is horse number k + 1.
            const int number = static_cast<int>(k) + 1;
            Said said;
            said.ratingRank = entry.ratingRank;
            said.oddsRank = entry.oddsRank;
            said.pattern = ev.pattern;
            // Mark slot m gives mark position m + 1. Marks count only when the race shows them,
            // and if a number sat in two slots, the later slot wins.
            for (size_t m = 0; m < ev.markedHorses.size(); ++m)
                if (ev.marksShown && ev.markedHorses[m] == number)
                    said.markPosition = static_cast<int>(m) + 1;
            // Empty GAP texts are passed over; any GAP text whose number matches sets the flag.
            for (const std::string& gap : ev.gapHorses)
                said.gap = said.gap || (!gap.empty() && GapHorseNumber(gap) == number);
            // emplace keeps an existing entry, so when the same horse and day are added twice, the
            // first evaluation stays.
            said_.emplace(Key(entry.horseCode, ymd), said);
        }
    }

    // Every past run of every horse line gives a result, whatever the horse runs today. A run
    // whose venue reads "----", or whose date is not eight digits, is not taken as a run.
    for (const std::string_view line : day.horseLines) {
        const int horseCode = ToIntOrZero(Field(line, HorseRecord::horseCode));
        for (int k = 0; k < HorseRecord::pastRunCount; ++k) {
            if (VenueName(Field(line, PastRun::at(k, PastRun::venueCode))) == "----")
                continue;
            const int ymd = RunDay(Field(line, PastRun::at(k, PastRun::raceDate)));
            if (ymd == 0)
                continue;
            const int finish = ToIntOrZero(Field(line, PastRun::at(k, PastRun::finishPosition)));
            // emplace again keeps the first result, so a run repeated in the records of several
            // later days counts once.
            outcomes_.emplace(Key(horseCode, ymd), Outcome{finish});
        }
    }
}

HitRateReport HitRateCollector::Finish(const HistoryRowLookup& history) const {
    HitRateReport report;
    report.fromYmd = period_.fromYmd;
    report.toYmd = period_.toYmd;
    report.daysRead = daysRead_;
    // runsSeen counts every distinct run before the period or any other check drops it.
    report.runsSeen = static_cast<int>(outcomes_.size());
    report.notices = notices_;

    Tally byRating, byOdds, byGap, byMark;
    std::map<Pattern, std::pair<Tally, Tally>> byPattern;
    auto skip = [&](SkipReason reason) { ++report.skipped[static_cast<size_t>(reason)]; };

    for (const auto& [key, outcome] : outcomes_) {
        // Unpacks the key the way Key packed it: horse code in the upper 32 bits, YYYYMMDD in the
        // lower 32.
        const int horseCode = static_cast<int>(key >> 32);
        const int ymd = static_cast<int>(key & 0xFFFFFFFFu);
        // The checks run in SkipReason order, and a dropped run is counted only under the first
        // reason it meets.
        if (!period_.contains(ymd)) {
            skip(SkipReason::OutsidePeriod);
            continue;
        }
        const auto saidIt = said_.find(key);
        const Said* said = saidIt != said_.end() ? &saidIt->second : nullptr;
        const std::optional<HistoryRow> row =
            history ? history(horseCode, ymd) : std::optional<HistoryRow>{};
        if (!row && !said) {
            skip(SkipReason::NoToolRecord);
            continue;
        }
        // A history row wins over the evaluation when both exist; at least one of them exists
        // here.
        const int ratingRank = row ? row->ratingRank : said->ratingRank;
        const int oddsRank = row ? row->oddsRank : said->oddsRank;
        if (ratingRank <= 0 || oddsRank <= 0) {
            skip(SkipReason::NoRanks);
            continue;
        }
        const int finish = outcome.finish;
        // 34 and 35 are counted as withdrawn, not as runs that lost.
        if (finish == 34 || finish == 35) {
            skip(SkipReason::Withdrawn);
            continue;
        }
        // A fall, a disqualification or a failure to finish (31 … 33) is a run that lost.
        if (finish <= 0 || (finish > 18 && finish < 31) || finish > 35) {
            skip(SkipReason::NoFinish);
            continue;
        }
        ++report.runsJoined;
        byRating.add(ratingRank, finish);
        byOdds.add(oddsRank, finish);

        // The evaluation here tells the pattern, mark and GAP flag only when it gave the horse
        // the ranks the history store kept; otherwise the day's data has changed since.
        if (!said ||
            (row && (row->ratingRank != said->ratingRank || row->oddsRank != said->oddsRank)))
            continue;
        // Only these runs feed the GAP, mark and pattern tables, so those tables can hold fewer
        // runs than the rank tables.
        ++report.runsEvaluated;
        byGap.add(said->gap ? 1 : 0, finish);
        byMark.add(said->markPosition, finish);
        // A race without a pattern still enters the GAP and mark tables, but no pattern table.
        if (said->pattern != Pattern::None) {
            // The first tally is by rating rank and the second by odds rank; both take the same
            // runs.
            auto& [patternRating, patternOdds] = byPattern[said->pattern];
            patternRating.add(ratingRank, finish);
            patternOdds.add(oddsRank, finish);
        }
    }

    report.byRatingRank = byRating.ascending();
    report.byOddsRank = byOdds.ascending();
    // GAP horses are listed first, then the others. Marks run from position 1 to 6, with unmarked
    // horses last.
    report.byGap = byGap.inOrder({1, 0});
    report.byMark = byMark.inOrder({1, 2, 3, 4, 5, 6, 0});
    // byPattern is a std::map, so patterns come out in the order of their enum values.
    for (auto& [pattern, tallies] : byPattern) {
        PatternRates rates;
        rates.pattern = pattern;
        rates.byRatingRank = tallies.first.ascending();
        rates.byOddsRank = tallies.second.ascending();
        // Every run adds exactly one count to one rating row, so the sum is the pattern's number
        // of runs.
        for (const RateRow& row : rates.byRatingRank)
            rates.runs += row.runs;
        report.byPattern.push_back(std::move(rates));
    }
    return report;
}

} // namespace zv
