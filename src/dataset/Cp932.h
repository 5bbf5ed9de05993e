#pragma once
// The only converters between the CP932 bytes the core works in and UTF-8.
// Japanese literals are written in UTF-8 in the source and converted once, at first use.

#include <string>
#include <string_view>

namespace zv {

// UTF-8 to CP932. Characters CP932 cannot hold become "?" (never expected for our literals).
std::string toCp932(std::string_view utf8);

// CP932 to UTF-8, for the GUI, JSON and terminal output. Invalid bytes become U+FFFD, one for
// each byte that starts no character, exactly as glibc's iconv converts. The mapping is a table
// asked of iconv when the program is built (Cp932Tables.h), so a conversion costs no iconv call.
std::string fromCp932(std::string_view cp932);
// The same, appended to `out` (no temporary string per field).
void AppendFromCp932(std::string& out, std::string_view cp932);
// The UTF-8 of the characters beyond ASCII from cp932[i] on, written at `out` until an ASCII
// byte, the end, or `room` bytes less than a character's 4; moves i past them and returns the
// number of bytes written. For writers that convert as they go.
size_t Cp932Utf8Run(std::string_view cp932, size_t& i, char* out, size_t room);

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
