#include "view/UserOdds.h"

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "eval/EvaluateRace.h"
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

TEST(UserOddsTest, EnteredRanksBecomeOddsRanksAndKeepMarks) {
    MarkedRace race = markedRace();
    RaceView& view = race.view;
    const RaceHeader& header = race.day.headers[static_cast<size_t>(view.raceIndex)];
    const auto marked = view.evaluation.markedHorses;
    const auto picks = view.picks.quinella;
    const int n = static_cast<int>(view.rows.size());
    std::vector<int> ranks;
    for (int h = 1; h <= n; ++h)
        ranks.push_back(n + 1 - h); // horse n is the favourite
    ApplyUserOddsRanks(view, header, ranks, true);

    for (const GridRow& row : view.rows) {
        const int rank = n + 1 - row.horseNumber;
        EXPECT_EQ(row.sortRow.oddsRank, rank);
        EXPECT_EQ(view.evaluation.entries[static_cast<size_t>(row.horseNumber - 1)].oddsRank, rank);
        EXPECT_EQ(RankFromCell(row.cells[6]), rank);
    }
    EXPECT_TRUE(view.evaluation.marksShown);
    EXPECT_EQ(view.evaluation.markedHorses, marked);
    EXPECT_EQ(view.picks.quinella, picks);
    const GridRow& first = view.rows[static_cast<size_t>(marked[0] - 1)];
    EXPECT_EQ(first.cells[11], "<BR><P ALIGN=\"center\">" + MarkText(1) + "</P>");
    EXPECT_EQ(first.sortRow.markValue, 10);
}

TEST(UserOddsTest, HorseOneWithoutRankHidesMarksAndPicks) {
    MarkedRace race = markedRace();
    RaceView& view = race.view;
    const RaceHeader& header = race.day.headers[static_cast<size_t>(view.raceIndex)];
    const std::string rIndexCell(view.rows[0].cells[6]);
    std::vector<int> ranks(view.rows.size(), 0);
    ranks[1] = 1; // only horse 2 was entered: the others still show their R index
    ApplyUserOddsRanks(view, header, ranks, true);

    EXPECT_FALSE(view.evaluation.marksShown);
    EXPECT_EQ(view.evaluation.markedHorses, (std::array<int, 6>{}));
    EXPECT_EQ(view.rows[0].cells[6], rIndexCell);
    for (const GridRow& row : view.rows) {
        EXPECT_EQ(row.cells[11], "");
        EXPECT_EQ(row.sortRow.markValue, 0);
    }
    EXPECT_FALSE(view.panel.has_value());
    for (const std::string& code : view.picks.quinella)
        EXPECT_EQ(code, "000000");
}

// The view in the mode is made from the delivered race and the entered ranks alone: an
// unfinished entry changes only the cells of the rows entered or cleared, never a rank, mark or
// pick; a finished one is the delivered race with the ranks applied.
TEST(UserOddsTest, EntryViewAppliesRanksOnlyWhenEveryRowHasOne) {
    const MarkedRace race = markedRace();
    const RaceView& delivered = race.view;
    const RaceHeader& header = race.day.headers[static_cast<size_t>(delivered.raceIndex)];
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
        const RaceView view = UserOddsEntryView(delivered, header, c.entered);
        RaceView expected = delivered;
        if (c.applied)
            ApplyUserOddsRanks(expected, header, c.entered, true);
        EXPECT_EQ(view.evaluation.markedHorses, expected.evaluation.markedHorses);
        EXPECT_EQ(view.evaluation.marksShown, delivered.evaluation.marksShown);
        EXPECT_EQ(view.panel, expected.panel);
        EXPECT_EQ(view.picksDetail, expected.picksDetail);
        for (size_t i = 0; i < n; ++i) {
            const GridRow& row = view.rows[i];
            const auto h = static_cast<size_t>(row.horseNumber - 1);
            EXPECT_EQ(row.sortRow.oddsRank, expected.rows[i].sortRow.oddsRank);
            EXPECT_EQ(view.evaluation.entries[h].oddsRank, expected.evaluation.entries[h].oddsRank);
            EXPECT_EQ(row.cells[11], delivered.rows[i].cells[11]); // marks as evaluated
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
