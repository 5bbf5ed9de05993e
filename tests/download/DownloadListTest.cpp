/*
 * Tests the helpers behind the download list window. CollectFileNames gathers the files already
 * saved. FillList turns the server's offers into rows, dropping saved, duplicate and unsafe names,
 * and sets the instruction line. ChooseNewestDay picks the rows for the latest day. CanBuy,
 * CheckedTotal and TotalQuestion drive the OK button and the price confirmation. Offers are built
 * with O, and row order is compared through Captions.
 */
#include "download/DownloadList.h"

#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zv {
namespace {

// Only the name varies in most tests. Kind and price default to "k" and "315", and every offer
// shares one address, so row comparisons hinge on names.
Offer O(const std::string& name, const std::string& kind = "k", const std::string& price = "315") {
    return {name, kind, price, "https://h/p/"};
}

// Keeps the rows' order, so an equality check on the result also checks the order FillList
// produced.
std::vector<std::string> Captions(const DownloadList& list) {
    std::vector<std::string> names;
    for (const auto& r : list.rows)
        names.push_back(r.fileName);
    return names;
}

TEST(DownloadList, CollectFileNamesWalksSubfoldersAndListsFilesOnly) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub" / "deeper");
    test::writeFileBytes(dir.path() / "a.lzh", "a");
    test::writeFileBytes(dir.path() / ".hidden", "h");
    test::writeFileBytes(dir.path() / "sub" / "deeper" / "b.lzh", "b");
    // Only bare file names come back, from every depth and including dot files. The sort makes the
    // check independent of directory iteration order.
    auto names = CollectFileNames(dir.str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.lzh", "b.lzh"}));
    EXPECT_TRUE(CollectFileNames((dir.path() / "absent").string()).empty());
}

TEST(DownloadList, SavedFilesHzNamesakesAndDuplicatesAreLeftOut) {
    const std::vector<Offer> offers = {O("hb0601.lzh"),
                                       O("hb0602.lzh"),
                                       O("hz0603.lzh"),
                                       O("x.lzh", "first", "315"),
                                       O("x.lzh", "second", "420"),
                                       O("hb0604.lzh"),
                                       O("Hb0605.lzh")};
    const std::vector<std::string> saved = {"hz0601.lzh", "hz0603.lzh", "hb0604.lzh", "hz0605.lzh",
                                            "hz0602.LZH"};
    const auto list = FillList(offers, saved);
    // Trace of the rows. hb0601 drops for its saved hz namesake and hz0603 and hb0604 for exact
    // matches. hb0602 stays because "hz0602.LZH" differs in case. The second x.lzh is a duplicate
    // and drops. Hb0605 stays because its "Hb" prefix does not match the saved hz0605.
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"hb0602.lzh", "x.lzh", "Hb0605.lzh"}));
    // The first of the two x.lzh offers survives. Its price gains the yen sign and becomes CP932
    // text, and the row starts unchecked.
    const DownloadRow expectedX{"x.lzh", "first", toCp932("315円"), "https://h/p/", false};
    EXPECT_EQ(list.rows[1], expectedX);
    EXPECT_EQ(list.instruction,
              toCp932("ダウンロードしたいファイルにチェックをしてOKボタンを押してください"));
}

TEST(DownloadList, NoOffersOrNothingNewReadsThatNothingCanBeDownloaded) {
    const std::string none = toCp932("現在ダウンロードできるファイルはありません");
    // No offers at all and offers that are all saved already produce the same instruction text.
    EXPECT_EQ(FillList({}, {}).instruction, none);
    const auto list = FillList({O("a.lzh")}, {"a.lzh"});
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.instruction, none);
}

TEST(DownloadList, NamesThatWouldLeaveTheSaveFolderAreNeverListed) {
    // Names are CP932 text: the trail byte of "表" (0x95 0x5C) is no "\\", while a lone 0x5C
    // or one after a byte that starts no character is.
    const std::string cards = toCp932("出馬表991231.lzh");
    const auto list = FillList({O("../evil.lzh"), O("sub/x.lzh"), O("a\\b.lzh"), O(".."), O(""),
                                O("ok.lzh"), O(std::string("n\0l", 3)), O(cards), O("\x95"),
                                O("\xA0\\x.lzh"), O("\x95/x.lzh")},
                               {});
    // Separators, parent references, the empty name, an embedded NUL and a name cut inside a
    // two-byte character all drop. Only "ok.lzh" and the genuine CP932 name remain.
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"ok.lzh", cards}));
}

TEST(DownloadList, FileNamesAreEscapedInAddressesOnlyWhereNeeded) {
    EXPECT_EQ(EncodeFileNameForUrl("hb061203.lzh"), "hb061203.lzh");
    // Unreserved characters such as '~', '_' and '-' stay literal. Space, '#', '?', '%' and '+'
    // become uppercase %XX.
    EXPECT_EQ(EncodeFileNameForUrl("a b#c?d%e+f~g_h-i"), "a%20b%23c%3Fd%25e%2Bf~g_h-i");
    // Only bytes outside ASCII are escaped, so a two-byte character whose trail byte is printable
    // ASCII keeps that byte literal.
    EXPECT_EQ(EncodeFileNameForUrl(toCp932("馬.lzh")), "%94n.lzh");
}

TEST(DownloadList, TheNewestDayIsItsFirstRaceCardsAndOddsNotYetSaved) {
    const std::string cards = toCp932("出馬表+競走馬");
    const std::string sunday = toCp932("出馬表+競走馬(日曜重賞付)");
    const std::string odds = OddsKindText();
    const std::vector<Offer> offers = {O("hb061203.lzh", cards), O("hb061210.lzh", cards),
                                       O("hz061210.lzh", sunday), O("j061203.lzh", odds),
                                       O("j061210.lzh", odds)};
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        std::vector<std::string> saved;
        std::string day;
        std::vector<std::string> chosen;
    };
    // In these cases hb and hz archives of one day stand in for each other: saving either removes
    // the race cards from the choice. The odds row of the newest day is chosen until saved. A
    // fully saved newest day yields no rows rather than an older day. A name without day digits
    // gives an empty day.
    const Case cases[] = {
        {"nothing saved: one race-card archive and the odds",
         offers,
         {},
         "061210",
         {"hb061210.lzh", "j061210.lzh"}},
        {"race cards saved, odds still to come",
         offers,
         {"hb061210.lzh"},
         "061210",
         {"j061210.lzh"}},
        {"the other product's race cards saved",
         offers,
         {"hz061210.lzh"},
         "061210",
         {"j061210.lzh"}},
        {"the newest day all saved: an older one is not bought",
         offers,
         {"hb061210.lzh", "j061210.lzh"},
         "061210",
         {}},
        {"no name carries a day", {O("readme.lzh", cards)}, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadList list = FillList(c.offers, c.saved);
        // newest.rows holds indices into list.rows, not copies, hence the lookup by index below.
        const NewestDay newest = ChooseNewestDay(c.offers, list.rows);
        EXPECT_EQ(newest.dayDigits, c.day);
        std::vector<std::string> chosen;
        for (const size_t i : newest.rows)
            chosen.push_back(list.rows.at(i).fileName);
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST(DownloadList, OkNeedsACheckedRowAndASaveFolder) {
    std::vector<DownloadRow> rows = {{"a", "k", "315", "u", false}, {"b", "k", "210", "u", false}};
    // No row is checked yet, so OK stays off even with a save folder.
    EXPECT_FALSE(CanBuy(rows, "/save"));
    rows[1].checked = true;
    EXPECT_TRUE(CanBuy(rows, "/save"));
    // A checked row without a save folder is not enough either.
    EXPECT_FALSE(CanBuy(rows, ""));
}

TEST(DownloadList, TotalOfCheckedRowsAndItsQuestion) {
    const std::vector<DownloadRow> rows = {{"a", "k", toCp932("315円"), "u", true},
                                           {"b", "k", toCp932("999円"), "u", false},
                                           {"c", "k", toCp932("210円"), "u", true}};
    // 315 + 210 = 525. The unchecked 999 is skipped, and the prices are read from CP932 text that
    // ends in the yen sign.
    EXPECT_EQ(CheckedTotal(rows), 525);
    EXPECT_EQ(TotalQuestion(525),
              toCp932("チェックされたファイルの合計金額は525円(税込)になります。\r\n\r\n"
                      "ダウンロードしてもよろしいですか？"));
}

} // namespace
} // namespace zv
