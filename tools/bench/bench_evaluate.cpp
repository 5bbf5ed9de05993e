// Evaluating a whole race day: every race of a 36-race day of 18 runners each, no history.
// Reports the time per race (target: well under 1 ms per race on one core).
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "sample/SampleDay.h"
#include "view/RaceView.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>

namespace {

// 36 copies of one 18-runner race built from generated horses, so every race has a full field.
zv::RaceDay fullDay() {
    std::map<std::string, std::string> files;
    for (auto& f : zv::BuildSampleDay({7}))
        files[f.path] = f.bytes;
    zv::RaceDay sample;
    zv::FillRaceDay(sample, files["vxd_den1.qz2"], files["vxd_den2.qz2"], files["vxd_uma.qz2"]);
    zv::FillOddsLines(sample, files["vxd_ods.qz2"]);

    std::string header(sample.headerLines.at(0));
    header.replace(zv::HeaderRecord::runnerCount.pos - 1, 2, "18");
    std::string headers, entries, horses, odds;
    for (int r = 0; r < 36; ++r) {
        headers += header + "\r\n";
        odds += zv::RaceKey(header) + std::string(sample.oddsLines.at(0).substr(22)) + "\r\n";
        for (int k = 0; k < 18; ++k) {
            const size_t i = static_cast<size_t>(k) % sample.entryLines.size();
            std::string entry(sample.entryLines[i]);
            entry.replace(zv::EntryRecord::bracketNumber.pos - 1, 1, std::to_string(k / 2 % 8 + 1));
            entries += entry + "\r\n";
            horses += std::string(sample.horseLines[i]) + "\r\n";
        }
    }
    zv::RaceDay day;
    zv::FillRaceDay(day, headers, entries, horses);
    zv::FillOddsLines(day, odds);
    return day;
}

// Every race's view made and dropped, as a walk over the day does. Out of line, so that a
// profiler can count one day's work by this function.
[[gnu::noinline]] bool evaluateDay(const zv::RaceDay& day, const zv::RaceViewOptions& options) {
    for (int r = 0; r < day.raceCount; ++r) {
        auto view = zv::BuildRaceView(day, r, options);
        if (!view)
            return false;
        benchmark::DoNotOptimize(view);
    }
    return true;
}

void BM_EvaluateRaceDay(benchmark::State& state) {
    const zv::RaceDay day = fullDay();
    const zv::RaceViewOptions options{std::filesystem::temp_directory_path().string(), {}, {}};
    for (auto _ : state) {
        if (!evaluateDay(day, options))
            state.SkipWithError("a race could not be evaluated");
    }
    state.SetItemsProcessed(state.iterations() * day.raceCount);
    state.counters["time_per_race"] =
        benchmark::Counter(static_cast<double>(state.iterations() * day.raceCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateRaceDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
