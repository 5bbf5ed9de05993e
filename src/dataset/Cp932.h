#pragma once
// The only converters between the CP932 bytes the core works in and UTF-8.
// Japanese literals are written in UTF-8 in the source and converted once, at first use.

#include "dataset/Cp932Tables.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zv {

static_assert(std::endian::native == std::endian::little,
              "packed UTF-8 is stored with its first byte lowest");

// UTF-8 to CP932. Characters CP932 cannot hold become "?" (never expected for our literals).
std::string toCp932(std::string_view utf8);

// CP932 to UTF-8, for the GUI, JSON and terminal output. Invalid bytes become U+FFFD, one for
// each byte that starts no character, exactly as glibc's iconv converts. The mapping is a table
// asked of iconv when the program is built (Cp932Tables.h), so a conversion costs no iconv call.
std::string fromCp932(std::string_view cp932);
// The same, appended to `out` (no temporary string per field).
void AppendFromCp932(std::string& out, std::string_view cp932);
// The UTF-8 of the characters beyond ASCII from cp932[i] on, written at `out` until an ASCII
// byte, the end, or room / 4 characters (each stores four bytes, of which its length count);
// moves i past them and returns the number of bytes written. For writers that convert as they
// go. Inline: the JSON output converts some tens of thousands of short runs.
inline size_t Cp932Utf8Run(std::string_view cp932, size_t& i, char* out, size_t room) {
    char* end = out;
    for (size_t left = room / 4; left > 0 && i < cp932.size(); --left) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80)
            break;
        // As iconv does: a byte that starts no character, or a lead byte without a valid trail
        // byte, becomes U+FFFD and only that one byte is skipped.
        std::uint32_t packed = 0;
        if (kCp932Lead[b] && i + 1 < cp932.size())
            packed = kCp932PairUtf8[b << 8 | static_cast<unsigned char>(cp932[i + 1])];
        if (packed) {
            i += 2;
        } else {
            ++i;
            packed = kCp932SingleUtf8[b];
        }
        std::memcpy(end, &packed, 4);
        end += packed >> 24;
    }
    return static_cast<size_t>(end - out);
}

// True when byte b starts a double-byte CP932 character.
constexpr bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace zv

// A UTF-8 literal as CP932 bytes, converted on first use and kept: `ZV_SJ("頭")`.
#define ZV_SJ(utf8)                                                                                \
    ([]() -> const std::string& {                                                                  \
        static const std::string converted = ::zv::toCp932(utf8);                                  \
        return converted;                                                                          \
    }())
