/*
 * Computes the LHA CRC-16 one byte at a time, using a 256-entry table built at compile time.
 */
#include "archive/Crc16.h"

#include <array>

namespace zv {
namespace {

constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? (v >> 1) ^ 0xA001u : v >> 1;
        table[i] = static_cast<std::uint16_t>(v);
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint16_t LhaCrc16(std::string_view bytes, std::uint16_t crc) {
    for (unsigned char b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
    return crc;
}

} // namespace zv
