#pragma once
// Small stateless helpers that cut, read, pad and convert CP932 texts.
// Every length, position and width counts bytes: a double-byte character counts 2.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Removes every byte of value 0x20 or below from both ends (a full-width space stays).
std::string Trim(std::string_view text);
// Whether the eight bytes at `p` are all 0x20 or below: adding 0x5F sets the high bit of a byte
// from 0x21 to 0x7F (without a carry), and a byte from 0x80 has it already. A carry out of such
// a byte cannot hide it.
inline bool AllBlankWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    constexpr std::uint64_t kHighs = 0x8080808080808080, kToHigh = 0x5F5F5F5F5F5F5F5F;
    return ((word + kToHigh) | word) & kHighs ? false : true;
}

// The same without a string of its own.
inline std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    // A long field is mostly padding: its trailing blanks are passed over a word at a time.
    while (e >= 8 && AllBlankWord(text.data() + e - 8))
        e -= 8;
    while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    return text.substr(b, e - b);
}

// Lines of text ending at CR LF, a lone CR or a lone LF; a last line without an end counts, and
// the end of the last line adds no empty line. The lines are views of `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// Bytes [pos, pos + len) of a record, 1-based as the layouts give them; clipped to the line.
// Inline: evaluating a race cuts some thousands of fields.
inline std::string_view Field(std::string_view line, size_t pos, size_t len) {
    if (pos == 0 || pos > line.size())
        return {};
    return line.substr(pos - 1, len);
}
// The same, trimmed.
std::string TrimmedField(std::string_view line, size_t pos, size_t len);

namespace detail {
bool TryToIntSlow(std::string_view text, int& value);
} // namespace detail

// Strict whole-number reading: leading blanks, a sign, decimal or "$"/"x"/"X"/"0x" hexadecimal;
// false for anything else (a trailing blank included) or a value outside 32 bits.
// Nearly every numeric field is nothing but a few digits: those are read here, inline, and
// only the rest takes the full reading (evaluating a day reads some 30,000 fields).
inline bool TryToInt(std::string_view text, int& value) {
    if (text.empty() || text.size() > 9)
        return detail::TryToIntSlow(text, value);
    int v = 0;
    for (char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return detail::TryToIntSlow(text, value);
        v = v * 10 + static_cast<int>(digit);
    }
    value = v;
    return true;
}

// Lenient form of the same reading: 0 when the text does not convert.
inline int ToIntOrZero(std::string_view text) {
    int v = 0;
    return TryToInt(text, v) ? v : 0;
}

double ToFloatOrZero(std::string_view text);
// Strict form: false when the text does not convert.
bool TryToFloat(std::string_view text, double& value);

// The texts of strict conversion failures, as the user sees them.
std::string InvalidIntegerMessage(std::string_view text);
std::string InvalidFloatMessage(std::string_view text);

std::string NoLeadingZeros(std::string_view text);
std::string TwoDigits(int n);
std::string SpacedTwoDigits(int n);
// The same written at `out`, which has room for 12 bytes; each returns the end of what it wrote.
// For texts made of many numbers, without a string for each.
char* WriteTwoDigits(char* out, int n);
char* WriteSpacedTwoDigits(char* out, int n);
std::string PadLeft(std::string_view text, size_t width);
std::string PadRight(std::string_view text, size_t width);
std::string ZeroPad(std::string_view text, size_t width);
std::string DropLast(std::string_view text, int n);
std::string CircledNumber(int n);
std::string WithTrailingBackslash(std::string_view path);
std::string CommaField(std::string_view separator, std::string_view text, int index);
std::string ToFullWidth(std::string_view text);
bool FolderExists(const std::string& path);

// "#0.0": one decimal, halves rounded away from zero (as the decimal value reads, so 0.05 gives
// 0.1).
std::string FormatOneDecimal(double value);
// FormatOneDecimal(ToFloatOrZero(text)), the same bytes, mostly without the double.
std::string OneDecimalOf(std::string_view text);
// A number held in tenths as "#0.0" (585 gives 58.5, -5 gives -0.5).
std::string FormatTenths(long long tenths);
// The same text without a string of its own, for a cell or a field that copies it.
class TenthsText {
public:
    explicit TenthsText(long long tenths);
    std::string_view view() const { return {text_, size_}; }

private:
    char text_[24]; // "-922337203685477580.8" is 21
    size_t size_;
};

// A data text made safe to stand in a grid cell, whose text is the small HTML subset: "&", "<"
// and ">" become "&amp;", "&lt;" and "&gt;", so a name holding "<A HREF=...>" stays a name. Each
// entity is one column wide when shown, so widths padded before escaping still line up. (None of
// the three bytes can be the second byte of a CP932 character.)
std::string EscapeCellText(std::string_view text);
// The same, appended to `out`.
void AppendCellText(std::string& out, std::string_view text);
// Whether the text holds any of those three bytes, i.e. whether escaping would change it.
bool HasCellMarkup(std::string_view text);

// Replaces every occurrence of `from` (non-overlapping, left to right) by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

using StringArray = std::vector<std::string>;

// The fields of a text split at every separator byte; empty fields count.
class Divide {
public:
    Divide(std::string_view text, char separator);
    int Count() const { return static_cast<int>(fields_.size()); }
    const StringArray& Fields() const { return fields_; }

private:
    StringArray fields_;
};

} // namespace zv
