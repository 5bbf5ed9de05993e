/*
 * Builds a synthetic eight-runner race day from fixed-width text records and checks what
 * BuildRaceView makes of it. It covers the index, rank, ZV and mark cells, the sort table, the
 * evaluation's pattern and marked horses, races that get no marks or no indices, and which course
 * statistics file and lines are read. dayOf turns a RaceSpec into header, entry, horse and odds
 * records and passes them through FillRaceDay and FillOddsLines. optionsFor gives a temporary
 * program folder and the race's own date as today. Expected cells are written in UTF-8 and
 * converted to CP932, with the shared paragraph and red-bold openings added by helpers.
 */
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "eval/CourseStatistics.h"
#include "view/RaceView.h"
#include "support/TestSupport.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zv {
namespace {

using namespace std::chrono;
using test::put;

// One runner of the race: rating field, 5-character odds text, and whether its last run was led
// from the front (a front-runner).
struct Runner {
    std::string rating;
    std::string odds;
    bool frontRunner = false;
};

// Eight runners. Rating order 1, 2, 7, 4, 5, 6, 8, 3 (horse 3 unrated); odds order 1, 2, 4, 5,
// 7, 6, 3, 8 (horse 8 scratched). Leaders by rating 1, 2, 7, 4 and by odds 1, 2, 4, 5 make five
// horses and the favourite pays 2.5: 本命, standard table. ZV: 110, 106, 54, 83, 75, 64, 78, 54.
std::vector<Runner> eightRunners() {
    // Odds are in tenths: "00025" shows as (2.5) and sorts as 25. The scratched text "  /  " shows
    // as (取消) and sorts as 99999.
    return {{"600", "00025"}, {"590", "00040"}, {"000", "00150"}, {"570", "00050"},
            {"560", "00060"}, {"550", "00080"}, {"580", "00070"}, {"540", "  /  "}};
}

// The defaults give the standard race; each test changes only the field it is about.
struct RaceSpec {
    std::vector<Runner> runners = eightRunners();
    std::string classCode = "00004"; // オープン
    std::string courseCode = "1";    // 外
    // When false, the odds record carries a key that differs in its last digits, so the odds
    // belong to another race and no indices are made.
    bool oddsOfThisRace = true;
};

const std::string kKey = "0500000302112007060301"; // 中山 3回2日 11R, 2007/06/03

RaceDay dayOf(const RaceSpec& spec) {
    // Each record starts as spaces of its converted length, and fields are written at their
    // positions, so unset fields stay blank.
    std::string header(HeaderRecord::convertedLength, ' ');
    put(header, HeaderRecord::raceKey.pos, kKey);
    put(header, HeaderRecord::jumpFlag.pos, "0");
    put(header, HeaderRecord::classCode.pos, spec.classCode);
    put(header, HeaderRecord::surfaceCode.pos, "1");
    put(header, HeaderRecord::courseCode.pos, spec.courseCode);
    put(header, HeaderRecord::distance.pos, "1600");
    put(header, HeaderRecord::noPredictionFlag.pos, "0");
    // The count is padded to two digits, so 8 runners gives "08".
    put(header, HeaderRecord::runnerCount.pos, ZeroPad(std::to_string(spec.runners.size()), 2));

    std::string entries, horses;
    std::string odds(OddsRecord::convertedLength, ' ');
    // The race has a single odds record, and each runner's win odds go into the slot of its index.
    put(odds, OddsRecord::raceKey.pos, spec.oddsOfThisRace ? kKey : "0500000302112007060302");
    for (size_t k = 0; k < spec.runners.size(); ++k) {
        const Runner& r = spec.runners[k];
        std::string entry(EntryRecord::convertedLength, ' ');
        // Two runners share a bracket: runners 0 and 1 are in bracket 1, and so on up to runners 6
        // and 7 in bracket 4.
        put(entry, EntryRecord::bracketNumber.pos, std::to_string(k / 2 + 1));
        // Every runner carries "570", which the sort table shows as weight "57.0".
        put(entry, EntryRecord::weightCarried.pos, "570");
        put(entry, EntryRecord::rating.pos, r.rating);
        entries += entry + "\r\n";

        // The record is made long enough to hold five past runs after its fixed part.
        std::string horse(HorseRecord::pastRunsStart - 1 + 5 * HorseRecord::pastRunLength, ' ');
        put(horse, HorseRecord::horseCode.pos, "200310" + std::to_string(k));
        put(horse, PastRun::at(0, PastRun::finishPosition).pos, "03");
        // A fourth-corner position of 01 in the last run makes a front-runner; the course
        // statistics test sets the count of these.
        put(horse, PastRun::at(0, PastRun::corner4).pos, r.frontRunner ? "01" : "07");
        horses += horse + "\r\n";

        put(odds, OddsRecord::winOdds(static_cast<int>(k)).pos, r.odds);
    }
    RaceDay day;
    FillRaceDay(day, header + "\r\n", entries, horses);
    FillOddsLines(day, odds + "\r\n");
    return day;
}

// Today is the race date held in kKey.
RaceViewOptions optionsFor(const test::TempDir& home) {
    RaceViewOptions options;
    options.programFolder = home.str();
    options.today = sys_days{2007y / June / 3d};
    return options;
}

// C opens every index, rank, ZV and mark cell; Red is the bold red opening that expand inserts for
// texts that begin with R.
const std::string C = "<BR><P ALIGN=\"center\">";
const std::string Red = "<FONT COLOR=\"#FF0000\"><B>";

std::string zvCell(int zv) {
    return C + "<FONT COLOR=\"#006699\"><B>" + std::to_string(zv) + "</B></FONT></P>";
}

// The top six by ZV are 1 (110), 2 (106), 4 (83), 7 (78), 5 (75) and 6 (64), which gives the
// marked horses in that order. Horse 1 gets ◎, 7 △ and 5 ×. Mark values fall from 10 by place in
// that list: 1 has 10, 7 has 7 and 5 has 6.
TEST(RaceView, IndexAndMarkCellsAndSortTable) {
    test::TempDir home;
    const RaceDay day = dayOf({});
    const auto view = BuildRaceView(day, 0, optionsFor(home));
    ASSERT_TRUE(view.has_value()) << view.error().message;
    ASSERT_EQ(view->rows.size(), 8u);
    EXPECT_EQ(view->evaluation.pattern, 1);
    EXPECT_TRUE(view->evaluation.marksShown);
    EXPECT_EQ(view->evaluation.markedHorses, (std::array<int, 6>{1, 2, 4, 7, 5, 6}));

    struct Case {
        const char* name;
        int horse;
        std::array<const char*, 6> cells; // columns 6 to 11, UTF-8
        // Unmarked horses have markValue 0. The scratched horse sorts with odds 99999 and odds
        // rank 8, and the unrated horse with rating 0 and rating rank 8.
        SortRow sortRow;
    } cases[] = {
        // Rating rank 3 shows in bold red, odds rank 5 plain.
        {"horse 7, third by rating",
         7,
         {"R43</B></FONT><BR>(58.0)</P>", "<B>3位</B></P>", "35<BR>(7.0)</P>", "5位</P>", "", "△"},
         {7, 7, "57.0", 580, 3, 43, 70, 5, 35, 78}},
        // Rating rank 5 plain, odds rank 4 in bold red.
        {"horse 5, fifth by rating",
         5,
         {"35<BR>(56.0)</P>", "5位</P>", "R40</B></FONT><BR>(6.0)</P>", "<B>4位</B></P>", "", "×"},
         {5, 6, "57.0", 560, 5, 35, 60, 4, 40, 75}},
        {"scratched horse 8",
         8,
         {"28<BR>(取消)</P>", "7位</P>", "26<BR>(取消)</P>", "8位</P>", "", ""},
         {8, 0, "57.0", 540, 7, 28, 99999, 8, 26, 54}},
        {"unrated horse 3",
         3,
         {"26<BR>(-)</P>", "8位</P>", "28<BR>(15.0)</P>", "7位</P>", "", ""},
         {3, 0, "57.0", 0, 8, 26, 150, 7, 28, 54}},
        {"favourite",
         1,
         {"R55</B></FONT><BR>(60.0)</P>", "<B>1位</B></P>", "R55</B></FONT><BR>(2.5)</P>",
          "<B>1位</B></P>", "", "◎"},
         {1, 10, "57.0", 600, 1, 55, 25, 1, 55, 110}},
    };
    // The array is indexed by horse number, so slot 0 is unused.
    const std::array<int, 9> zv{0, 110, 106, 54, 83, 75, 64, 78, 54};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows come in horse-number order, so horse h is at h - 1.
        const GridRow& row = view->rows[static_cast<size_t>(c.horse - 1)];
        auto expand = [](const char* text) {
            std::string s = toCp932(text);
            return s.starts_with("R") ? C + Red + s.substr(1) : C + s;
        };
        EXPECT_EQ(row.cells[6], expand(c.cells[0]));
        EXPECT_EQ(row.cells[7], expand(c.cells[1]));
        EXPECT_EQ(row.cells[8], expand(c.cells[2]));
        EXPECT_EQ(row.cells[9], expand(c.cells[3]));
        EXPECT_EQ(row.cells[10], zvCell(zv[static_cast<size_t>(c.horse)]));
        // An unmarked horse gets an empty cell, without the paragraph markup.
        EXPECT_EQ(row.cells[11], *c.cells[5] ? C + toCp932(c.cells[5]) + "</P>" : "");
        const SortRow& s = row.sortRow;
        const SortRow& e = c.sortRow;
        // The integer fields go through one array comparison, so a failure shows them all; weight
        // is a string and is compared on its own.
        EXPECT_EQ((std::array<int, 9>{s.horseNumber, s.markValue, s.rating, s.ratingRank, s.rIndex,
                                      s.odds, s.oddsRank, s.oIndex, s.zvIndex}),
                  (std::array<int, 9>{e.horseNumber, e.markValue, e.rating, e.ratingRank, e.rIndex,
                                      e.odds, e.oddsRank, e.oIndex, e.zvIndex}));
        EXPECT_EQ(s.weight, e.weight);
    }
}

// Both races lose their marks. Only odds of another race also empty the index cells and leave the
// sort table at zero.
TEST(RaceView, RacesWithoutMarksOrIndices) {
    test::TempDir home;
    struct Case {
        const char* name;
        RaceSpec spec;
        bool indices; // columns 6 to 10 and the sort table filled
    } cases[] = {
        // Indices are shown, but a newcomer race has no marks and no mark values.
        {"newcomer race", {eightRunners(), "00001", "1", true}, true},
        // Odds of another race: no indices at all, the sort table keeps its zeros.
        {"odds of another race", {eightRunners(), "00004", "1", false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaceDay day = dayOf(c.spec);
        const auto view = BuildRaceView(day, 0, optionsFor(home));
        ASSERT_TRUE(view.has_value()) << view.error().message;
        EXPECT_FALSE(view->evaluation.marksShown);
        EXPECT_EQ(view->evaluation.markedHorses, (std::array<int, 6>{}));
        for (const GridRow& row : view->rows) {
            SCOPED_TRACE(row.horseNumber);
            EXPECT_EQ(row.cells[11], "");
            EXPECT_EQ(row.sortRow.markValue, 0);
            EXPECT_EQ(row.sortRow.horseNumber, row.horseNumber);
            // Horse number and weight fill the sort table even when indices do not.
            EXPECT_EQ(row.sortRow.weight, "57.0");
            EXPECT_EQ(row.cells[10].empty(), !c.indices);
            EXPECT_EQ(row.cells[6].empty(), !c.indices);
            // Only the unrated horse has rating 0, so a set rating or rank tells whether the table
            // was filled.
            EXPECT_EQ(row.sortRow.rating != 0 || row.sortRow.ratingRank != 0, c.indices);
        }
        // Horse 7's rating rank cell, 3位 in bold, is shown only when indices are made.
        EXPECT_EQ(view->rows[6].cells[7], c.indices ? C + toCp932("<B>3位</B></P>") : "");
    }
}

// Line i (1-based) of a statistics file: every group's first value is base + i, its second
// value base + i + 0.5, with 30 samples, so the cells tell which file and lines were read.
std::string statisticsFile(int base) {
    std::string text;
    for (int i = 1; i <= 8; ++i) {
        std::string line;
        for (int g = 0; g < 6; ++g)
            line += (g ? "," : "") + std::to_string(base + i) + ".0," + std::to_string(base + i) +
                    ".5,30";
        text += line + "\r\n";
    }
    // The text is stored with each byte's nibbles swapped, the form in which the statistics reader
    // takes it.
    return SwapNibbles(text);
}

TEST(RaceView, CourseStatisticsOfTheRacesCourse) {
    struct Case {
        const char* name;
        std::string courseCode;
        int frontRunners;
        bool outerFile;
        const char *firstRow1, *secondRow4;
    } cases[] = {
        {"two front-runners read lines 1 to 4", "1", 2, true, "1.0", "4.5"},
        {"three front-runners read lines 5 to 8", "1", 3, true, "5.0", "8.5"},
        {"inner course reads the turf file", "0", 3, true, "25.0", "28.5"},
        {"outer course without its file", "1", 0, false, "21.0", "24.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir home;
        std::filesystem::create_directories(home.path() / "Data");
        // 中山 turf 1600 m: the outer course file and the plain turf file.
        if (c.outerFile)
            test::writeFileBytes(home.path() / "Data" / "05SO1600.dat", statisticsFile(0));
        test::writeFileBytes(home.path() / "Data" / "05S1600.dat", statisticsFile(20));
        RaceSpec spec;
        spec.courseCode = c.courseCode;
        // Sets runners 1, 3 and 5, that is horses 2, 4 and 6, up to the count.
        for (int k = 0; k < c.frontRunners; ++k)
            spec.runners[static_cast<size_t>(2 * k + 1)].frontRunner = true;
        const RaceDay day = dayOf(spec);
        const auto view = BuildRaceView(day, 0, optionsFor(home));
        ASSERT_TRUE(view.has_value()) << view.error().message;
        EXPECT_EQ(view->evaluation.frontRunnerCount, c.frontRunners);
        // Every group of a line holds the same value, so groups 0 and 3 of the first row agree.
        EXPECT_EQ(view->evaluation.courseStatistics.first[0][0], c.firstRow1);
        EXPECT_EQ(view->evaluation.courseStatistics.first[0][3], c.firstRow1);
        EXPECT_EQ(view->evaluation.courseStatistics.second[3][2], c.secondRow4);
        // A file read without fault leaves no notice.
        EXPECT_TRUE(view->notices.empty());
    }
}

// A line too short does not stop the race. Its notice names the file, the line and the field
// counts, the statistics fall back to zeros, and marks still show.
TEST(RaceView, MalformedStatisticsLineIsANoticeAndTheRaceIsShown) {
    test::TempDir home;
    std::filesystem::create_directories(home.path() / "Data");
    std::string text = "1.0,1.5,30\r\n";
    for (int i = 2; i <= 8; ++i)
        text += "1,1,30,1,1,30,1,1,30,1,1,30,1,1,30,1,1,30\r\n";
    test::writeFileBytes(home.path() / "Data" / "05S1600.dat", SwapNibbles(text));
    const RaceDay day = dayOf({});
    const auto view = BuildRaceView(day, 0, optionsFor(home));
    ASSERT_TRUE(view.has_value()) << view.error().message;
    EXPECT_EQ(view->notices,
              (std::vector<std::string>{"05S1600.dat" + ZV_SJ("が不正です。処理を中止します。") +
                                        " (Data/05S1600.dat line 1 has 3 fields, 18 are needed)"}));
    EXPECT_EQ(view->evaluation.courseStatistics.first, ZeroStatisticsTable());
    EXPECT_TRUE(view->evaluation.marksShown);
}

} // namespace
} // namespace zv
