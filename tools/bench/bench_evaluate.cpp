// Evaluating a whole race day: every race of a 36-race day of 18 runners each, no history.
// Reports the time per race (target: well under 1 ms per race on one core).
#include "FullDay.h"
#include "view/RaceView.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// Every race's view made and dropped, as a walk over the day does (each course statistics file
// read once for the walk). Out of line, so that a profiler can count one day's work by this
// function.
[[gnu::noinline]] bool evaluateDay(const zv::RaceDay& day, const zv::RaceViewOptions& options) {
    zv::DayWalkOptions walk(options);
    for (int r = 0; r < day.raceCount; ++r) {
        auto view = zv::BuildRaceView(day, r, walk.options());
        if (!view)
            return false;
        benchmark::DoNotOptimize(view);
    }
    return true;
}

void BM_EvaluateRaceDay(benchmark::State& state) {
    const zv::RaceDay day = zv::bench::FullDay();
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
