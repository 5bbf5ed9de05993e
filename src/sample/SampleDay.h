#pragma once
// A synthetic race day: the four data set files and the course statistics files of every course
// the day runs on, generated from a seed. The same seed always gives the same bytes, on every
// platform and standard library, so a seed names a race day in tests, benchmarks and bug reports.

#include <string>
#include <vector>

namespace zv {

struct SampleOptions {
    unsigned seed = 7;
    // The race day after the seed's day: a card of its own in which every other runner is a
    // horse of the seed's day, whose last run is that day's race (same horse code).
    bool nextDay = false;
};

// One generated file: its path below the output folder ("vxd_den1.qz2", "Data/04S1600.dat")
// and its bytes (CP932, CR LF after every line; course statistics files with exchanged nibbles).
struct SampleFile {
    std::string path;
    std::string bytes;
};

// Builds the whole race day in memory, the four data set files first.
std::vector<SampleFile> BuildSampleDay(const SampleOptions& options);

// Writes the race day into outDir (created when missing) and its "Data" folder. On failure
// returns false with a description of the failed step in `error`.
bool WriteSampleDay(const std::string& outDir, unsigned seed, std::string& error,
                    bool nextDay = false);

} // namespace zv
