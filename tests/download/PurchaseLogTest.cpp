/*
 * Tests how a purchase is recorded: PurchaseLogLine formats one CP932 log line, and
 * WritePurchaseLog appends such a line to kakin.log in the program folder. The line holds the
 * time, file name and price, then a user@provider tag whose user part is cut from the sign-in
 * label. WritePurchaseLog returns std::nullopt on success or a message explaining why nothing was
 * written.
 */
#include "download/PurchaseLog.h"

#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zv {
namespace {

// Fills only the calendar fields. tm_year counts from 1900 and tm_mon from 0, so At(2006, 5, 21,
// ...) stores 106 and 4.
std::tm At(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(PurchaseLog, LineLayoutIsExact) {
    const std::string label = toCp932("u1はBIGLOBEメンバーとして認証されています");
    // The user id is the label text before "は", and the provider comes from the last argument.
    // Fields are separated by four spaces, time parts are zero-padded (05/21 09:14:03), and the
    // line ends in CRLF.
    EXPECT_EQ(
        PurchaseLogLine(At(2006, 5, 21, 9, 14, 3), "x.lzh", toCp932("315円"), label, "BIGLOBE"),
        toCp932("2006/05/21 09:14:03    x.lzh    315円    u1@BIGLOBE\r\n"));
    EXPECT_EQ(PurchaseLogLine(At(2026, 12, 1, 23, 0, 59), "hb.lzh", toCp932("210円"),
                              toCp932("n2は@niftyゲストとして認証されています"), "@nifty"),
              toCp932("2026/12/01 23:00:59    hb.lzh    210円    n2@nifty\r\n"));
}

TEST(PurchaseLog, UserIdEndsAtTheFirstHaCharacterNotAtATrailByte) {
    // "は" is 0x82 0xCD. Here 0x88 0x82 is one double-byte character and 0xCD a half-width
    // "ﾍ": read byte by byte they would pass for "は".
    const std::string tricky = "\x88\x82\xCD";
    const std::string label = tricky + toCp932("は@niftyメンバーとして認証されています");
    // All three tricky bytes survive as the user id, so the cut point is found by walking whole
    // double-byte characters.
    EXPECT_EQ(PurchaseLogLine(At(2006, 1, 2, 3, 4, 5), "f", "1", label, "@nifty"),
              "2006/01/02 03:04:05    f    1    " + tricky + "@nifty\r\n");
}

TEST(PurchaseLog, AppendsCreatingTheFileAndSaysWhyAReadOnlyLogIsSkipped) {
    test::TempDir home;
    const auto log = home.path() / "kakin.log";
    const std::string label = toCp932("u1はBIGLOBEゲストとして認証されています");
    // The first call creates the missing log and the second appends to it; both return no message.
    EXPECT_EQ(
        WritePurchaseLog(home.str(), At(2006, 5, 21, 9, 14, 3), "a.lzh", "1", label, "BIGLOBE"),
        std::nullopt);
    EXPECT_EQ(
        WritePurchaseLog(home.str(), At(2006, 5, 21, 9, 14, 4), "b.lzh", "2", label, "BIGLOBE"),
        std::nullopt);
    const std::string two = "2006/05/21 09:14:03    a.lzh    1    u1@BIGLOBE\r\n"
                            "2006/05/21 09:14:04    b.lzh    2    u1@BIGLOBE\r\n";
    EXPECT_EQ(test::readFileBytes(log), two);

    // With owner write removed, the append fails: the file is named in the returned message, and
    // the two existing lines are left untouched.
    std::filesystem::permissions(log, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(
        WritePurchaseLog(home.str(), At(2006, 5, 21, 9, 14, 5), "c.lzh", "3", label, "BIGLOBE"),
        toCp932("kakin.logが読み取り専用です"));
    EXPECT_EQ(test::readFileBytes(log), two);
    std::filesystem::permissions(log, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);

    // A program folder that is gone: nothing to write, nothing thrown, the reason told.
    EXPECT_TRUE(WritePurchaseLog((home.path() / "gone").string(), At(2006, 1, 1, 0, 0, 0), "d", "4",
                                 label, "BIGLOBE")
                    .has_value());
    // A failed write into a missing folder does not create that folder.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "gone"));
}

} // namespace
} // namespace zv
