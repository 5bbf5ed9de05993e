/*
 * Tests the season hit-rate report. Sample seasons with planted win rates per rating rank are
 * written by WriteSampleSeason, listed with ListSeasonDays and fed to ReportSeason, optionally
 * with a period and a history lookup. Season owns a temporary folder and its days, and
 * ExpectAccountedFor checks the bookkeeping every report must satisfy. The cases cover the Wilson
 * interval itself, recovery of the planted rates, period filtering, how finishing positions count,
 * joining through a history store filled by RunBatch, and days that cannot be read.
 */
#include "../history/EngineFixture.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "history/RaceDayBatch.h"
#include "report/SeasonReport.h"
#include "sample/SampleSeason.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>

namespace zv {
namespace {

namespace fs = std::filesystem;

// The folder is declared before days, so it exists before the constructor body writes into it and
// is destroyed after days.
struct Season {
    test::TempDir dir;
    std::vector<SeasonDay> days;
    explicit Season(SeasonOptions options) {
        std::string error;
        EXPECT_TRUE(WriteSampleSeason(dir.str(), options, error)) << error;
        days = ListSeasonDays(dir.str());
    }
    // Reloads day d to read the date of its first header. The period test uses this to build
    // ranges just inside and just outside the season.
    int dateOf(size_t d) const {
        RaceDay day;
        EXPECT_TRUE(LoadDataSet(day, days[d].path)->loaded);
        return ToIntOrZero(day.headers.front().dateDigits);
    }
};

// Total runs over the rows of one table, for comparing with the report's counters.
int Sum(const std::vector<RateRow>& rows) {
    return std::accumulate(rows.begin(), rows.end(), 0,
                           [](int n, const RateRow& row) { return n + row.runs; });
}

// Every run seen is counted once: joined or skipped for one reason; every table of the joined
// runs adds up to them.
void ExpectAccountedFor(const HitRateReport& r) {
    const int skipped = std::accumulate(r.skipped.begin(), r.skipped.end(), 0);
    EXPECT_EQ(r.runsSeen, r.runsJoined + skipped);
    EXPECT_EQ(Sum(r.byRatingRank), r.runsJoined);
    EXPECT_EQ(Sum(r.byOddsRank), r.runsJoined);
    // The gap, mark and pattern tables count only evaluated runs. These can be fewer than the
    // joined runs when history rows supply runs whose evaluation details are unknown, as in the
    // history-store test.
    EXPECT_EQ(Sum(r.byGap), r.runsEvaluated);
    EXPECT_EQ(Sum(r.byMark), r.runsEvaluated);
    int byPattern = 0;
    for (const PatternRates& p : r.byPattern)
        byPattern += Sum(p.byRatingRank);
    EXPECT_EQ(byPattern, r.runsEvaluated);
}

// The values agree with the score interval at z = 1.96. For 0 of 10, the upper bound is 1.96²/(10
// + 1.96²) = 3.8416/13.8416 ≈ 0.27753. With no trials, the interval is the whole range from 0 to
// 1.
TEST(WilsonInterval, MatchesWorkedValues) {
    const struct {
        int hits, trials;
        double low, high;
    } cases[] = {{0, 10, 0.0, 0.27753},
                 {5, 10, 0.23659, 0.76341},
                 {10, 10, 0.72247, 1.0},
                 {30, 100, 0.21895, 0.39585},
                 {0, 0, 0.0, 1.0}};
    for (const auto& c : cases) {
        const RateInterval i = WilsonInterval(c.hits, c.trials);
        EXPECT_NEAR(i.low, c.low, 1e-4) << c.hits << "/" << c.trials;
        EXPECT_NEAR(i.high, c.high, 1e-4) << c.hits << "/" << c.trials;
    }
}

TEST(HitRateReport, RecoversTheWinRatesPlantedByRatingRank) {
    const struct {
        std::array<int, 5> planted;
        int days;
    } seasons[] = {{{30, 18, 12, 9, 7}, 20}, {{0, 0, 0, 0, 60}, 8}};
    for (const auto& s : seasons) {
        Season season(SeasonOptions{11, s.days, s.planted});
        const HitRateReport report = ReportSeason(season.days, {}, {});
        SCOPED_TRACE(s.planted[0]);
        EXPECT_EQ(report.daysRead, s.days);
        // The streamed notice is only evaluated when the expectation fails, that is, when there is
        // at least one notice.
        EXPECT_TRUE(report.notices.empty()) << report.notices.front();
        ExpectAccountedFor(report);
        // Without a history store, every joined run is one of a race evaluated here.
        EXPECT_EQ(report.runsEvaluated, report.runsJoined);
        // Runs from before the season have no record of what the tool said.
        EXPECT_GT(report.skipped[size_t(SkipReason::NoToolRecord)], 0);
        ASSERT_GE(report.byRatingRank.size(), 5u);
        for (size_t r = 0; r < 5; ++r) {
            const RateRow& row = report.byRatingRank[r];
            ASSERT_EQ(row.key, int(r) + 1);
            EXPECT_GT(row.runs, 40) << "rank " << row.key;
            const RateInterval interval = row.winInterval();
            // The planted percentages are turned into rates, and each must fall inside the rank's
            // observed interval.
            const double planted = s.planted[r] / 100.0;
            EXPECT_LE(interval.low, planted) << "rank " << row.key << " " << row.winRate();
            EXPECT_GE(interval.high, planted) << "rank " << row.key << " " << row.winRate();
            if (planted == 0) {
                EXPECT_EQ(row.wins, 0) << "rank " << row.key;
            }
        }
    }
}

// The three periods are: the whole season; one starting after the last day; and one ending before
// the first day, each with 0 as its other bound. runsSeen is unchanged in all three because runs
// outside the period are still seen and then skipped as OutsidePeriod.
TEST(HitRateReport, PeriodLeavesOutRunsOutsideIt) {
    Season season(SeasonOptions{5, 6, {30, 18, 12, 9, 7}});
    const HitRateReport all = ReportSeason(season.days, {}, {});
    const int first = season.dateOf(0);
    const int last = season.dateOf(season.days.size() - 1);
    const struct {
        ReportPeriod period;
        bool joinsAll;
    } cases[] = {{{first, last}, true}, {{last + 1, 0}, false}, {{0, first - 1}, false}};
    for (const auto& c : cases) {
        const HitRateReport report = ReportSeason(season.days, c.period, {});
        SCOPED_TRACE(std::to_string(c.period.fromYmd) + "-" + std::to_string(c.period.toYmd));
        ExpectAccountedFor(report);
        EXPECT_EQ(report.runsSeen, all.runsSeen);
        if (c.joinsAll) {
            EXPECT_EQ(report.runsJoined, all.runsJoined);
        } else {
            EXPECT_EQ(report.runsJoined, 0);
            EXPECT_GT(report.skipped[size_t(SkipReason::OutsidePeriod)], 0);
        }
    }
}

// The finishing position of a run decides whether it counts: scratched and excluded runs have
// no result, a fall or a disqualification is a run that lost.
TEST(HitRateReport, FinishingPositionDecidesWhetherARunCounts) {
    Season season(SeasonOptions{5, 4, {30, 18, 12, 9, 7}});
    const HitRateReport before = ReportSeason(season.days, {}, {});
    const int previousDay = season.dateOf(2);

    // A horse of the last day whose last run was the day before: that run is seen nowhere else.
    const fs::path horses = fs::path(season.days[3].path) / kHorseFileName;
    const std::string original = test::readFileBytes(horses);
    std::vector<std::string> lines = SplitLines(original);
    size_t target = lines.size();
    // Stops at the first horse whose latest past run was on the previous day and finished outside
    // the top three. ASSERT_LT fails if the sample has no such horse.
    for (size_t i = 0; i < lines.size() && target == lines.size(); ++i)
        if (ToIntOrZero(Field(lines[i], PastRun::at(0, PastRun::raceDate))) == previousDay &&
            ToIntOrZero(Field(lines[i], PastRun::at(0, PastRun::finishPosition))) > 3)
            target = i;
    ASSERT_LT(target, lines.size());

    // joined −1 with skipped +1 means the run moves from joined to the named skip reason. "31"
    // changes neither count because the original finish was already a loss, and a fall stays a
    // lost run.
    const struct {
        const char* finish;
        int joined;
        SkipReason reason;
        int skipped;
    } cases[] = {{"34", -1, SkipReason::Withdrawn, 1},
                 {"35", -1, SkipReason::Withdrawn, 1},
                 {"  ", -1, SkipReason::NoFinish, 1},
                 {"31", 0, SkipReason::NoFinish, 0}};
    for (const auto& c : cases) {
        // Each case starts from the unchanged lines, so the cases do not build on one another.
        std::vector<std::string> changed = lines;
        const FieldPos at = PastRun::at(0, PastRun::finishPosition);
        // FieldPos positions are one-based, hence pos − 1 as the string index.
        changed[target].replace(at.pos - 1, at.len, c.finish);
        std::string bytes;
        for (const std::string& line : changed)
            bytes += line + "\r\n";
        test::writeFileBytes(horses, bytes);
        const HitRateReport report = ReportSeason(season.days, {}, {});
        SCOPED_TRACE(c.finish);
        ExpectAccountedFor(report);
        EXPECT_EQ(report.runsJoined, before.runsJoined + c.joined);
        EXPECT_EQ(report.skipped[size_t(c.reason)], before.skipped[size_t(c.reason)] + c.skipped);
    }
}

TEST(HitRateReport, HistoryStoreSuppliesWhatTheToolSaidOnDaysNotRead) {
    Season season(SeasonOptions{9, 6, {30, 18, 12, 9, 7}});
    test::HistoryHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory());
    // Every day is batch-run once into the store, so the store holds rows for the runs of the
    // whole season before any lookup is made.
    for (const SeasonDay& source : season.days) {
        RaceDay day;
        ASSERT_TRUE(LoadDataSet(day, source.path)->loaded);
        BatchOptions options;
        options.programFolder = source.path;
        const BatchResult batch =
            RunBatch(day, (home.dir.path() / "x.gap").string(), &store, options);
        ASSERT_GT(batch.history.written, 0);
        ASSERT_EQ(batch.history.refused, 0);
    }
    std::string failure;
    const HistoryRowLookup history = MakeHistoryRowLookup(store, &failure);

    // The history rows say what the evaluation says: the same tables whichever answers.
    const HitRateReport evaluated = ReportSeason(season.days, {}, {});
    const HitRateReport joined = ReportSeason(season.days, {}, history);
    ExpectAccountedFor(joined);
    EXPECT_EQ(joined.runsJoined, evaluated.runsJoined);
    EXPECT_EQ(joined.runsEvaluated, evaluated.runsEvaluated);
    for (size_t r = 0; r < evaluated.byRatingRank.size(); ++r)
        EXPECT_EQ(joined.byRatingRank[r].wins, evaluated.byRatingRank[r].wins);

    // Reading only the last three days, the runs of the first three still join through the
    // store, but their pattern, mark and GAP flag are not known.
    const std::vector<SeasonDay> lastDays(season.days.begin() + 3, season.days.end());
    const HitRateReport alone = ReportSeason(lastDays, {}, {});
    const HitRateReport withHistory = ReportSeason(lastDays, {}, history);
    ExpectAccountedFor(withHistory);
    // Without history, joined equals evaluated. So this says only the runs of the last three days
    // are evaluated, while history adds more than 100 runs from the first three days.
    EXPECT_EQ(withHistory.runsEvaluated, alone.runsJoined);
    EXPECT_GT(withHistory.runsJoined, alone.runsJoined + 100);
    EXPECT_EQ(failure, "");
}

TEST(HitRateReport, ListsFoldersAndArchivesAndReportsDaysItCannotRead) {
    Season season(SeasonOptions{5, 2, {30, 18, 12, 9, 7}});
    // The folder list is expected to hold three entries: the unreadable archive first, then two
    // day folders, with the empty folder skipped. Reading them gives two days and one notice
    // naming bad.lzh.
    fs::create_directory(season.dir.path() / "empty"); // no data set: not a day
    test::writeFileBytes(season.dir.path() / "bad.lzh", "not an archive");
    const std::vector<SeasonDay> days = ListSeasonDays(season.dir.str());
    ASSERT_EQ(days.size(), 3u);
    EXPECT_TRUE(days[0].archive);
    EXPECT_EQ(fs::path(days[1].path).filename(), "day01");
    const HitRateReport report = ReportSeason(days, {}, {});
    EXPECT_EQ(report.daysRead, 2);
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_NE(report.notices[0].find("bad.lzh"), std::string::npos) << report.notices[0];
}

} // namespace
} // namespace zv
