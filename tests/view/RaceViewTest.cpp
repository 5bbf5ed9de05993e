/*
 * Checks BuildRaceView on the eight-runner race of smallRaceDay. The fixture builds the view
 * before each test, with a temporary program folder and 2008/01/20 as today. The tests read each
 * horse's bracket, number and name cells, profile text, index, rank, ZV and mark cells, sort
 * table, bracket colours, past-run backgrounds and layoff borders. Further tests damage one field
 * of a fresh day to check that building fails with a message naming the file, line, race, horse
 * and field. Others put markup characters into data texts to check their escaping in the grid and
 * the newsletter rows, or give bracket values that have no colours.
 */
#include "view/RaceView.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/SmallRace.h"
#include "support/TestSupport.h"
#include "view/NewsletterTable.h"

#include <functional>
#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace std::chrono;
using test::put;
using test::smallRaceDay;

class RaceViewTest : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test before any row lookup when building fails or the race does not
    // have eight rows.
    void SetUp() override {
        RaceViewOptions options;
        options.programFolder = folder_.str();
        options.today = sys_days{2008y / January / 20d};
        auto built = BuildRaceView(day_, 0, options);
        ASSERT_TRUE(built.has_value()) << built.error().message;
        view_ = std::move(*built);
        ASSERT_EQ(view_.rows.size(), 8u);
    }
    // Rows are in horse-number order, so horse h is at h - 1; at throws on a number outside the
    // race.
    const GridRow& row(int horse) const { return view_.rows.at(static_cast<size_t>(horse - 1)); }

    // Owns the temporary program folder for as long as the test runs.
    test::TempDir folder_;
    RaceDay day_ = smallRaceDay();
    RaceView view_;
};

// Cell 2 joins sex and age, the name linked by horse number, the weight and the jockey; horse 3
// has no jockey and keeps the trailing space. The profile pads sex and age to six columns, so 牡10
// has one space fewer than 牡3, and セン5 has one space.
TEST_F(RaceViewTest, BracketNumberAndHorseCells) {
    struct Case {
        int horse;
        const char* bracket;
        const char* number;
        const char* name;
        const char* profile;
    } cases[] = {
        {1, "<BR><P ALIGN=\"center\">1</P>", "<BR><P ALIGN=\"center\">1</P>",
         "牡3歳<BR><font color=\"#0000FF\"><A HREF=\"1\">アルファ</A></font><BR>56.0 武豊",
         "牡3   芦毛  "},
        {3, "<BR><P ALIGN=\"center\">3</P>", "<BR><P ALIGN=\"center\">3</P>",
         "セン5歳<BR><font color=\"#0000FF\"><A HREF=\"3\">チャーリー</A></font><BR>57.0 ",
         "セン5 鹿毛  "},
        {4, "<BR><P ALIGN=\"center\">4</P>", "<BR><P ALIGN=\"center\">4</P>",
         "牡10歳<BR><font color=\"#0000FF\"><A HREF=\"4\">デルタ</A></font><BR>57.5 柴田善",
         "牡10  栗毛  "},
        {2, "<BR><P ALIGN=\"center\">2</P>", "<BR><P ALIGN=\"center\">2</P>",
         "牝4歳<BR><font color=\"#0000FF\"><A HREF=\"2\">ブラボー</A></font><BR>55.0 岩田",
         "牝4   鹿毛  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horse);
        EXPECT_EQ(row(c.horse).cells[0], toCp932(c.bracket));
        EXPECT_EQ(row(c.horse).cells[1], toCp932(c.number));
        EXPECT_EQ(row(c.horse).cells[2], toCp932(c.name));
        EXPECT_EQ(row(c.horse).profileText, toCp932(c.profile));
    }
}

// Ranks 1 to 4 are bold, and their index is red and bold; rank 5 and below are plain. Marks follow
// ZV order: 1 (110) gets ◎, 7 (83) ▲, 5 (78) △, and 4 (66) the second ×. The unrated horse 3 gets
// none.
TEST_F(RaceViewTest, IndexRankAndMarkCells) {
    struct Case {
        int horse;
        const char* rIndex;
        const char* rRank;
        const char* oIndex;
        const char* oRank;
        const char* zv;
        const char* mark;
    } cases[] = {
        // Rating rank 3: bold red; odds rank 4 is still bold.
        {7, "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>43</B></FONT><BR>(58.0)</P>",
         "<BR><P ALIGN=\"center\"><B>3位</B></P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>40</B></FONT><BR>(7.0)</P>",
         "<BR><P ALIGN=\"center\"><B>4位</B></P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>83</B></FONT></P>",
         "<BR><P ALIGN=\"center\">▲</P>"},
        // Rating rank 5: plain.
        {5, "<BR><P ALIGN=\"center\">35<BR>(56.0)</P>", "<BR><P ALIGN=\"center\">5位</P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>43</B></FONT><BR>(5.0)</P>",
         "<BR><P ALIGN=\"center\"><B>3位</B></P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>78</B></FONT></P>",
         "<BR><P ALIGN=\"center\">△</P>"},
        // Scratched: 取消 under both indices.
        {4, "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>40</B></FONT><BR>(取消)</P>",
         "<BR><P ALIGN=\"center\"><B>4位</B></P>", "<BR><P ALIGN=\"center\">26<BR>(取消)</P>",
         "<BR><P ALIGN=\"center\">8位</P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>66</B></FONT></P>",
         "<BR><P ALIGN=\"center\">×</P>"},
        // Unrated: a hyphen under the R index, no mark.
        {3, "<BR><P ALIGN=\"center\">26<BR>(-)</P>", "<BR><P ALIGN=\"center\">8位</P>",
         "<BR><P ALIGN=\"center\">28<BR>(30.0)</P>", "<BR><P ALIGN=\"center\">7位</P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>54</B></FONT></P>", ""},
        {1, "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>55</B></FONT><BR>(60.0)</P>",
         "<BR><P ALIGN=\"center\"><B>1位</B></P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>55</B></FONT><BR>(2.5)</P>",
         "<BR><P ALIGN=\"center\"><B>1位</B></P>",
         "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>110</B></FONT></P>",
         "<BR><P ALIGN=\"center\">◎</P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horse);
        const auto& cells = row(c.horse).cells;
        EXPECT_EQ(cells[6], toCp932(c.rIndex));
        EXPECT_EQ(cells[7], toCp932(c.rRank));
        EXPECT_EQ(cells[8], toCp932(c.oIndex));
        EXPECT_EQ(cells[9], toCp932(c.oRank));
        EXPECT_EQ(cells[10], toCp932(c.zv));
        EXPECT_EQ(cells[11], toCp932(c.mark));
    }
}

// Mark values fall from 10 by place in the marked list: horse 1 (◎) has 10, 2 (○) 9, 7 (▲) 8 and
// 4, the last ×, 5. The unmarked horses 3 and 8 have 0. The scratched horse 4 has odds 99999 and
// odds rank 8, and the unrated horse 3 has rating 0.
TEST_F(RaceViewTest, SortTableRows) {
    struct Case {
        int horse, mark;
        const char* weight;
        int rating, ratingRank, rIndex, odds, oddsRank, oIndex, zv;
    } cases[] = {
        {1, 10, "56.0", 600, 1, 55, 25, 1, 55, 110}, {2, 9, "55.0", 590, 2, 53, 40, 2, 53, 106},
        {3, 0, "57.0", 0, 8, 26, 300, 7, 28, 54},    {4, 5, "57.5", 570, 4, 40, 99999, 8, 26, 66},
        {7, 8, "58.0", 580, 3, 43, 70, 4, 40, 83},   {8, 0, "54.5", 540, 7, 28, 100, 6, 32, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horse);
        const SortRow& s = row(c.horse).sortRow;
        EXPECT_EQ(s.horseNumber, c.horse);
        EXPECT_EQ(s.markValue, c.mark);
        EXPECT_EQ(s.weight, c.weight);
        EXPECT_EQ(s.rating, c.rating);
        EXPECT_EQ(s.ratingRank, c.ratingRank);
        EXPECT_EQ(s.rIndex, c.rIndex);
        EXPECT_EQ(s.odds, c.odds);
        EXPECT_EQ(s.oddsRank, c.oddsRank);
        EXPECT_EQ(s.oIndex, c.oIndex);
        EXPECT_EQ(s.zvIndex, c.zv);
    }
    std::vector<int> byNumber = {1, 2, 3, 4, 5, 6, 7, 8};
    // Shown while in mode 7: rating rank descending.
    EXPECT_EQ(ApplySortMode(view_.rows, byNumber, SortMode::RatingRank, SortDirection::Descending),
              (std::vector<int>{3, 8, 6, 5, 4, 7, 2, 1}));
    // ZV descending is the mark order 1, 2, 7, 5, 6, 4, followed by 8 (60) and 3 (54).
    EXPECT_EQ(ApplySortMode(view_.rows, byNumber, SortMode::ZvIndex, SortDirection::Descending),
              (std::vector<int>{1, 2, 7, 5, 6, 4, 8, 3}));
}

// Each case gives the bracket's font and background colours and, for columns 3 to 5, the past-run
// background and whether a layoff border is drawn. Column 5 holds the last run.
TEST_F(RaceViewTest, ColoursAndLayoffBorders) {
    const Colour grey = 0xDDDDDD;
    struct Case {
        int horse;
        std::optional<BracketColours> bracket;
        std::array<Colour, 3> backgrounds; // columns 3, 4, 5
        std::array<bool, 3> layoff;
    } cases[] = {
        // Last run exactly three months before the race: no border.
        {1, BracketColours{kBlack, kWhite}, {grey, grey, 0xFFD6D6}, {false, false, false}},
        // Four months: border on 前走.
        {2, BracketColours{kWhite, kBlack}, {grey, grey, 0xFFE3C5}, {false, false, true}},
        // 2006/11/30 plus three months is 2007/02/28, before 2007/03/01.
        {3, BracketColours{kWhite, 0xFF0000}, {grey, kWhite, 0xD5E9F4}, {false, true, true}},
        // 2006/11/30 plus three months is not before 2007/02/28; an unknown surface is grey.
        {4, BracketColours{kWhite, 0x0000FF}, {grey, kWhite, grey}, {false, false, true}},
        {5, BracketColours{kBlack, 0xFFFF00}, {grey, grey, grey}, {false, false, false}},
        {6, BracketColours{kWhite, 0x008000}, {grey, grey, grey}, {false, false, false}},
        {7, BracketColours{kBlack, 0xFF9900}, {grey, grey, grey}, {false, false, false}},
        {8, BracketColours{kBlack, 0xFF66FF}, {grey, grey, grey}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horse);
        const GridRow& r = row(c.horse);
        // ASSERT stops before the optional is dereferenced; every case here expects colours.
        ASSERT_TRUE(r.bracketColours.has_value());
        EXPECT_EQ(r.bracketColours->font, c.bracket->font);
        EXPECT_EQ(r.bracketColours->background, c.bracket->background);
        EXPECT_EQ(r.pastRunBackground, c.backgrounds);
        EXPECT_EQ(r.layoffBorder, c.layoff);
    }
}

// A field that stops the race names the file, its line, the race and horse, and the field.
TEST(RaceViewErrors, NameTheLineRaceHorseAndField) {
    struct Case {
        const char* name;
        std::function<void(RaceDay&)> damage;
        std::string message;
    } cases[] = {
        {"weight of horse 3",
         [](RaceDay& day) { put(day.entryLines, 2, EntryRecord::weightCarried.pos, "5x0"); },
         "'5x0' is not a valid integer value (vxd_den2.qz2 line 3, race 0 horse 3, weightCarried "
         "at positions 149-151)"},
        {"last run date of horse 5",
         [](RaceDay& day) { test::putRun(day.horseLines, 4, 0, "20071345", "01", "1"); },
         "'2007/13/45' is not a valid date (vxd_uma.qz2 line 5, race 0 horse 5, last run's "
         "raceDate at positions 1077-1084)"},
        {"race date",
         [](RaceDay& day) { put(day.headerLines, 0, HeaderRecord::raceDate.pos, "20070631"); },
         "'2007/06/31' is not a valid date (vxd_den1.qz2 line 1, race 0, raceDate at positions "
         "13-20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh day for each case keeps one damage from reaching the next.
        RaceDay day = smallRaceDay();
        c.damage(day);
        RaceViewOptions options;
        options.today = sys_days{2008y / January / 20d};
        const auto view = BuildRaceView(day, 0, options);
        // A bad field fails the whole view, not only the row of that horse.
        ASSERT_FALSE(view.has_value());
        EXPECT_EQ(view.error().message, c.message);
    }
}

// Data texts holding markup characters are escaped where they enter a cell; the cell markup
// stays, and padded widths are those of the data as shown.
TEST(RaceViewCells, DataTextsAreEscaped) {
    RaceDay day = smallRaceDay();
    put(day.entryLines, 0, EntryRecord::horseName.pos, "<A HREF=\"9\">&");
    put(day.entryLines, 0, EntryRecord::weightLineName.pos, "R&D>");
    put(day.entryLines, 0, EntryRecord::bracketNumber.pos, "<");
    put(day.horseLines, 0, PastRun::at(0, PastRun::raceName).pos, "<a>&b ");
    put(day.horseLines, 0, PastRun::at(0, PastRun::jockeyName).pos, "J&J   ");
    // The horse record's name is padded to 30 columns; the newsletter shows it trimmed and
    // escaped.
    put(day.horseLines, 0, HorseRecord::horseName.pos, PadRight("A<B>", 30));
    put(day.entryLines, 0, EntryRecord::jockeyShortName.pos, "&&      ");
    RaceViewOptions options;
    options.today = sys_days{2008y / January / 20d};
    const auto view = BuildRaceView(day, 0, options);
    ASSERT_TRUE(view.has_value()) << view.error().message;
    const GridRow& row = view->rows[0];
    // Even the one-character bracket field is escaped.
    EXPECT_EQ(row.cells[0], "<BR><P ALIGN=\"center\">&lt;</P>");
    EXPECT_EQ(row.cells[2], toCp932("牡3歳<BR><font color=\"#0000FF\"><A HREF=\"1\">&lt;A "
                                    "HREF=\"9\"&gt;&amp;</A></font><BR>56.0 R&amp;D&gt;"));
    const std::string_view run = row.cells[5];
    // The label "<a>&b 500" is padded to its 10 columns before escaping; the finish keeps its <B>.
    EXPECT_NE(run.find("03.17  &lt;a&gt;&amp;b 500  <B>"), std::string::npos) << run;
    EXPECT_NE(run.find(" J&amp;J   "), std::string::npos) << run;
    EXPECT_NE(run.find("<BR>"), std::string::npos);
    // The newsletter rows escape the same way: the horse record's name and the short jockey name,
    // both without their padding.
    const auto newsletter = NewsletterRows(*view);
    EXPECT_EQ(newsletter.at(0)[3], "A&lt;B&gt;");
    EXPECT_EQ(newsletter.at(0)[5], "&amp;&amp;");
    // The rows of the other horses hold no entity.
    EXPECT_EQ(view->rows[1].cells[2].find('&'), std::string::npos);
}

// Brackets 1 to 8 have colours in the fixture; 0 and 9 leave bracketColours empty instead of
// failing the view.
TEST(RaceViewBracket, OtherBracketValuesKeepTheDefaultColours) {
    test::TempDir folder;
    RaceDay day = smallRaceDay();
    put(day.entryLines, 0, EntryRecord::bracketNumber.pos, "0");
    put(day.entryLines, 1, EntryRecord::bracketNumber.pos, "9");
    RaceViewOptions options;
    options.programFolder = folder.str();
    options.today = sys_days{2008y / January / 20d};
    const auto view = BuildRaceView(day, 0, options);
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(view->rows[0].bracketColours.has_value());
    EXPECT_FALSE(view->rows[1].bracketColours.has_value());
}

} // namespace
} // namespace zv
