// Oversized race-day files: what loading and evaluating cost when a file is far larger than what
// the program keeps. A header file of ZV_BENCH_OVERSIZED_MB megabytes (default 200) of race lines,
// of which 39 are kept; a course statistics file of the same size, of which 8 lines are used,
// serving every race of its course. Reports the time and the process's peak resident memory
// (run one benchmark per process, with --benchmark_filter, for a peak of its own).
#include "dataset/RaceDay.h"
#include "eval/CourseStatistics.h"
#include "sample/SampleDay.h"
#include "view/RaceView.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

size_t oversizedBytes() {
    const char* mb = std::getenv("ZV_BENCH_OVERSIZED_MB");
    return static_cast<size_t>(mb && *mb ? std::atoi(mb) : 200) << 20;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A sample day (seed 3: one venue, 12 races) in a fresh folder.
struct Day {
    fs::path dir = fs::temp_directory_path() / ("zv-bench-oversized-" + std::to_string(getpid()));
    Day() {
        std::string error;
        fs::remove_all(dir);
        if (!zv::WriteSampleDay(dir.string(), 3, error))
            std::abort();
    }
    ~Day() { fs::remove_all(dir); }
    // Appends copies of `line` (with its CR LF) until the file reaches the oversized length.
    void grow(const fs::path& file, const std::string& line) const {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        std::string block;
        while (block.size() < (1u << 20))
            block += line;
        for (size_t written = fs::file_size(file); written < oversizedBytes();
             written += block.size())
            out << block;
    }
};

void BM_LoadOversizedHeaderFile(benchmark::State& state) {
    Day day;
    zv::RaceDay loaded;
    if (!zv::LoadDataSet(loaded, day.dir.string())->loaded)
        std::abort();
    day.grow(day.dir / zv::kHeaderFileName, std::string(loaded.headerLines.at(0)) + "\r\n");
    for (auto _ : state) {
        zv::RaceDay fresh;
        auto report = zv::LoadDataSet(fresh, day.dir.string());
        benchmark::DoNotOptimize(report);
    }
    state.counters["file_mb"] =
        static_cast<double>(fs::file_size(day.dir / zv::kHeaderFileName)) / (1 << 20);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_LoadOversizedHeaderFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EvaluateDayWithOversizedStatisticsFile(benchmark::State& state) {
    Day day;
    zv::RaceDay loaded;
    if (!zv::LoadDataSet(loaded, day.dir.string())->loaded)
        std::abort();
    // The statistics file of race 0 grows (the cache names the file the race read). The walk
    // reads it once, as zv-cli does, and only up to its eighth line.
    zv::StatisticsFileCache first;
    zv::BuildRaceView(loaded, 0, zv::RaceViewOptions{day.dir.string(), {}, {}, &first});
    if (first.storedBytes.size() != 1)
        std::abort();
    day.grow(first.storedBytes.begin()->first,
             zv::SwapNibbles("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"));
    for (auto _ : state) {
        zv::StatisticsFileCache cache;
        const zv::RaceViewOptions options{day.dir.string(), {}, {}, &cache};
        for (int r = 0; r < loaded.raceCount; ++r)
            benchmark::DoNotOptimize(zv::BuildRaceView(loaded, r, options));
    }
    state.counters["races"] = loaded.raceCount;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_EvaluateDayWithOversizedStatisticsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
