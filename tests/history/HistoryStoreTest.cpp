/*
 * Integration tests of HistoryStore against the real embedded engine. Each test creates a database
 * in a temporary program folder, opens a store, writes runner evaluations for a day and reads them
 * back with QueryHistory. They cover both commit modes, values passed as bind parameters,
 * duplicates with and without the (UMACODE, YMD) key, and the upgrade that adds that key. They
 * also cover unusable, read-only and locked databases, closing, one store shared across threads,
 * case-insensitive lookup of the fixed names, and the rule that creating never overwrites.
 */
#include "history/HistoryStore.h"

#include "EngineFixture.h"
#include "dataset/Cp932.h"
#include "history/FirebirdClient.h"
#include "history/HistoryLocation.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace zv {

// Compares every field so that EXPECT_EQ can compare whole rows and vectors of rows.
bool operator==(const HistoryRow& a, const HistoryRow& b) {
    return a.ymd == b.ymd && a.odds == b.odds && a.oddsRank == b.oddsRank && a.rating == b.rating &&
           a.ratingRank == b.ratingRank;
}

namespace {

using test::HistoryHome;
using test::Runner;
namespace fs = std::filesystem;

// The day as a YYYYMMDD integer; later days are plain increments (kDay + d), stored as integers.
constexpr int kDay = 20050709;

// A failed query is recorded as a test failure and read as no rows, so callers can compare sizes
// directly.
std::vector<HistoryRow> rowsOf(HistoryStore& store, int horseCode) {
    auto rows = store.QueryHistory(horseCode);
    EXPECT_TRUE(rows.has_value());
    return rows ? *rows : std::vector<HistoryRow>{};
}

// Each TEST_P of this fixture runs once per commit mode.
class CommitModes : public ::testing::TestWithParam<HistoryCommit> {};

// Values travel as bind parameters: quotes are stored as they are and cannot end the statement;
// a row the engine refuses (an odds text longer than its column) is skipped alone.
TEST_P(CommitModes, RowsComeBackAsWrittenAndARefusedRowIsSkippedAlone) {
    HistoryHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // Only 1012347, with forty nines, is too long for its column; 1012350 carries statement text
    // and 1012349 a CP932 string.
    const std::vector<RunnerEvaluation> race = {
        Runner(1012345, "2.6", 1, 585, 2),
        Runner(1012346, "1'5", 2, 0, 1),
        Runner(1012347, std::string(40, '9'), 3, 500, 3),
        Runner(1012350, "');DELETE FROM", 3, 500, 3),
        Runner(1012348, "/", 0, 612, 1),
        Runner(1012349, toCp932("取消'"), 5, 480, 5),
    };
    // The counts are the same in both modes, so in PerRace mode one refused row does not take the
    // race's other rows with it.
    const HistoryWriteReport report = store.WriteHistory(kDay, race, GetParam());
    EXPECT_EQ(report.written, 5);
    EXPECT_EQ(report.refused, 1);
    // firstRefusal keeps the engine's text for the first refused row.
    EXPECT_NE(report.firstRefusal.find("truncation"), std::string::npos) << report.firstRefusal;

    ASSERT_FALSE(store.CloseHistory().has_value());
    ASSERT_FALSE(store.OpenHistory().has_value()); // what was committed survives a reconnect
    for (const RunnerEvaluation& e : race) {
        SCOPED_TRACE(e.horseCode);
        const std::vector<HistoryRow> rows = rowsOf(store, e.horseCode);
        // The refused runner must have no row at all; every other runner comes back once with kDay
        // and its fields unchanged.
        if (e.horseCode == 1012347) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (HistoryRow{kDay, e.oddsText, e.oddsRank, e.rating, e.ratingRank}));
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryStore, CommitModes,
                         ::testing::Values(HistoryCommit::PerRow, HistoryCommit::PerRace),
                         [](const auto& info) {
                             // Names the instances so that output reads as .../PerRow and
                             // .../PerRace.
                             return info.param == HistoryCommit::PerRow ? "PerRow" : "PerRace";
                         });

// A database made before the key: a day evaluated twice adds duplicate rows without a word and
// the lookup uses the first one; the upgrade then removes the later rows (the lookups answer as
// before) and adds the key, after which a repeated row is refused as a duplicate.
TEST(HistoryStore, AKeylessDatabaseTakesDuplicatesUntilTheUpgradeRemovesThem) {
    test::TempDir dir;
    const std::string database = (dir.path() / "ZV.FDB").string();
    // The table has only a plain index, so nothing stops a second row for the same horse and day.
    test::CreateKeylessHistoryDatabase(database);
    {
        HistoryStore store(database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        store.WriteHistory(kDay, {Runner(77, "3.1", 2, 550, 3), Runner(80, "1.5", 1, 600, 1)});
        const HistoryWriteReport again =
            store.WriteHistory(kDay, {Runner(77, "9.9", 6, 400, 7), Runner(80, "1.6", 1, 600, 1)});
        EXPECT_EQ(again.written, 2);
        EXPECT_EQ(again.duplicates, 0);
        store.WriteHistory(kDay, {Runner(77, "8.8", 5, 410, 6)});
        // After these writes, horse 77 has three rows on kDay plus one on 20050710, and horse 80
        // has two on kDay.
        store.WriteHistory(20050710, {Runner(77, "0.0", 1, 0, 1)});

        const std::vector<HistoryRow> rows = rowsOf(store, 77);
        // Rows come back in insertion order here, so the first two are the first and second writes
        // for kDay.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], (HistoryRow{kDay, "3.1", 2, 550, 3}));
        EXPECT_EQ(rows[1], (HistoryRow{kDay, "9.9", 6, 400, 7}));

        std::vector<std::string> messages;
        HistoryLookup lookup = MakeHistoryLookup(store, &messages);
        // The lookup answers from the first kDay row. Rating 550 shows as 55.0 with rank 3, and
        // odds 3.1 with rank 2. Rating 0 on 20050710 shows as (-) with rank -.
        EXPECT_EQ(lookup(77, kDay), toCp932("  (55.0) <FONT COLOR=\"#009900\"> 3位</FONT>    (3.1) "
                                            "<FONT COLOR=\"#FF6600\"> 2位</FONT>"));
        EXPECT_EQ(lookup(77, 20050710),
                  toCp932("     (-)  -位    (0.0) <FONT COLOR=\"#FF0000\"> 1位</FONT>"));
        // A day without a row, or a horse without a row, gives an empty string; messages stays
        // empty when nothing fails.
        EXPECT_EQ(lookup(77, 20050711), "");
        EXPECT_EQ(lookup(78, kDay), "");
        EXPECT_TRUE(messages.empty());
    }

    // The store's block has ended before the upgrade runs on the file.
    const auto upgraded = UpgradeHistoryDatabase(database);
    ASSERT_TRUE(std::holds_alternative<HistoryUpgrade>(upgraded))
        << std::get<HistoryError>(upgraded).detail;
    EXPECT_FALSE(std::get<HistoryUpgrade>(upgraded).hadKey);
    // Three rows are removed: two extra kDay rows of horse 77 and one of horse 80.
    EXPECT_EQ(std::get<HistoryUpgrade>(upgraded).removedRows, 3);

    HistoryStore store(database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // The earliest row of each horse and day is kept, so the lookups answer as they did before.
    EXPECT_EQ(rowsOf(store, 77),
              (std::vector<HistoryRow>{{kDay, "3.1", 2, 550, 3}, {20050710, "0.0", 1, 0, 1}}));
    EXPECT_EQ(rowsOf(store, 80), (std::vector<HistoryRow>{{kDay, "1.5", 1, 600, 1}}));
    // With the key in place, a fourth kDay row for 77 counts as a duplicate, not a refusal.
    const HistoryWriteReport third = store.WriteHistory(kDay, {Runner(77, "2.2", 1, 1, 1)});
    EXPECT_EQ(third.written, 0);
    EXPECT_EQ(third.duplicates, 1);
    EXPECT_EQ(third.refused, 0);
    ASSERT_FALSE(store.CloseHistory().has_value());

    // A second upgrade finds the key already there and removes nothing.
    const auto twice = UpgradeHistoryDatabase(database);
    ASSERT_TRUE(std::holds_alternative<HistoryUpgrade>(twice));
    EXPECT_TRUE(std::get<HistoryUpgrade>(twice).hadKey);
    EXPECT_EQ(std::get<HistoryUpgrade>(twice).removedRows, 0);
}

// A new database has the key: a row of a horse and day already there is skipped as a duplicate
// (not a refusal), in either commit mode, and the other rows of the race still go in.
TEST_P(CommitModes, ARepeatedRowIsSkippedAsADuplicate) {
    HistoryHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // Horse 77 is written first, so the next race collides on (77, kDay) while 76 is new.
    EXPECT_EQ(store.WriteHistory(kDay, {Runner(77, "3.1", 2, 550, 3)}, GetParam()).written, 1);
    const HistoryWriteReport again = store.WriteHistory(
        kDay, {Runner(76, "1.1", 1, 600, 1), Runner(77, "9.9", 6, 400, 7)}, GetParam());
    EXPECT_EQ(again.written, 1);
    EXPECT_EQ(again.duplicates, 1);
    EXPECT_EQ(again.refused, 0);
    EXPECT_TRUE(again.firstRefusal.empty()) << again.firstRefusal;
    // The first row is kept; the duplicate's values 9.9 and rank 6 are not stored.
    EXPECT_EQ(rowsOf(store, 77), (std::vector<HistoryRow>{{kDay, "3.1", 2, 550, 3}}));
    EXPECT_EQ(rowsOf(store, 76).size(), 1u);
}

// Whatever stands where the database should be, the program goes on without history, and a file
// that is there stays as it was.
TEST(HistoryStore, AnUnusableDatabaseGivesTheConnectMessageAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Each case puts something different at the database path; "missing" makes nothing.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}},
        {"empty file", [](const fs::path& p) { test::writeFileBytes(p, ""); }},
        {"corrupt file",
         [](const fs::path& p) {
             // 64 KiB of bytes from an index-based formula, which the engine cannot open as a
             // database.
             std::string bytes(64 * 1024, '\0');
             for (size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919) % 251);
             test::writeFileBytes(p, bytes);
         }},
        {"a database without the table",
         [](const fs::path& p) {
             firebird::Database db;
             firebird::ConnectOptions options;
             options.embeddedOnly = true;
             // A database the engine can attach, yet opening the store must still fail because it
             // lacks the table.
             ASSERT_FALSE(db.create(p.string(), options).has_value());
         }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir home;
        fs::create_directory(home.path() / "Data");
        const fs::path path = home.path() / "Data" / "ZV.FDB";
        c.make(path);
        // Bytes before the open, empty for a folder or a missing file, to show that the failed
        // open changes nothing.
        const std::string before = fs::is_regular_file(path) ? test::readFileBytes(path) : "";

        // The path goes through EmbeddedHistoryPath, so each case lands at Data/ZV.FDB under a
        // fresh home.
        HistoryStore store(EmbeddedHistoryPath(home.str()));
        auto error = store.OpenHistory();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, toCp932("データベースの接続に失敗しました。"));
        EXPECT_FALSE(error->detail.empty());
        // After a failed open the store acts as closed. Writes report 0, queries still succeed
        // with no rows, and closing returns no error.
        EXPECT_FALSE(store.connected());
        EXPECT_EQ(store.WriteHistory(kDay, {Runner(1, "2.0", 1, 500, 1)}).written, 0);
        EXPECT_TRUE(rowsOf(store, 1).empty());
        EXPECT_FALSE(store.CloseHistory().has_value());
        // Files are compared byte for byte except in the tableless-database case.
        if (fs::is_regular_file(path) && std::string(c.name) != "a database without the table") {
            EXPECT_EQ(test::readFileBytes(path), before);
        }
    }
}

TEST(HistoryStore, AReadOnlyDatabaseIsReadAndRefusesEveryRow) {
    HistoryHome home;
    {
        HistoryStore store(home.database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        // CheckWritable returns no error while the database accepts writes.
        EXPECT_FALSE(store.CheckWritable().has_value());
        store.WriteHistory(kDay, {Runner(5, "4.4", 3, 520, 2)});
    }
    // gfix marks the file read-only; the writing store's block has already ended.
    ASSERT_EQ(test::Shell("gfix -user sysdba -mode read_only '" + home.database + "'"), 0);

    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // Opening succeeds, but CheckWritable reports the connect message together with the engine's
    // read-only detail.
    const auto unwritable = store.CheckWritable();
    ASSERT_TRUE(unwritable.has_value());
    EXPECT_EQ(unwritable->message, toCp932("データベースの接続に失敗しました。"));
    EXPECT_NE(unwritable->detail.find("read-only"), std::string::npos) << unwritable->detail;
    // Both rows are counted as refused, not as duplicates, and the row from before is still
    // readable.
    const HistoryWriteReport report =
        store.WriteHistory(20050710, {Runner(5, "1.1", 1, 600, 1), Runner(6, "2.2", 2, 590, 2)});
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(report.refused, 2);
    EXPECT_NE(report.firstRefusal.find("read-only"), std::string::npos) << report.firstRefusal;
    const std::vector<HistoryRow> rows = rowsOf(store, 5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (HistoryRow{kDay, "4.4", 3, 520, 2}));
}

// The embedded file belongs to one process at a time: a second one is told at once, never hangs,
// and gets in once the first has gone.
TEST(HistoryStore, ADatabaseHeldByAnotherProcessGivesTheConnectMessage) {
    HistoryHome home;
    {
        HistoryStore store(home.database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        store.WriteHistory(kDay, {Runner(9, "7.7", 4, 530, 4)});
    }
    // The helper shows that it has attached by writing a query result into this file.
    const fs::path ready = home.dir.path() / "ready.txt";
    // popen runs the command through the shell, which inherits FIREBIRD_LOCK, so both processes
    // share one lock folder.
    FILE* holder = ::popen(
        ("isql-fb -q -user sysdba -ch SJIS_0208 '" + home.database + "' >/dev/null 2>&1").c_str(),
        "w");
    ASSERT_NE(holder, nullptr);
    // OUTPUT sends the SELECT result to the file and a bare OUTPUT ends the redirection; a
    // non-empty file means isql-fb is attached.
    std::fprintf(holder, "OUTPUT '%s';\nSELECT 1 FROM RDB$DATABASE;\nOUTPUT;\n", ready.c_str());
    std::fflush(holder);
    // Waits at most 400 × 50 ms = 20 s for the file to fill.
    for (int i = 0; i < 400 && !(fs::exists(ready) && fs::file_size(ready) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(ready)) << "isql-fb did not attach";

    HistoryStore store(home.database);
    // While the file is held, the open fails at once with a lock-related detail.
    auto error = store.OpenHistory();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, toCp932("データベースの接続に失敗しました。"));
    EXPECT_NE(error->detail.find("lock"), std::string::npos) << error->detail;
    EXPECT_FALSE(store.connected());

    // QUIT ends the holder and pclose waits for it to exit, so the next open on the same store
    // finds the file free.
    std::fprintf(holder, "QUIT;\n");
    ::pclose(holder);
    ASSERT_FALSE(store.OpenHistory().has_value());
    const std::vector<HistoryRow> rows = rowsOf(store, 9);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].odds, "7.7");
}

TEST(HistoryStore, CloseDisconnectsAndAClosedStoreReadsAndWritesNothing) {
    HistoryHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    store.WriteHistory(kDay, {Runner(3, "2.0", 1, 500, 1)});
    EXPECT_FALSE(store.CloseHistory().has_value());
    EXPECT_FALSE(store.connected());
    // Closing a closed store is allowed and returns no error.
    EXPECT_FALSE(store.CloseHistory().has_value());
    // A closed store reads no rows and writes none, and a lookup over it gives an empty string.
    EXPECT_TRUE(rowsOf(store, 3).empty());
    EXPECT_EQ(store.WriteHistory(kDay, {Runner(3, "2.0", 1, 500, 1)}).written, 0);
    HistoryLookup lookup = MakeHistoryLookup(store);
    EXPECT_EQ(lookup(3, kDay), "");
}

// The window's long runs (a worker thread) and its race display share one store: two readers of
// the same prepared query and a writer at once never disturb each other.
TEST(HistoryStore, ThreadsTakeTurnsOnTheOneConnection) {
    HistoryHome home;
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    // Readers loop until the writer clears this flag; every query pair is counted.
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0}, queries{0};
    auto read = [&] {
        while (writing) {
            auto all = store.QueryHistory(7);
            auto one = store.QueryHistoryOn(8, kDay);
            // A failure is a failed QueryHistory, or a QueryHistoryOn that fails or returns more
            // than one row for one horse and day.
            failures += (all ? 0 : 1) + (one && one->size() <= 1 ? 0 : 1);
            ++queries;
        }
    };
    std::thread first(read), second(read);
    int written = 0;
    // 150 days × 2 runners = 300 rows written while both readers run.
    for (int d = 0; d < 150; ++d)
        written +=
            store.WriteHistory(kDay + d, {Runner(7, "2.0", 1, 500, 1), Runner(8, "3.0", 2, 490, 2)})
                .written;
    writing = false;
    first.join();
    second.join();
    EXPECT_EQ(written, 300);
    EXPECT_EQ(failures, 0);
    // Shows that the readers ran at least once during the writes.
    EXPECT_GT(queries, 0);
    EXPECT_EQ(rowsOf(store, 7).size(), 150u);
}

TEST(HistoryLocation, FixedNamesAreFoundWhateverTheirCase) {
    test::TempDir home;
    // With nothing present the fixed names are Data/ZV.FDB; an existing data/zv.fdb in another
    // case is used instead.
    EXPECT_EQ(EmbeddedHistoryPath(home.str()), (home.path() / "Data" / "ZV.FDB").string());
    fs::create_directory(home.path() / "data");
    test::writeFileBytes(home.path() / "data" / "zv.fdb", "");
    EXPECT_EQ(EmbeddedHistoryPath(home.str()), (home.path() / "data" / "zv.fdb").string());
    // The configured name is trimmed of surrounding spaces.
    EXPECT_EQ(HistoryDatabaseName(home.str(), " 127.0.0.1:/srv/ZV.FDB "), "127.0.0.1:/srv/ZV.FDB");
    // A host, with or without /port, before the colon marks a server name; a colon inside a path
    // or after a drive letter does not.
    EXPECT_TRUE(firebird::IsServerName("127.0.0.1:/srv/ZV.FDB"));
    EXPECT_TRUE(firebird::IsServerName("db.example/3051:/srv/ZV.FDB"));
    EXPECT_FALSE(firebird::IsServerName("/srv/a:b/ZV.FDB"));
    EXPECT_FALSE(firebird::IsServerName("C:/zv/DATA/ZV.FDB"));
}

TEST(HistoryStore, CreatingNeverReplacesAnExistingFile) {
    HistoryHome home;
    {
        HistoryStore store(home.database);
        ASSERT_FALSE(store.OpenHistory().has_value());
        store.WriteHistory(kDay, {Runner(4, "5.0", 2, 510, 2)});
    }
    // Creating over an existing database returns an error, and the row written earlier survives.
    EXPECT_TRUE(CreateHistoryDatabase(home.database).has_value());
    HistoryStore store(home.database);
    ASSERT_FALSE(store.OpenHistory().has_value());
    EXPECT_EQ(rowsOf(store, 4).size(), 1u);
}

} // namespace
} // namespace zv
