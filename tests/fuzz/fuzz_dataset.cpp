// Loading a data set and decoding its race headers must never crash or read out of bounds,
// whatever the bytes: the four files are the input split at "\x1e" record separators.
#include "dataset/RaceDay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const size_t cut = input.find('\x1e');
        parts[i] = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    zv::RaceDay day;
    const zv::LoadReport report = zv::FillRaceDay(day, parts[0], parts[1], parts[2]);
    zv::FillOddsLines(day, parts[3]);
    if (day.raceCount > zv::RaceDay::kMaxRaces || day.headers.size() != day.headerLines.size() ||
        report.droppedLines() < 0)
        std::abort();
    for (int r = 0; r < day.raceCount; ++r) {
        auto lines = zv::RunnerLines(day, r);
        if (lines && lines->entryLines.size() > 18)
            std::abort();
        if (auto odds = zv::OddsFor(day, r); odds && zv::RaceKey(*odds) != zv::RaceKey(day.headerLines[r]))
            std::abort();
    }
    for (auto kind : {zv::DataFileKind::Header, zv::DataFileKind::Entries, zv::DataFileKind::Odds})
        (void)zv::ConvertNewLayoutLine(kind, parts[0]);
    return 0;
}
