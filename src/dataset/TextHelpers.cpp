#include "dataset/TextHelpers.h"

#include "dataset/Cp932.h"
#include "dataset/TextBuffer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string TrimmedField(std::string_view line, size_t pos, size_t len) {
    return Trim(Field(line, pos, len));
}

bool detail::TryToIntSlow(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && text[i + 1] == 'x') {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > 0x100000000LL)
            return false;
    }
    if (negative)
        v = -v;
    // A hexadecimal text is a value like any other: "$FFFFFFFF" is out of range, not -1.
    if (v < -2147483648LL || v > 2147483647LL)
        return false;
    value = static_cast<int>(v);
    return true;
}

namespace {

// A plain decimal ([sign] digits [. digits], no exponent) whose digits, point left out, make an
// integer m below 2^53 with k <= 22 of them after the point: m and 10^k are then exact doubles,
// and their quotient, rounded once, is the correctly rounded value strtod gives. Nearly every
// number of the data files is such a text; nothing else is read here.
std::optional<double> exactShortDecimal(std::string_view s) {
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 53;
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        ++i;
    std::uint64_t m = 0;
    size_t digits = 0, afterPoint = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
        if (digit <= 9) {
            if (m >= (kLimit - 9) / 10)
                return std::nullopt;
            m = m * 10 + digit;
            ++digits;
            afterPoint += point ? 1 : 0;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || afterPoint >= std::size(kPowers))
        return std::nullopt;
    const double v = static_cast<double>(m) / kPowers[afterPoint];
    return negative ? -v : v;
}

} // namespace

bool TryToFloat(std::string_view text, double& value) {
    // Only blanks may surround the number; a tab or line end makes the text unreadable.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    const std::string_view trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (const auto exact = exactShortDecimal(trimmed)) {
        value = *exact;
        return true;
    }
    // Only digits, one sign, one point and an exponent: no hexadecimal, "inf" or "nan".
    for (char c : trimmed)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // from_chars reads the C locale's point whatever the process's locale is (the window's may
    // write decimals with a comma); it takes no leading "+".
    std::string_view digits = trimmed;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+')
        digits.remove_prefix(1);
    double v = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                              std::chars_format::general);
    // A value too small to hold its precision is out of range, as it is to strtod.
    if (error != std::errc() || end != digits.data() + digits.size() ||
        std::fpclassify(v) == FP_SUBNORMAL)
        return false;
    value = v;
    return true;
}

double ToFloatOrZero(std::string_view text) {
    double v = 0.0;
    return TryToFloat(text, v) ? v : 0.0;
}

std::string InvalidIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string InvalidFloatMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

#if defined(__SSE2__)
namespace {

// Whether one of the eight bytes of `word` is '&', '<' or '>': a byte equal to one of them is a
// zero byte of the word XOR that byte repeated, found by the borrow of subtracting one from each.
bool hasMarkupByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (hasZero(word ^ kOnes * '&') | hasZero(word ^ kOnes * '<') |
            hasZero(word ^ kOnes * '>')) != 0;
}

// The same for a text of fewer than 16 bytes, read as two words that may overlap; a text of
// under 8 bytes is read into the low bytes of a word, and its zero bytes match none of the three.
bool hasMarkupShort(std::string_view text) {
    const size_t n = text.size();
    const char* p = text.data();
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + n - 8, 8);
        return hasMarkupByte(first) || hasMarkupByte(last);
    }
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return hasMarkupByte(std::uint64_t{first} << 32 | last);
    }
    if (n == 0)
        return false;
    const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
    return hasMarkupByte(byte(p[0]) | byte(p[n / 2]) << 8 | byte(p[n - 1]) << 16);
}

} // namespace
#endif

bool HasCellMarkup(std::string_view text) {
#if defined(__SSE2__)
    // Sixteen bytes a step: data texts are a few dozen bytes and nearly always hold none.
    const auto found = [](std::string_view in, size_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + at));
        return _mm_movemask_epi8(
                   _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')),
                                _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')),
                                             _mm_cmpeq_epi8(x, _mm_set1_epi8('>'))))) != 0;
    };
    if (text.size() < 16)
        return hasMarkupShort(text);
    size_t i = 0;
    for (; i + 16 <= text.size(); i += 16)
        if (found(text, i))
            return true;
    // The rest within the last sixteen bytes, which may look at some bytes twice.
    return i < text.size() && found(text, text.size() - 16);
#else
    for (char c : text)
        if (c == '&' || c == '<' || c == '>')
            return true;
    return false;
#endif
}

void AppendCellText(std::string& out, std::string_view text) {
    if (!HasCellMarkup(text)) {
        out += text;
        return;
    }
    // The bytes between entities are copied in runs, not one by one.
    size_t plain = 0; // bytes from here on need no entity yet
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            continue;
        }
        out.append(text.substr(plain, i - plain));
        out += entity;
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::string EscapeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendCellText(out, text);
    return out;
}

std::string NoLeadingZeros(std::string_view text) {
    return std::to_string(ToIntOrZero(text));
}

namespace {

// `n` after `pad` when it is 9 or less (negative numbers too), at `out`.
char* writePaddedTwoDigits(char* out, int n, char pad) {
    if (n <= 9)
        *out++ = pad;
    return std::to_chars(out, out + 11, n).ptr; // an int has at most 11 characters
}

} // namespace

char* WriteTwoDigits(char* out, int n) {
    return writePaddedTwoDigits(out, n, '0');
}

char* WriteSpacedTwoDigits(char* out, int n) {
    return writePaddedTwoDigits(out, n, ' ');
}

std::string TwoDigits(int n) {
    char text[12];
    return std::string(text, WriteTwoDigits(text, n));
}

std::string SpacedTwoDigits(int n) {
    char text[12];
    return std::string(text, WriteSpacedTwoDigits(text, n));
}

std::string PadLeft(std::string_view text, size_t width) {
    std::string s(text);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

std::string PadRight(std::string_view text, size_t width) {
    std::string s(text);
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::string ZeroPad(std::string_view text, size_t width) {
    std::string s(text);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

std::string DropLast(std::string_view text, int n) {
    if (n <= 0)
        return std::string(text);
    const size_t drop = std::min(text.size(), static_cast<size_t>(n));
    return std::string(text.substr(0, text.size() - drop));
}

std::string CircledNumber(int n) {
    if (n < 1 || n > 18)
        return {};
    // CP932 0x8740 is ①; ① to ⑳ follow one another.
    return std::string{static_cast<char>(0x87), static_cast<char>(0x40 + n - 1)};
}

std::string WithTrailingBackslash(std::string_view path) {
    bool lastIsBackslash = false;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (isLeadByte(b) && i + 1 < path.size()) {
            lastIsBackslash = false;
            ++i; // the trail byte may be 0x5C but is not a backslash
        } else {
            lastIsBackslash = b == '\\';
        }
    }
    std::string s(path);
    if (!lastIsBackslash)
        s += '\\';
    return s;
}

std::string CommaField(std::string_view separator, std::string_view text, int index) {
    std::string s(text);
    if (separator == ",") {
        for (size_t p = s.find(",,"); p != std::string::npos; p = s.find(",,"))
            s.erase(p, 1);
    }
    std::string rest = Trim(s);
    std::string result;
    for (int k = 0; k <= index; ++k) {
        const size_t p = separator.empty() ? std::string::npos : rest.find(separator);
        if (p == std::string::npos) {
            result = rest;
        } else {
            result = rest.substr(0, p);
            rest = rest.substr(p + separator.size());
        }
    }
    return result;
}

Divide::Divide(std::string_view text, char separator) {
    // A zero byte ends the text, as it would a C string (unless it is the separator).
    if (separator != '\0')
        text = text.substr(0, text.find('\0'));
    // Room for every field at once: growing the list moved its strings at every doubling.
    fields_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        fields_.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

namespace {

std::string jisToSjis(int jis) {
    const int j1 = (jis >> 8) & 0xFF, j2 = jis & 0xFF;
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    const int s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
    return std::string{static_cast<char>(s1), static_cast<char>(s2)};
}

struct KanaEntry {
    unsigned char cell; // 0: not a kana of its own (the marks 0xDE, 0xDF)
    bool voiceable;
};

// Half-width katakana 0xA6..0xDF → cell in JIS row 0x25; 0xB0 (ｰ) and 0xA6..0xAF handled here too.
constexpr std::array<KanaEntry, 0xE0 - 0xA6> kKana = {{
    {0x72, false}, {0x21, false}, {0x23, false}, {0x25, false}, {0x27, false}, // A6-AA
    {0x29, false}, {0x63, false}, {0x65, false}, {0x67, false}, {0x43, false}, // AB-AF
    {0, false},                                                                // B0 (symbol)
    {0x22, false}, {0x24, false}, {0x26, false}, {0x28, false}, {0x2A, false}, // B1-B5
    {0x2B, true},  {0x2D, true},  {0x2F, true},  {0x31, true},  {0x33, true},  // B6-BA
    {0x35, true},  {0x37, true},  {0x39, true},  {0x3B, true},  {0x3D, true},  // BB-BF
    {0x3F, true},  {0x41, true},  {0x44, true},  {0x46, true},  {0x48, true},  // C0-C4
    {0x4A, false}, {0x4B, false}, {0x4C, false}, {0x4D, false}, {0x4E, false}, // C5-C9
    {0x4F, true},  {0x52, true},  {0x55, true},  {0x58, true},  {0x5B, true},  // CA-CE
    {0x5E, false}, {0x5F, false}, {0x60, false}, {0x61, false}, {0x62, false}, // CF-D3
    {0x64, false}, {0x66, false}, {0x68, false}, {0x69, false}, {0x6A, false}, // D4-D8
    {0x6B, false}, {0x6C, false}, {0x6D, false}, {0x6F, false}, {0x73, false}, // D9-DD
    {0, false},    {0, false},                                                 // DE, DF
}};

bool isKana(unsigned char b) {
    return (b >= 0xA6 && b <= 0xAF) || (b >= 0xB1 && b <= 0xDF);
}

// The ハ row alone has semi-voiced forms.
bool hasSemiVoicedForm(unsigned char b) {
    return b >= 0xCA && b <= 0xCE;
}

} // namespace

std::string ToFullWidth(std::string_view text) {
    static const std::string kHalf = " !\"#$%&'()=`|-^\\~{@[+*};:]<>?_\xA4\xA1\xA5,./\xB0";
    static const std::vector<std::string> kFull = [] {
        const char* utf8[] = {"　", "！", "”",  "＃", "＄", "％", "＆", "’",  "（", "）",
                              "＝", "‘",  "｜", "－", "＾", "￥", "￣", "｛", "＠", "「",
                              "＋", "＊", "｝", "；", "：", "」", "＜", "＞", "？", "＿",
                              "、", "。", "・", "，", "．", "／", "ー"};
        std::vector<std::string> v;
        for (const char* s : utf8)
            v.push_back(toCp932(s));
        return v;
    }();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += jisToSjis(0x2300 + b);
        } else if (isLeadByte(b)) {
            out += text.substr(i, 2);
            ++i;
        } else if (isKana(b)) {
            const KanaEntry e = kKana[b - 0xA6];
            if (e.cell == 0) {
                out += static_cast<char>(b);
                continue;
            }
            const bool voicedMark = next == 0xDE, semiVoicedMark = next == 0xDF;
            if (e.voiceable && (voicedMark || (semiVoicedMark && hasSemiVoicedForm(b)))) {
                out += jisToSjis(0x2500 + e.cell + (voicedMark ? 1 : 2));
                ++i;
            } else if (voicedMark || semiVoicedMark) {
                // No combined form: the kana followed by the full-width mark.
                out += jisToSjis(0x2500 + e.cell);
                out += voicedMark ? ZV_SJ("゛") : ZV_SJ("゜");
                ++i;
            } else {
                out += jisToSjis(0x2500 + e.cell);
            }
        } else if (const size_t p = kHalf.find(static_cast<char>(b)); p != std::string::npos) {
            out += kFull[p];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string FormatOneDecimal(double value) {
    if (!std::isfinite(value))
        return "0.0";
    // Read the value as its 15 significant decimal digits, then round that decimal text, so a
    // value that prints as x.x5 rounds up as the user reads it.
    // to_chars gives what printf's "%.14e" gives, without printf's multi-precision arithmetic
    // (the course statistics format a few thousand values a day).
    char buf[64];
    const auto printed = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                       std::chars_format::scientific, 14);
    *printed.ptr = '\0';
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    // digits d0.d1..d14 × 10^exponent; the value in tenths is digits[0 .. exponent + 1].
    const int keep = exponent + 2; // number of digits up to and including the tenths
    if (keep > 15) {
        // Every significant digit lies before the point, and the value in tenths would not fit.
        return (value < 0 ? "-" : "") + digits + std::string(keep - 16, '0') + ".0";
    }
    long long tenths = 0;
    if (keep > 0) {
        for (int k = 0; k < keep && k < 15; ++k)
            tenths = tenths * 10 + (digits[k] - '0');
        for (int k = 15; k < keep; ++k)
            tenths *= 10;
        if (keep < 15 && digits[keep] >= '5')
            ++tenths;
    } else if (keep == 0 && digits[0] >= '5') {
        tenths = 1;
    }
    return FormatTenths(value < 0 && tenths != 0 ? -tenths : tenths);
}

namespace {

// "#0.0" of a plain decimal text ([sign] digits [. digits], blanks around it) read from the text
// itself, or nothing when the text is not such a number or may not give what the double does.
// With at most 15 significant digits a decimal reads back from its double unchanged in the 15
// digits FormatOneDecimal rounds (15 is the double's decimal precision), so rounding the text's
// own digits is the same; the course statistics format a few thousand texts a run, and the
// double's exact 15 digits cost a good thousand instructions each.
std::optional<std::string> oneDecimalOfShortDecimal(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view s = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+')
        s.remove_prefix(1);
    long long whole = 0;
    int tenth = 0, roundingDigit = 0;
    int significant = 0, wholeDigits = 0, digits = 0, afterPoint = 0;
    bool point = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return std::nullopt;
        ++digits;
        if (significant > 0 || digit != 0)
            ++significant;
        if (!point) {
            whole = whole * 10 + digit;
            wholeDigits += significant > 0 ? 1 : 0;
        } else if (++afterPoint == 1) {
            tenth = static_cast<int>(digit);
        } else if (afterPoint == 2) {
            roundingDigit = static_cast<int>(digit);
        }
        // Past 15 significant digits, or a whole part of 13 digits and more (where the tenths
        // fall beyond the 15 digits), the double must be asked.
        if (significant > 15 || wholeDigits > 12)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    const long long tenths = whole * 10 + tenth + (roundingDigit >= 5 ? 1 : 0);
    return FormatTenths(negative && tenths != 0 ? -tenths : tenths);
}

} // namespace

std::string OneDecimalOf(std::string_view text) {
    if (auto formatted = oneDecimalOfShortDecimal(text))
        return std::move(*formatted);
    return FormatOneDecimal(ToFloatOrZero(text));
}

TenthsText::TenthsText(long long tenths) {
    const bool negative = tenths < 0;
    const unsigned long long a = negative ? -static_cast<unsigned long long>(tenths) : tenths;
    char* p = text_;
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, text_ + sizeof text_ - 2, a / 10).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + a % 10);
    size_ = static_cast<size_t>(p - text_);
}

std::string FormatTenths(long long tenths) {
    return std::string(TenthsText(tenths).view());
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        return std::string(text);
    // Matches start on character boundaries only, so a trail byte never begins a match.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out.append(to);
            i += from.size();
            continue;
        }
        const size_t width =
            isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.append(text.substr(i, width));
        i += width;
    }
    return out;
}

} // namespace zv
