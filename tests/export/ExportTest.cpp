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

const std::string kHeader = test::headerLine(test::nakayama11()); // 中山 11R, 2007/05/27

RaceEvaluation marked(std::array<int, 6> marks, int pattern, std::array<std::string, 3> gaps = {}) {
    RaceEvaluation ev;
    ev.pattern = static_cast<Pattern>(pattern);
    ev.markedHorses = marks;
    ev.gapHorses = gaps;
    ev.marksShown = marks[0] != 0;
    return ev;
}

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
        EXPECT_EQ(run->lines.size(), 1u + 12u * static_cast<size_t>(stopAfter));
        EXPECT_EQ(run->lines.front(), "ZV");
        std::vector<int> expected = {0, 33, 67, 100};
        expected.resize(static_cast<size_t>(stopAfter) + 1);
        if (stopAfter == 3)
            expected.push_back(100);
        EXPECT_EQ(gauge, expected);
    }
    const auto kmi = ExportAllRaces(day, options, std::nullopt, WholeDayTicketStep());
    ASSERT_TRUE(kmi.has_value());
    EXPECT_EQ(kmi->lines.size(), 2u * 35u); // the newcomer race has no picks
    const auto csv = ExportAllRaces(day, options, std::nullopt, CsvStep());
    ASSERT_TRUE(csv.has_value());
    EXPECT_EQ(csv->lines.size(), 3u);
}

TEST(ExportAllRaces, ARaceThatCannotBeShownEndsTheRun) {
    RaceDay day = threeRaces();
    test::put(day.headerLines, 1, HeaderRecord::runnerCount.pos, "?3");
    test::TempDir home;
    const auto run = ExportAllRaces(day, {home.str(), {}, {}}, std::nullopt, CsvStep());
    ASSERT_FALSE(run.has_value());
    EXPECT_EQ(run.error().code, ErrorCode::InvalidNumber);
}

TEST(GapTickets, RowsAsTheMapFillsThem) {
    const std::vector<std::string> file = {
        toCp932("中山, 1R 3歳未勝利, 3 ホシノカゼ,0"),
        toCp932(",11R 日本ダービー, 7 ヤマノカゼ,10"),
        toCp932(",,15 ハナノカゼ,10"),
        toCp932("a line, without, four fields, at, all"),
        toCp932(
            "東京,11R,12 ユキノカゼ,11"), // a heading of 3 characters leaves the race cell empty
        toCp932("大井,11R 特別, 4 ツキノカゼ,12"), // no venue code: two characters short, left out
        toCp932(",, 5 クモノカゼ,12"),
        toCp932("函館, 2R 未勝利, 8 ソラノカゼ,13"),
    };
    const auto rows = GapMapRows(file);
    ASSERT_EQ(rows.size(), file.size());
    EXPECT_FALSE(rows[3].filled);
    EXPECT_EQ(rows[2].venue, " ");
    EXPECT_EQ(rows[4].race, "");
    EXPECT_EQ(rows[1].horse, toCp932(" 7 <A HREF=\"10,7\">ヤマノカゼ</A>"));
    EXPECT_EQ(GapTicketLines(rows, "20070527"),
              (std::vector<std::string>{"0520070527010030000", "0520070527011030000",
                                        "0520070527110070000", "0520070527111070000",
                                        "0520070527110150000", "0520070527111150000",
                                        "0420070527110120000", "0420070527111120000",
                                        "0920070527020080000", "0920070527021080000"}));
    EXPECT_TRUE(GapTicketLines(GapMapRows({}), "20070527").empty());
    EXPECT_EQ(GapTicketFileName("20070527"), "gap070527.kmi");
}

TEST(GapTickets, HorsesLeftOutAreCountedByVenueAndNamed) {
    struct Case {
        std::vector<const char*> file;
        int horses, written;
        const char* notice; // UTF-8; empty when every horse is written
    } cases[] = {
        {{"中山, 1R 未勝利, 3 ホシノカゼ,0", ",,15 ハナノカゼ,0"}, 2, 2, ""},
        // A blank venue cell is the venue of the row above, with or without a code.
        {{"高知, 1R 一般, 3 アカ,0", ",, 4 アオ,0", "東京, 9R 特別,12 シロ,1",
          "高知, 2R C3, 5 クロ,2", "佐賀,11R 重賞, 7 キ,3",
          "a line, without, four fields, at, all"},
         5,
         1,
         "GAP馬5頭のうち1頭を書き出しました。高知の3頭、佐賀の1頭は買い目ファイルの場コードがないた"
         "め"
         "書き出していません。"},
        {{",1R 一般, 3 アカ,0"},
         1,
         0,
         "GAP馬1頭のうち0頭を書き出しました。場名のない行の1頭は買い目ファイルの場コードがないため"
         "書き出していません。"},
        {{}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> file;
        for (const char* line : c.file)
            file.push_back(toCp932(line));
        const auto rows = GapMapRows(file);
        const GapTicketCount count = CountGapTickets(rows);
        EXPECT_EQ(count.horses, c.horses) << c.notice;
        EXPECT_EQ(count.written, c.written) << c.notice;
        // The count is the count of the lines written: two per horse.
        EXPECT_EQ(GapTicketLines(rows, "20070527").size(), 2u * static_cast<size_t>(c.written));
        EXPECT_EQ(fromCp932(GapTicketNotice(count)), c.notice);
    }
}

TEST(TextFile, CrLfAfterEveryLineAndTheOverwriteQuestion) {
    test::TempDir dir;
    const std::string path = (dir.path() / "out.kmi").string();
    ASSERT_TRUE(WriteLinesFile(path, {"a", "", toCp932("ソ")}).has_value());
    EXPECT_EQ(test::readFileBytes(path), "a\r\n\r\n\x83\x5C\r\n");
    ASSERT_TRUE(WriteLinesFile(path, {}).has_value());
    EXPECT_EQ(test::readFileBytes(path), "");
    EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "out.kmi");

    std::vector<std::string> asked;
    const auto answer = [&](bool yes) {
        return [&, yes](const std::string& q) {
            asked.push_back(q);
            return yes;
        };
    };
    EXPECT_TRUE(ConfirmOverwrite((dir.path() / "new.kmi").string(), answer(false)));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(ConfirmOverwrite(path, answer(false)));
    EXPECT_TRUE(ConfirmOverwrite(path, answer(true)));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], toCp932("同名のファイルが存在します。上書きしてもよろしいですか？"));

    const auto failed = WriteLinesFile((dir.path() / "missing" / "x.csv").string(), {"a"});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, ErrorCode::IoError);
}

} // namespace
} // namespace zv
