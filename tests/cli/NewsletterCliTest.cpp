/*
 * Checks that the newsletter command writes exactly the pages the core builds. It first writes a
 * sample data set with a fixed seed, then runs the command into a pages folder. The folder is
 * compared, file by file, with what BuildNewsletterFiles makes from the same loaded day. Leaving
 * out the output folder must give the usage status.
 */
#include "cli/CliCommands.h"
#include "dataset/RaceDay.h"
#include "export/Newsletter.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

using test::TempDir;

// Runs the command line with both streams captured in memory. Standard output is dropped; the
// error text is handed back only when err is given, so a failing assertion can print it.
int cli(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::ostringstream out, errors;
    const int status = RunCli(args, out, errors);
    if (err)
        *err = errors.str();
    return status;
}

// The command writes exactly the pages the core builds for the day, one file per race of the
// first date's first three venues.
TEST(NewsletterCli, WritesThePagesOfTheDay) {
    TempDir home, out;
    ASSERT_EQ(cli({"sample", home.str(), "--seed", "7"}), kExitOk);
    std::string err;
    ASSERT_EQ(cli({"--home", home.str(), "newsletter", (out.path() / "pages").string()}, &err),
              kExitOk)
        << err;
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, home.str() + "/").has_value());
    const auto files = BuildNewsletterFiles(day, RaceViewOptions{home.str() + "/", {}, {}});
    ASSERT_TRUE(files.has_value());
    ASSERT_FALSE(files->empty());
    // Counting every entry in the folder also catches files written beyond the ones the core
    // builds.
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path() / "pages")) {
        (void)entry;
        ++written;
    }
    EXPECT_EQ(written, files->size());
    for (const NewsletterFile& file : *files)
        EXPECT_EQ(test::readFileBytes(out.path() / "pages" / file.fileName), file.bytes)
            << file.fileName;
    EXPECT_EQ(files->front().fileName, "a1.html");
    // Without an output folder the command must stop with the usage status.
    EXPECT_EQ(cli({"--home", home.str(), "newsletter"}), kExitUsage);
}

} // namespace
} // namespace zv
