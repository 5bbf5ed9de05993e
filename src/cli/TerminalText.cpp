#include "cli/TerminalText.h"

#include <cstdio>

namespace zv {

std::string TerminalSafe(std::string_view utf8, bool keepLineFeeds) {
    std::string out;
    out.reserve(utf8.size());
    char escape[8];
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Most bytes are copied as they stand, in runs; only these three can need escaping.
        if (b >= 0x20 && b != 0x7F && b != 0xC2)
            continue;
        if (b == '\n' && keepLineFeeds)
            continue;
        out.append(utf8.substr(run, i - run));
        run = i + 1;
        if (b < 0x20 || b == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else if (i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned char>(utf8[i + 1]));
            out += escape;
            run = i + 2;
            ++i;
        } else {
            out += utf8[i];
        }
    }
    out.append(utf8.substr(run));
    return out;
}

} // namespace zv
