#include "cli/JsonWriter.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace zv {

namespace {

// A comma, a line end and the indent of up to 64 levels: each new line is one slice of it.
constexpr std::string_view kLineBreak =
    ",\n                                                                ";
constexpr size_t kSlicedDepth = kLineBreak.size() - 2;

} // namespace

void JsonWriter::newLine(bool comma) {
    const size_t depth = open_.size();
    if (depth <= kSlicedDepth) {
        out_.append(kLineBreak.data() + (comma ? 0 : 1), (comma ? 2 : 1) + depth);
        return;
    }
    out_ += comma ? ",\n" : "\n";
    out_.append(depth, ' ');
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
    out_ += '{';
    open_.push_back(false);
}

void JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    open_.push_back(false);
}

void JsonWriter::endObject() {
    const bool any = open_.back();
    open_.pop_back();
    if (any)
        newLine(false);
    out_ += '}';
}

void JsonWriter::endArray() {
    const bool any = open_.back();
    open_.pop_back();
    if (any)
        newLine(false);
    out_ += ']';
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

constexpr std::uint64_t hasZeroByte(std::uint64_t v) {
    return (v - kOnes) & ~v & kHighs;
}

// Whether any of the eight bytes of `w` must be escaped: below 0x20, '"' or '\\'. Exact as a
// yes or no for every byte value (bytes of 0x80 and above never count).
constexpr bool anyToEscape(std::uint64_t w) {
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
    out_ += '"';
    out_.append(name);
    out_.append("\": ", 3);
    afterKey_ = true;
}

void JsonWriter::value(double v, int decimals) {
    beforeValue();
    char buf[64];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    out_.append(buf, static_cast<size_t>(end - buf));
}

void JsonWriter::value(int v) {
    beforeValue();
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out_.append(buf, static_cast<size_t>(end - buf));
}

void JsonWriter::value(bool v) {
    beforeValue();
    out_ += v ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonWriter::text(std::string_view utf8) {
    beforeValue();
    writeString(utf8);
}

void JsonWriter::writeString(std::string_view utf8) {
    out_ += '"';
    size_t run = 0; // start of the bytes not yet copied
    size_t i = 0;
    auto escapeAt = [&](size_t at) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        if (!kToEscape[c])
            return; // bytes of multi-byte characters are all 0x80 or above
        out_.append(utf8.data() + run, at - run);
        run = at + 1;
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\t':
            out_ += "\\t";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\f':
            out_ += "\\f";
            break;
        case '\r':
            out_ += "\\r";
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char e[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out_.append(e, 6);
        }
        }
    };
    // Eight bytes at a time: nearly every text has nothing to escape.
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, utf8.data() + i, sizeof w);
        if (anyToEscape(w))
            for (size_t k = i; k < i + 8; ++k)
                escapeAt(k);
    }
    for (; i < utf8.size(); ++i)
        escapeAt(i);
    out_.append(utf8.data() + run, utf8.size() - run);
    out_ += '"';
}

void JsonWriter::cp932Text(std::string_view cp932) {
    scratch_.clear();
    AppendFromCp932(scratch_, cp932);
    text(scratch_);
}

} // namespace zv
