#include "cli/JsonWriter.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

namespace {

// A comma, a line end and the indent of up to 64 levels: each new line is one slice of it.
constexpr std::string_view kLineBreak =
    ",\n                                                                ";

} // namespace

[[gnu::always_inline]] inline void JsonWriter::newLine(bool comma) {
    const size_t depth = open_.size();
    const size_t length = (comma ? 2 : 1) + depth;
    // Copied from the slice at one fixed size, which a start past the comma still has: sixteen
    // bytes (one move) for the usual depths, inline; the deep ones out of line.
    if (length > 16) [[unlikely]]
        return deepNewLine(comma);
    std::memcpy(buffer_.Reserve(16), kLineBreak.data() + (comma ? 0 : 1), 16);
    buffer_.Commit(length);
}

void JsonWriter::deepNewLine(bool comma) {
    const size_t depth = open_.size();
    const size_t length = (comma ? 2 : 1) + depth;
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

[[gnu::always_inline]] inline void JsonWriter::beforeValue() {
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

// The bytes JSON needs escaped: below 0x20, '"' and '\\'. Where SSE2 finds them, only the checks
// of a debug build read the table.
[[maybe_unused]] constexpr auto kToEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\';
    return table;
}();

#if defined(__SSE2__)
// The bytes among the 16 at `at` that are to escape or, with `convert`, lie beyond ASCII, as the
// bits of a mask.
[[gnu::always_inline]] inline unsigned specialBits(const char* at, bool convert) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // x <= 0x1F unsigned: the minimum with 0x1F is x itself.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x);
    const __m128i quote = _mm_cmpeq_epi8(x, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'));
    auto bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
    if (convert)
        bits |= static_cast<unsigned>(_mm_movemask_epi8(x)); // the high bits
    return bits;
}
#endif

// The position of the first byte from `from` on that is to escape or, with `convert`, lies
// beyond ASCII; text.size() when there is none. Sixteen bytes a step: the output's texts are
// mostly runs of plain ASCII between a few quotes of markup.
[[gnu::always_inline]] inline size_t nextSpecial(std::string_view text, size_t from, bool convert) {
    const size_t n = text.size();
#if defined(__SSE2__)
    const auto firstFrom = [&](unsigned bits, size_t base) {
        return bits ? base + static_cast<size_t>(std::countr_zero(bits)) : n;
    };
    for (; from + 16 <= n; from += 16)
        if (const unsigned bits = specialBits(text.data() + from, convert))
            return from + static_cast<size_t>(std::countr_zero(bits));
    if (from >= n)
        return n;
    // What is left lies in the last sixteen bytes of the text, less those already looked at: no
    // read past the text.
    if (n >= 16)
        return firstFrom(specialBits(text.data() + n - 16, convert) >> (16 - (n - from)), from);
    // A text shorter than sixteen bytes is looked at in a copy; the zeros after it do not count.
    char piece[16] = {};
    CopyShort(piece, text.data(), n);
    return firstFrom((specialBits(piece, convert) & ((1u << n) - 1)) >> from, from);
#else
    for (; from < n; ++from) {
        const auto c = static_cast<unsigned char>(text[from]);
        if (kToEscape[c] || (convert && c >= 0x80))
            break;
    }
    return from;
#endif
}

} // namespace

void JsonWriter::key(std::string_view name) {
    beforeValue();
    // The names are the program's own plain ASCII words: nothing in them to escape.
    assert(std::none_of(name.begin(), name.end(),
                        [](char c) { return kToEscape[static_cast<unsigned char>(c)]; }));
    // One reservation for the quoted name and what follows it: a document has tens of thousands.
    const size_t n = name.size();
    char* at = buffer_.Reserve(n + 4);
    at[0] = '"';
    if (n <= 16)
        CopyShort(at + 1, name.data(), n);
    else
        std::memcpy(at + 1, name.data(), n);
    std::memcpy(at + 1 + n, "\": ", 3);
    buffer_.Commit(n + 4);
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
    buffer_.AppendInt(v);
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

JsonWriter::Written JsonWriter::cp932TextKept(std::string_view cp932) {
    beforeValue();
    const size_t start = buffer_.Size();
    writeQuoted(cp932, true);
    return {start, buffer_.Size() - start, flushes_};
}

void JsonWriter::cp932TextAgain(const Written& written, std::string_view cp932) {
    if (written.flushes != flushes_ || written.offset + written.size > buffer_.Size())
        return cp932Text(cp932);
    beforeValue();
    // The copy's room first: making it may move the buffer, and the source with it.
    char* to = buffer_.Reserve(written.size);
    std::memcpy(to, buffer_.View().data() + written.offset, written.size);
    buffer_.Commit(written.size);
}

void JsonWriter::writeQuoted(std::string_view text, bool fromCp932) {
    buffer_.Append('"');
    // Only ASCII bytes are ever escaped, and CP932 and UTF-8 agree on ASCII: runs of plain bytes
    // are copied as they stand, each byte to escape is escaped, and (from CP932) every other
    // character is converted, in one walk with no UTF-8 copy of the text in between.
    const size_t n = text.size();
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = nextSpecial(text, 0, fromCp932); i < n; i = nextSpecial(text, i, fromCp932)) {
        buffer_.Append(text.substr(run, i - run));
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 || !fromCp932) {
            if (c == '"' || c == '\\') {
                // The markup's quotes are most of the escapes: two bytes, no call.
                char* at = buffer_.Reserve(2);
                at[0] = '\\';
                at[1] = static_cast<char>(c);
                buffer_.Commit(2);
            } else {
                appendEscape(c);
            }
            run = ++i;
            continue;
        }
        constexpr size_t kRoom = 256;
        buffer_.Commit(Cp932Utf8Run(text, i, buffer_.Reserve(kRoom), kRoom));
        run = i;
    }
    buffer_.Append(text.substr(run));
    buffer_.Append('"');
}

} // namespace zv
