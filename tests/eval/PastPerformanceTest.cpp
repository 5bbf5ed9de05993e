/*
 * Checks the past-performance pass, which reads a horse line holding up to five past runs at fixed
 * positions, plus a header line for today's race. RunFields describes one run in readable UTF-8
 * texts; putRun writes it into run slot k, and horseLine and headerLine build full lines around
 * it. The tests compare the byte-exact cell text of a run, the race label, history texts, date
 * reading and its error messages. They also check the RunnerEvaluation and PastRunTexts that
 * BuildPastPerformance fills, including which runs count toward running style and distance change.
 */
#include "eval/PastPerformance.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace zv {
namespace {

using namespace std::chrono;
using test::put;

// RecordDate falls back to this date for blank, short or partly blank date fields, so the tests
// compare against it to detect a fallback.
const sys_days kToday = sys_days{2008y / January / 20d};

// The fields of one past run as the data service writes them; Japanese texts in UTF-8.
struct RunFields {
    // The defaults make one complete, valid run: fourth of 16 on turf over 1600 m, with a time and
    // four corners. Each case changes only the fields it is about.
    std::string venue = "05";
    std::string meeting = "03";
    std::string day = "02";
    std::string date = "20070603";
    std::string jump = "0";
    std::string name = "";
    std::string grade = " ";
    std::string weightRule = "03";
    std::string classCode = "05000";
    std::string surface = "1";
    std::string distance = "1600";
    std::string runners = "16";
    std::string kg = "56";
    std::string tenths = "0";
    std::string jockey = "武豊";
    // A finish above 0 makes the run valid; "00" counts as no finish.
    std::string finish = "04";
    std::string minutes = "1";
    std::string seconds = "34";
    std::string timeTenths = "5";
    std::string margin = "005";
    // The corners are in order 1 to 4. Corner 4 is the one the running-style tests vary.
    std::array<std::string, 4> corners{"05", "05", "04", "04"};
};

void putRun(std::string& line, int k, const RunFields& r) {
    // PastRun::at turns a field of one run into its position inside run slot k of the horse line.
    auto at = [k](FieldPos f) { return PastRun::at(k, f).pos; };
    put(line, at(PastRun::venueCode), r.venue);
    put(line, at(PastRun::meetingNumber), r.meeting);
    put(line, at(PastRun::meetingDay), r.day);
    put(line, at(PastRun::raceDate), r.date);
    put(line, at(PastRun::jumpFlag), r.jump);
    // Japanese texts are converted with toCp932 before being written, so the line holds the same
    // bytes as a real record.
    put(line, at(PastRun::raceName), toCp932(r.name));
    put(line, at(PastRun::gradeCode), r.grade);
    put(line, at(PastRun::weightRuleCode), r.weightRule);
    put(line, at(PastRun::classCode), r.classCode);
    put(line, at(PastRun::surfaceCode), r.surface);
    put(line, at(PastRun::distance), r.distance);
    put(line, at(PastRun::runnerCount), r.runners);
    put(line, at(PastRun::weightKg), r.kg);
    put(line, at(PastRun::weightTenths), r.tenths);
    put(line, at(PastRun::jockeyName), toCp932(r.jockey));
    put(line, at(PastRun::finishPosition), r.finish);
    put(line, at(PastRun::timeMinutes), r.minutes);
    put(line, at(PastRun::timeSeconds), r.seconds);
    put(line, at(PastRun::timeTenths), r.timeTenths);
    put(line, at(PastRun::margin), r.margin);
    const FieldPos corners[] = {PastRun::corner1, PastRun::corner2, PastRun::corner3,
                                PastRun::corner4};
    for (int c = 0; c < 4; ++c)
        put(line, at(corners[c]), r.corners[c]);
}

// A full-length horse line; past runs without a RunFields keep blank fields (venue "  " is
// unknown).
std::string horseLine(const std::vector<RunFields>& runs, const std::string& code = "2003104",
                      const std::string& name = "ダイワメジャー") {
    // The line is blank-filled and exactly long enough for five past runs. Slots with no
    // RunFields, and fields within a run that are never written, read as blank.
    std::string line(HorseRecord::pastRunsStart - 1 + 5 * HorseRecord::pastRunLength, ' ');
    put(line, HorseRecord::horseCode.pos, code);
    put(line, HorseRecord::horseName.pos, toCp932(name));
    for (size_t k = 0; k < runs.size(); ++k)
        putRun(line, static_cast<int>(k), runs[k]);
    return line;
}

// The header line of today's race: 1600 m turf on 2007/06/17 unless told otherwise.
std::string headerLine(const std::string& distance = "1600", const std::string& surface = "1",
                       const std::string& jump = "0", const std::string& date = "20070617") {
    // Only the date, jump flag, surface and distance of today's race are written; the rest of the
    // header stays blank.
    std::string line(HeaderRecord::convertedLength, ' ');
    put(line, HeaderRecord::raceDate.pos, date);
    put(line, HeaderRecord::jumpFlag.pos, jump);
    put(line, HeaderRecord::surfaceCode.pos, surface);
    put(line, HeaderRecord::distance.pos, distance);
    return line;
}

std::string cellOf(const RunFields& run, const std::string& history = "") {
    // Builds a one-run horse line and renders the cell for slot 0, with the history text converted
    // and appended after the cell's own text.
    return PastRunCellText(horseLine({run}), 0, toCp932(history));
}

TEST(PastPerformance, CellsAreByteExact) {
    RunFields winner;
    // The race name is cut to 6 bytes before its grade. Class 00004 with grade "0" shows G1, and a
    // first place is bolded.
    winner.name = "安田記念";
    winner.classCode = "00004";
    winner.grade = "0";
    winner.runners = "18";
    winner.kg = "58";
    winner.finish = "01";
    winner.minutes = "1";
    winner.seconds = "32";
    winner.timeTenths = "3";
    winner.corners = {"03", "03", "02", "02"};

    RunFields handicap; // fourth in an unnamed 500万 handicap
    handicap.venue = "04";
    handicap.meeting = "01";
    handicap.day = "10";
    handicap.date = "20070128";
    // Weight rule "02" puts an H before the carried weight, and tenths "5" makes it 56.5.
    handicap.weightRule = "02";
    handicap.kg = "56";
    handicap.tenths = "5";
    handicap.surface = "0";
    handicap.distance = "1400";

    RunFields local = handicap; // a named race away from the central venues shows the name alone
    local.venue = "10";
    local.name = "東京大賞典";
    local.classCode = "00004";
    local.grade = "0";
    local.weightRule = "03";
    local.tenths = "0";

    RunFields nothing; // no finish, no field size, no time, no corners, a newcomers' race
    nothing.classCode = "00001";
    nothing.finish = "00";
    // Blank field size, time and corners show as --頭, -.--.- and blanks, and finish "00" shows as
    // --着.
    nothing.runners = "  ";
    nothing.minutes = " ";
    nothing.seconds = "  ";
    nothing.timeTenths = " ";
    nothing.corners = {"  ", "  ", "00", "  "};

    RunFields fall; // fell at the last corners; greyed and special corner codes
    fall.finish = "31";
    fall.classCode = "00003";
    fall.corners = {"45", "40", "31", "35"};

    RunFields jump; // a jump grade race, third; a long jockey name is cut to 6 bytes
    jump.venue = "08";
    jump.jump = "1";
    jump.name = "中山大障害";
    jump.classCode = "00004";
    jump.grade = "3";
    jump.distance = "4100";
    // The four-character katakana jockey name keeps three characters, 6 bytes in CP932.
    jump.jockey = "ルメール";
    jump.finish = "03";
    jump.minutes = "4";
    jump.seconds = "05";
    jump.timeTenths = "0";

    RunFields smallClass = handicap; // an unnamed class of 1 to 99 (old-style codes) shows nothing
    smallClass.classCode = "00500";
    smallClass.weightRule = "03";
    smallClass.tenths = "0";

    RunFields namedClass =
        handicap; // a named race at a central venue carries its class after the name
    namedClass.name = "ＮＨＫ";
    namedClass.classCode = "16000";
    namedClass.finish = "12";
    namedClass.weightRule = "03";
    namedClass.tenths = "0";

    RunFields shortName = handicap; // a race name under 6 bytes keeps its blanks before the class
    shortName.name = "若葉";
    shortName.weightRule = "03";
    shortName.tenths = "0";

    RunFields overseas =
        handicap; // a 6-byte venue name keeps its first 4 bytes; class 00000 is empty
    overseas.venue = "51";
    overseas.classCode = "00000";
    overseas.weightRule = "03";
    overseas.tenths = "0";
    // A non-numeric distance shows as 0m.
    overseas.distance = "abcd";

    struct Case {
        const char* name;
        RunFields run;
        const char* history;
        const char* expected;
    } cases[] = {
        {"winner", winner, "",
         "3中山2  06.03  安田記G1   <B> 1着</B>/18頭<BR>"
         "芝1600m 1.32.3 武豊    58.0 ③③②②<BR>      "},
        {"handicap", handicap, "",
         "1東京10 01.28  500万       4着/16頭<BR>"
         "ダ1400m 1.34.5 武豊   H56.5 ⑤⑤④④<BR>      "},
        {"local", local, "",
         "1大井10 01.28  東京大      4着/16頭<BR>"
         "ダ1400m 1.34.5 武豊    56.0 ⑤⑤④④<BR>      "},
        {"nothing", nothing, "",
         "3中山2  06.03  新馬       --着/--頭<BR>"
         "芝1600m -.--.- 武豊    56.0              <BR>      "},
        {"fall", fall, "",
         "3中山2  06.03  未勝利     落馬/16頭<BR>"
         "芝1600m 1.34.5 武豊    56.0 <FONT COLOR=\"#999999\">⑤</FONT>　落除<BR>      "},
        {"jump", jump, "",
         "3札幌2  06.03  中山大JG1  <B> 3着</B>/16頭<BR>"
         "障4100m 4.05.0 ルメー  56.0 ⑤⑤④④<BR>      "},
        {"small class", smallClass, "",
         "1東京10 01.28              4着/16頭<BR>"
         "ダ1400m 1.34.5 武豊    56.0 ⑤⑤④④<BR>      "},
        {"named class", namedClass, "",
         "1東京10 01.28  ＮＨＫ1600 12着/16頭<BR>"
         "ダ1400m 1.34.5 武豊    56.0 ⑤⑤④④<BR>      "},
        {"short name", shortName, "",
         "1東京10 01.28  若葉  500   4着/16頭<BR>"
         "ダ1400m 1.34.5 武豊    56.0 ⑤⑤④④<BR>      "},
        {"overseas", overseas, "",
         "1美浦10 01.28              4着/16頭<BR>"
         "ダ0m 1.34.5 武豊    56.0 ⑤⑤④④<BR>      "},
        {"with history", winner, "  (58.5) x",
         "3中山2  06.03  安田記G1   <B> 1着</B>/18頭<BR>"
         "芝1600m 1.32.3 武豊    58.0 ③③②②<BR>        (58.5) x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected cells are written in UTF-8 and converted, so the comparison is byte for byte in
        // CP932.
        EXPECT_EQ(cellOf(c.run, c.history), toCp932(c.expected));
    }
}

TEST(PastPerformance, AbnormalResultsSayWhatHappened) {
    // Positions 31 to 35 are no places: the cell names the result in the width of " 31着",
    // as the horse detail does; the neighbours of that range stay places.
    struct Case {
        const char* finish;
        const char* shown; // UTF-8, between the race label and "/"
    } cases[] = {
        {"30", "30着"}, {"31", "落馬"}, {"32", "失格"}, {"33", "中止"},
        {"34", "取消"}, {"35", "除外"}, {"36", "36着"},
    };
    RunFields run;
    run.classCode = "00003";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finish);
        run.finish = c.finish;
        const std::string cell = cellOf(run);
        // The search text includes the padded 未勝利 label and the "/", so it checks the result's
        // width as well as its wording.
        const std::string expected = toCp932(std::string("未勝利     ") + c.shown + "/");
        EXPECT_NE(cell.find(expected), std::string::npos) << cell;
    }
}

TEST(PastPerformance, MarginsDoNotShowInTheCell) {
    RunFields run;
    const std::string plain = cellOf(run);
    // Neither a code, a blank nor a small margin changes a single byte of the cell.
    for (const char* margin : {"998", "   ", "012"}) {
        SCOPED_TRACE(margin);
        run.margin = margin;
        EXPECT_EQ(cellOf(run), plain);
    }
}

TEST(PastPerformance, RaceLabel) {
    struct Case {
        const char* classCode;
        const char* grade;
        const char* shortName;
        const char* venue;
        const char* expected;
    } cases[] = {
        {"00001", " ", "", "05", "新馬"},
        {"00002", " ", "", "05", "未出走"},
        {"00003", " ", "", "05", "未勝利"},
        {"00004", "1", "", "05", "G2 "},
        {"00004", "9", "", "05", ""},
        {"10000", " ", "", "05", "1000万"},
        {"01000", " ", "", "05", "100万"},
        {"00050", " ", "", "05", ""},
        {"0000 ", " ", "", "05", ""},
        {"ab   ", " ", "", "05", ""},
        {"05000", " ", "若葉", "09", "若葉500"},
        {"00004", "2", "若葉", "00", "若葉G3 "},
        {"00004", "2", "若葉", "10", "若葉"},
        {"00001", " ", "若葉", "0 ", "若葉"},
        // The short name is the stored cut of the race name: its blanks stay.
        {"05000", " ", "若葉  ", "04", "若葉  500"},
        {"05000", " ", "若葉  ", "12", "若葉  "},
        {"05000", " ", "      ", "04", "500万"},
    };
    for (const auto& c : cases) {
        // Grade "0", "1" and "2" give G1, G2 and G3, and grade "9" gives nothing. Venues 09, 00
        // and 04 add the class after the short name; 10, 12 and "0 " show the name alone. An
        // all-blank short name falls back to the class text.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PastRunRaceLabel(c.classCode, c.grade, toCp932(c.shortName), c.venue),
                  toCp932(c.expected));
    }
}

TEST(PastPerformance, HistoryText) {
    struct Case {
        const char* name;
        HistoryRow row;
        const char* expected;
    } cases[] = {
        {"rated favourite",
         {20070603, "2.1", 1, 585, 2},
         "  (58.5) <FONT COLOR=\"#FF6600\"> 2位</FONT>    (2.1) <FONT COLOR=\"#FF0000\"> "
         "1位</FONT>"},
        {"outsider", {20070603, "123.4", 12, 402, 9}, "  (40.2)  9位  (123.4) 12位"},
        {"scratched",
         {20070603, "/", 18, 512, 4},
         "  (取消) <FONT COLOR=\"#0033FF\"> 4位</FONT>   (取消) 18位"},
        {"unrated, first by rating",
         {20070603, "0.0", 3, 0, 1},
         "     (-)  -位    (0.0) <FONT COLOR=\"#009900\"> 3位</FONT>"},
        {"unrated, shared rank",
         {20070603, "8.0", 5, 0, 3},
         "     (-) <FONT COLOR=\"#009900\"> 3位</FONT>    (8.0)  5位"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rating is stored in tenths, so 585 shows as (58.5). Ranks 1 to 4 get their own
        // colours, while ranks 5, 9 and 12 are plain. A scratched "/" odds text shows 取消 in both
        // the rating and odds columns.
        EXPECT_EQ(HistoryText(c.row), toCp932(c.expected));
    }
    const std::vector<HistoryRow> rows = {
        {20070520, "5.0", 2, 500, 3}, {20070603, "2.1", 1, 585, 2}, {20070603, "/", 18, 512, 4}};
    // Two rows share the date; the earlier row, rows[1], is the one returned, and a date no row
    // has gives an empty text.
    EXPECT_EQ(HistoryTextFor(rows, 20070603), HistoryText(rows[1]));
    EXPECT_EQ(HistoryTextFor(rows, 20070604), "");
}

TEST(PastPerformance, RecordDate) {
    EXPECT_EQ(*RecordDate("20070603", kToday), sys_days{2007y / June / 3d});
    // A blank inside the field, an all-blank field or a field cut short by the line falls back to
    // today. A non-digit at the end, as in the last invalid case, is an error instead.
    EXPECT_EQ(*RecordDate("2007 603", kToday), kToday);
    EXPECT_EQ(*RecordDate("        ", kToday), kToday);
    EXPECT_EQ(*RecordDate("200706", kToday), kToday); // cut off by a short line
    // A leap day is accepted in a leap year; the same day in a non-leap year is among the invalid
    // cases.
    EXPECT_EQ(*RecordDate("20080229", kToday), sys_days{2008y / February / 29d});
    struct Case {
        const char* field;
        const char* message;
    } invalid[] = {
        {"20071345", "'2007/13/45' is not a valid date"},
        {"20070229", "'2007/02/29' is not a valid date"},
        {"00000000", "'0000/00/00' is not a valid date"},
        {"2007061a", "'2007/06/1a' is not a valid date"},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.field);
        const auto date = RecordDate(c.field, kToday);
        ASSERT_FALSE(date.has_value());
        // The message shows the field as YYYY/MM/DD using its raw characters, so a letter appears
        // as it stands.
        EXPECT_EQ(date.error().message, c.message);
    }
}

// Dates are read without the calendar library: every month's first, last and next days, over
// the years where the leap rules differ, must read as the library reads them.
TEST(PastPerformance, RecordDateReadsAsTheCalendarDoes) {
    // The fixed years cover the 4-, 100- and 400-year leap rules and the four-digit limit; the
    // loop adds every year around the current century.
    std::vector<int> years = {1, 2, 4, 99, 100, 101, 399, 400, 401, 1600, 1700, 1800, 2400, 9999};
    for (int y = 1896; y <= 2104; ++y)
        years.push_back(y);
    char text[16];
    for (int y : years) {
        // Month 0 to 13 and day 0 to 32 include the invalid neighbours of every real month and
        // day.
        for (unsigned m = 0; m <= 13; ++m) {
            for (unsigned d = 0; d <= 32; ++d) {
                std::snprintf(text, sizeof text, "%04d%02u%02u", y, m, d);
                const year_month_day ymd{year{y}, month{m}, day{d}};
                const auto date = RecordDate(text, kToday);
                // Acceptance must match year_month_day::ok() exactly, and each accepted date must
                // equal the library's sys_days. ASSERT stops at the first mismatch so one text is
                // reported.
                ASSERT_EQ(date.has_value(), ymd.ok()) << text;
                if (ymd.ok()) {
                    ASSERT_EQ(*date, sys_days{ymd}) << text;
                }
            }
        }
    }
}

TEST(PastPerformance, BuildsTheHorsesRecord) {
    RunFields last; // 2007/06/03, turf 1600, 1st
    last.finish = "01";
    last.corners = {"03", "03", "02", "02"};
    RunFields second; // dirt 1400, fell: a position above 0 still makes a valid run
    second.date = "20070128";
    second.surface = "0";
    second.distance = "1400";
    second.finish = "31";
    // The fall's corner-4 code leaves the running-style slot open, so the style comes from the
    // other runs.
    second.corners = {"03", "04", "31", "31"}; // the fall leaves the slot open
    RunFields third;                           // a jump race, 2nd, corner code 47 counts as 7
    third.date = "20060910";
    third.jump = "1";
    third.distance = "3000";
    third.finish = "02";
    third.corners = {"44", "45", "46", "47"};

    std::vector<std::pair<int, int>> asked;
    // Records every lookup. Only the last run's date gets a history text, "H", so the test can
    // tell which cell received it.
    HistoryLookup history = [&](int horseCode, int ymd) {
        asked.emplace_back(horseCode, ymd);
        return ymd == 20070603 ? std::string("H") : std::string();
    };
    PastRunTexts texts;
    const auto result = BuildPastPerformance(horseLine({last, second, third}), headerLine(),
                                             history, kToday, &texts);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const RunnerEvaluation& e = *result;

    EXPECT_EQ(e.horseCode, 2003104);
    EXPECT_EQ(e.horseName, toCp932("ダイワメジャー"));
    EXPECT_EQ(e.pastFinish, (std::array<int, 3>{1, 31, 2}));
    EXPECT_EQ(e.pastRan, (std::array<bool, 3>{true, true, true}));
    // Turf, dirt and jump runs map to 1, 2 and 3.
    EXPECT_EQ(e.pastSurface, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(e.pastDistance, (std::array<int, 3>{1600, 1400, 3000}));
    EXPECT_EQ(e.pastDate[0], sys_days{2007y / June / 3d});
    EXPECT_EQ(e.pastDate[1], sys_days{2007y / January / 28d});
    EXPECT_EQ(e.pastDate[2], sys_days{2006y / September / 10d});
    EXPECT_EQ(e.currentRaceDate, sys_days{2007y / June / 17d});
    EXPECT_EQ(e.runningStyle, toCp932("先行")); // codes 2 then 7
    // The last run was turf 1600 m and so is today's race, so the change reads 同距離.
    EXPECT_EQ(e.distanceChange, toCp932("同距離"));

    EXPECT_EQ(texts[0], PastRunCellText(horseLine({last}), 0, "H"));
    EXPECT_TRUE(texts[0].ends_with("<BR>      H"));
    EXPECT_TRUE(texts[1].ends_with("<BR>      "));
    EXPECT_FALSE(texts[2].empty());
    // Bytes is the total size of the three cell texts.
    EXPECT_EQ(texts.Bytes(), texts[0].size() + texts[1].size() + texts[2].size());
    // The history store is asked once per past run, newest first, with the horse code and that
    // run's date as a number.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{
                         {2003104, 20070603}, {2003104, 20070128}, {2003104, 20060910}}));

    // Fields the pass does not own stay cleared.
    EXPECT_EQ(e.rating, 0);
    EXPECT_EQ(e.oddsRank, 0);
    EXPECT_TRUE(e.oddsText.empty());
    EXPECT_TRUE(e.weight.empty());
    EXPECT_TRUE(e.jockey.empty());
}

TEST(PastPerformance, StyleAndDistanceChangeFromValidRuns) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> runs; // finish, corner4
        const char* style;
        // In each pair, the first value is the finish and the second the corner-4 code. Runs with
        // finish 00, a non-numeric finish or a blank finish are not valid and add nothing; a fall
        // (31 or 34) still counts.
        const char* change;
    } cases[] = {
        {"codes 2 and 7", {{"01", "02"}, {"05", "07"}}, "先行", "同距離"},
        {"codes 7 and 2", {{"01", "07"}, {"05", "02"}}, "先行", "同距離"},
        {"codes 7 and 12", {{"01", "07"}, {"05", "12"}}, "追込", "同距離"},
        {"single code 4", {{"03", "04"}}, "先行", "同距離"},
        {"single code 43", {{"03", "43"}}, "先行", "同距離"},
        {"single code 35", {{"03", "35"}}, "", "同距離"},
        {"unusable code leaves the slot open",
         {{"03", "35"}, {"02", "01"}, {"06", "09"}},
         "先行",
         "同距離"},
        {"invalid runs are skipped",
         {{"00", "01"}, {"ab", "01"}, {"  ", "01"}, {"05", "12"}},
         "追込",
         "同距離"},
        {"a fall is a valid run", {{"31", "01"}, {"34", "12"}}, "先行", "同距離"},
        {"only the fifth run counts",
         {{"00", "01"}, {"00", "01"}, {"00", "01"}, {"00", "01"}, {"02", "01"}},
         "逃げ",
         "同距離"},
        {"no valid run", {{"00", "01"}, {"-1", "02"}}, "", ""},
    };
    // In "only the fifth run counts", four invalid runs come first, so the fifth slot is read when
    // it holds the first valid run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RunFields> runs;
        for (const auto& [finish, corner] : c.runs) {
            RunFields run;
            run.finish = finish;
            run.corners[3] = corner;
            runs.push_back(run);
        }
        // An empty HistoryLookup and no texts pointer are enough to build the record.
        const auto result = BuildPastPerformance(horseLine(runs), headerLine(), {}, kToday);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->runningStyle, toCp932(c.style));
        EXPECT_EQ(result->distanceChange, toCp932(c.change));
    }
}

TEST(PastPerformance, DistanceChangeOfTheMostRecentValidRunThatGivesOne) {
    struct Case {
        const char* name;
        std::string header; // distance, surface, jump
        std::vector<RunFields> runs;
        const char* expected;
    } cases[] = {
        {"shorter", headerLine("1600"), {RunFields{.distance = "1800", .finish = "02"}}, "短縮"},
        {"longer", headerLine("1600"), {RunFields{.distance = "1400", .finish = "02"}}, "延長"},
        {"same", headerLine("1600"), {RunFields{.distance = "1600", .finish = "02"}}, "同距離"},
        {"other track", headerLine("1600"), {RunFields{.surface = "0", .finish = "02"}}, "別ﾄﾗｯｸ"},
        {"jump today", headerLine("3000", "1", "1"), {RunFields{.finish = "02"}}, "別ﾄﾗｯｸ"},
        {"unknown surface is passed over",
         headerLine("1600"),
         {RunFields{.surface = "9", .finish = "02"}, RunFields{.distance = "2000", .finish = "05"}},
         "短縮"},
        {"an invalid run is passed over",
         headerLine("1600"),
         {RunFields{.distance = "1200", .finish = "00"},
          RunFields{.distance = "2000", .finish = "05"}},
         "短縮"},
        {"the first text stays",
         headerLine("1600"),
         {RunFields{.distance = "1200", .finish = "01"},
          RunFields{.distance = "2000", .finish = "05"}},
         "延長"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = BuildPastPerformance(horseLine(c.runs), c.header, {}, kToday);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->distanceChange, toCp932(c.expected));
    }
}

TEST(PastPerformance, MissingRunsAndDates) {
    RunFields blankDate;
    blankDate.date = "2007 6 3";
    RunFields older;
    older.date = "20070401";
    int calls = 0;
    // Counts lookups. The partly blank date has no key, so only the second run is looked up and
    // calls ends at 1.
    HistoryLookup history = [&](int, int) {
        ++calls;
        return std::string("x");
    };
    // Two past runs only: the third has no venue, no cell and no date of its own.
    PastRunTexts texts;
    const auto result =
        BuildPastPerformance(horseLine({blankDate, older}), headerLine(), history, kToday, &texts);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pastDate[0], kToday);
    EXPECT_EQ(result->pastDate[1], sys_days{2007y / April / 1d});
    // The missing third run also falls back to today; its text stays empty, its surface is 0 and
    // pastRan is false.
    EXPECT_EQ(result->pastDate[2], kToday);
    EXPECT_TRUE(texts[0].ends_with("<BR>      ")); // no key to look up
    EXPECT_TRUE(texts[1].ends_with("<BR>      x"));
    EXPECT_TRUE(texts[2].empty());
    EXPECT_EQ(result->pastSurface[2], 0);
    EXPECT_FALSE(result->pastRan[2]);
    EXPECT_EQ(calls, 1);

    // Without a history store every third line holds only its blanks. The texts are the second
    // horse's alone.
    const auto plain = BuildPastPerformance(horseLine({older}), headerLine(), {}, kToday, &texts);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(texts[0].ends_with("<BR>      "));
    EXPECT_EQ(texts.Bytes(), texts[0].size());
}

TEST(PastPerformance, InvalidDatesAreReported) {
    RunFields bad;
    bad.date = "20071345";
    struct Case {
        const char* name;
        std::vector<RunFields> runs;
        std::string header;
        const char* message; // empty: no error
    } cases[] = {
        {"last run",
         {bad},
         headerLine(),
         "'2007/13/45' is not a valid date (vxd_uma.qz2 line 9, last run's raceDate at "
         "positions 1077-1084)"},
        {"third run",
         {RunFields{}, RunFields{}, bad},
         headerLine(),
         "'2007/13/45' is not a valid date (vxd_uma.qz2 line 9, third-last run's raceDate at "
         "positions 2257-2264)"},
        {"fourth run is not converted",
         {RunFields{}, RunFields{}, RunFields{}, bad},
         headerLine(),
         ""},
        {"race date",
         {RunFields{}},
         headerLine("1600", "1", "0", "20070631"),
         "'2007/06/31' is not a valid date (vxd_den1.qz2 line 2, raceDate at positions 13-20)"},
        {"blank race date",
         {RunFields{}},
         headerLine("1600", "1", "0", "        "),
         "'    /  /  ' is not a valid date (vxd_den1.qz2 line 2, raceDate at positions 13-20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two labels name the horse line and the header line, and each appears in the error
        // message of a date from that line.
        const auto result = BuildPastPerformance(horseLine(c.runs), c.header, {}, kToday, nullptr,
                                                 "vxd_uma.qz2 line 9", "vxd_den1.qz2 line 2");
        // An empty expected message means the build must succeed. A bad date in the fourth run is
        // not converted, so it causes no error.
        if (*c.message == '\0') {
            EXPECT_TRUE(result.has_value());
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(PastPerformance, ShortLineDoesNotBreakThePass) {
    // A horse line cut inside its first past run: fields past the end read as missing.
    std::string line = horseLine({RunFields{}});
    // The line is cut just after the first run's finish field. The finish still reads 4, while the
    // time and corners after it read as missing.
    line.resize(PastRun::at(0, PastRun::finishPosition).pos + 1);
    PastRunTexts texts;
    const auto result = BuildPastPerformance(line, headerLine(), {}, kToday, &texts);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pastFinish[0], 4);
    // With nothing left of the second run, its date falls back to today and its cell text is
    // empty.
    EXPECT_EQ(result->pastDate[1], kToday);
    EXPECT_TRUE(texts[1].empty());
    EXPECT_EQ(texts[0], toCp932("3中山2  06.03  500万       4着/16頭<BR>"
                                "芝1600m -.--.- 武豊    56.0              <BR>      "));
}

} // namespace
} // namespace zv
