/*
 * Escapes control characters in UTF-8 text headed for a terminal, either for a whole string or
 * through a stream buffer that filters each write. The buffer holds back a trailing 0xC2 until the
 * next write or sync, so a C1 character split across two writes is still caught. PrintNotice
 * converts a CP932 notice and writes its non-empty lines with a prefix.
 */
#include "cli/TerminalText.h"

#include "dataset/Cp932.h"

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

bool TerminalSafeBuffer::put(std::string_view text) {
    return target_->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
           static_cast<std::streamsize>(text.size());
}

std::streamsize TerminalSafeBuffer::xsputn(const char* s, std::streamsize n) {
    std::string_view bytes(s, static_cast<size_t>(n));
    std::string text;
    // The byte held back by the previous write goes first. The count returned is all of `n`, the
    // held byte included, or 0 if the target took less.
    if (afterC2_) {
        text += '\xC2';
        afterC2_ = false;
    }
    // A 0xC2 at the end may begin a C1 character whose second byte comes in the next write.
    if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) == 0xC2) {
        afterC2_ = true;
        bytes.remove_suffix(1);
    }
    text += bytes;
    return put(TerminalSafe(text, true)) ? n : 0;
}

TerminalSafeBuffer::int_type TerminalSafeBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int TerminalSafeBuffer::sync() {
    // At a sync no byte can follow, so a held 0xC2 is passed on as it is.
    if (afterC2_ && !put("\xC2"))
        return -1;
    afterC2_ = false;
    return target_->pubsync();
}

void PrintNotice(std::ostream& err, const std::string& cp932Notice) {
    if (cp932Notice.empty())
        return;
    const std::string text = fromCp932(cp932Notice);
    size_t start = 0;
    // The `<=` lets a last line without a line feed be written; a notice ending in a line feed
    // yields a final empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            err << "zv-cli: " << line << "\n";
        start = end + 1;
    }
}

} // namespace zv
