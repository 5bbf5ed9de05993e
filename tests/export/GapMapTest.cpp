/*
 * Checks that BuildGapMap turns the CP932 text of a GAP data file into a caption, a yyyymmdd key,
 * one row per line with race and horse links, venue borders and a window height of 18 per row plus
 * 115. It also checks that SameDayOddsLoaded compares race keys, that GapMalformedNotice lists bad
 * line numbers, and that GapLinkTarget reads link targets back per column. Inputs are written in
 * UTF-8, converted with toCp932, and results are compared after fromCp932.
 */
#include "export/GapMap.h"

#include "dataset/Cp932.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The two adjacent literals join into one date text; only the file text matters to the tests that
// use it.
const std::string kDate = "2026/12/06("
                          ")"; // the weekday does not matter here

TEST(GapMapTest, NamesCaptionAndQuestion) {
    const std::string date = toCp932("2026/12/06(日)");
    EXPECT_EQ(fromCp932(GapCreateQuestion(date)),
              "2026年12月06日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？");
    const GapMap empty = BuildGapMap("", date);
    EXPECT_EQ(fromCp932(empty.caption), "2026年12月06日の単勝GAPホースMAP");
    EXPECT_EQ(empty.yyyymmdd, "20261206");
    EXPECT_TRUE(empty.rows.empty());
    // With no rows the height is just the fixed 115.
    EXPECT_EQ(empty.windowHeight, 115);
}

TEST(GapMapTest, SameDayOddsAreThoseOfTheFirstRace) {
    // The race key of a header line, and an odds line that starts the same way or not.
    RaceDay day;
    EXPECT_FALSE(SameDayOddsLoaded(day)); // nothing loaded
    // A 64-character line of '1's and one of '2's have different race keys, so the odds line below
    // belongs to another race.
    day.headerLines.push_back(std::string(64, '1'));
    EXPECT_FALSE(SameDayOddsLoaded(day)); // no odds
    day.oddsLines.push_back(std::string(64, '2'));
    EXPECT_FALSE(SameDayOddsLoaded(day)); // another race's odds
    // Copying the header lines makes the odds line share the first race's key.
    day.oddsLines = day.headerLines;
    EXPECT_TRUE(SameDayOddsLoaded(day));
}

TEST(GapMapTest, RowsLinksAndBorders) {
    // Two GAP horses in race 3 at 中山, one in race 4, then 阪神; a broken line in between.
    const std::string file = toCp932("中山, 9R 若駒S,11 アルファ,3\r\n"
                                     ",,15 ベータ,3\r\n"
                                     ",10R 秋華賞,14 ガンマ,4\r\n"
                                     "broken line\r\n"
                                     "阪神,11R 有馬記念,ab デルタ,y\r\n");
    const GapMap map = BuildGapMap(file, kDate);
    // The broken line still takes a row, so five lines give five rows and a height of 5 * 18 + 115
    // = 205.
    ASSERT_EQ(map.rows.size(), 5u);
    EXPECT_EQ(map.windowHeight, 5 * 18 + 115);
    // Malformed lines are counted from 1: "broken line" is the fourth line.
    EXPECT_EQ(map.malformedLines, (std::vector<int>{4}));

    struct Case {
        const char* venue;
        const char* race;
        const char* horse;
        bool border;
    };
    // A venue or race field left empty shows as " ". The race heading's number stays text and its
    // name links to the fourth field. The horse links to "race,number"; the non-numeric "ab" gives
    // ",0". Only 阪神, the venue that follows 中山, starts a border.
    const Case expected[] = {
        {"中山", " 9R <A HREF=\"3\">若駒S</A>", "11 <A HREF=\"3,11\">アルファ</A>", false},
        {" ", " ", "15 <A HREF=\"3,15\">ベータ</A>", false},
        {" ", "10R <A HREF=\"4\">秋華賞</A>", "14 <A HREF=\"4,14\">ガンマ</A>", false},
        {"", "", "", false},
        {"阪神", "11R <A HREF=\"y\">有馬記念</A>", "ab <A HREF=\"y,0\">デルタ</A>", true},
    };
    for (size_t i = 0; i < map.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fromCp932(map.rows[i].venue), expected[i].venue);
        EXPECT_EQ(fromCp932(map.rows[i].race), expected[i].race);
        EXPECT_EQ(fromCp932(map.rows[i].horse), expected[i].horse);
        EXPECT_EQ(map.venueBorder[i], expected[i].border);
    }
    // The broken line's row stays unfilled, with every cell empty.
    EXPECT_FALSE(map.rows[3].filled);
    EXPECT_EQ(fromCp932(GapMalformedNotice(map.malformedLines)),
              "GAPデータファイルの次の行は形式が正しくないため表示できません: 4 行目");
    // An empty list gives no notice at all.
    EXPECT_EQ(GapMalformedNotice({}), "");
}

TEST(GapMapTest, ShortRaceHeadingLeavesItsCellEmpty) {
    const GapMap map = BuildGapMap(toCp932("中山,1R,,0\r\n"), kDate);
    ASSERT_EQ(map.rows.size(), 1u);
    // "1R" has no name after its number, so no race cell is built; the empty horse field still
    // shows as " ".
    EXPECT_EQ(map.rows[0].race, "");
    EXPECT_EQ(map.rows[0].horse, " ");
}

TEST(GapMapTest, LinkTargets) {
    struct Case {
        int column;
        const char* target;
        std::optional<int> race;
        std::optional<int> horse;
    };
    // Column 1 reads a race, and a non-number gives race 0. Column 2 needs exactly "race,horse".
    // Column 0 has no link.
    const Case cases[] = {
        {1, "12", 12, std::nullopt},
        {1, "x", 0, std::nullopt},
        {2, "3,11", 3, 11},
        {2, "3", std::nullopt, std::nullopt},
        {2, "3,1,1", std::nullopt, std::nullopt},
        {0, "3", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::optional<GapLink> link = GapLinkTarget(c.column, c.target);
        ASSERT_EQ(link.has_value(), c.race.has_value());
        if (link) {
            EXPECT_EQ(link->race, *c.race);
            EXPECT_EQ(link->horseNumber, c.horse);
        }
    }
}

} // namespace
} // namespace zv
