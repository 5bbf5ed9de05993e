#pragma once

#include <cstdint>
#include <string_view>

namespace zv {

// The CRC-16 that LHA archives store for every member and for level-2 headers
// (polynomial 0x8005 reflected, initial value 0).
std::uint16_t LhaCrc16(std::string_view bytes, std::uint16_t crc = 0);

} // namespace zv
