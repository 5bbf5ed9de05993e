/*
 * Drives the report and sample-season commands through the shared CLI runner. One test lists bad
 * arguments and folders, each with the exit status and a piece of the error text it must give. The
 * other builds a five-day sample season, checks that the JSON report agrees with itself, and
 * checks that the text report prints the same counts and rate. Finally, a --from date past every
 * generated day must leave nothing joined.
 */
#include "CliRunner.h"
#include "cli/CliCommands.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zv {
namespace {

using nlohmann::json;
using test::TempDir;

using test::cli;
using test::CliRun;
using test::ExpectCliErrors;

TEST(ReportCli, ArgumentAndFolderErrors) {
    TempDir empty;
    TempDir full;
    // The subfolder makes full non-empty, so sample-season must refuse it as an output folder.
    std::filesystem::create_directory(full.path() / "x");
    ExpectCliErrors({
        {{"report", "--from", "2010013"},
         kExitUsage,
         "--from には日付を YYYYMMDD で指定してください"},
        {{"report", "--to", "20101301"}, kExitUsage, "--to には日付を"},
        {{"report", "--from"}, kExitUsage, "--from には日付を"},
        {{"report", "--from", "20100301", "--to", "20100101"},
         kExitUsage,
         "--from が --to より後です"},
        {{"report", "--csv"}, kExitUsage, "不明なオプションです: --csv"},
        {{"report", empty.str()}, kExitFailure, "に開催日がありません"},
        {{"report", (empty.path() / "missing").string()}, kExitFailure, "はフォルダではありません"},
        {{"--home", empty.str(), "report"}, kExitFailure, "読める開催日がありませんでした"},
        {{"sample-season"}, kExitUsage, "sample-season には OUTDIR を指定してください"},
        {{"sample-season", empty.str(), "--days", "0"},
         kExitUsage,
         "--days には 1 から 500 を指定してください"},
        {{"sample-season", full.str()}, kExitFailure, "は空ではありません"},
    });
}

TEST(ReportCli, JsonAndTextTellTheSameRates) {
    TempDir dir;
    const std::string season = (dir.path() / "season").string();
    ASSERT_EQ(cli({"sample-season", season, "--days", "5", "--seed", "2"}).status, kExitOk);

    const CliRun asJson = cli({"--home", dir.str(), "report", season, "--json"});
    ASSERT_EQ(asJson.status, kExitOk) << asJson.err;
    const json report = json::parse(asJson.out);
    EXPECT_EQ(report["daysRead"], 5);
    EXPECT_TRUE(report["from"].is_null());
    int joined = 0;
    for (const json& row : report["byRatingRank"]) {
        // Runs summed over all rating ranks must equal runsJoined below.
        joined += row["runs"].get<int>();
        const double rate = double(row["wins"].get<int>()) / row["runs"].get<int>();
        // Just over half of 0.0001, the rounding step of four decimals. For example, 7/30 =
        // 0.233333 printed as 0.2333 is off by 0.0000333, inside the tolerance.
        EXPECT_NEAR(row["winRate"].get<double>(), rate, 5.01e-5); // four decimals
        EXPECT_LE(row["winLow"].get<double>(), rate);
        EXPECT_GE(row["winHigh"].get<double>(), rate);
        EXPECT_LE(row["top3"].get<int>(), row["runs"].get<int>());
    }
    EXPECT_GT(joined, 0);
    EXPECT_EQ(report["runsJoined"], joined);
    ASSERT_FALSE(report["byMark"].empty());
    EXPECT_EQ(report["byMark"][0]["symbol"], "◎");
    // Five skipped entries are expected for the five days read.
    EXPECT_EQ(report["skipped"].size(), 5u);

    const CliRun asText = cli({"--home", dir.str(), "report", season});
    ASSERT_EQ(asText.status, kExitOk) << asText.err;
    EXPECT_NE(asText.out.find("集計した出走: " + std::to_string(joined)), std::string::npos)
        << asText.out;
    const json& first = report["byRatingRank"][0];
    char line[64];
    // Rebuilds the text table's first rating-rank line: rank 1, then runs and wins in six-wide
    // fields, then the win rate as a percentage with one decimal, e.g. 0.2333 gives " 23.3".
    std::snprintf(line, sizeof line, "  1      %6d %6d  %5.1f", first["runs"].get<int>(),
                  first["wins"].get<int>(), first["winRate"].get<double>() * 100);
    EXPECT_NE(asText.out.find(line), std::string::npos) << line << "\n" << asText.out;

    // 20990101 is after every generated day, so the report keeps its date but joins no runs and
    // lists no rating ranks.
    const CliRun filtered =
        cli({"--home", dir.str(), "report", season, "--json", "--from", "20990101"});
    ASSERT_EQ(filtered.status, kExitOk) << filtered.err;
    const json none = json::parse(filtered.out);
    EXPECT_EQ(none["from"], 20990101);
    EXPECT_EQ(none["runsJoined"], 0);
    EXPECT_TRUE(none["byRatingRank"].empty());
}

} // namespace
} // namespace zv
