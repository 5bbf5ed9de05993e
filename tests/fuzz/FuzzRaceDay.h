#pragma once
// Fuzz inputs that stand for a whole data set: the four files split at "\x1e" separators.

#include "dataset/RaceDay.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv::fuzz {

// The input cut at its first `count` - 1 "\x1e" separators; missing parts are empty.
template <size_t count>
std::array<std::string_view, count> splitInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::string_view, count> parts;
    for (size_t i = 0; i < count; ++i) {
        const size_t cut = i + 1 < count ? input.find('\x1e') : std::string_view::npos;
        parts[i] = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    return parts;
}

inline RaceDay raceDayFromInput(const uint8_t* data, size_t size) {
    const auto parts = splitInput<4>(data, size);
    RaceDay day;
    FillRaceDay(day, parts[0], parts[1], parts[2]);
    FillOddsLines(day, parts[3]);
    return day;
}

} // namespace zv::fuzz
