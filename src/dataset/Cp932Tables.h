#pragma once
// The CP932 conversion tables, generated at build time from iconv (Cp932TableGenerator.cpp).
// UTF-8 is packed with its bytes from the low end and its length in the top byte: four bytes
// stored at once write a character, and the length says how many of them count.

#include <cstdint>

namespace zv {

extern const bool kCp932Lead[256];                // starts a double-byte character
extern const std::uint32_t kCp932SingleUtf8[256]; // U+FFFD for a byte that starts none
extern const std::uint32_t kCp932PairUtf8[65536]; // lead * 256 + trail; 0 where none
extern const std::uint16_t kCp932FromBmp[65536];  // CP932 bytes of a code point; kNoCp932 if none
inline constexpr std::uint16_t kNoCp932 = 0xFFFF;

} // namespace zv
