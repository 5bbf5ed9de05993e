// Course statistics files come from outside the program: whatever their bytes, the parser gives
// tables of "#0.0" texts or a conversion Error, and never crashes.

#include "eval/CourseStatistics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// True only for an optional minus, at least one digit, a dot and exactly one more digit: "-12.5"
// passes, while "12.", ".5" and "1.25" fail.
bool isOneDecimal(const std::string& text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > digits && i + 2 == text.size() && text[i] == '.' && text[i + 1] >= '0' &&
           text[i + 1] <= '9';
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each input is parsed twice, once with frontRunners 0 and once with 3.
    for (int frontRunners : {0, 3}) {
        const auto result = zv::ParseCourseStatistics(bytes, frontRunners, "04SO1600.dat");
        if (!result) {
            // A failure may only be a conversion error of kind InvalidNumber, and it must carry a
            // message.
            check(result.error().code == zv::ErrorCode::InvalidNumber);
            check(!result.error().message.empty());
            continue;
        }
        // A result is either loaded or names an invalid line, never both.
        check(!(result->loaded && result->invalidLine.has_value()));
        // Every cell of both statistics tables must be a one-decimal text.
        for (const auto* table : {&result->statistics.first, &result->statistics.second})
            for (const auto& row : *table)
                for (const auto& cell : row)
                    check(isOneDecimal(cell));
    }
    return 0;
}
