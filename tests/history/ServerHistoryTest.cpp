// One history shared on a real Firebird server, used as people would: separate zv-cli processes
// reach it through --database 127.0.0.1/PORT:/path, with the login in ISC_USER/ISC_PASSWORD.

#include "ServerFixture.h"
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "history/FirebirdClient.h"
#include "history/GapFile.h"
#include "history/HistoryStore.h"
#include "history/RaceDayBatch.h"
#include "sample/SampleDay.h"
#include "sample/SampleSeason.h"
#include "view/RaceView.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::ProcessResult;

// Each test gets its own server and a separate work folder for sample data and child output files.
// SetUp starts the server and creates the history database through zv-cli init-history, checking
// that the output names that database.
class SharedHistory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // No server is a failure, not a skip: the shared history would go untested.
        ASSERT_TRUE(server.start(error)) << error;
        database = server.databaseName("ZV.FDB");
        const ProcessResult made = zvCli({"--database", database, "init-history"});
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_NE(made.out.find("履歴データベース " + database + " を作成しました"),
                  std::string::npos);
    }

    // Runs zv-cli with args and waits for it. An empty environment means the server's own login,
    // so a test passes its own environment only to have a login refused.
    ProcessResult zvCli(std::vector<std::string> args, std::vector<std::string> environment = {}) {
        args.insert(args.begin(), ZV_CLI_PATH);
        if (environment.empty())
            environment = server.clientEnvironment();
        return ChildProcess(args, environment, work.str()).wait();
    }

    HistoryCredentials credentials() const { return {server.user(), server.password()}; }

    // Runs SQL on the server's history database (each statement committed).
    void sql(const std::vector<std::string>& statements) {
        // Attaches with the server login and gives each statement its own transaction and commit,
        // so a failing statement ends the helper with the earlier ones already committed.
        firebird::Database db;
        firebird::ConnectOptions options;
        options.user = server.user();
        options.password = server.password();
        ASSERT_FALSE(db.attach(database, options).has_value());
        for (const std::string& statement : statements) {
            auto begun = db.begin(firebird::Database::Access::ReadWrite);
            ASSERT_TRUE(std::holds_alternative<firebird::Transaction>(begun));
            auto& t = std::get<firebird::Transaction>(begun);
            auto failure = db.executeImmediate(t, statement);
            ASSERT_FALSE(failure.has_value()) << statement << ": " << failure->text;
            ASSERT_FALSE(t.commit().has_value());
        }
    }

    test::FirebirdServer server;
    test::TempDir work;
    std::string database;
};

// Loads a sample day folder once and answers questions about it for the assertions; the GAP data
// file path comes from home and the day's first header.
struct DayFolder {
    std::string home;
    RaceDay day;
    explicit DayFolder(std::string folder) : home(std::move(folder)) {
        EXPECT_TRUE(LoadDataSet(day, home)->loaded) << home;
    }
    std::string gapPath() const { return GapFilePath(home, day.headers.front()); }
    // The first header's date digits as an integer, used to pick that day's history rows.
    int ymd() const { return ToIntOrZero(day.headers.front().dateDigits); }
    RaceEvaluation evaluation(int race) const {
        return BuildRaceView(day, race, RaceViewOptions{home, {}, {}})->evaluation;
    }
    // The races that write history rows, in order.
    std::vector<int> predictedRaces() const {
        std::vector<int> races;
        for (int r = 0; r < day.raceCount; ++r)
            if (WritesHistory(day.headers[static_cast<size_t>(r)], evaluation(r)))
                races.push_back(r);
        return races;
    }
};

// Two batches of two days at the same time, then evaluate of a later day from a third process:
// its past-run cells carry the history lines of both days.
TEST_F(SharedHistory, TwoBatchesAtOnceThenAThirdProcessSeesBothDays) {
    // Three sample days: the first two are written by two concurrent batch processes, and the
    // third is only evaluated.
    SeasonOptions season;
    season.days = 3;
    std::string error;
    ASSERT_TRUE(WriteSampleSeason(work.str() + "/season", season, error)) << error;
    const DayFolder first(work.str() + "/season/day01");
    const DayFolder second(work.str() + "/season/day02");
    {
        ChildProcess a({ZV_CLI_PATH, "--home", first.home, "--database", database, "batch"},
                       server.clientEnvironment(), work.str());
        ChildProcess b({ZV_CLI_PATH, "--home", second.home, "--database", database, "batch"},
                       server.clientEnvironment(), work.str());
        for (ChildProcess* p : {&a, &b}) {
            const ProcessResult done = p->wait();
            EXPECT_EQ(done.status, 0) << done.err;
            EXPECT_NE(done.out.find(" 行を書き込みました"), std::string::npos) << done.out;
        }
    }
    EXPECT_TRUE(fs::exists(first.gapPath()));
    EXPECT_TRUE(fs::exists(second.gapPath()));

    const ProcessResult third = zvCli(
        {"--home", work.str() + "/season/day03", "--database", database, "evaluate", "--json"});
    ASSERT_EQ(third.status, 0) << third.err;
    HistoryStore store(database, credentials());
    ASSERT_FALSE(store.OpenHistory().has_value());
    int fromFirst = 0, fromSecond = 0, unexplained = 0;
    const auto json = nlohmann::json::parse(third.out);
    // For each past-run cell, the text after the last <BR> is the history line. Cells without
    // <BR>, or with only spaces there, are skipped. Every other line must equal six spaces plus
    // HistoryTextFor the horse's rows on the first or second day, converted from CP932.
    for (const auto& race : json["races"]) {
        for (const auto& entry : race["entries"]) {
            auto rows = store.QueryHistory(entry["horseCode"].get<int>());
            ASSERT_TRUE(rows);
            for (const auto& cell : entry["pastRunText"]) {
                const std::string text = cell.get<std::string>();
                const size_t br = text.rfind("<BR>");
                if (br == std::string::npos)
                    continue;
                const std::string line = text.substr(br + 4);
                if (line.find_first_not_of(' ') == std::string::npos)
                    continue;
                if (line == "      " + fromCp932(HistoryTextFor(*rows, first.ymd())))
                    ++fromFirst;
                else if (line == "      " + fromCp932(HistoryTextFor(*rows, second.ymd())))
                    ++fromSecond;
                else
                    ++unexplained;
            }
        }
    }
    // More than ten matches from each day shows both batches landed, and any line matching neither
    // day fails.
    EXPECT_GT(fromFirst, 10) << third.err;
    EXPECT_GT(fromSecond, 10);
    EXPECT_EQ(unexplained, 0);
}

// The server goes down in the middle of a race: one transaction per race, so every race before
// it is whole and that race has no row at all. zv-cli names the server and exits 1 without a
// GAP data file; once the server is back, a second run completes the day without duplicates.
TEST_F(SharedHistory, AServerLostMidBatchLeavesWholeRacesAndASecondRunCompletes) {
    std::string error;
    ASSERT_TRUE(WriteSampleDay(work.str() + "/day", 7, error)) << error;
    const DayFolder home(work.str() + "/day");
    // At least four races must write history, so that earlier whole races exist; the fourth such
    // race is the one the server dies in.
    const std::vector<int> predicted = home.predictedRaces();
    ASSERT_GE(predicted.size(), 4u);
    const int lostRace = predicted[3];
    // The trigger waits on the horse of the last evaluated entry of that race; the 2000000000-step
    // loop keeps that insert busy long enough for the test to notice and kill the server.
    const int slowHorse = home.evaluation(lostRace).entries.back().horseCode;
    // The last row of that race holds the server in a long loop, after saying so in a table of
    // its own (committed at once); the test then kills the server.
    sql({"CREATE TABLE REACHED (N INTEGER)",
         "CREATE TRIGGER SLOW_ROW FOR ZV_DB BEFORE INSERT AS DECLARE I INTEGER = 0; BEGIN IF "
         "(NEW.UMACODE = " +
             std::to_string(slowHorse) +
             ") THEN BEGIN IN AUTONOMOUS TRANSACTION DO INSERT INTO REACHED VALUES (1); WHILE (I "
             "< 2000000000) DO I = I + 1; END END"});

    // Started without waiting, so the watcher below can run while the batch is held inside the
    // trigger.
    ChildProcess batch({ZV_CLI_PATH, "--home", home.home, "--database", database, "batch"},
                       server.clientEnvironment(), work.str());
    firebird::Database watcher;
    firebird::ConnectOptions options;
    options.user = server.user();
    options.password = server.password();
    ASSERT_FALSE(watcher.attach(database, options).has_value());
    bool reached = false;
    // Polls REACHED up to 600 times, 50 ms apart, about 30 seconds, opening a fresh read-only
    // transaction each time.
    for (int i = 0; i < 600 && !reached; ++i) {
        auto begun = watcher.begin(firebird::Database::Access::ReadOnly);
        ASSERT_TRUE(std::holds_alternative<firebird::Transaction>(begun));
        auto& t = std::get<firebird::Transaction>(begun);
        auto prepared = watcher.prepare(t, "SELECT CAST(COUNT(*) AS INTEGER) FROM REACHED");
        ASSERT_TRUE(std::holds_alternative<firebird::Statement>(prepared));
        auto& count = std::get<firebird::Statement>(prepared);
        ASSERT_FALSE(count.execute(t, {}).has_value());
        auto row = std::get<std::optional<firebird::Row>>(count.fetch());
        reached = row && std::get<std::int32_t>(*row->front()) > 0;
        count.closeCursor();
        if (!reached)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(reached) << "the batch never reached race " << lostRace;
    // SIGKILL while the race's transaction is still open, so none of that race's rows are
    // committed; the watcher detaches only afterwards.
    server.kill();
    watcher.detach();

    // The lost run must exit 1 and name the race, the database and a connection failure, must say
    // it wrote no GAP data file, and must leave no such file.
    const ProcessResult lost = batch.wait();
    EXPECT_EQ(lost.status, 1) << lost.out;
    EXPECT_NE(lost.err.find("レース " + std::to_string(lostRace) + " ("), std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find(" 行を " + database + " に書き込めませんでした: "), std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find("connection"), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("GAPデータファイルは書き込んでい"), std::string::npos) << lost.err;
    EXPECT_FALSE(fs::exists(home.gapPath()));

    // The restart reuses the same folder, port and security database; dropping the trigger lets
    // the second batch run normally.
    ASSERT_TRUE(server.start(error)) << error;
    sql({"DROP TRIGGER SLOW_ROW"});
    HistoryStore store(database, credentials());
    ASSERT_FALSE(store.OpenHistory().has_value());
    // For each entry of a race, the number of history rows its horse has on this day's date.
    auto rowsOfRace = [&](int race) {
        std::vector<size_t> counts;
        for (const RunnerEvaluation& e : home.evaluation(race).entries)
            counts.push_back(store.QueryHistoryOn(e.horseCode, home.ymd())->size());
        return counts;
    };
    // Example: if predicted is {1,2,4,6,8}, lostRace is 6, so races 1, 2 and 4 expect one row per
    // entry and races 6 and 8 expect none.
    for (int race : predicted) {
        const size_t expected = race < lostRace ? 1 : 0;
        EXPECT_EQ(rowsOfRace(race),
                  std::vector<size_t>(home.evaluation(race).entries.size(), expected))
            << "race " << race;
    }

    // The second run must exit 0, write the GAP data file, report rows it did not write, and leave
    // exactly one row per entry in every race, so nothing is duplicated.
    const ProcessResult again = zvCli({"--home", home.home, "--database", database, "batch"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(fs::exists(home.gapPath()));
    EXPECT_NE(again.out.find("行は書き込みませんでした)"), std::string::npos) << again.out;
    for (int race : predicted)
        EXPECT_EQ(rowsOfRace(race), std::vector<size_t>(home.evaluation(race).entries.size(), 1))
            << "race " << race;
}

// A login the server refuses and a database the server does not have: exit 1, the server's
// database named, the server's reason, no GAP data file.
TEST_F(SharedHistory, AWrongPasswordAndAnUnknownDatabaseAreToldClearly) {
    std::string error;
    ASSERT_TRUE(WriteSampleDay(work.str() + "/day", 7, error)) << error;
    const DayFolder home(work.str() + "/day");
    struct Case {
        const char* name;
        std::string database;
        std::vector<std::string> environment;
        std::vector<std::string> said;
    };
    // Three refused attempts: the real password with a prefix, a user the server does not know,
    // and a database file absent from the data folder. Each passes its own environment, so zvCli
    // does not fall back to the server login.
    const Case cases[] = {
        {"wrong password",
         database,
         {"ISC_USER=" + server.user(), "ISC_PASSWORD=not" + server.password()},
         {"user name and password are not defined", "ISC_USER と ISC_PASSWORD"}},
        {"unknown user",
         database,
         {"ISC_USER=NOBODY", "ISC_PASSWORD=" + server.password()},
         {"user name and password are not defined"}},
        {"unknown database",
         server.databaseName("NOPE.FDB"),
         server.clientEnvironment(),
         {"No such file or directory"}},
    };
    // Each case must exit 1 with an error naming the exact database given and carrying the
    // expected reason texts, and must leave no GAP data file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            zvCli({"--home", home.home, "--database", c.database, "batch"}, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("データベースの接続に失敗しました。 (" + c.database + ": "),
                  std::string::npos)
            << run.err;
        for (const std::string& text : c.said)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(home.gapPath()));
    }
}

} // namespace
} // namespace zv
