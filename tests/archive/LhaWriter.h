#pragma once
// A small LHA archive writer for tests: stored (-lh0-) members with headers of level 0 to 3 and
// any name bytes, so that hostile archives (paths outside the folder, wrong CRCs, damaged
// headers) can be made exactly. Real compressed archives come from jlha (tests/fixtures/archive).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

struct LhaEntry {
    std::string name{};      // level 0 and 1: the whole stored name ('\\' or '/' separators);
                             // level 2 and 3: the file name extended header
    std::string directory{}; // level 1-3: the directory extended header ('/' becomes 0xFF)
    std::string bytes{};     // the content, stored
    int level = 2;           // 0 to 3
    char os = 'U';           // level 1-3 OS id; 'U' keeps upper-case names as they are
    std::optional<std::uint16_t> crc{};    // the data CRC written; the real one when not given
    std::optional<std::uint32_t> length{}; // the original length written; the real one otherwise
    std::string method = "-lh0-";
};

// One member's header and data.
std::string LhaMember(const LhaEntry& entry);
// The members followed by the end mark (one 0 byte).
std::string LhaArchiveBytes(const std::vector<LhaEntry>& entries);

} // namespace zv::test
