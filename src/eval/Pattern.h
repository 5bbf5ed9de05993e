#pragma once
// The pattern of a race: how its favourites and its ratings agree, which sets the point tables,
// the marks and the form of the picks.

namespace zv {

// The numbers are the ones shown and written (JSON "pattern", the pattern pictures 1 to 4).
enum class Pattern { None = 0, Favourite = 1, Expected = 2, Upset = 3, LongShot = 4 };

// The pattern's name (UTF-8): 本命, 順当, 波乱, 大穴; "" for None.
constexpr const char* PatternName(Pattern pattern) {
    switch (pattern) {
    case Pattern::Favourite:
        return "本命";
    case Pattern::Expected:
        return "順当";
    case Pattern::Upset:
        return "波乱";
    case Pattern::LongShot:
        return "大穴";
    case Pattern::None:
        break;
    }
    return "";
}

} // namespace zv
