#include "view/UserOdds.h"

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "eval/EvaluateRace.h"
#include "support/SmallRace.h"
#include "support/TestSupport.h"
#include "view/UserOddsFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(UserOddsTest, ChoicesAndCells) {
    EXPECT_EQ(UserOddsChoices(3),
              (std::vector<std::string>{"", toCp932("1位"), toCp932("2位"), toCp932("3位")}));
    EXPECT_EQ(UserOddsRankCell(""), "");
    EXPECT_EQ(UserOddsRankCell(toCp932("12位")), toCp932("<BR><P Align=\"center\">12位</p>"));

    struct Case {
        const char* name;
        const char* cell;
        int rank;
    };
    const Case cases[] = {
        {"entered", "<BR><P Align=\"center\">7位</p>", 7},
        {"R index cell", "<BR><P ALIGN=\"center\">55<BR>(58.5)</P>", 0},
        {"empty", "", 0},
        {"no paragraph", "7位", 0},
        {"not a number", "<BR><P Align=\"center\">x位</p>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RankFromCell(toCp932(c.cell)), c.rank);
    }
}

TEST(UserOddsTest, FileAndSectionNames) {
    EXPECT_EQ(UserOddsFileName(toCp932("2026/12/06(日)")), "20261206.ods");
    RaceHeader header;
    header.venueName = toCp932("中山");
    header.raceNumberText = "11";
    EXPECT_EQ(UserOddsSectionName(header), toCp932("中山11R"));
}

// The day's file in the program folder: made with its folder, each race in its section, read
// back; what cannot be read or written is an error that names the file.
TEST(UserOddsTest, TheDaysFileInTheProgramFolder) {
    test::TempDir home;
    RaceHeader nakayama11, hanshin1;
    nakayama11.dateText = hanshin1.dateText = toCp932("2026/12/06(日)");
    nakayama11.venueName = toCp932("中山");
    nakayama11.raceNumberText = "11";
    hanshin1.venueName = toCp932("阪神");
    hanshin1.raceNumberText = "01";
    const std::string path = (home.path() / "UserOdds" / "20261206.ods").string();
    EXPECT_EQ(UserOddsFilePath(home.str(), nakayama11), path);

    EXPECT_EQ(LoadUserOdds(home.str(), nakayama11, 3).value(), std::vector<int>{}); // no file
    ASSERT_TRUE(StoreUserOdds(home.str(), nakayama11, {3, 1, 2}).has_value());
    ASSERT_TRUE(StoreUserOdds(home.str(), hanshin1, {2, 1}).has_value());
    ASSERT_TRUE(StoreUserOdds(home.str(), nakayama11, {1, 3, 2}).has_value());
    EXPECT_EQ(test::readFileBytes(path),
              toCp932("[中山11R]\r\nOddsRank=1,3,2\r\n[阪神01R]\r\nOddsRank=2,1\r\n"));
    EXPECT_EQ(LoadUserOdds(home.str(), nakayama11, 3).value(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(LoadUserOdds(home.str(), hanshin1, 2).value(), (std::vector<int>{2, 1}));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A section that does not fit the race, and a folder where the file should be.
    EXPECT_FALSE(LoadUserOdds(home.str(), hanshin1, 5).has_value());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    const auto load = LoadUserOdds(home.str(), nakayama11, 3);
    const auto store = StoreUserOdds(home.str(), nakayama11, {1, 2, 3});
    ASSERT_FALSE(load.has_value());
    ASSERT_FALSE(store.has_value());
    for (const std::string& message : {load.error().message, store.error().message})
        EXPECT_NE(fromCp932(message).find(path + ": "), std::string::npos) << fromCp932(message);
}

TEST(UserOddsTest, WritesSectionsByteExact) {
    const std::string nakayama11 = toCp932("中山11R");
    const std::string hanshin1 = toCp932("阪神01R");
    std::string file = WriteUserOddsSection("", nakayama11, {3, 1, 2});
    EXPECT_EQ(file, toCp932("[中山11R]\r\nOddsRank=3,1,2\r\n"));
    file = WriteUserOddsSection(file, hanshin1, {1, 2});
    EXPECT_EQ(file, toCp932("[中山11R]\r\nOddsRank=3,1,2\r\n[阪神01R]\r\nOddsRank=1,2\r\n"));
    // Writing a section again replaces its value only.
    file = WriteUserOddsSection(file, nakayama11, {1, 2, 3});
    EXPECT_EQ(file, toCp932("[中山11R]\r\nOddsRank=1,2,3\r\n[阪神01R]\r\nOddsRank=1,2\r\n"));
    // A section without the key gets it after its last line; a file without a final line end
    // gets one before a new section.
    EXPECT_EQ(
        WriteUserOddsSection(toCp932("[中山11R]\r\nOther=1\r\n\r\n[x]\r\n"), nakayama11, {2, 1}),
        toCp932("[中山11R]\r\nOther=1\r\nOddsRank=2,1\r\n\r\n[x]\r\n"));
    EXPECT_EQ(WriteUserOddsSection("[x]\r\nA=1", nakayama11, {1}),
              toCp932("[x]\r\nA=1\r\n[中山11R]\r\nOddsRank=1\r\n"));
}

TEST(UserOddsTest, ReadsSectionsAndRefusesBadValues) {
    const std::string file =
        toCp932("[中山11R]\r\nOddsRank=3,1,2\r\n[中山12R]\r\nOddsRank=1,2\r\n[中山10R]\r\n"
                "OddsRank=1,x,2\r\n[中山09R]\r\nOddsRank=0,1,9\r\n");
    const std::string label = toCp932("UserOdds\\20261206.ods");
    auto found = ReadUserOddsSection(file, toCp932("中山11R"), 3, label);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found.value(), (std::vector<int>{3, 1, 2}));
    auto missing = ReadUserOddsSection(file, toCp932("中山01R"), 3, label);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing.value().has_value());

    struct Case {
        const char* section;
        const char* message;
    };
    const Case cases[] = {
        {"中山12R", "人気手入力ファイル「UserOdds\\20261206.ods」の中山12Rは人気の数が出走頭数と"
                    "合いません（2 / 3）。\r\n配信データの人気順位で表示します。"},
        {"中山10R", "人気手入力ファイル「UserOdds\\20261206.ods」の中山10Rは人気に正しくない値「x」"
                    "があります。\r\n配信データの人気順位で表示します。"},
        {"中山09R", "人気手入力ファイル「UserOdds\\20261206.ods」の中山09Rは人気に正しくない値「9」"
                    "があります。\r\n配信データの人気順位で表示します。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const auto result = ReadUserOddsSection(file, toCp932(c.section), 3, label);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(fromCp932(result.error().message), c.message);
    }
}

// A race of the sample day that shows marks.
struct MarkedRace {
    RaceDay day;
    RaceView view;
};

MarkedRace markedRace() {
    MarkedRace race;
    EXPECT_TRUE(LoadDataSet(race.day, ZV_SAMPLES_DIR "/").has_value());
    RaceViewOptions options;
    options.programFolder = ZV_SAMPLES_DIR "/";
    for (int r = 0; r < race.day.raceCount; ++r) {
        auto view = BuildRaceView(race.day, r, options);
        if (view && view->evaluation.marksShown) {
            race.view = std::move(view).value();
            return race;
        }
    }
    ADD_FAILURE() << "no race with marks in the sample day";
    return race;
}

// The small race of eight runners (worked out by hand in SmallRace.h), entered as the public
// backs it: horse 5 first, then 2, 1, 7, 6, 8, 3, 4. The leading set is 1, 2, 4, 5, 7 (five: no
// 波乱) and the favourite, horse 5, pays 5.0 (no 本命), so the race is 順当 on the standard table:
//   O index  5:55 2:53 1:43 7:40 6:35 8:32 3:28 4:26
//   R index  1:55 2:53 7:43 4:40 5:35 6:32 8:28 3:26
//   ZV       2:106 1:98 5:90 7:83 6:67 4:66 8:60 3:54, marks ◎2 ○1 ▲5 △7 ×6 ×4
// (as delivered: 本命, ◎1 ○2 ▲7 △5 ×6 ×4). Without odds the favourite's price is unknown, so the
// race is 順当 too, and the entered ranks alone make the marks show.
TEST(UserOddsTest, EnteredRanksReevaluateTheRace) {
    const std::vector<int> ranks = {3, 2, 7, 8, 1, 5, 4, 6};
    for (const bool withOdds : {true, false}) {
        SCOPED_TRACE(withOdds ? "with odds" : "without odds");
        RaceDay day = test::smallRaceDay();
        if (!withOdds)
            day.oddsLines.clear();
        const auto delivered = BuildRaceView(day, 0, {});
        ASSERT_TRUE(delivered.has_value());
        EXPECT_EQ(delivered->evaluation.marksShown, withOdds);

        const RaceView view = UserOddsEntryView(day, *delivered, ranks);
        const RaceEvaluation& ev = view.evaluation;
        EXPECT_EQ(ev.pattern, Pattern::Expected);
        EXPECT_TRUE(ev.marksShown);
        EXPECT_EQ(ev.markedHorses, (std::array<int, 6>{2, 1, 5, 7, 6, 4}));
        EXPECT_TRUE(ev.quinellaAxis);
        const std::array<int, 8> oIndex = {43, 53, 28, 26, 55, 35, 40, 32};
        const std::array<int, 8> zv = {98, 106, 54, 66, 90, 67, 83, 60};
        for (const GridRow& row : view.rows) {
            const auto h = static_cast<size_t>(row.horseNumber - 1);
            EXPECT_EQ(ev.entries[h].oddsRank, ranks[h]);
            EXPECT_EQ(ev.entries[h].oIndex, oIndex[h]);
            EXPECT_EQ(ev.entries[h].zvIndex, zv[h]);
            EXPECT_EQ(row.sortRow.oddsRank, ranks[h]);
            // The O順位 column shows the entered rank; column 6 keeps what the drop-down left.
            const std::string bold = ranks[h] <= 4 ? "<B>" : "";
            EXPECT_EQ(row.cells[9], "<BR><P ALIGN=\"center\">" + bold + std::to_string(ranks[h]) +
                                        toCp932("位") + (bold.empty() ? "" : "</B>") + "</P>");
            EXPECT_EQ(RankFromCell(row.cells[6]), ranks[h]);
        }
        // The O cell gives the delivered price, or none where there is no odds file.
        EXPECT_EQ(view.rows[4].cells[8],
                  std::string("<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>55</B></FONT>"
                              "<BR>(") +
                      (withOdds ? "5.0" : "-") + ")</P>");
        EXPECT_EQ(view.rows[1].cells[11], "<BR><P ALIGN=\"center\">" + MarkText(1) + "</P>");
        EXPECT_EQ(view.rows[1].sortRow.markValue, 10);
        EXPECT_TRUE(view.panel.has_value());
        EXPECT_NE(view.picks.quinella, delivered->picks.quinella);
        // The rows' own cells stay as delivered.
        for (size_t i = 0; i < view.rows.size(); ++i)
            for (GridColumn c : {GridColumn::Name, GridColumn::PastRun1, GridColumn::Bracket})
                EXPECT_EQ(view.rows[i].cells[c], delivered->rows[i].cells[c]);
    }
}

// The GAP horses follow the entered ranks too: a 14-runner race whose third-rated horse is
// ranked eighth by the public has it as a GAP horse; ranked third, not.
TEST(UserOddsTest, EnteredRanksMakeTheGapHorses) {
    std::vector<RunnerEvaluation> entries(14);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].rating = 650 - 10 * static_cast<int>(i); // horse 1 rated best
        entries[i].horseName = "H" + std::to_string(i + 1);
    }
    RaceHeader header;
    header.noPredictionFlag = "0";
    const auto ranked = [&](std::vector<int> ranks) {
        return EvaluateRace(0, entries, std::nullopt, header, {}, &ranks);
    };
    // Horse 1, the top-rated horse, must not be the public's favourite either.
    const RaceEvaluation gap = ranked({2, 1, 8, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14});
    EXPECT_EQ(gap.gapHorses[0], " 3 H3");
    EXPECT_EQ(ranked({2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}).gapHorses[0], "");
    EXPECT_EQ(ranked({1, 2, 8, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}).gapHorses[0], "");
    // Ranks that do not fit the race are not taken: it is evaluated without odds.
    EXPECT_FALSE(ranked({1, 2, 3}).oddsAvailable);
}

// The view in the mode is made from the delivered race and the entered ranks alone: an
// unfinished entry changes only the cells of the rows entered or cleared, never a rank, mark or
// pick; a finished one is the race evaluated with the ranks.
TEST(UserOddsTest, EntryViewAppliesRanksOnlyWhenEveryRowHasOne) {
    const MarkedRace race = markedRace();
    const RaceView& delivered = race.view;
    const size_t n = delivered.rows.size();
    std::vector<int> all;
    for (size_t h = 1; h <= n; ++h)
        all.push_back(static_cast<int>(n + 1 - h));
    std::vector<int> one(n, 0);
    one[1] = 3;
    std::vector<int> cleared = all;
    cleared[0] = kClearedRank;
    struct Case {
        const char* name;
        std::vector<int> entered;
        bool applied;
    } cases[] = {
        {"nothing entered", std::vector<int>(n, 0), false},
        {"one row entered", one, false},
        {"every row but a cleared one", cleared, false},
        {"every row", all, true},
        {"a list shorter than the race", std::vector<int>(all.begin(), all.end() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllRanksEntered(c.entered) && c.entered.size() == n, c.applied);
        const RaceView view = UserOddsEntryView(race.day, delivered, c.entered);
        RaceView expected = delivered;
        if (c.applied)
            expected = RaceViewWithPublicRanks(race.day, delivered, c.entered).value();
        EXPECT_EQ(view.evaluation.markedHorses, expected.evaluation.markedHorses);
        EXPECT_EQ(view.evaluation.marksShown, expected.evaluation.marksShown);
        EXPECT_EQ(view.panel, expected.panel);
        EXPECT_EQ(view.picksDetail, expected.picksDetail);
        for (size_t i = 0; i < n; ++i) {
            const GridRow& row = view.rows[i];
            const auto h = static_cast<size_t>(row.horseNumber - 1);
            EXPECT_EQ(row.sortRow.oddsRank, expected.rows[i].sortRow.oddsRank);
            EXPECT_EQ(view.evaluation.entries[h].oddsRank, expected.evaluation.entries[h].oddsRank);
            EXPECT_EQ(row.cells[11], expected.rows[i].cells[11]);
            EXPECT_EQ(row.cells[9], expected.rows[i].cells[9]);
            const int entered = h < c.entered.size() ? c.entered[h] : 0;
            if (entered > 0)
                EXPECT_EQ(RankFromCell(row.cells[6]), entered);
            else if (entered == kClearedRank)
                EXPECT_EQ(row.cells[6], "");
            else
                EXPECT_EQ(row.cells[6], delivered.rows[i].cells[6]);
        }
    }
}

} // namespace
} // namespace zv
