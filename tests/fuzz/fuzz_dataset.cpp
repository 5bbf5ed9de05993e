// Loading a data set and decoding its race headers must never crash or read out of bounds,
// whatever the bytes: the four files are the input split at "\x1e" record separators.
#include "FuzzRaceDay.h"
#include "dataset/RaceDay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::RaceDay day = zv::fuzz::raceDayFromInput(data, size);
    if (day.raceCount > zv::RaceDay::kMaxRaces || day.headers.size() != day.headerLines.size() ||
        day.entryLines.size() > 1000u || day.oddsLines.size() > 39u)
        std::abort();
    for (int r = 0; r < day.raceCount; ++r) {
        auto lines = zv::RunnerLines(day, r);
        if (lines && lines->entryLines.size() > 18)
            std::abort();
        if (auto odds = zv::OddsFor(day, r);
            odds && zv::RaceKey(*odds) != zv::RaceKey(day.headerLines[r]))
            std::abort();
    }
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (auto kind : {zv::DataFileKind::Header, zv::DataFileKind::Entries, zv::DataFileKind::Odds})
        if (zv::ConvertNewLayoutLine(kind, raw).size() > 1502)
            std::abort();
    return 0;
}
