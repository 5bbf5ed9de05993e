// Writes a race day of a chosen size for whole-process timings: the races of generated sample
// days (seeds 9, 13, 8, … in turn) until RACES races, with every course statistics file they use.
// With --capacity the entry and horse files are filled up to their load capacity (1000 lines)
// and 200 lines beyond, which a load must leave unread. With --horse-codes N the runners are
// renumbered N, N+1, … in entry order, so that days made with different N give the history
// rows of different horses (a batch timed again and again then inserts every time).
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "sample/SampleDay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Where an entry line repeats its horse's code (the sample day writes it there).
constexpr zv::FieldPos kEntryHorseCode{26, 7};

bool writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: make_bench_day OUTDIR RACES [--capacity] [--horse-codes N]\n";
    if (argc < 3) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const fs::path out = argv[1];
    const int races = std::atoi(argv[2]);
    bool capacity = false;
    long firstCode = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--capacity") {
            capacity = true;
        } else if (option == "--horse-codes" && i + 1 < argc) {
            firstCode = std::atol(argv[++i]);
            if (firstCode < 1 || firstCode > 9000000) {
                std::fprintf(stderr, "make_bench_day: N must be 1 to 9000000\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    if (races < 1 || races > zv::RaceDay::kMaxRaces) {
        std::fprintf(stderr, "make_bench_day: RACES must be 1 to 39\n");
        return 2;
    }

    std::vector<std::string> headers, entries, horses, odds;
    std::map<std::string, std::string> statistics;
    for (unsigned seed : {9u, 13u, 8u, 1u, 7u}) {
        std::map<std::string, std::string> files;
        for (auto& f : zv::BuildSampleDay({seed}))
            files[f.path] = f.bytes;
        zv::RaceDay day;
        zv::FillRaceDay(day, files["vxd_den1.qz2"], files["vxd_den2.qz2"], files["vxd_uma.qz2"]);
        zv::FillOddsLines(day, files["vxd_ods.qz2"]);
        for (int r = 0; r < day.raceCount && static_cast<int>(headers.size()) < races; ++r) {
            auto lines = zv::RunnerLines(day, r);
            if (!lines)
                continue;
            headers.emplace_back(day.headerLines[static_cast<size_t>(r)]);
            odds.emplace_back(day.oddsLines.at(static_cast<size_t>(r)));
            for (size_t k = 0; k < lines->entryLines.size(); ++k) {
                entries.emplace_back(lines->entryLines[k]);
                horses.emplace_back(lines->horseLines[k]);
            }
        }
        for (auto& [path, bytes] : files)
            if (path.rfind("Data/", 0) == 0)
                statistics.emplace(path, bytes);
        if (static_cast<int>(headers.size()) == races)
            break;
    }
    if (capacity) {
        // Lines no race refers to, up to the capacity and beyond it.
        for (size_t i = 0; entries.size() < zv::RaceDay::kMaxEntryLines + 200u; ++i) {
            entries.push_back(entries[i]);
            horses.push_back(horses[i]);
        }
    }
    if (firstCode > 0) {
        // Entries and horses pair up by position; the code stands in both (7 digits).
        for (size_t i = 0; i < entries.size(); ++i) {
            char code[24];
            std::snprintf(code, sizeof code, "%07ld", firstCode + static_cast<long>(i));
            entries[i].replace(kEntryHorseCode.pos - 1, kEntryHorseCode.len, code);
            horses[i].replace(zv::HorseRecord::horseCode.pos - 1, zv::HorseRecord::horseCode.len,
                              code);
        }
    }
    bool ok = writeFile(out / zv::kHeaderFileName, joinLines(headers)) &&
              writeFile(out / zv::kEntryFileName, joinLines(entries)) &&
              writeFile(out / zv::kHorseFileName, joinLines(horses)) &&
              writeFile(out / zv::kOddsFileName, joinLines(odds));
    for (auto& [path, bytes] : statistics)
        ok = ok && writeFile(out / path, bytes);
    if (!ok) {
        std::fprintf(stderr, "make_bench_day: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%zu races, %zu entry lines\n", headers.size(), entries.size());
    return 0;
}
