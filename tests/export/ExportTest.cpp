// The export building blocks: race blocks of the buy-ticket file, the whole-day run with its
// progress and abort, the GAP horse map rows, writing and the overwrite question.
#include "export/BuyTicket.h"
#include "export/DayFileNames.h"
#include "export/ExportAllRaces.h"
#include "export/ExportDay.h"
#include "export/GapTickets.h"
#include "export/TextFile.h"
#include "picks/GeneratePicks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Every ticket line built from this header starts with 05, the date 20070527 and race 11, as the
// expected lines show.
const std::string kHeader = test::headerLine(test::nakayama11()); // 中山 11R, 2007/05/27

// marksShown follows the first mark only, so an all-zero array gives a race without a ◎ horse.
RaceEvaluation marked(std::array<int, 6> marks, int pattern, std::array<std::string, 3> gaps = {}) {
    RaceEvaluation ev;
    ev.pattern = static_cast<Pattern>(pattern);
    ev.markedHorses = marks;
    ev.gapHorses = gaps;
    ev.marksShown = marks[0] != 0;
    return ev;
}

// The whole-day case gives one comment line, a win and a place line for each of the two non-empty
// GAP texts, then the 34 picks; with default options only the picks remain, the comment line lists
// marks up to the first zero, and without a ◎ horse even the GAP horses are skipped.
TEST(BuyTicket, RaceBlocks) {
    const RaceEvaluation withGaps =
        marked({5, 3, 12, 1, 8, 7}, 1, {" 7 ヤマノカゼ", "15 ハナノカゼ", ""});
    const PickSet picks = GeneratePicks(PicksInputOf(withGaps), 11);
    struct Case {
        const char* name;
        RaceEvaluation evaluation;
        TicketOptions options;
        std::vector<std::string> firstLines;
        size_t count;
    } cases[] = {
        {"whole-day block: comment line, then win and place on each GAP horse",
         withGaps,
         {true, true},
         {"'rank=5,3,12,1,8,7", "0520070527110070000", "0520070527111070000", "0520070527110150000",
          "0520070527111150000", "0520070527113030500"},
         1 + 4 + 34},
        {"single race: the picks only", withGaps, {}, {"0520070527113030500"}, 34},
        {"fewer marked horses end the comment line at the first 0",
         marked({9, 2, 0, 0, 0, 0}, 2),
         {true, false},
         {"'rank=9,2"},
         1},
        {"no ◎ horse: nothing at all",
         marked({0, 0, 0, 0, 0, 0}, 0, {" 7 ヤマノカゼ", "", ""}),
         {true, true},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        // The picks made for ◎ horse 5 are reused only where the case has that ◎ horse; other
        // cases get an empty PickSet, which is why the ◎ 9 case yields just its comment line.
        const PickSet p =
            c.evaluation.markedHorses[0] == withGaps.markedHorses[0] ? picks : PickSet{};
        AppendRaceTickets(lines, kHeader, c.evaluation, p, c.options);
        ASSERT_EQ(lines.size(), c.count);
        for (size_t i = 0; i < c.firstLines.size(); ++i)
            EXPECT_EQ(lines[i], toCp932(c.firstLines[i]));
    }
}

// Three races: 本命 race 11, a newcomer race and race 11 again.
RaceDay threeRaces() {
    test::ExportRace newcomer = test::nakayama11();
    newcomer.key = "0500000302012007052701";
    newcomer.classCode = "00001";
    return test::exportDay({test::nakayama11(), newcomer, test::nakayama11()});
}

TEST(ExportAllRaces, ProgressAndAbortKeepTheRacesDone) {
    const RaceDay day = threeRaces();
    test::TempDir home;
    const RaceViewOptions options{home.str(), {}, {}};
    // The abort check returns true on call stopAfter+1, so 0 stops before the first race and 3
    // never stops any of the three races.
    for (int stopAfter : {0, 2, 3}) {
        SCOPED_TRACE(stopAfter);
        std::vector<int> gauge;
        int asked = 0;
        const auto run = ExportAllRaces(
            day, options, std::string("ZV"), ExternalIndexStep(),
            {[&](int p) { gauge.push_back(p); }, [&] { return asked++ == stopAfter; }});
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->racesDone, stopAfter);
        EXPECT_EQ(run->aborted, stopAfter < 3);
        // The header line "ZV" plus twelve lines for each finished race of twelve runners.
        EXPECT_EQ(run->lines.size(), 1u + 12u * static_cast<size_t>(stopAfter));
        EXPECT_EQ(run->lines.front(), "ZV");
        // Progress is reported before each abort check as a rounded percentage, 1/3 giving 33 and
        // 2/3 giving 67; a finished run reports 100 once more at the end.
        std::vector<int> expected = {0, 33, 67, 100};
        expected.resize(static_cast<size_t>(stopAfter) + 1);
        if (stopAfter == 3)
            expected.push_back(100);
        EXPECT_EQ(gauge, expected);
    }
    const auto kmi = ExportAllRaces(day, options, std::nullopt, WholeDayTicketStep());
    ASSERT_TRUE(kmi.has_value());
    // Two copies of race 11 at 35 lines each, one comment line plus 34 picks; with no header
    // argument no first line is added.
    EXPECT_EQ(kmi->lines.size(), 2u * 35u); // the newcomer race has no picks
    const auto csv = ExportAllRaces(day, options, std::nullopt, CsvStep());
    ASSERT_TRUE(csv.has_value());
    // One line per race and no header line.
    EXPECT_EQ(csv->lines.size(), 3u);
}

TEST(ExportAllRaces, ARaceThatCannotBeShownEndsTheRun) {
    RaceDay day = threeRaces();
    // The newcomer race's runner count becomes "?3", and the whole run fails with InvalidNumber
    // instead of returning the races before it.
    test::put(day.headerLines, 1, HeaderRecord::runnerCount.pos, "?3");
    test::TempDir home;
    const auto run = ExportAllRaces(day, {home.str(), {}, {}}, std::nullopt, CsvStep());
    ASSERT_FALSE(run.has_value());
    EXPECT_EQ(run.error().code, ErrorCode::InvalidNumber);
}

// A day of five races: 中山 1R and 11R, 小倉 2R, 2R at venue 48 (whose name is four blanks) and
// 高知 9R; their GAP records as the batch writes them.
RaceDay gapDay() {
    // Only the key differs between the five races, so they differ in venue code and race number
    // alone.
    auto at = [](const char* key) {
        test::ExportRace race = test::nakayama11();
        race.key = key;
        return race;
    };
    return test::exportDay({at("0500000302012007052701"), at("0500000302112007052701"),
                            at("0300000302022007052701"), at("4800000302022007052701"),
                            at("2600000302092007052701")});
}

TEST(GapTickets, RowsAsTheMapFillsThem) {
    const std::vector<std::string> file = {
        toCp932("中山, 1R 3歳未勝利, 3 ホシノカゼ,0"),
        toCp932(",11R 日本ダービー, 7 ヤマノカゼ,1"),
        toCp932(",,12 ハナノカゼ,1"),
        toCp932("a line, without, four fields, at, all"),
        toCp932("小倉,2R, 8 ソラノカゼ,2"), // a heading of 3 characters leaves the race cell empty
    };
    // Every input line gets a row, rejected ones unfilled; a blank venue cell stays blank, the
    // last field is the race index into the day, and the horse cell gains a link built from that
    // index and the horse number.
    const auto rows = GapMapRows(file);
    ASSERT_EQ(rows.size(), file.size());
    EXPECT_FALSE(rows[3].filled);
    EXPECT_EQ(rows[2].venue, " ");
    EXPECT_EQ(rows[4].race, "");
    EXPECT_EQ(rows[1].horse, toCp932(" 7 <A HREF=\"1,7\">ヤマノカゼ</A>"));
    EXPECT_EQ(rows[2].raceIndex, 1);
    // Each filled row gives a win line then a place line, in file order: race index 0 is 中山 1R, 1
    // is 中山 11R and 2 is 小倉 2R, so four horses make eight lines.
    const GapTicketFile tickets = MakeGapTickets(rows, gapDay(), "20070527");
    EXPECT_EQ(tickets.lines,
              (std::vector<std::string>{"0520070527010030000", "0520070527011030000",
                                        "0520070527110070000", "0520070527111070000",
                                        "0520070527110120000", "0520070527111120000",
                                        "0320070527020080000", "0320070527021080000"}));
    EXPECT_EQ(tickets.horses, 4);
    EXPECT_EQ(GapTicketNotice(tickets), "");
    // No rows give no lines; the file name is gap plus the date without its century plus .kmi.
    EXPECT_TRUE(MakeGapTickets(GapMapRows({}), gapDay(), "20070527").lines.empty());
    EXPECT_EQ(GapTicketFileName("20070527"), "gap070527.kmi");
}

// Each horse is bet on in the race its record names. A venue whose name is blank starts a new
// venue in the file with a blank venue cell, which must not borrow the code of the row above.
TEST(GapTickets, HorsesTheFileCannotHoldAreLeftOutAndNamed) {
    // A horse is left out when its venue has no ticket code, as with 48 and 高知, or when its race
    // index is not a race of the day, as 7 or the unreadable x; the notice counts all horses and
    // those written, then names each left out by venue name or code, race and horse.
    struct Case {
        const char* name;
        std::vector<const char*> file;
        std::vector<std::string> lines;
        const char* notice; // UTF-8; empty when every horse is written
    } cases[] = {
        {"venue 48 after 小倉: its horse is not written under 小倉's code",
         {"小倉, 2R 未勝利, 8 ソラノカゼ,2", "    , 2R 一般, 4 アオ,3", ",, 5 クロ,3"},
         {"0320070527020080000", "0320070527021080000"},
         "GAP馬3頭のうち1頭を書き出しました。\r\n次の2頭は買い目ファイルの場コードがないため書き"
         "出していません: 場コード48 2R 4 アオ、場コード48 2R 5 クロ"},
        {"高知 between 中山 races; a row left blank keeps nothing from the row above",
         {"中山, 1R 未勝利, 3 ホシノカゼ,0", "高知, 9R C3, 1 アカ,4", ",11R 特別,12 シロ,1"},
         {"0520070527010030000", "0520070527011030000", "0520070527110120000",
          "0520070527111120000"},
         "GAP馬3頭のうち2頭を書き出しました。\r\n次の1頭は買い目ファイルの場コードがないため書き"
         "出していません: 高知 9R 1 アカ"},
        {"a record of a race the day does not have",
         {"中山, 1R 未勝利, 3 ホシノカゼ,0", ",,10 ヒカリ,7", ",, 6 カゲ,x"},
         {"0520070527010030000", "0520070527011030000"},
         "GAP馬3頭のうち1頭を書き出しました。\r\n次の2頭は読み込んだデータにないレースのため書き"
         "出していません: 10 ヒカリ、6 カゲ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> file;
        for (const char* line : c.file)
            file.push_back(toCp932(line));
        const GapTicketFile tickets = MakeGapTickets(GapMapRows(file), gapDay(), "20070527");
        EXPECT_EQ(tickets.lines, c.lines);
        // Each written horse yields exactly two lines.
        EXPECT_EQ(tickets.written() * 2, static_cast<int>(tickets.lines.size()));
        EXPECT_EQ(fromCp932(GapTicketNotice(tickets)), c.notice);
    }
}

TEST(TextFile, CrLfAfterEveryLineAndTheOverwriteQuestion) {
    test::TempDir dir;
    const std::string path = (dir.path() / "out.kmi").string();
    ASSERT_TRUE(WriteLinesFile(path, {"a", "", toCp932("ソ")}).has_value());
    // CR LF follows every line, the empty and last included; ソ in CP932 ends in the byte 0x5C, a
    // backslash, and must reach the file unchanged.
    EXPECT_EQ(test::readFileBytes(path), "a\r\n\r\n\x83\x5C\r\n");
    // Rewriting with no lines leaves the file empty instead of keeping the old content.
    ASSERT_TRUE(WriteLinesFile(path, {}).has_value());
    EXPECT_EQ(test::readFileBytes(path), "");
    EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "out.kmi");

    std::vector<std::string> asked;
    // Builds a question callback that records each question and gives a fixed answer.
    const auto answer = [&](bool yes) {
        return [&, yes](const std::string& q) {
            asked.push_back(q);
            return yes;
        };
    };
    // A path that does not exist is writable without asking.
    EXPECT_TRUE(ConfirmOverwrite((dir.path() / "new.kmi").string(), answer(false)));
    EXPECT_TRUE(asked.empty());
    // An existing file asks once per call and returns the answer, so two calls leave two
    // questions.
    EXPECT_FALSE(ConfirmOverwrite(path, answer(false)));
    EXPECT_TRUE(ConfirmOverwrite(path, answer(true)));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], toCp932("同名のファイルが存在します。上書きしてもよろしいですか？"));

    // A missing parent folder is not created; the write fails with IoError.
    const auto failed = WriteLinesFile((dir.path() / "missing" / "x.csv").string(), {"a"});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, ErrorCode::IoError);
}

} // namespace
} // namespace zv
