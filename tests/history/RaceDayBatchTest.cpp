/*
 * End-to-end tests of the race-day batch. BatchHome writes the sample day into a program folder
 * with a history database, loads it, makes the Gap folder and resolves the GAP file path. Tests
 * call RunBatch directly or go through RunCli's batch, evaluate and init-history commands. They
 * check the GAP bytes, the history rows of the races that WritesHistory accepts, the progress and
 * cancel callbacks, and the error output for read-only, damaged, locked, missing and
 * trigger-refusing databases. The keyless-database upgrade is also covered. Expected counts come
 * from BuildRaceView for each race rather than from fixed numbers.
 */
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
#include <thread>

namespace zv {
namespace {

using test::HistoryHome;
namespace fs = std::filesystem;
using namespace std::chrono;

// One fixed date, passed to both the batch options and every expected view, so both sides evaluate
// the same way.
const sys_days kToday = sys_days{2011y / December / 1d};

// The sample day of seed 7 (the bundled sample) in a program folder with a history database.
struct BatchHome : HistoryHome {
    RaceDay day;
    std::string gapPath;
    // nextDay writes the sample's following day instead. The Gap folder is made so that
    // GapFilePath uses it, and the file name comes from the first race's date.
    explicit BatchHome(bool nextDay = false) {
        std::string error;
        EXPECT_TRUE(WriteSampleDay(dir.str(), 7, error, nextDay)) << error;
        EXPECT_TRUE(LoadDataSet(day, dir.str())->loaded);
        fs::create_directory(dir.path() / "Gap");
        gapPath = GapFilePath(dir.str(), day.headers.front());
    }
    BatchOptions options() const { return BatchOptions{dir.str(), kToday}; }
};

// Counts every stored row of every runner of the day, over all dates in the database. In these
// tests only the batch day is written, so the total is that day's rows, doubles included.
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
    // Only a progress callback is given; the cancel slot is left empty.
    const BatchResult result = RunBatch(home.day, home.gapPath, &store, home.options(),
                                        {[&](int p) { progress.push_back(p); }, {}});
    ASSERT_TRUE(result.ran);
    EXPECT_TRUE(result.fileWritten);
    EXPECT_TRUE(result.skippedRaces.empty());
    EXPECT_EQ(fs::path(home.gapPath).filename(), "050709.gap");
    EXPECT_EQ(test::readFileBytes(home.gapPath), result.gapBytes);
    // Progress starts at 0, ends at 100 and never goes down.
    ASSERT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // Every record names a GAP horse of its race; every predicted race gave one row per runner.
    std::istringstream lines(result.gapBytes);
    // Walks the races in order, matching each GAP record against the next line of the batch's
    // bytes.
    int expectedRows = 0, expectedRaces = 0, records = 0;
    for (int r = 0; r < home.day.raceCount; ++r) {
        auto view = BuildRaceView(home.day, r, RaceViewOptions{home.dir.str(), {}, kToday});
        ASSERT_TRUE(view);
        const RaceHeader& header = home.day.headers[static_cast<size_t>(r)];
        // For a race that writes history, its first runner has exactly one row, dated by the
        // header's date digits and carrying the evaluation's odds, rating and ranks.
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
        // Each record must end with the horse text, a comma, the race index and the CR that
        // getline leaves behind, since it splits only at LF.
        for (const std::string& gap : view->evaluation.gapHorses) {
            if (gap.empty())
                break;
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            // The compared tail is gap.size() + digits + 2 long; for race 3 and " 5 X" it is " 5
            // X,3\r".
            EXPECT_EQ(line.substr(line.size() - gap.size() - std::to_string(r).size() - 2),
                      gap + "," + std::to_string(r) + "\r");
            ++records;
        }
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(result.historyRaces, expectedRaces);
    EXPECT_EQ(result.history.written, expectedRows);
    EXPECT_EQ(rowCount(store, home.day), expectedRows);

    // A second run rewrites the same file; its inserts are refused by the key as duplicates.
    const BatchResult again = RunBatch(home.day, home.gapPath, &store, home.options());
    EXPECT_EQ(test::readFileBytes(home.gapPath), result.gapBytes);
    EXPECT_EQ(again.history.written, 0);
    EXPECT_EQ(again.history.duplicates, expectedRows);
    EXPECT_EQ(again.history.refused, 0);
    EXPECT_EQ(rowCount(store, home.day), expectedRows);
}

TEST(RaceDayBatch, StoppingAfterThreeRacesWritesNoFileAndKeepsTheirRows) {
    BatchHome home;
    // An old file stands at the path, to show that a cancelled run leaves it untouched.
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
    // Only races 0 to 2 that WritesHistory accepts contribute rows.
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
    // The first odds line now names another race, so the batch never starts: neither callback is
    // called, and no file or row is written.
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
    // A null store skips history; the GAP file is still written and the history counts stay zero.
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
    // Runs zv-cli in process, fails the test on a non-OK exit and returns its stdout.
    auto cli = [](std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        EXPECT_EQ(status, kExitOk) << err.str();
        return out.str();
    };
    // The fixture's file is removed first because creating never replaces an existing file; the
    // batch day's database is then copied into the next day's folder.
    fs::remove(today.database);
    cli({"--home", today.dir.str(), "init-history"});
    cli({"--home", today.dir.str(), "batch"});
    fs::copy_file(today.database, tomorrow.database, fs::copy_options::overwrite_existing);

    HistoryStore store(tomorrow.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // The batch day as YYYYMMDD, the date that the next day's cells look up.
    const int yesterday = ToIntOrZero(today.day.headers.front().dateDigits);
    int withHistory = 0;
    const auto json =
        nlohmann::json::parse(cli({"--home", tomorrow.dir.str(), "evaluate", "--json"}));
    for (const auto& race : json["races"]) {
        for (const auto& entry : race["entries"]) {
            // Only the first past-run cell is checked; empty cells are skipped.
            const std::string cell = entry["pastRunText"][0].get<std::string>();
            if (cell.empty())
                continue;
            // The text after the last <BR> is the history line, indented by six spaces. It is
            // output in UTF-8, while HistoryTextFor returns CP932.
            const std::string line3 = cell.substr(cell.rfind("<BR>") + 4);
            auto rows = store.QueryHistory(entry["horseCode"].get<int>());
            ASSERT_TRUE(rows);
            const std::string expected = HistoryTextFor(*rows, yesterday);
            EXPECT_EQ(line3, "      " + fromCp932(expected));
            withHistory += expected.empty() ? 0 : 1;
        }
    }
    // More than 20 of the next day's runners must show a row from the batch day, so the loop
    // cannot pass with nothing checked.
    EXPECT_GT(withHistory, 20);
}

struct CliRun {
    int status;
    std::string out, err;
};

// Captures the exit status and both streams for tests that expect a failure.
CliRun runCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// A database that is there but cannot take rows stops the batch before it starts: exit 1, the
// engine's reason, no GAP data file (so an import runs the batch again), the file unchanged.
TEST(RaceDayBatch, ADatabaseThatCannotBeUsedIsAnErrorAndLeavesNoGapFile) {
    struct Case {
        const char* name;
        std::function<void(BatchHome&)> spoil;
        const char* reason; // a part of the engine's words
    };
    // Each case spoils the fixture's database in a different way; reason is searched for in
    // stderr.
    const Case cases[] = {
        {"read-only",
         [](BatchHome& h) {
             ASSERT_EQ(test::Shell("gfix -user sysdba -mode read_only '" + h.database + "'"), 0);
         },
         "read-only"},
        {"truncated",
         [](BatchHome& h) {
             test::writeFileBytes(h.database, test::readFileBytes(h.database).substr(0, 8192));
         },
         "File size is less than expected"},
        {"corrupt",
         [](BatchHome& h) {
             std::string bytes = test::readFileBytes(h.database);
             // Overwrites only the first 4096 bytes with an index-based pattern and keeps the
             // rest.
             for (size_t i = 0; i < 4096; ++i)
                 bytes[i] = static_cast<char>((i * 7919) % 251);
             test::writeFileBytes(h.database, bytes);
         },
         "is not a valid database"},
        {"empty", [](BatchHome& h) { test::writeFileBytes(h.database, ""); },
         "File size is less than expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        c.spoil(home);
        // Bytes after spoiling, to show that the failed batch leaves the database as it was.
        const std::string before = test::readFileBytes(home.database);
        const CliRun run = runCli({"--home", home.dir.str(), "batch"});
        EXPECT_EQ(run.status, kExitFailure) << run.out;
        // stderr gives the connect message, then the database path and the engine's reason in
        // parentheses, then a sentence on the GAP data file.
        EXPECT_NE(run.err.find("データベースの接続に失敗しました。 (" + home.database + ": "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("GAPデータファイルは書き込んでい"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(home.gapPath));
        EXPECT_EQ(test::readFileBytes(home.database), before);
    }
}

// The embedded file held by another process (the window, here isql-fb): the same error.
TEST(RaceDayBatch, ADatabaseLockedByAnotherProcessIsAnError) {
    BatchHome home;
    const fs::path ready = home.dir.path() / "ready.txt";
    // isql-fb holds the embedded file attached until it reads QUIT, as in the store test.
    FILE* holder = ::popen(
        ("isql-fb -q -user sysdba -ch SJIS_0208 '" + home.database + "' >/dev/null 2>&1").c_str(),
        "w");
    ASSERT_NE(holder, nullptr);
    std::fprintf(holder, "OUTPUT '%s';\nSELECT 1 FROM RDB$DATABASE;\nOUTPUT;\n", ready.c_str());
    std::fflush(holder);
    for (int i = 0; i < 400 && !(fs::exists(ready) && fs::file_size(ready) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(ready)) << "isql-fb did not attach";
    // The batch runs while the holder is attached, and the holder is released right after, before
    // the checks.
    const CliRun run = runCli({"--home", home.dir.str(), "batch"});
    std::fprintf(holder, "QUIT;\n");
    ::pclose(holder);
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("lock"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(home.gapPath));
    // Once the other process has gone, the batch runs.
    EXPECT_EQ(runCli({"--home", home.dir.str(), "batch"}).status, kExitOk);
    EXPECT_TRUE(fs::exists(home.gapPath));
}

// A folder without any history database: the GAP data file is written and that is said once.
TEST(RaceDayBatch, WithoutAHistoryDatabaseTheBatchSaysSoOnceAndSucceeds) {
    BatchHome home;
    // Without a database file, the batch still writes the GAP file and mentions the missing
    // history once, as the last stdout line and nowhere else.
    fs::remove(home.database);
    const CliRun run = runCli({"--home", home.dir.str(), "batch"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(fs::exists(home.gapPath));
    EXPECT_EQ(run.err, "");
    const std::string said = "履歴データベースがないため、履歴は書き込みません\n";
    ASSERT_GE(run.out.size(), said.size());
    EXPECT_EQ(run.out.substr(run.out.size() - said.size()), said) << run.out;
    EXPECT_EQ(run.out.find("履歴"), run.out.size() - said.size()) << run.out;
}

// The engine refuses a race's rows for another reason than a duplicate (a trigger here, a full
// disk in life): the batch stops at that race with exit 1 and writes no GAP data file; the
// races before it are whole. Once the cause is gone, a second run completes the day and the
// rows already there are skipped as duplicates, none doubled.
TEST(RaceDayBatch, RefusedRowsStopTheBatchAndASecondRunCompletesIt) {
    BatchHome home;
    // Expected totals come from each race's view; the batch must stop at the third race that
    // writes history.
    std::vector<int> predicted; // races that write history, in order
    int expectedRows = 0;
    for (int r = 0; r < home.day.raceCount; ++r) {
        auto view = BuildRaceView(home.day, r, RaceViewOptions{home.dir.str(), {}, {}});
        ASSERT_TRUE(view);
        if (WritesHistory(home.day.headers[static_cast<size_t>(r)], view->evaluation)) {
            predicted.push_back(r);
            expectedRows += static_cast<int>(view->evaluation.entries.size());
        }
    }
    ASSERT_GE(predicted.size(), 3u);
    const int stopRace = predicted[2];
    auto viewOf = [&](int r) {
        return *BuildRaceView(home.day, r, RaceViewOptions{home.dir.str(), {}, {}});
    };
    // The trigger targets the last runner of that race, so the race's earlier runners still get
    // rows.
    const int refusedHorse = viewOf(stopRace).evaluation.entries.back().horseCode;
    auto sql = [&](const std::string& script) {
        // The script goes through printf into isql-fb; SET TERM lets the trigger body contain
        // semicolons.
        ASSERT_EQ(test::Shell("printf '%s' \"" + script + "\" | isql-fb -q -user sysdba '" +
                              home.database + "' >/dev/null"),
                  0);
    };
    // Before each insert of that horse the trigger raises NO_ROOM, a refusal that is not a
    // duplicate.
    sql("CREATE EXCEPTION NO_ROOM 'no room';\nSET TERM ^;\nCREATE TRIGGER FULL_DISK FOR ZV_DB "
        "BEFORE INSERT AS BEGIN IF (NEW.UMACODE = " +
        std::to_string(refusedHorse) + ") THEN EXCEPTION NO_ROOM; END^\nSET TERM ;^\nCOMMIT;\n");

    const CliRun stopped = runCli({"--home", home.dir.str(), "batch"});
    EXPECT_EQ(stopped.status, kExitFailure);
    // stderr names the stopping race's index and carries the exception text.
    EXPECT_NE(stopped.err.find("レース " + std::to_string(stopRace) + " ("), std::string::npos)
        << stopped.err;
    EXPECT_NE(stopped.err.find("no room"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("GAPデータファイルは書き込んでい"), std::string::npos)
        << stopped.err;
    EXPECT_FALSE(fs::exists(home.gapPath));
    {
        HistoryStore store(home.database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        for (int r : predicted)
            for (const RunnerEvaluation& e : viewOf(r).evaluation.entries) {
                // One row for each runner of the races before stopRace and for stopRace's other
                // runners, and none after it.
                const size_t expected =
                    r < stopRace || (r == stopRace && e.horseCode != refusedHorse);
                EXPECT_EQ(store.QueryHistory(e.horseCode)->size(), expected) << r;
            }
    }

    // With the trigger gone, the rerun writes the missing rows, skips those already stored as
    // duplicates, and writes the GAP file.
    sql("DROP TRIGGER FULL_DISK;\nCOMMIT;\n");
    const CliRun completed = runCli({"--home", home.dir.str(), "batch"});
    EXPECT_EQ(completed.status, kExitOk) << completed.err;
    EXPECT_TRUE(fs::exists(home.gapPath));
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    EXPECT_EQ(rowCount(store, home.day), expectedRows);
    // The completed run's output reports rows that were not written.
    EXPECT_NE(completed.out.find("行は書き込みませんでした)"), std::string::npos) << completed.out;
}

// A database made before the key doubles a day run twice; the upgrade removes the doubles and
// says how many, after which a third run adds nothing.
TEST(RaceDayBatch, TheUpgradeRemovesTheRowsOfADayRunTwice) {
    BatchHome home;
    fs::remove(home.database);
    // The keyless database lets both runs add every row, so each row is doubled and the count is
    // even.
    test::CreateKeylessHistoryDatabase(home.database);
    ASSERT_EQ(runCli({"--home", home.dir.str(), "batch"}).status, kExitOk);
    ASSERT_EQ(runCli({"--home", home.dir.str(), "batch"}).status, kExitOk);
    int rows = 0;
    {
        HistoryStore store(home.database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        rows = rowCount(store, home.day);
    }
    ASSERT_GT(rows, 0);
    ASSERT_EQ(rows % 2, 0);

    const CliRun upgraded = runCli({"--home", home.dir.str(), "init-history", "--upgrade"});
    EXPECT_EQ(upgraded.status, kExitOk) << upgraded.err;
    // The upgrade reports removing rows / 2 rows and adding the (UMACODE, YMD) key.
    EXPECT_EQ(upgraded.out, "履歴データベース " + home.database + " を更新しました: 重複行 " +
                                std::to_string(rows / 2) +
                                " 行を削除し、(UMACODE, YMD) のキーを追加しました\n");
    const CliRun third = runCli({"--home", home.dir.str(), "batch"});
    EXPECT_EQ(third.status, kExitOk) << third.err;
    // The third batch writes 0 rows, since the key turns every insert into a duplicate.
    EXPECT_NE(third.out.find("レース分 0 行を書き込みました"), std::string::npos) << third.out;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    EXPECT_EQ(rowCount(store, home.day), rows / 2);
    const CliRun again = runCli({"--home", home.dir.str(), "init-history", "--upgrade"});
    EXPECT_EQ(again.status, kExitOk);
    // A second upgrade reports that it removed nothing.
    EXPECT_NE(again.out.find("削除した行はありません"), std::string::npos) << again.out;
}

} // namespace
} // namespace zv
