// The history store under load: a generated history of 1,000,000 rows (ZV_BENCH_HISTORY_ROWS
// for another size), then
//   EvaluateDay/0 and /1: every race of a 36-race day of 18 runners, without and with history
//                         lookups (the ratio is the price of history);
//   Batch/PerRow, /PerRace: the race-day batch of that day (648 runners) with each way of
//                         committing its inserts.
// Counters: time per race, and for the batch time per inserted row (the day's rows are deleted
// between runs, untimed: the key on horse and day would refuse them otherwise).
// ZV_BENCH_HISTORY_DATABASE names a new database to use instead of a temporary embedded file,
// for example 127.0.0.1/3051:/tmp/zv-bench/ZV.FDB on a server (login from ISC_USER/ISC_PASSWORD).
#include "FullDay.h"
#include "dataset/TextHelpers.h"
#include "history/FirebirdClient.h"
#include "history/HistoryStore.h"
#include "history/RaceDayBatch.h"
#include "view/RaceView.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;

struct HistoryBench {
    zv::RaceDay day = zv::bench::FullDay();
    fs::path folder;
    std::unique_ptr<zv::HistoryStore> store;
    std::string database;

    HistoryBench() {
        folder = fs::temp_directory_path() / ("zv-bench-history-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Data");
        fs::create_directories(folder / "Gap");
        const char* named = std::getenv("ZV_BENCH_HISTORY_DATABASE");
        database = named && *named ? named : (folder / "Data" / "ZV.FDB").string();
        if (auto error = zv::CreateHistoryDatabase(database)) {
            std::cerr << "cannot create " << database << ": " << error->detail << "\n";
            std::exit(1);
        }
        store = std::make_unique<zv::HistoryStore>(database);
        if (auto error = store->OpenHistory()) {
            std::cerr << "cannot open " << database << ": " << error->detail << "\n";
            std::exit(1);
        }
        Fill();
    }
    ~HistoryBench() {
        store.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Every horse of the day gets rows on the dates of its past runs among 50 rows of its own;
    // the rest of the history belongs to other horses.
    void Fill() {
        const char* env = std::getenv("ZV_BENCH_HISTORY_ROWS");
        const long total = env ? std::atol(env) : 1000000;
        std::mt19937 random(7);
        std::map<int, std::vector<zv::RunnerEvaluation>> byDay; // WriteHistory takes one day
        long written = 0;
        auto add = [&](int horseCode, int ymd) {
            zv::RunnerEvaluation e;
            e.horseCode = horseCode;
            e.oddsText = zv::FormatTenths(static_cast<int>(random() % 9990 + 10));
            e.oddsRank = static_cast<int>(random() % 18 + 1);
            e.rating = static_cast<int>(random() % 300 + 400);
            e.ratingRank = static_cast<int>(random() % 18 + 1);
            auto& rows = byDay[ymd];
            rows.push_back(std::move(e));
            if (rows.size() == 2000) {
                written += store->WriteHistory(ymd, rows).written;
                rows.clear();
            }
        };
        auto randomDay = [&] {
            return 20000000 + static_cast<int>(random() % 12) * 10000 +
                   static_cast<int>(random() % 12 + 1) * 100 + static_cast<int>(random() % 28 + 1);
        };
        long rows = 0;
        for (const std::string_view horse : day.horseLines) {
            const int code = zv::ToIntOrZero(horse.substr(0, 7));
            for (int k = 0; k < 50 && rows < total; ++k, ++rows)
                add(code, k < 5 ? zv::ToIntOrZero(horse.substr(1076 + 590 * k, 8)) : randomDay());
        }
        // Other horses, 50 rows each, codes away from the sample's.
        for (int code = 9000000; rows < total; ++code)
            for (int k = 0; k < 50 && rows < total; ++k, ++rows)
                add(code, randomDay());
        for (const auto& [ymd, rows] : byDay)
            written += store->WriteHistory(ymd, rows).written;
        std::cerr << "history: " << written << " rows\n";
    }
};

HistoryBench& Bench() {
    static HistoryBench bench;
    return bench;
}

void BM_EvaluateDay(benchmark::State& state) {
    HistoryBench& b = Bench();
    const int64_t mode = state.range(0);
    for (auto _ : state) {
        for (int r = 0; r < b.day.raceCount; ++r) {
            zv::RaceViewOptions options{b.folder.string(), {}, {}};
            if (mode == 1)
                options.history = zv::MakeHistoryLookup(*b.store);

            auto view = zv::BuildRaceView(b.day, r, options);
            if (!view)
                state.SkipWithError("a race could not be evaluated");
            benchmark::DoNotOptimize(view);
        }
    }
    state.counters["time_per_race"] =
        benchmark::Counter(static_cast<double>(state.iterations() * b.day.raceCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Batch(benchmark::State& state) {
    HistoryBench& b = Bench();
    const auto mode = state.range(0) == 0 ? zv::HistoryCommit::PerRow : zv::HistoryCommit::PerRace;
    const std::string gapPath = (b.folder / "Gap" / "bench.gap").string();
    long rows = 0;
    zv::firebird::Database cleaner;
    zv::firebird::ConnectOptions options;
    options.embeddedOnly = !zv::firebird::IsServerName(b.database);
    if (!options.embeddedOnly)
        options.user.clear(); // ISC_USER
    if (auto failure = cleaner.attach(b.database, options)) {
        state.SkipWithError(failure->text.c_str());
        return;
    }
    std::set<int> days;
    for (int r = 0; r < b.day.raceCount; ++r)
        days.insert(zv::ToIntOrZero(b.day.headers[static_cast<size_t>(r)].dateDigits));
    for (auto _ : state) {
        state.PauseTiming();
        auto begun = cleaner.begin(zv::firebird::Database::Access::ReadWrite);
        auto& t = std::get<zv::firebird::Transaction>(begun);
        for (int ymd : days)
            cleaner.executeImmediate(t, "DELETE FROM ZV_DB WHERE YMD = " + std::to_string(ymd));
        t.commit();
        state.ResumeTiming();
        const zv::BatchResult result = zv::RunBatch(b.day, gapPath, b.store.get(),
                                                    zv::BatchOptions{b.folder.string(), {}, mode});
        if (!result.fileWritten)
            state.SkipWithError("the batch wrote no file");
        rows += result.history.written;
    }
    state.SetLabel(mode == zv::HistoryCommit::PerRow ? "commit per row" : "commit per race");
    state.counters["time_per_race"] =
        benchmark::Counter(static_cast<double>(state.iterations() * b.day.raceCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["time_per_row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Batch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
