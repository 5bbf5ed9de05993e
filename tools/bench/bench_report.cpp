// The hit-rate report over a generated season: 50 race days (ZV_BENCH_SEASON_DAYS for another
// count) whose batch rows are in a history store filled up to 1,000,000 rows
// (ZV_BENCH_HISTORY_ROWS) with rows of other horses, then
//   ReportSeason/0: the season read and evaluated day by day, no history store;
//   ReportSeason/1: the same, every run joined through the history store.
// Counters: time per race day and per run seen. Building the store takes a minute or two.
#include "dataset/TextHelpers.h"
#include "history/HistoryStore.h"
#include "history/RaceDayBatch.h"
#include "report/SeasonReport.h"
#include "sample/SampleSeason.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads a count from the environment. An unset variable gives the fallback, while a set but
// non-numeric or empty value gives atol's 0.
long FromEnvironment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value ? std::atol(value) : fallback;
}

// Holds the season on disk and a history store that holds the season's batch rows plus filler rows
// of other horses. The constructor builds all of it, and the destructor removes it.
struct SeasonBench {
    fs::path folder;
    std::vector<zv::SeasonDay> days;
    std::unique_ptr<zv::HistoryStore> store;

    SeasonBench() {
        folder = fs::temp_directory_path() / ("zv-bench-report-" + std::to_string(::getpid()));
        zv::SeasonOptions options;
        // The number of generated race days. The same count later sets the time_per_day divisor
        // through days.size().
        options.days = static_cast<int>(FromEnvironment("ZV_BENCH_SEASON_DAYS", 50));
        std::string error;
        if (!zv::WriteSampleSeason((folder / "season").string(), options, error))
            Fail(error);
        days = zv::ListSeasonDays((folder / "season").string());

        const std::string database = (folder / "ZV.FDB").string();
        if (auto failure = zv::CreateHistoryDatabase(database))
            Fail(failure->detail);
        store = std::make_unique<zv::HistoryStore>(database);
        if (auto failure = store->OpenHistory())
            Fail(failure->detail);
        long rows = 0;
        for (const zv::SeasonDay& source : days) {
            zv::RaceDay day;
            if (!zv::LoadDataSet(day, source.path))
                Fail("cannot load " + source.path);
            zv::BatchOptions batch;
            batch.programFolder = source.path;
            // Each day's batch inserts its runners into the store, so the season's own horses have
            // history rows to join.
            rows += zv::RunBatch(day, (folder / "bench.gap").string(), store.get(), batch)
                        .history.written;
        }
        const long seasonRows = rows;
        // Other horses, 50 rows each, on days of earlier years; inserted 2,000 to a commit.
        std::mt19937 random(7);
        const long total = FromEnvironment("ZV_BENCH_HISTORY_ROWS", 1000000);
        std::map<int, std::vector<zv::RunnerEvaluation>> byDay;
        long pending = 0;
        // pending counts rows queued in byDay but not yet written. The loop stops once written
        // plus queued reach the total. For example, with 30,000 season rows and a total of
        // 1,000,000, it queues 970,000 rows, which is 19,400 horses of 50 rows each.
        for (int code = 9000000; rows + pending < total; ++code) {
            for (int k = 0; k < 50 && rows + pending < total; ++k, ++pending) {
                zv::RunnerEvaluation e;
                e.horseCode = code;
                e.oddsText = zv::FormatTenths(static_cast<int>(random() % 9990 + 10));
                e.oddsRank = static_cast<int>(random() % 18 + 1);
                e.rating = static_cast<int>(random() % 300 + 400);
                e.ratingRank = static_cast<int>(random() % 18 + 1);
                // Dates fall from 20000101 to 20081228. Days are capped at 28, so every generated
                // month and day forms a real date.
                const int ymd = 20000000 + static_cast<int>(random() % 9) * 10000 +
                                static_cast<int>(random() % 12 + 1) * 100 +
                                static_cast<int>(random() % 28 + 1);
                auto& group = byDay[ymd];
                group.push_back(std::move(e));
                if (group.size() == 2000) {
                    rows += store->WriteHistory(ymd, group).written;
                    // rows grows by what the store reports written, while pending drops by the
                    // full group. If fewer rows are written, the loop makes up the difference.
                    pending -= static_cast<long>(group.size());
                    group.clear();
                }
            }
        }
        // Flushes every group left below 2,000 rows, one WriteHistory call per date.
        for (const auto& [ymd, group] : byDay)
            rows += store->WriteHistory(ymd, group).written;
        std::cerr << "season: " << days.size() << " days; history: " << rows << " rows ("
                  << seasonRows << " from the season's batches)\n";
    }
    ~SeasonBench() {
        // The store is released before remove_all deletes the database file under folder.
        store.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Reports the cause and exits with status 1. The benchmarks never run on a half-built season.
    [[noreturn]] static void Fail(const std::string& why) {
        std::cerr << "bench_report: " << why << "\n";
        std::exit(1);
    }
};

SeasonBench& Bench() {
    // Built on first use and shared by both arguments, so the slow build happens once per process.
    static SeasonBench bench;
    return bench;
}

void BM_ReportSeason(benchmark::State& state) {
    SeasonBench& b = Bench();
    const zv::HistoryRowLookup history =
        state.range(0) == 1 ? zv::MakeHistoryRowLookup(*b.store) : zv::HistoryRowLookup{};
    // Declared outside the loop, so the counters read the last iteration's report.
    zv::HitRateReport report;
    for (auto _ : state) {
        report = zv::ReportSeason(b.days, {}, history);
        benchmark::DoNotOptimize(report);
    }
    state.SetLabel(state.range(0) == 1 ? "with the history store" : "without history");
    state.counters["runs_joined"] = report.runsJoined;
    // kIsRate with kInvert turns a count into seconds per item. For example, 3 iterations of 50
    // days over 6 s give 0.04 s per day.
    state.counters["time_per_day"] =
        benchmark::Counter(static_cast<double>(state.iterations() * b.days.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["time_per_run"] =
        benchmark::Counter(static_cast<double>(state.iterations() * report.runsSeen),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// A fixed three iterations per argument, since each pass reads the whole season.
BENCHMARK(BM_ReportSeason)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
