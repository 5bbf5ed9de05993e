#include "dataset/TextHelpers.h"

#include "dataset/Cp932.h"
#include "dataset/TextBuffer.h"

#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zv {
namespace {

// 20,000 decimals of up to 19 random digits (below `below`) with the point anywhere, a third of
// them negative, and with `leadingZeros` up to two zeros before the digits.
void appendRandomDecimals(std::vector<std::string>& texts, uint64_t seed, uint64_t below,
                          bool leadingZeros) {
    std::mt19937_64 random(seed);
    for (int k = 0; k < 20000; ++k) {
        std::string digits = std::to_string(random() % below);
        digits.insert(random() % (digits.size() + 1), ".");
        const bool negative = random() % 3 == 0;
        const size_t zeros = leadingZeros ? random() % 3 : 0;
        texts.push_back((negative ? "-" : "") + std::string(zeros, '0') + digits);
    }
}

TEST(TextHelpers, ToIntOrZeroReadsLeniently) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {" 7", 7},
        {"07", 7},
        {"7 ", 0},
        {"-3", -3},
        {"+12", 12},
        {"ab", 0},
        {"$1F", 31},
        {"0x10", 16},
        {"x0A", 10},
        {"X1f", 31},
        {"-$10", -16},
        {"0X10", 0},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", 0},
        {"$FFFFFFFF", 0},
        {"-$80000000", -2147483648},
        {"$", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483648},
        {"99999999999", 0},
        {"1 2", 0},
        {"-", 0},
        {"  ", 0},
        {"1.5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToIntOrZero(c.text), c.expected);
    }
    int v = 5;
    EXPECT_FALSE(TryToInt("ab", v));
    EXPECT_TRUE(TryToInt("18", v));
    EXPECT_EQ(v, 18);
}

// Qt sets the process's locale from the session: under a decimal comma the numbers of the data
// files must still read with their point, in every path of the reading.
TEST(TextHelpers, FloatsReadTheSameUnderADecimalCommaLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup makes it)";
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.5e2", 150.0},
                 {"+2.5", 2.5},
                 {"-0.25E1", -2.5},
                 {"1234567890123456789.5", 1234567890123456789.5},
                 {"12.5", 12.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ToFloatOrZero(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(ToFloatOrZero("1,5"), 0.0);
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(TextHelpers, ToFloatOrZero) {
    EXPECT_DOUBLE_EQ(ToFloatOrZero(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("1e2"), 100.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("-0.3"), -0.3);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("1,5"), 0.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("\t1.5"), 0.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("1.5\r"), 0.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero("inf"), 0.0);
    EXPECT_DOUBLE_EQ(ToFloatOrZero(""), 0.0);
}

// The reading of a number must give strtod's double to the last bit, whichever way it is read:
// on the edges of exact short decimals (2^53, 22 decimals), signs, zeros, texts that are no
// number, and many random decimals of up to 19 digits.
TEST(TextHelpers, TryToFloatGivesStrtodsDouble) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "+0",
                                      "0.1",
                                      "0.3",
                                      "-0.3",
                                      "2.5",
                                      "58.5",
                                      ".5",
                                      "5.",
                                      "+.5",
                                      "-.5",
                                      "007.50",
                                      "9007199254740991",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "123456789012345678901234567890",
                                      "0.1234567890123456789",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1e2",
                                      "1.5E-3",
                                      "1.7976931348623157e308",
                                      "4.9e-324",
                                      "1e400",
                                      "1e-400",
                                      "-",
                                      "+",
                                      ".",
                                      "",
                                      "1..2",
                                      "1.2.3",
                                      "--1",
                                      "+-1",
                                      "1-",
                                      "1 2",
                                      "  3.25  "};
    appendRandomDecimals(texts, 7, 10000000000000000000u, false);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const size_t first = text.find_first_not_of(' ');
        const std::string trimmed =
            first == std::string::npos ? ""
                                       : text.substr(first, text.find_last_not_of(' ') - first + 1);
        char* end = nullptr;
        errno = 0;
        const double expected = std::strtod(trimmed.c_str(), &end);
        const bool converts =
            !trimmed.empty() && end == trimmed.c_str() + trimmed.size() && errno != ERANGE;
        double value = 12345;
        ASSERT_EQ(TryToFloat(text, value), converts);
        if (converts) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected));
        }
    }
}

// Each byte of markup at every place of texts shorter than, as long as and longer than one and
// two 16-byte steps, among CP932 text: escaped there and nowhere else.
TEST(TextHelpers, EscapeCellTextFindsMarkupAnywhere) {
    // Next to the text: bytes one off the markup and the markup bytes with the high bit set.
    const std::string plain =
        toCp932("あ") + "%;=?\xA6\xBC\xBE'@ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abc";
    std::vector<size_t> lengths = {31, 32, 33, 40};
    for (size_t length = 0; length <= 17; ++length)
        lengths.push_back(length);
    for (size_t length : lengths) {
        const std::string text = plain.substr(0, length);
        SCOPED_TRACE(length);
        EXPECT_FALSE(HasCellMarkup(text));
        EXPECT_EQ(EscapeCellText(text), text);
        for (const auto& [byte, entity] : {std::pair{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}})
            for (size_t at = 0; at < length; ++at) {
                std::string marked = text;
                marked[at] = byte;
                EXPECT_TRUE(HasCellMarkup(marked));
                EXPECT_EQ(EscapeCellText(marked),
                          text.substr(0, at) + entity + text.substr(at + 1));
            }
    }
}

// Appends of every length up to past the short-copy sizes, at every alignment, growing from a
// small room, and blanks padded on either side: the bytes come out as a string's would.
TEST(TextHelpers, TextBufferAppendsAndPadsAsAString) {
    std::string source;
    for (int c = 0; c < 64; ++c)
        source += static_cast<char>('0' + c);
    TextBuffer buffer(4);
    std::string expected;
    for (size_t length = 0; length <= 40; ++length) {
        const std::string_view piece = std::string_view(source).substr(length % 7, length);
        buffer.Append(piece);
        expected += piece;
        const size_t start = buffer.Size();
        buffer.Append(piece.substr(0, length / 3));
        buffer.PadRightFrom(start, length / 2);
        expected += piece.substr(0, length / 3);
        expected.append(length / 2 > length / 3 ? length / 2 - length / 3 : 0, ' ');
        const size_t left = buffer.Size();
        buffer.Append('x');
        buffer.PadLeftFrom(left, 3);
        expected += "  x";
    }
    EXPECT_EQ(buffer.View(), expected);

    TextBuffer numbers(1);
    for (int n : {0, 7, 9, 10, 42, 99, 100, 2000, -1, -10, 2147483647, -2147483647 - 1}) {
        numbers.AppendInt(n);
        numbers.Append(',');
    }
    EXPECT_EQ(numbers.View(), "0,7,9,10,42,99,100,2000,-1,-10,2147483647,-2147483648,");
}

// A cursor pads as a string would at every width and written length around its fixed-size
// blank copy, within the room it was given (the room's end is checked by ASan as well: the
// buffer is made at exactly the bound the cursor's user reserves).
TEST(TextHelpers, TextCursorPadsAsAString) {
    for (size_t written = 0; written <= 20; ++written) {
        for (size_t width = 0; width <= 20; ++width) {
            const std::string text(written, 'a');
            std::string expectedRight = text, expectedLeft = text;
            if (width > written) {
                expectedRight.append(width - written, ' ');
                expectedLeft.insert(0, width - written, ' ');
            }
            const size_t room = std::max(written, width) + TextCursor::kPadSlack;
            auto buffer = std::make_unique<char[]>(room);
            TextCursor right(buffer.get());
            right.Put(text);
            right.PadRightFrom(buffer.get(), width);
            ASSERT_EQ(
                std::string_view(buffer.get(), static_cast<size_t>(right.At() - buffer.get())),
                expectedRight)
                << written << " " << width;
            TextCursor left(buffer.get());
            left.Put(text);
            left.PadLeftFrom(buffer.get(), width);
            ASSERT_EQ(std::string_view(buffer.get(), static_cast<size_t>(left.At() - buffer.get())),
                      expectedLeft)
                << written << " " << width;
        }
    }
}

// The text's one-decimal form is the double's, byte for byte: halves of the tenths both ways,
// signs and zeros, the 15-digit and 13-digit edges, texts that are no plain decimal, and many
// random decimals of up to 18 digits.
TEST(TextHelpers, OneDecimalOfIsTheDoublesOneDecimal) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.04",
                                      "-0.05",
                                      "0.05",
                                      "0.049",
                                      "0.15",
                                      "0.25",
                                      "2.25",
                                      "-2.25",
                                      "58.45",
                                      "58.449999",
                                      "99.95",
                                      "-99.95",
                                      " 12.34 ",
                                      "+1.25",
                                      ".25",
                                      "5.",
                                      "0000.95",
                                      "0.000000000000000000001",
                                      "123456789012.95",
                                      "1234567890123.95",
                                      "12345678901234.95",
                                      "1.23456789012345",
                                      "1.234567890123456",
                                      "0.1234567890123449",
                                      "999999999999.96",
                                      "1e2",
                                      "1.5E-1",
                                      "abc",
                                      "",
                                      " ",
                                      ".",
                                      "-",
                                      "+-1",
                                      "1..2",
                                      "1.2.3",
                                      "\t1.5",
                                      "1,5"};
    appendRandomDecimals(texts, 11, 1000000000000000000u, true);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OneDecimalOf(text), FormatOneDecimal(ToFloatOrZero(text)));
    }
}

TEST(TextHelpers, DigitsAndPadding) {
    EXPECT_EQ(NoLeadingZeros("07"), "7");
    EXPECT_EQ(NoLeadingZeros("ab"), "0");
    EXPECT_EQ(TwoDigits(0), "00");
    EXPECT_EQ(TwoDigits(7), "07");
    EXPECT_EQ(TwoDigits(10), "10");
    EXPECT_EQ(SpacedTwoDigits(5), " 5");
    EXPECT_EQ(SpacedTwoDigits(12), "12");
    // Negative numbers are padded as the small ones are; the extremes fit the written room.
    EXPECT_EQ(TwoDigits(-1), "0-1");
    EXPECT_EQ(SpacedTwoDigits(-2147483647 - 1), " -2147483648");
    EXPECT_EQ(TwoDigits(2147483647), "2147483647");
    EXPECT_EQ(PadLeft(ZV_SJ("頭"), 4), "  " + ZV_SJ("頭"));
    EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(ZeroPad("5", 3), "005");
    EXPECT_EQ(DropLast("12345", 4), "1");
    EXPECT_EQ(DropLast("123", 4), "");
    EXPECT_EQ(CircledNumber(1), ZV_SJ("①"));
    EXPECT_EQ(CircledNumber(18), ZV_SJ("⑱"));
    EXPECT_EQ(CircledNumber(0), "");
    EXPECT_EQ(CircledNumber(19), "");
}

TEST(TextHelpers, TrimKeepsFullWidthSpaces) {
    EXPECT_EQ(Trim("\t  ab \r\n"), "ab");
    const std::string padded = ZV_SJ("　名前　") + "  ";
    EXPECT_EQ(Trim(padded), ZV_SJ("　名前　"));
}

// Trailing blanks are passed over a word at a time: every byte value next to blanks, at every
// place around the 8-byte steps, against the byte-by-byte reading.
TEST(TextHelpers, TrimViewAgreesWithAByteLoopAroundItsWordSteps) {
    const auto reference = [](std::string_view text) {
        size_t b = 0, e = text.size();
        while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
            ++b;
        while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
            --e;
        return text.substr(b, e - b);
    };
    for (size_t size = 0; size <= 20; ++size)
        for (size_t at = 0; at < std::max<size_t>(size, 1); ++at)
            for (int value : {0x00, 0x09, 0x1F, 0x20, 0x21, 0x41, 0x7F, 0x80, 0xA0, 0xA1, 0xFF}) {
                std::string text(size, ' ');
                if (at < size)
                    text[at] = static_cast<char>(value);
                SCOPED_TRACE(::testing::Message() << size << " " << at << " " << value);
                EXPECT_EQ(TrimView(text), reference(text));
                // A byte that carries out of its lane when 0x5F is added, before a blank.
                if (at + 1 < size) {
                    text[at + 1] = ' ';
                    text[at] = static_cast<char>(0xFF);
                    EXPECT_EQ(TrimView(text), reference(text));
                }
            }
}

TEST(TextHelpers, WithTrailingBackslashIgnoresTrailBytes) {
    EXPECT_EQ(WithTrailingBackslash("C:\\zv"), "C:\\zv\\");
    EXPECT_EQ(WithTrailingBackslash("C:\\zv\\"), "C:\\zv\\");
    // 表 is 0x95 0x5C in CP932: its trail byte is not a backslash.
    EXPECT_EQ(WithTrailingBackslash(ZV_SJ("C:\\表")), ZV_SJ("C:\\表") + "\\");
}

TEST(TextHelpers, CommaField) {
    struct Case {
        const char* text;
        int index;
        const char* expected;
    } cases[] = {
        {"a,,b,c", 0, "a"}, {"a,,b,c", 1, "b"}, {"a,,b,c", 2, "c"},  {"a,b,c", 5, "c"},
        {",a,b", 0, ""},    {"a,,,b", 1, "b"},  {" a ,b ", 0, "a "}, {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        EXPECT_EQ(CommaField(",", c.text, c.index), c.expected);
    }
}

TEST(TextHelpers, TDivideKeepsEmptyFields) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {"", {""}},
        {std::string("a,b\0c,d", 7), {"a", "b"}},
        {",a", {"", "a"}},
        {std::string("\0a,b", 4), {""}},
    };
    for (const auto& c : cases) {
        Divide d(c.text, ',');
        EXPECT_EQ(d.Count(), static_cast<int>(c.fields.size()));
        EXPECT_EQ(d.Fields(), c.fields);
    }
}

TEST(TextHelpers, ToFullWidth) {
    struct Case {
        std::string input;
        std::string expected; // UTF-8, or CP932 bytes when `raw`
        bool raw = false;
    } cases[] = {
        {"\xB6\xDE\xD8\xDA\xB5 2", "ガリレオ　２"}, // ｶﾞﾘﾚｵ 2
        {"ABC-1", "ＡＢＣ－１"},
        {"az09", "ａｚ０９"},
        {"\xCA\xDF\xCB\xDE", "パビ"}, // ﾊﾟﾋﾞ
        {"\xB3\xDE", "ウ゛"},         // ｳﾞ: ウ is not voiceable
        {"\xB6\xDF", "カ゜"},         // ｶﾟ: カ has no semi-voiced form
        {"\xDE", "\xDE", true},       // a lone voiced mark stays
        {"[\\~]\"'`", "「￥￣」”’‘"},
        {"\xA4\xA1\xA5\xB0", "、。・ー"}, // ､｡･ｰ
        {"\xA2\xA3", "\xA2\xA3", true},   // ｢｣ stay half-width
        {"\xA6\xAF\xDD", "ヲッン"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fromCp932(c.input));
        EXPECT_EQ(ToFullWidth(c.input), c.raw ? c.expected : toCp932(c.expected));
    }
    EXPECT_EQ(ToFullWidth(ZV_SJ("漢字")), ZV_SJ("漢字"));
}

TEST(TextHelpers, OneDecimalRoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0.0"},
        {0.05, "0.1"},
        {0.04, "0.0"},
        {2.25, "2.3"},
        {2.35, "2.4"},
        {-2.25, "-2.3"},
        {-0.04, "0.0"},
        {58.5, "58.5"},
        {1234.56, "1234.6"},
        {9.95, "10.0"},
        {100.0 / 3.0, "33.3"},
        {0.449999, "0.4"},
        {1e20, "100000000000000000000.0"},
        {-1e20, "-100000000000000000000.0"},
        {1e15, "1000000000000000.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatOneDecimal(c.value), c.expected);
    }
    EXPECT_EQ(FormatTenths(585), "58.5");
    EXPECT_EQ(FormatTenths(-5), "-0.5");
    EXPECT_EQ(FormatTenths(0), "0.0");
}

TEST(TextHelpers, ReplaceAllRespectsCharacterBoundaries) {
    EXPECT_EQ(ReplaceAll("aXbXc", "X", "YY"), "aYYbYYc");
    // "\x83\x41" is ア; the bytes "\x41" alone must not match inside it.
    EXPECT_EQ(ReplaceAll(ZV_SJ("ア") + "A", "A", "B"), ZV_SJ("ア") + "B");
}

} // namespace
} // namespace zv
