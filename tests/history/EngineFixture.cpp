#include "EngineFixture.h"

#include "history/HistoryLocation.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zv::test {
namespace {

class EngineLockFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
        ::setenv("FIREBIRD_LOCK", folder_->str().c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TempDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const kLockFolder =
    ::testing::AddGlobalTestEnvironment(new EngineLockFolder);

} // namespace

HistoryHome::HistoryHome() {
    std::filesystem::create_directory(dir.path() / kHistoryFolderName);
    database = EmbeddedHistoryPath(dir.str());
    auto error = CreateHistoryDatabase(database);
    EXPECT_FALSE(error.has_value()) << (error ? error->detail : "");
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
