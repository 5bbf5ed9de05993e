#include "cli/TerminalText.h"

#include <cstdio>

namespace zv {

std::string TerminalSafe(std::string_view utf8, bool keepLineFeeds) {
    std::string out;
    out.reserve(utf8.size());
    char escape[8];
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == '\n' && keepLineFeeds) {
            out += '\n';
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else if (b == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned char>(utf8[i + 1]));
            out += escape;
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace zv
