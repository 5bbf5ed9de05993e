#include "cli/JsonWriter.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace zv {

namespace {

// A comma, a line end and the indent of up to 64 levels: each new line is one slice of it.
constexpr std::string_view kLineBreak =
    ",\n                                                                ";

} // namespace

void JsonWriter::newLine(bool comma) {
    const size_t depth = open_.size();
    const size_t length = (comma ? 2 : 1) + depth;
    // Copied from the slice at one fixed size, which a start past the comma still has.
    constexpr size_t kCopied = kLineBreak.size() - 1;
    if (length <= kCopied) {
        // The copy is a few moves, no call; only its start is kept.
        std::memcpy(buffer_.Reserve(kCopied), kLineBreak.data() + (comma ? 0 : 1), kCopied);
        buffer_.Commit(length);
        return;
    }
    buffer_.Append(comma ? ",\n" : "\n");
    buffer_.Append(std::string(depth, ' '));
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty())
        return;
    newLine(open_.back());
    open_.back() = true;
}

void JsonWriter::beginObject() {
    beforeValue();
    buffer_.Append('{');
    open_.push_back(false);
}

void JsonWriter::beginArray() {
    beforeValue();
    buffer_.Append('[');
    open_.push_back(false);
}

void JsonWriter::endObject() {
    const bool any = open_.back();
    open_.pop_back();
    if (any)
        newLine(false);
    buffer_.Append('}');
}

void JsonWriter::endArray() {
    const bool any = open_.back();
    open_.pop_back();
    if (any)
        newLine(false);
    buffer_.Append(']');
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

constexpr std::uint64_t hasZeroByte(std::uint64_t v) {
    return (v - kOnes) & ~v & kHighs;
}

// The high bit of each of the eight bytes of `w` that must be escaped: below 0x20, '"' or '\\'
// (bytes of 0x80 and above never count). Exact for the lowest such byte; above it a flag may be
// set by the borrow, so callers only ask whether there is one and where the first one is.
constexpr std::uint64_t toEscapeMask(std::uint64_t w) {
    return ((w - kOnes * 0x20) & ~w & kHighs) | hasZeroByte(w ^ (kOnes * '"')) |
           hasZeroByte(w ^ (kOnes * '\\'));
}

// The same test for one byte (the grid's cells are HTML: their quotes make many words test
// positive).
constexpr auto kToEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\';
    return table;
}();

} // namespace

void JsonWriter::key(std::string_view name) {
    beforeValue();
    // The names are the program's own plain ASCII words: nothing in them to escape.
    assert(std::none_of(name.begin(), name.end(),
                        [](char c) { return kToEscape[static_cast<unsigned char>(c)]; }));
    buffer_.Append('"');
    buffer_.Append(name);
    buffer_.Append("\": ");
    afterKey_ = true;
}

void JsonWriter::value(double v, int decimals) {
    beforeValue();
    char buf[64];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    buffer_.Append(std::string_view(buf, static_cast<size_t>(end - buf)));
}

void JsonWriter::value(int v) {
    beforeValue();
    constexpr size_t kRoom = 16; // "-2147483648" and more
    char* at = buffer_.Reserve(kRoom);
    buffer_.Commit(static_cast<size_t>(std::to_chars(at, at + kRoom, v).ptr - at));
}

void JsonWriter::value(bool v) {
    beforeValue();
    if (v)
        buffer_.Append("true");
    else
        buffer_.Append("false");
}

void JsonWriter::null() {
    beforeValue();
    buffer_.Append("null");
}

void JsonWriter::text(std::string_view utf8) {
    beforeValue();
    writeQuoted(utf8, false);
}

void JsonWriter::appendEscape(unsigned char c) {
    switch (c) {
    case '"':
        buffer_.Append("\\\"");
        break;
    case '\\':
        buffer_.Append("\\\\");
        break;
    case '\b':
        buffer_.Append("\\b");
        break;
    case '\t':
        buffer_.Append("\\t");
        break;
    case '\n':
        buffer_.Append("\\n");
        break;
    case '\f':
        buffer_.Append("\\f");
        break;
    case '\r':
        buffer_.Append("\\r");
        break;
    default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char e[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        buffer_.Append(std::string_view(e, 6));
    }
    }
}

void JsonWriter::cp932Text(std::string_view cp932) {
    beforeValue();
    writeQuoted(cp932, true);
}

void JsonWriter::writeQuoted(std::string_view text, bool fromCp932) {
    buffer_.Append('"');
    // Only ASCII bytes are ever escaped, and CP932 and UTF-8 agree on ASCII: runs of plain bytes
    // are copied as they stand, each byte to escape is escaped, and (from CP932) every other
    // character is converted, in one walk with no UTF-8 copy of the text in between.
    const std::uint64_t convertMask = fromCp932 ? kHighs : 0;
    const size_t n = text.size();
    size_t run = 0; // start of the bytes not yet copied
    size_t i = 0;
    while (i < n) {
        // Eight bytes at a time while none of them is to escape or convert; then straight to
        // the first one that is (the lowest flag of the mask is exact).
        for (std::uint64_t w; i + 8 <= n; i += 8) {
            std::memcpy(&w, text.data() + i, sizeof w);
            if (const std::uint64_t special = (w & convertMask) | toEscapeMask(w)) {
                i += static_cast<size_t>(std::countr_zero(special)) / 8;
                break;
            }
        }
        if (i >= n)
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 || !fromCp932) {
            if (kToEscape[c]) {
                buffer_.Append(text.substr(run, i - run));
                appendEscape(c);
                run = i + 1;
            }
            ++i;
            continue;
        }
        buffer_.Append(text.substr(run, i - run));
        constexpr size_t kRoom = 256;
        buffer_.Commit(Cp932Utf8Run(text, i, buffer_.Reserve(kRoom), kRoom));
        run = i;
    }
    buffer_.Append(text.substr(run));
    buffer_.Append('"');
}

} // namespace zv
