// The system's reasons reach the core's CP932 messages from the locale's encoding: Japanese
// under ja_JP.UTF-8 and ja_JP.eucJP (the two encodings a Japanese desktop uses), English under C.
// Pasted in as bytes, the UTF-8 reason "許可がありません" read as CP932 is
// "險ｱ蜿ｯ縺後≠繧翫∪縺帙ｓ".

#include "dataset/SystemText.h"

#include "dataset/Cp932.h"

#include <cerrno>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace zv {
namespace {

// The process's locale for one case; C again afterwards, as every other test expects.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : set_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool set() const { return set_; }

private:
    bool set_;
};

TEST(SystemText, ReasonsComeInTheLocalesLanguageUndamaged) {
    struct Case {
        const char* locale;
        int errnum;
        const char* reason; // UTF-8
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", EACCES, "許可がありません"},
        {"ja_JP.UTF-8", ENOENT, "そのようなファイルやディレクトリはありません"},
        {"ja_JP.eucJP", EACCES, "許可がありません"},
        {"ja_JP.eucJP", ENOTDIR, "ディレクトリではありません"},
        {"C", EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.errnum));
        LocaleScope scope(c.locale);
        ASSERT_TRUE(scope.set()) << c.locale << " is not installed: scripts/setup makes it";
        EXPECT_EQ(SystemReason(c.errnum), toCp932(c.reason));
        EXPECT_EQ(SystemReason(std::error_code(c.errnum, std::generic_category())),
                  toCp932(c.reason));
        EXPECT_EQ(LocaleTextToUtf8(std::error_code(c.errnum, std::system_category()).message()),
                  c.reason);
    }
}

TEST(SystemText, WhatIsNoTextInTheLocaleBecomesAQuestionMark) {
    {
        // The C locale's own texts are ASCII; a file name quoted in them is UTF-8 and kept.
        LocaleScope scope("C");
        ASSERT_TRUE(scope.set());
        EXPECT_EQ(LocaleTextToCp932("/home/太郎: Permission denied"),
                  toCp932("/home/太郎: Permission denied"));
        EXPECT_EQ(LocaleTextToUtf8("/home/太郎"), "/home/太郎");
    }
    {
        LocaleScope scope("ja_JP.UTF-8");
        ASSERT_TRUE(scope.set());
        // A lone byte that starts no UTF-8 character.
        EXPECT_EQ(LocaleTextToCp932("a\xFF"
                                    "b"),
                  "a?b");
    }
    LocaleScope scope("ja_JP.eucJP");
    ASSERT_TRUE(scope.set());
    EXPECT_EQ(LocaleTextToCp932("\xB5\xF6\xB2\xC4"), toCp932("許可")); // EUC-JP bytes
    EXPECT_EQ(LocaleTextToCp932("x\xFF"), "x?");
    EXPECT_EQ(LocaleTextToUtf8("\xB5\xF6\xB2\xC4"), "許可");
}

} // namespace
} // namespace zv
