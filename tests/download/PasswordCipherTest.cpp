// Expected texts come from the openssl command (aes-256-ecb, key "VEL_Mora" + 24 zero bytes),
// not from this program.
#include "download/PasswordCipher.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zv {
namespace {

struct Known {
    std::string password;
    std::string stored;
};

TEST(PasswordCipher, EnciphersAsAes256EcbWithCountPaddingAndBase64) {
    const Known cases[] = {
        {"abc", "zCQTo3pVL9z85AnJ6RYFTQ=="},
        {"0123456789abcdef", "M9GEzHwrwXGSO5uIMBCxZ0YoeMTfc1zjzcsNVgPqjYA="},
        {"0123456789abcde", "C2w1qhd6IZj+4/YTbkonxA=="},
        {toCp932("パスワード"), "qygTW2nZU22ILva/6U4uIQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(EncipherPassword(c.password), c.stored);
        const auto back = DecipherPassword(c.stored);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.password);
    }
}

// Bytes under a padded Base64 text: three per four characters, less one per "=".
size_t DecodedSize(const std::string& text) {
    return text.size() / 4 * 3 - static_cast<size_t>(std::count(text.begin(), text.end(), '='));
}

TEST(PasswordCipher, SixteenBytesGetAWholePadBlockFifteenDoNot) {
    EXPECT_EQ(DecodedSize(EncipherPassword(std::string(16, 'x'))), 32u);
    EXPECT_EQ(EncipherPassword(std::string(16, 'x')).size(), 44u);
    EXPECT_EQ(DecodedSize(EncipherPassword(std::string(15, 'x'))), 16u);
    EXPECT_EQ(EncipherPassword(std::string(15, 'x')).size(), 24u);
    EXPECT_EQ(EncipherPassword(""), "");
}

TEST(PasswordCipher, RoundTripsEveryLengthAndByte) {
    std::string password;
    for (int n = 1; n <= 40; ++n) {
        password += static_cast<char>((n * 37) & 0xFF);
        const auto back = DecipherPassword(EncipherPassword(password));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, password) << "length " << n;
    }
}

TEST(PasswordCipher, FewerThanSixteenBytesIsTheTooShortError) {
    for (const std::string stored : {"", "QUJD", "zCQTo3pVL9z85AnJ6RYF"}) {
        const auto back = DecipherPassword(stored);
        ASSERT_FALSE(back.has_value()) << stored;
        EXPECT_EQ(back.error().message, "Rijndael: Input not valid - too short");
    }
}

TEST(PasswordCipher, LastByteOutsideOneToSixteenGivesAnEmptyPassword) {
    // "abc" + zero bytes ending in 0x00, and in 0x11.
    for (const std::string stored : {"EEB5K0mjkV5G1V9VfqS2AQ==", "nci+Zd/QliraRpdZQHLP3w=="}) {
        const auto back = DecipherPassword(stored);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, "");
    }
}

TEST(PasswordCipher, OnlyTheLastPadByteIsRead) {
    // "abcdefghijklm" 09 09 03: three bytes go, the others are not checked.
    const auto back = DecipherPassword("YObNWZtAWPjsM1G3+yJkqA==");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, "abcdefghijklm");
}

TEST(PasswordCipher, StoredBase64IsReadSkippingEqualSignsAndStrayBytes) {
    // "abc" as stored, then as a hand-edited settings file may hold it: the padding gone, a
    // line break or blanks inside, "=" in the middle. A lone character left at the end carries
    // no whole byte.
    const std::string stored = "zCQTo3pVL9z85AnJ6RYFTQ==";
    const std::string texts[] = {stored, "zCQTo3pVL9z85AnJ6RYFTQ",
                                 "zCQTo3pV\r\nL9z85AnJ 6RYFTQ==", "zCQT=o3pVL9z85AnJ6RYFTQ",
                                 "zCQTo3pVL9z85AnJ6RYFTQ==Q"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto back = DecipherPassword(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, "abc");
    }
    // Two blocks less the last character: only the whole first block is deciphered.
    const std::string two = EncipherPassword(std::string(16, 'x'));
    const auto cut = DecipherPassword(two.substr(0, 22));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), 0u); // its last byte is an 'x' (0x78), outside 1..16
}

} // namespace
} // namespace zv
