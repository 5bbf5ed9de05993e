#include "history/RaceDayBatch.h"

#include "EngineFixture.h"
#include "cli/CliCommands.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "history/GapFile.h"
#include "sample/SampleDay.h"
#include "view/RaceView.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zv {
namespace {

using test::HistoryHome;
namespace fs = std::filesystem;
using namespace std::chrono;

const sys_days kToday = sys_days{2011y / December / 1d};

// The sample day of seed 7 (the bundled sample) in a program folder with a history database.
struct BatchHome : HistoryHome {
    RaceDay day;
    std::string gapPath;
    explicit BatchHome(bool nextDay = false) {
        std::string error;
        EXPECT_TRUE(WriteSampleDay(dir.str(), 7, error, nextDay)) << error;
        EXPECT_TRUE(LoadDataSet(day, dir.str())->loaded);
        fs::create_directory(dir.path() / "Gap");
        gapPath = GapFilePath(dir.str(), day.headers.front());
    }
    BatchOptions options() const { return BatchOptions{dir.str(), kToday}; }
};

int rowCount(HistoryStore& store, const RaceDay& day) {
    int n = 0;
    for (int r = 0; r < day.raceCount; ++r) {
        auto view = BuildRaceView(day, r, RaceViewOptions{{}, {}, kToday});
        for (const RunnerEvaluation& e : view->evaluation.entries)
            n += static_cast<int>(store.QueryHistory(e.horseCode)->size());
    }
    return n;
}

TEST(RaceDayBatch, WritesTheGapFileAndTheRowsOfEveryPredictedRace) {
    BatchHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    std::vector<int> progress;
    const BatchResult result = RunBatch(home.day, home.gapPath, &store, home.options(),
                                        {[&](int p) { progress.push_back(p); }, {}});
    ASSERT_TRUE(result.ran);
    EXPECT_TRUE(result.fileWritten);
    EXPECT_TRUE(result.skippedRaces.empty());
    EXPECT_EQ(fs::path(home.gapPath).filename(), "050709.gap");
    EXPECT_EQ(test::readFileBytes(home.gapPath), result.gapBytes);
    ASSERT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // Every record names a GAP horse of its race; every predicted race gave one row per runner.
    std::istringstream lines(result.gapBytes);
    int expectedRows = 0, expectedRaces = 0, records = 0;
    for (int r = 0; r < home.day.raceCount; ++r) {
        auto view = BuildRaceView(home.day, r, RaceViewOptions{home.dir.str(), {}, kToday});
        ASSERT_TRUE(view);
        const RaceHeader& header = home.day.headers[static_cast<size_t>(r)];
        if (WritesHistory(header, view->evaluation)) {
            ++expectedRaces;
            expectedRows += static_cast<int>(view->evaluation.entries.size());
            const RunnerEvaluation& e = view->evaluation.entries.front();
            auto rows = store.QueryHistory(e.horseCode);
            ASSERT_TRUE(rows && rows->size() == 1u);
            EXPECT_EQ(rows->front().ymd, ToIntOrZero(header.dateDigits));
            EXPECT_EQ(rows->front().odds, e.oddsText);
            EXPECT_EQ(rows->front().rating, e.rating);
            EXPECT_EQ(rows->front().ratingRank, e.ratingRank);
            EXPECT_EQ(rows->front().oddsRank, e.oddsRank);
        }
        for (const std::string& gap : view->evaluation.gapHorses) {
            if (gap.empty())
                break;
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            EXPECT_EQ(line.substr(line.size() - gap.size() - std::to_string(r).size() - 2),
                      gap + "," + std::to_string(r) + "\r");
            ++records;
        }
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(result.historyRaces, expectedRaces);
    EXPECT_EQ(result.history.written, expectedRows);
    EXPECT_EQ(rowCount(store, home.day), expectedRows);

    // A second run rewrites the same file and repeats every insert.
    const BatchResult again = RunBatch(home.day, home.gapPath, &store, home.options());
    EXPECT_EQ(test::readFileBytes(home.gapPath), result.gapBytes);
    EXPECT_EQ(again.history.written, expectedRows);
    EXPECT_EQ(rowCount(store, home.day), 2 * expectedRows);
}

TEST(RaceDayBatch, StoppingAfterThreeRacesWritesNoFileAndKeepsTheirRows) {
    BatchHome home;
    test::writeFileBytes(home.gapPath, "old\r\n");
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    int asked = 0;
    const BatchResult result =
        RunBatch(home.day, home.gapPath, &store, home.options(), {{}, [&] { return ++asked > 3; }});
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.fileWritten);
    EXPECT_EQ(test::readFileBytes(home.gapPath), "old\r\n");
    int rows = 0;
    for (int r = 0; r < 3; ++r) {
        auto view = BuildRaceView(home.day, r, RaceViewOptions{home.dir.str(), {}, kToday});
        if (WritesHistory(home.day.headers[static_cast<size_t>(r)], view->evaluation))
            rows += static_cast<int>(view->evaluation.entries.size());
    }
    EXPECT_EQ(result.history.written, rows);
    EXPECT_EQ(rowCount(store, home.day), rows);
}

TEST(RaceDayBatch, OddsOfAnotherRaceFirstMeanNothingHappens) {
    BatchHome home;
    std::string odds(home.day.oddsLines.front());
    odds[12] = odds[12] == '9' ? '8' : '9'; // another day in the race key
    home.day.oddsLines.set(0, odds);
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    int calls = 0;
    const BatchResult result = RunBatch(home.day, home.gapPath, &store, home.options(),
                                        {[&](int) { ++calls; }, [&] { return ++calls < 0; }});
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(home.gapPath));
    EXPECT_EQ(rowCount(store, home.day), 0);
}

TEST(RaceDayBatch, WithoutAHistoryStoreTheFileIsStillWritten) {
    BatchHome home;
    const BatchResult result = RunBatch(home.day, home.gapPath, nullptr, home.options());
    EXPECT_TRUE(result.fileWritten);
    EXPECT_EQ(result.history.written, 0);
    EXPECT_EQ(result.historyRaces, 0);
}

// End to end through zv-cli: the batch of the seed's day, then the day after shows, on the
// cells of the horses that ran the day before, what the batch wrote about them.
TEST(RaceDayBatch, TheNextDayShowsTheBatchDayOnItsPastRunCells) {
    BatchHome today;
    BatchHome tomorrow(true);
    auto cli = [](std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        EXPECT_EQ(status, kExitOk) << err.str();
        return out.str();
    };
    fs::remove(today.database);
    cli({"--home", today.dir.str(), "init-history"});
    cli({"--home", today.dir.str(), "batch"});
    fs::copy_file(today.database, tomorrow.database, fs::copy_options::overwrite_existing);

    HistoryStore store(tomorrow.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    const int yesterday = ToIntOrZero(today.day.headers.front().dateDigits);
    int withHistory = 0;
    const auto json =
        nlohmann::json::parse(cli({"--home", tomorrow.dir.str(), "evaluate", "--json"}));
    for (const auto& race : json["races"]) {
        for (const auto& entry : race["entries"]) {
            const std::string cell = entry["pastRunText"][0].get<std::string>();
            if (cell.empty())
                continue;
            const std::string line3 = cell.substr(cell.rfind("<BR>") + 4);
            auto rows = store.QueryHistory(entry["horseCode"].get<int>());
            ASSERT_TRUE(rows);
            const std::string expected = HistoryTextFor(*rows, yesterday);
            EXPECT_EQ(line3, "      " + fromCp932(expected));
            withHistory += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(withHistory, 20);
}

} // namespace
} // namespace zv
