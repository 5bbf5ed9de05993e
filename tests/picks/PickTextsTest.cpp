/*
 * Checks the CP932 text forms of a race's picks: the three-column panel MakePicksPanel builds from
 * a PicksInput, the detail lines PicksDetailLines prints for the set GeneratePicks returns, and
 * the file name ProposedPicksFileName proposes from a race line. Expected texts are written in
 * UTF-8 and passed through toCp932 by the two Sj overloads, so every comparison is byte for byte.
 * Race builds an input from a pattern, six marked horse numbers and two axis flags.
 */
#include "picks/PickTexts.h"

#include "dataset/Cp932.h"
#include "picks/GeneratePicks.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zv {
namespace {

using Lines = std::vector<std::string>;

// Marks count as shown exactly when the first marked horse is nonzero, so an all-zero array gives
// an input with no marks. A zero in a later slot only leaves that horse out, as in the five-runner
// case.
PicksInput Race(Pattern pattern, std::array<int, 6> marked, bool quinellaAxis = false,
                bool trifectaAxis = false) {
    PicksInput e;
    e.pattern = pattern;
    e.markedHorses = marked;
    e.quinellaAxis = quinellaAxis;
    e.trifectaAxis = trifectaAxis;
    e.marksShown = marked[0] != 0;
    return e;
}

// Test texts are written in UTF-8 and compared as CP932.
std::optional<PicksPanel> Sj(const std::vector<std::array<std::string, 3>>& columns) {
    // An empty list stands for a hidden panel, the nullopt MakePicksPanel returns when there is
    // nothing to show.
    if (columns.empty())
        return std::nullopt;
    const auto column = [&columns](size_t i) {
        return PicksColumn{toCp932(columns[i][0]), toCp932(columns[i][1]), toCp932(columns[i][2])};
    };
    // The quinella and trio columns are built from the first two rows. The trifecta column is set
    // only when a third row is given, so a two-row expectation means the trifecta is hidden, as
    // for race 8.
    PicksPanel panel{column(0), column(1), std::nullopt};
    if (columns.size() > 2)
        panel.trifecta = column(2);
    return panel;
}

// Converts each expected UTF-8 line so it can be compared with PicksDetailLines output.
Lines Sj(const std::vector<std::string>& utf8) {
    Lines lines;
    for (const auto& text : utf8)
        lines.push_back(toCp932(text));
    return lines;
}

const std::array<int, 6> kFavourite = {5, 3, 12, 1, 8, 7};
const std::array<int, 6> kExpected = {4, 9, 2, 14, 6, 11};
const std::array<int, 6> kLongShot = {7, 1, 15, 3, 10, 2};

TEST(PickTexts, PanelLabelsPerForm) {
    // Counts traced: a box of 4 gives 6 pairs, 4 trios and 4·3·2 = 24 trifectas. One axis with 5
    // partners gives 5, 10 and 5·4 = 20. A formation axis {4,9} among 6 horses gives 5 + 4 = 9
    // pairs. Trios with at least one of {7,1} give C(6,3) − C(4,3) = 16, and trifectas give 2·5·4
    // = 40.
    struct Case {
        const char* name;
        PicksInput evaluation;
        int raceNumber;
        // UTF-8 heading, first and second line of 馬連, 3連複 and (from race 9) 3連単; none: hidden
        std::vector<std::array<std::string, 3>> expected;
    } cases[] = {
        {"boxes, race 9 shows the trifecta column",
         Race(Pattern::Favourite, kFavourite),
         9,
         {{"馬連(ボックス) 計6点", "5－3－12－1", ""},
          {"3連複(ボックス) 計4点", "5－3－12－1", ""},
          {"3連単(ボックス) 計24点", "5－3－12－1", ""}}},
        {"axis forms",
         Race(Pattern::Upset, kExpected, true, true),
         11,
         {{"馬連(流し) 計5点", " 軸　⇒4", "相手⇒9・2・14・6・11"},
          {"3連複(流し) 計10点", " 軸　⇒4", "相手⇒9・2・14・6・11"},
          {"3連単(1着軸流し) 計20点", " 軸　⇒4", "相手⇒9・2・14・6・11"}}},
        {"formations without axis flags, race 8 hides the trifecta column",
         Race(Pattern::Expected, kExpected),
         8,
         {{"馬連(ﾌｫｰﾒｰｼｮﾝ) 計9点", " 軸　⇒4・9", "相手⇒4・9・2・14・6・11"},
          {"3連複(流し) 計10点", " 軸　⇒4", "相手⇒9・2・14・6・11"}}},
        {"long shot formations",
         Race(Pattern::LongShot, kLongShot, true, true),
         12,
         {{"馬連(ﾌｫｰﾒｰｼｮﾝ) 計9点", " 軸　⇒7・1", "相手⇒7・1・15・3・10・2"},
          {"3連複(ﾌｫｰﾒｰｼｮﾝ) 計16点", " 1頭目　⇒7･1", "2･3頭目⇒7･1･15･3･10･2"},
          {"3連単(ﾌｫｰﾒｰｼｮﾝ) 計40点", " 1着　⇒7・1", "2・3着⇒7・1・15・3・10・2"}}},
        {"five runners: the missing horse is not named and not counted",
         Race(Pattern::Expected, {4, 9, 2, 14, 6, 0}, true, false),
         11,
         {{"馬連(流し) 計4点", " 軸　⇒4", "相手⇒9・2・14・6"},
          {"3連複(流し) 計6点", " 軸　⇒4", "相手⇒9・2・14・6"},
          {"3連単(ﾌｫｰﾒｰｼｮﾝ) 計24点", " 1着　⇒4・9", "2・3着⇒4・9・2・14・6"}}},
        {"no marks: panel hidden", Race(Pattern::Expected, {0, 0, 0, 0, 0, 0}), 11, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakePicksPanel(c.evaluation, c.raceNumber), Sj(c.expected));
    }
}

// Pins the exact CP932 bytes of selected texts, so a switch between full-width and half-width
// forms of a similar-looking character fails here.
TEST(PickTexts, PanelUsesTheExactCp932Characters) {
    const std::optional<PicksPanel> panel = MakePicksPanel(Race(Pattern::LongShot, kLongShot), 11);
    // The long-shot input without axis flags still gives formation columns and a trifecta at race
    // 11. The assertion stops the test before an absent column is dereferenced.
    ASSERT_TRUE(panel && panel->trifecta);
    // " 1頭目　⇒7･1": full-width space, double arrow, half-width middle dot.
    EXPECT_EQ(panel->trio.first, "\x20\x31\x93\xAA\x96\xDA\x81\x40\x81\xCB\x37\xA5\x31");
    // "2・3着⇒7・1・…": full-width middle dot.
    EXPECT_EQ(panel->trifecta->second.substr(0, 11),
              "\x32\x81\x45\x33\x92\x85\x81\xCB\x37\x81\x45");
    const std::optional<PicksPanel> box = MakePicksPanel(Race(Pattern::Favourite, kFavourite), 11);
    ASSERT_TRUE(box);
    // The literal is split after each escape because a following hex digit such as 3 or 1 would
    // otherwise be read as part of the escape. The heading below is split for the same reason
    // before the 9.
    EXPECT_EQ(box->quinella.first, "5\x81\x7C"
                                   "3\x81\x7C"
                                   "12\x81\x7C"
                                   "1"); // full-width hyphen
    // "馬連(ﾌｫｰﾒｰｼｮﾝ) 計9点": half-width katakana.
    EXPECT_EQ(panel->quinella.heading, "\x94\x6E\x98\x41(\xCC\xAB\xB0\xD2\xB0\xBC\xAE\xDD) \x8C\x76"
                                       "9\x93\x5F");
}

// The expected texts encode the layout: each horse number takes two columns and entries are three
// spaces apart, six to a line. Within a 馬連 or 3連複 entry the numbers are ascending, while 3連単
// entries keep finishing order. A block whose count is a multiple of six (6, 24) gets an extra
// empty line, and below race 9 the output ends after the trio block.
TEST(PickTexts, DetailLines) {
    struct Case {
        const char* name;
        PicksInput evaluation;
        int raceNumber;
        std::vector<std::string> expected; // UTF-8
    } cases[] = {
        {"favourite race 11: box line ends with its break, the trio box, 24 trifecta entries "
         "end empty",
         Race(Pattern::Favourite, kFavourite),
         11,
         {"[馬連] 計6点", " 3- 5   5-12   1- 5   3-12   1- 3   1-12", "", "", "[3連複] 計4点",
          " 3- 5-12   1- 3- 5   1- 5-12   1- 3-12", "", "[3連単] 計24点",
          " 5- 3-12   5- 3- 1   5-12- 3   5-12- 1   5- 1- 3   5- 1-12",
          " 3- 5-12   3- 5- 1  12- 5- 3  12- 5- 1   1- 5- 3   1- 5-12",
          " 3-12- 5   3- 1- 5  12- 3- 5  12- 1- 5   1- 3- 5   1-12- 5",
          " 3-12- 1   3- 1-12  12- 3- 1  12- 1- 3   1- 3-12   1-12- 3", ""}},
        {"favourite race 8: trio block instead, no trailing spaces",
         Race(Pattern::Favourite, kFavourite),
         8,
         {"[馬連] 計6点", " 3- 5   5-12   1- 5   3-12   1- 3   1-12", "", "", "[3連複] 計4点",
          " 3- 5-12   1- 3- 5   1- 5-12   1- 3-12"}},
        {"axis race 11: five quinella entries each followed by two spaces",
         Race(Pattern::Expected, kExpected, true, true),
         11,
         {"[馬連] 計5点", " 4- 9   2- 4   4-14   4- 6   4-11  ", "", "[3連複] 計10点",
          " 2- 4- 9   4- 9-14   4- 6- 9   4- 9-11   2- 4-14   2- 4- 6",
          " 2- 4-11   4- 6-14   4-11-14   4- 6-11", "", "[3連単] 計20点",
          " 4- 9- 2   4- 9-14   4- 9- 6   4- 9-11   4- 2- 9   4- 2-14",
          " 4- 2- 6   4- 2-11   4-14- 9   4-14- 2   4-14- 6   4-14-11",
          " 4- 6- 9   4- 6- 2   4- 6-14   4- 6-11   4-11- 9   4-11- 2", " 4-11-14   4-11- 6"}},
        {"axis race 3: ten trio entries",
         Race(Pattern::Upset, kExpected, true, true),
         3,
         {"[馬連] 計5点", " 4- 9   2- 4   4-14   4- 6   4-11  ", "", "[3連複] 計10点",
          " 2- 4- 9   4- 9-14   4- 6- 9   4- 9-11   2- 4-14   2- 4- 6",
          " 2- 4-11   4- 6-14   4-11-14   4- 6-11"}},
        {"formation race 12: 9 quinella entries, 40 trifecta entries in seven lines",
         Race(Pattern::Expected, kExpected),
         12,
         {"[馬連] 計9点", " 4- 9   2- 4   4-14   4- 6   4-11   2- 9", " 9-14   6- 9   9-11  ", "",
          "[3連複] 計10点", " 2- 4- 9   4- 9-14   4- 6- 9   4- 9-11   2- 4-14   2- 4- 6",
          " 2- 4-11   4- 6-14   4-11-14   4- 6-11", "", "[3連単] 計40点",
          " 4- 9- 2   4- 9-14   4- 9- 6   4- 9-11   4- 2- 9   4- 2-14",
          " 4- 2- 6   4- 2-11   4-14- 9   4-14- 2   4-14- 6   4-14-11",
          " 4- 6- 9   4- 6- 2   4- 6-14   4- 6-11   4-11- 9   4-11- 2",
          " 4-11-14   4-11- 6   9- 4- 2   9- 4-14   9- 4- 6   9- 4-11",
          " 9- 2- 4   9- 2-14   9- 2- 6   9- 2-11   9-14- 4   9-14- 2",
          " 9-14- 6   9-14-11   9- 6- 4   9- 6- 2   9- 6-14   9- 6-11",
          " 9-11- 4   9-11- 2   9-11-14   9-11- 6"}},
        {"long shot race 8: 16 trio entries",
         Race(Pattern::LongShot, kLongShot),
         8,
         {"[馬連] 計9点", " 1- 7   7-15   3- 7   7-10   2- 7   1-15", " 1- 3   1-10   1- 2  ", "",
          "[3連複] 計16点", " 1- 7-15   1- 3- 7   1- 7-10   1- 2- 7   3- 7-15   7-10-15",
          " 2- 7-15   3- 7-10   2- 3- 7   2- 7-10   1- 3-15   1-10-15",
          " 1- 2-15   1- 3-10   1- 2- 3   1- 2-10"}},
        {"three runners: only the real combinations; six entries end with an empty line",
         Race(Pattern::Favourite, {2, 3, 1, 0, 0, 0}),
         11,
         {"[馬連] 計3点", " 2- 3   1- 2   1- 3  ", "", "[3連複] 計1点", " 1- 2- 3", "",
          "[3連単] 計6点", " 2- 3- 1   2- 1- 3   3- 2- 1   1- 2- 3   3- 1- 2   1- 3- 2", ""}},
        {"no marks",
         Race(Pattern::Expected, {0, 0, 0, 0, 0, 0}),
         11,
         {"このレースの買い目はありません"}},
    };
    // Both calls receive the race number. GeneratePicks decides from it whether trifecta picks
    // exist, and PicksDetailLines lays them out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PicksDetailLines(GeneratePicks(c.evaluation, c.raceNumber), c.raceNumber),
                  Sj(c.expected));
    }
}

// An empty pick set and the set built below both print the same single sentence as an input with
// no marks.
TEST(PickTexts, DetailOfAnEmptyPickSetSaysThereAreNoPicks) {
    const Lines none = {toCp932("このレースの買い目はありません")};
    EXPECT_EQ(PicksDetailLines(PickSet{}, 11), none);
    EXPECT_EQ(PicksDetailLines(PickSet{{"000000"}, {"000000"}, {"000000"}}, 11), none);
}

// The expected names are the first seven CP932 bytes of the race line plus .txt, cut back so that
// no double-byte character is split. "美浦南05R" keeps 6 bytes of name plus "0". For "123456東京", byte
// 7 is the first half of 東, so the name is "123456".
TEST(PickTexts, ProposedFileName) {
    struct Case {
        const char* name;
        std::string raceLine; // UTF-8
        std::string expected; // UTF-8
    } cases[] = {
        {"venue, race number, R", "東京11R サラ3歳以上 オープン 定量 安田記念 G1 ", "東京11R.txt"},
        {"early race keeps its leading zero", "中山01R サラ3歳 未勝利 馬齢 ", "中山01R.txt"},
        {"six-byte venue name", "美浦南05R サラ2歳 新馬 馬齢 ", "美浦南0.txt"},
        {"unknown venue", "----12R サラ3歳以上 ", "----12R.txt"},
        {"shorter than seven bytes", "東京", "東京.txt"},
        {"a double-byte character across the cut is dropped whole", "123456東京", "123456.txt"},
        {"empty", "", ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProposedPicksFileName(toCp932(c.raceLine)), toCp932(c.expected));
    }
    // Even under seven bytes, a trailing lead byte with no second byte is dropped: 6 bytes in, 5
    // kept.
    EXPECT_EQ(ProposedPicksFileName("abcde\x93"), "abcde.txt"); // a lead byte without its pair
}

} // namespace
} // namespace zv
