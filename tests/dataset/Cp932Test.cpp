#include "dataset/Cp932.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <random>

namespace zv {
namespace {

// iconv over the whole text, `replacement` for each byte it rejects (one byte skipped each time).
std::string viaIconv(const char* to, const char* from, std::string_view in,
                     std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    std::string out;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += replacement;
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// What fromCp932 must give: one U+FFFD for each byte iconv rejects.
std::string viaIconv(std::string_view cp932) {
    return viaIconv("UTF-8", "CP932", cp932, "\xEF\xBF\xBD");
}

// What toCp932 must give: "?" for each byte iconv cannot take.
std::string toCp932ViaIconv(std::string_view utf8) {
    return viaIconv("CP932", "UTF-8", utf8, "?");
}

std::string hex(std::string_view s) {
    std::string h;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X ", c);
        h += b;
    }
    return h;
}

TEST(Cp932, KnownCharactersAndDamage) {
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    } cases[] = {
        {"ascii with backslash and tilde", "a\\~", "a\\~"},
        {"kanji", "\x94\x6E", "馬"},
        {"trail byte 0x5C", "\x83\x5C", "ソ"},
        {"half-width katakana", "\xB1\xDF", "ｱﾟ"},
        {"wave dash as Windows maps it", "\x81\x60", "～"},
        {"NEC special", "\x87\x40", "①"},
        {"lone lead byte at the end", "A\x94", "A\xEF\xBF\xBD"},
        {"lead byte before an invalid trail", "\x94\x0D\x0A", "\xEF\xBF\xBD\r\n"},
        {"trail byte 0x7F", "\x81\x7F\x81\x40", "\xEF\xBF\xBD\x7F\xE3\x80\x80"},
        {"byte that starts nothing",
         "\xFD"
         "b",
         "\xEF\xBF\xBD"
         "b"},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromCp932(c.cp932), c.utf8);
        EXPECT_EQ(viaIconv(c.cp932), c.utf8);
    }
}

// The table must say what iconv says for every byte and every pair of bytes, and for texts in
// which characters and damage follow each other in any order.
TEST(Cp932, AgreesWithIconvOnEveryPairAndOnRandomText) {
    for (unsigned a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(fromCp932(one), viaIconv(one)) << hex(one);
        for (unsigned b = 0; b < 256; ++b) {
            const std::string two = {static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(fromCp932(two), viaIconv(two)) << hex(two);
        }
    }
    std::mt19937 random(932);
    // Bytes weighted towards lead bytes and the edges of the trail range.
    const unsigned char interesting[] = {
        0x00, 0x0A, 0x0D, 0x20, 0x3F, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x88, 0x9F,
        0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xED, 0xEE, 0xEF, 0xF0, 0xF9, 0xFA, 0xFC, 0xFD, 0xFE, 0xFF};
    for (int n = 0; n < 20000; ++n) {
        std::string text(random() % 12, ' ');
        for (char& c : text)
            c = static_cast<char>(random() % 2 ? interesting[random() % sizeof interesting]
                                               : random() % 256);
        ASSERT_EQ(fromCp932(text), viaIconv(text)) << hex(text);
    }
    // Runs of ASCII long enough to be read a word at a time, broken anywhere.
    for (int n = 0; n < 5000; ++n) {
        std::string text(random() % 40, 'a');
        for (char& c : text)
            if (random() % 10 == 0)
                c = static_cast<char>(interesting[random() % sizeof interesting]);
        ASSERT_EQ(fromCp932(text), viaIconv(text)) << hex(text);
    }
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Every character below U+10000 (and a few beyond it, and broken UTF-8) converts as iconv
// converts it, between neighbours that convert too.
TEST(Cp932, ToCp932AgreesWithIconvOnEveryCharacter) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        const std::string text = "a" + utf8Of(c) + "\xE9\xA6\xAC"; // 馬 after it
        ASSERT_EQ(toCp932(text), toCp932ViaIconv(text)) << hex(text);
    }
    for (std::string text :
         {utf8Of(0x1F40E), std::string("\xE9\xA6"), std::string("\xC0\xAF"),
          std::string("\xED\xA0\x80"), std::string("x\xFFy"), std::string("\xE0\x80\x80")})
        EXPECT_EQ(toCp932(text), toCp932ViaIconv(text)) << hex(text);
}

TEST(Cp932, AppendKeepsWhatIsThere) {
    std::string out = "x";
    AppendFromCp932(out, "\x94\x6E");
    AppendFromCp932(out, "");
    EXPECT_EQ(out, "x馬");
}

} // namespace
} // namespace zv
