#pragma once
// Fuzz inputs that stand for a whole data set: the four files split at "\x1e" separators.

#include "dataset/RaceDay.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv::fuzz {

inline RaceDay raceDayFromInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[4];
    for (auto& part : parts) {
        const size_t cut = input.find('\x1e');
        part = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    RaceDay day;
    FillRaceDay(day, parts[0], parts[1], parts[2]);
    FillOddsLines(day, parts[3]);
    return day;
}

} // namespace zv::fuzz
