/*
 * Shared fixtures for the history integration tests. A global gtest environment points
 * FIREBIRD_LOCK at a fresh temporary folder before the first test and drops it after the last.
 * HistoryHome builds a program folder holding a newly created history database. The free helpers
 * create a keyless database in the old layout, fill a RunnerEvaluation, and run shell commands
 * that inherit the same environment.
 */
#include "EngineFixture.h"

#include "history/FirebirdClient.h"
#include "history/HistoryLocation.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zv::test {
namespace {

class EngineLockFolder : public ::testing::Environment {
public:
    // setenv with 1 overwrites any inherited value; as part of the process environment, it reaches
    // every child started through Shell or popen.
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
        ::setenv("FIREBIRD_LOCK", folder_->str().c_str(), 1);
    }
    // Destroys the TempDir once every test has run.
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TempDir> folder_;
};

// Registering during static initialisation makes gtest call SetUp before the first test; gtest
// takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment* const kLockFolder =
    ::testing::AddGlobalTestEnvironment(new EngineLockFolder);

} // namespace

HistoryHome::HistoryHome() {
    // The folder is made before the path is resolved so that EmbeddedHistoryPath finds it; a
    // failed create is recorded but does not stop the constructor.
    std::filesystem::create_directory(dir.path() / kHistoryFolderName);
    database = EmbeddedHistoryPath(dir.str());
    auto error = CreateHistoryDatabase(database);
    EXPECT_FALSE(error.has_value()) << (error ? error->detail : "");
}

void CreateKeylessHistoryDatabase(const std::string& path) {
    firebird::Database db;
    firebird::ConnectOptions options;
    options.embeddedOnly = true;
    // ASSERT_* in a void function returns on failure, so no DDL runs against a database that was
    // never created.
    ASSERT_FALSE(db.create(path, options).has_value());
    for (const char* ddl :
         {"CREATE TABLE ZV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(16), O_RANK INTEGER, "
          "RATING INTEGER, R_RANK INTEGER)",
          "CREATE INDEX IX_ZV_DB_UMACODE ON ZV_DB (UMACODE, YMD)"}) {
        // Each statement runs and commits in its own transaction, so the index is made after the
        // table exists.
        auto begun = db.begin(firebird::Database::Access::ReadWrite);
        ASSERT_TRUE(std::holds_alternative<firebird::Transaction>(begun));
        auto& t = std::get<firebird::Transaction>(begun);
        ASSERT_FALSE(db.executeImmediate(t, ddl).has_value()) << ddl;
        ASSERT_FALSE(t.commit().has_value());
    }
}

RunnerEvaluation Runner(int horseCode, const std::string& oddsText, int oddsRank, int rating,
                        int ratingRank) {
    RunnerEvaluation e;
    e.horseCode = horseCode;
    e.oddsText = oddsText;
    e.oddsRank = oddsRank;
    e.rating = rating;
    e.ratingRank = ratingRank;
    return e;
}

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

} // namespace zv::test
