/*
 * Checks how Qt-written INI settings are read back. ReadStoredLogin turns the [Data] section into
 * a StoredLogin, IniValueText strips quoting and escapes from one raw value, DecipherPassword
 * turns the stored password field back into text, and DefaultSettingsFile picks where the settings
 * file lives.
 */
#include "download/StoredLogin.h"

#include "dataset/Cp932.h"
#include "download/PasswordCipher.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Written by QSettings (Qt 6.4, IniFormat) for these values: a user ID with a comma, quotes and
// a backslash, a Base64 password (its "=" makes the value quoted), a folder with a tab and "@".
constexpr const char* kWrittenByQt = "[Data]\n"
                                     "Dir=/home/u/競馬 データ/VXD\\t@x\n"
                                     "Password=\"zCBHc5wOK8b27WdD3ESSYF==\"\n"
                                     "Provider=1\n"
                                     "UserID=\"ユーザー,\\\"a\\\"\\\\b\"\n"
                                     "\n"
                                     "[frmMain]\n"
                                     "Top=10\n";

// Provider=1 maps to "@nifty". The user ID is compared against its CP932 form while the folder is
// compared as written, and the "\t" escape in Dir becomes a real tab.
TEST(StoredLogin, ReadsTheWindowsSettingsFileAsQtWroteIt) {
    const StoredLogin login = ReadStoredLogin(kWrittenByQt);
    EXPECT_EQ(login.provider, "@nifty");
    EXPECT_EQ(login.userId, toCp932("ユーザー,\"a\"\\b"));
    EXPECT_EQ(login.enciphered, "zCBHc5wOK8b27WdD3ESSYF==");
    EXPECT_EQ(login.saveFolder, "/home/u/競馬 データ/VXD\t@x");
    const auto password = DecipherPassword(login.enciphered);
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(*password, "abc");

    // Provider=-1 gives an empty provider, and keys that are missing come back empty.
    const StoredLogin none = ReadStoredLogin("[Data]\nProvider=-1\n");
    EXPECT_EQ(none.provider, "");
    EXPECT_EQ(none.userId, "");
    EXPECT_EQ(none.enciphered, "");
    // A four-character password value gets through reading but fails to decipher, so the error
    // surfaces only from DecipherPassword.
    const StoredLogin damaged = ReadStoredLogin("[Data]\nPassword=QUJD\n");
    ASSERT_FALSE(DecipherPassword(damaged.enciphered).has_value());
    EXPECT_EQ(DecipherPassword(damaged.enciphered).error().message,
              "Rijndael: Input not valid - too short");
}

TEST(StoredLogin, IniValuesLoseTheirQuotesAndEscapes) {
    // Blanks outside quotes are dropped. \x reads every following hex digit, so "\x3042" is one
    // character, while \101 is read as octal. "@@" stands for a single "@", and an empty value
    // stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"  \"a=b\"  ", "a=b"},
        {"\"a\\\\b\\\"c\"", "a\\b\"c"},
        {"x\\ny\\tz\\r", "x\ny\tz\r"},
        {"\\x41\\x3042", "Aあ"},
        {"\\101", "A"},
        {"@@at", "@at"},
        {"", ""},
    };
    for (const auto& [raw, text] : cases)
        EXPECT_EQ(IniValueText(raw), text) << raw;
}

TEST(StoredLogin, TheSettingsFileFollowsXdgConfigHome) {
    // An absolute XDG config home is used as is. An empty or relative one falls back to .config
    // under the home folder, and with neither given the result is empty.
    EXPECT_EQ(DefaultSettingsFile("/x/config", "/home/u"), "/x/config/mrzv/zv.ini");
    EXPECT_EQ(DefaultSettingsFile("", "/home/u"), "/home/u/.config/mrzv/zv.ini");
    EXPECT_EQ(DefaultSettingsFile("relative", "/home/u"), "/home/u/.config/mrzv/zv.ini");
    EXPECT_EQ(DefaultSettingsFile("", ""), "");
}

} // namespace
} // namespace zv
