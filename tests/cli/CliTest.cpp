/*
 * Runs zv-cli over race days made by its own `sample` command in temporary folders, both in
 * process through `cli`, which calls RunCli with string streams, and as the built binary through
 * std::system or popen. SampleHome generates the day. Each test then checks the exit status, the
 * stderr text or the JSON of `evaluate --json`, sometimes against a RaceDay loaded from the same
 * folder. One test rewrites the header file first, to see a broken race reported and dropped. The
 * binary tests take its path from ZV_CLI_PATH and read the shell's wait status with WIFEXITED and
 * WEXITSTATUS, giving -1 when the process did not exit normally.
 */
#include "CliRunner.h"
#include "cli/CliCommands.h"
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

namespace zv {
namespace {

using nlohmann::json;
using test::TempDir;

using test::cli;
using test::CliRun;
using test::ExpectCliErrors;

// A generated race day in a fresh program folder.
struct SampleHome {
    TempDir dir;
    // The TempDir member is built before this body runs, so the folder exists when `sample` writes
    // into it. EXPECT is used rather than ASSERT because gtest's fatal assertions return from the
    // enclosing function and cannot be used in a constructor.
    explicit SampleHome(unsigned seed = 3) {
        const CliRun r = cli({"sample", dir.str(), "--seed", std::to_string(seed)});
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
};

TEST(Cli, EvaluateJsonHasEveryFieldOfEveryRace) {
    SampleHome home;
    const CliRun r = cli({"--home", home.dir.str(), "evaluate", "--json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json j = json::parse(r.out);
    RaceDay day;
    // The day loaded straight from the same folder gives the race count the JSON must match, apart
    // from the command's own reading.
    ASSERT_TRUE(LoadDataSet(day, home.dir.str())->loaded);
    ASSERT_EQ(j["races"].size(), static_cast<size_t>(day.raceCount));
    // Every race object must have each of these keys; a missing one is reported by name through
    // the streamed key.
    const char* raceKeys[] = {"index",         "header",           "ratingAvailable",
                              "oddsAvailable", "favouritesRated",  "marksShown",
                              "pattern",       "frontRunnerCount", "markedHorses",
                              "gapHorses",     "quinellaAxis",     "trifectaAxis",
                              "trioAxis",      "courseStatistics", "entries",
                              "picks",         "picksDetail",      "panel",
                              "grid"};
    int index = 0;
    for (const json& race : j["races"]) {
        SCOPED_TRACE(index);
        for (const char* key : raceKeys)
            EXPECT_TRUE(race.contains(key)) << key;
        EXPECT_EQ(race["index"], index);
        // Fixed shapes: 19 header fields, six marked horses, three gap horses, and one grid row
        // per entry, each with 12 cells and a 10-value sort row.
        EXPECT_EQ(race["header"].size(), 19u);
        EXPECT_EQ(race["markedHorses"].size(), 6u);
        EXPECT_EQ(race["gapHorses"].size(), 3u);
        const size_t runners = race["entries"].size();
        EXPECT_EQ(race["grid"]["rows"].size(), runners);
        for (const json& row : race["grid"]["rows"]) {
            EXPECT_EQ(row["cells"].size(), 12u);
            EXPECT_EQ(row["sortRow"].size(), 10u);
        }
        EXPECT_EQ(race["grid"]["showOrders"].size(), 11u);
        EXPECT_GE(race["grid"]["clickOrders"].size(), 10u);
        // A race whose marks are not shown must have all six marked horses reset to 0 and no panel
        // labels.
        if (!race["marksShown"].get<bool>()) {
            EXPECT_EQ(race["markedHorses"], json::array({0, 0, 0, 0, 0, 0}));
            EXPECT_TRUE(race["panel"].empty());
        }
        ++index;
    }
}

TEST(Cli, OneRaceTextAndPicks) {
    SampleHome home;
    CliRun r = cli({"--home", home.dir.str(), "evaluate", "--race", "1"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // Only the requested race is printed: its "[1] " tag appears and race 0's does not.
    EXPECT_NE(r.out.find("[1] "), std::string::npos);
    EXPECT_EQ(r.out.find("[0] "), std::string::npos);

    r = cli({"--home", home.dir.str(), "picks", "1"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // An index past the day's races is a failure with its own message, not a usage error.
    r = cli({"--home", home.dir.str(), "evaluate", "--race", "99"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("レース 99 はありません"), std::string::npos);
}

// The race view hands the picks its header's race number (not the race's index in the day) and
// the marks as left after the marksShown reset.
TEST(Cli, PicksFollowTheRaceNumberAndTheMarks) {
    SampleHome home(1); // two venues: a race's index and its race number differ
    const CliRun r = cli({"--home", home.dir.str(), "evaluate", "--json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json j = json::parse(r.out);
    // A pick code of "000000" is an empty slot; a form whose codes are all empty has no picks.
    auto allEmpty = [](const json& codes) {
        for (const json& code : codes)
            if (code != "000000")
                return false;
        return true;
    };
    bool sawEarly = false, sawLate = false, sawUnmarked = false;
    for (const json& race : j["races"]) {
        const int index = race["index"];
        SCOPED_TRACE(index);
        const json& picks = race["picks"];
        const std::vector<std::string> detail = race["picksDetail"];
        // The `picks` command must print exactly the picksDetail lines, each ended by a newline,
        // for the same race index.
        const CliRun printed = cli({"--home", home.dir.str(), "picks", std::to_string(index)});
        std::string joined;
        for (const std::string& line : detail)
            joined += line + "\n";
        EXPECT_EQ(printed.out, joined);
        if (!race["marksShown"].get<bool>()) {
            sawUnmarked = true;
            EXPECT_TRUE(allEmpty(picks["quinella"]) && allEmpty(picks["trio"]) &&
                        allEmpty(picks["trifecta"]));
            EXPECT_EQ(detail, std::vector<std::string>{"このレースの買い目はありません"});
            continue;
        }
        // Late races are those whose header race number is above 8, so race 9 on; only they get
        // trifecta picks and the lblKai10 to lblKai12 labels.
        const bool late = std::stoi(race["header"]["raceNumberText"].get<std::string>()) > 8;
        (late ? sawLate : sawEarly) = true;
        // Every form starts with the pair of ◎ and ○.
        const int h1 = race["markedHorses"][0], h2 = race["markedHorses"][1];
        // The quinella's first code is the two horse numbers in two digits each, smaller first,
        // then "00": ◎ 7 and ○ 3 give "03" + "07" + "00" = "030700".
        EXPECT_EQ(picks["quinella"][0],
                  TwoDigits(std::min(h1, h2)) + TwoDigits(std::max(h1, h2)) + "00");
        EXPECT_EQ(allEmpty(picks["trifecta"]), !late);
        std::set<std::string> labels;
        for (const auto& item : race["panel"].items())
            labels.insert(item.key());
        std::set<std::string> expected = {"lblKai0", "lblKai1", "lblKai2",
                                          "lblKai5", "lblKai6", "lblKai7"};
        if (late)
            expected.insert({"lblKai10", "lblKai11", "lblKai12"});
        EXPECT_EQ(labels, expected);
        ASSERT_GE(detail.size(), 4u);
        // rfind at position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(detail[0].rfind("[馬連] 計", 0), 0u);
        // The trio picks are listed in every race, the trifecta picks from race 9 on.
        const auto listed = [&detail](const std::string& heading) {
            return std::find_if(detail.begin(), detail.end(), [&](const std::string& line) {
                       return line.rfind(heading, 0) == 0;
                   }) != detail.end();
        };
        EXPECT_TRUE(listed("[3連複] 計"));
        EXPECT_EQ(listed("[3連単] 計"), late);
    }
    // Without this check, the checks above could pass on a day with no late, early or unmarked
    // race.
    EXPECT_TRUE(sawEarly && sawLate && sawUnmarked) << "the sample day covers every case";
}

TEST(Cli, ArgumentErrorsAndMissingDay) {
    TempDir empty;
    // The usage cases fail before any data is read; the two data cases use an empty folder, and
    // --home is accepted before or after the command.
    ExpectCliErrors({
        {{}, kExitUsage, "コマンドがありません"},
        {{"frobnicate"}, kExitUsage, "不明なコマンドです: frobnicate"},
        {{"--home", empty.str(), "evaluate", "--race", "x"}, kExitUsage, "--race にはレース番号"},
        {{"--home", empty.str(), "picks"}, kExitUsage, "picks にはレース番号"},
        {{"sample"}, kExitUsage, "sample には OUTDIR を指定してください"},
        {{"--home", empty.str(), "evaluate"}, kExitFailure, "にレースデータがありません"},
        {{"evaluate", "--home", empty.str()}, kExitFailure, "にレースデータがありません"},
        {{"evaluate", "--home"}, kExitUsage, "--home にはフォルダを指定してください"},
        {{"--verbose", "evaluate"}, kExitUsage, "不明なオプションです: --verbose"},
    });
}

TEST(Cli, RaceWithBadRunnerCountIsReportedAndLeftOut) {
    SampleHome home;
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, home.dir.str())->loaded);
    ASSERT_GE(day.raceCount, 3);
    std::string headers;
    for (int r = 0; r < day.raceCount; ++r) {
        std::string line(day.headerLines[static_cast<size_t>(r)]);
        // Only the last race's runner count becomes "ab", so no later race depends on it and
        // exactly one race is dropped; the lines are written back with CRLF endings.
        if (r == day.raceCount - 1)
            test::put(line, HeaderRecord::runnerCount.pos, "ab");
        headers += line + "\r\n";
    }
    test::writeFileBytes(home.dir.path() / kHeaderFileName, headers);
    const CliRun r = cli({"--home", home.dir.str(), "evaluate", "--json"});
    EXPECT_EQ(r.status, kExitRaceSkipped);
    // The skipped race is named by its index, raceCount - 1.
    EXPECT_NE(r.err.find("レース " + std::to_string(day.raceCount - 1)), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("'ab' is not a valid integer value"), std::string::npos) << r.err;
    EXPECT_EQ(json::parse(r.out)["races"].size(), static_cast<size_t>(day.raceCount - 1));
}

TEST(Cli, RealBinaryExitStatuses) {
    SampleHome home;
    const std::string exe = ZV_CLI_PATH;
    auto status = [](const std::string& command) {
        // std::system returns a wait status; its exit code is used only when the shell exited
        // normally, else -1. The output is thrown away because only the status is checked.
        const int rc = std::system((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(status(exe + " --home " + home.dir.str() + " evaluate --json"), kExitOk);
    // Here the program folder comes from the ZV_HOME variable instead of --home.
    EXPECT_EQ(status("ZV_HOME=" + home.dir.str() + " " + exe + " evaluate --race 0"), kExitOk);
    // An unknown option fails as a usage error even with no program folder given.
    EXPECT_EQ(status(exe + " evaluate --bogus"), kExitUsage);
}

// The real binary's output and exit status of `command` (run by the shell, stderr with stdout).
std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    // "2>&1" sends stderr into the same pipe, so the output holds both streams; a popen failure
    // gives -1 with empty output.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, output};
    char buffer[4096];
    // Reads 4096-byte chunks until fread returns 0 at the end of the pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // pclose waits for the shell and returns its wait status, read the same way as in
    // RealBinaryExitStatuses.
    const int rc = ::pclose(pipe);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, output};
}

// One version, the package's: the changelog's first line ("mrzv (0.1) unstable; …").
TEST(Cli, VersionIsThePackagesVersion) {
    std::ifstream changelog(ZV_CHANGELOG);
    std::string head;
    std::getline(changelog, head);
    ASSERT_EQ(head.rfind("mrzv (", 0), 0u) << head;
    // The version is the text between "mrzv (" (6 characters) and the first ')': for "mrzv (0.1)
    // unstable" that is substr(6, 9 - 6) = "0.1".
    const std::string version = head.substr(6, head.find(')') - 6);
    const auto [status, output] = run(std::string(ZV_CLI_PATH) + " --version");
    EXPECT_EQ(status, kExitOk);
    EXPECT_EQ(output, "zv-cli (Mr.ZV) " + version + "\n");
}

// The help and every usage line are Japanese like every other message; command and option names
// stay as they are. English prose (three lower-case words in a row) is what must not be left.
TEST(Cli, HelpAndUsageAreJapanese) {
    // Three runs of two or more lower-case ASCII letters separated by single spaces; lone words
    // such as command names do not match.
    const std::regex english("[a-z]{2,} [a-z]{2,} [a-z]{2,}");
    struct Case {
        std::string command;
        int status;
        const char* heading;
    };
    const std::string exe = ZV_CLI_PATH;
    // Each case gives the command line, its exit status and the text its combined output must
    // begin with; the --bogus case expects the error, a blank line, then the usage.
    const Case cases[] = {
        {exe + " --help", kExitOk, "使い方: zv-cli [--home DIR] COMMAND [ARGS]\n"},
        {exe + " help", kExitOk, "使い方: zv-cli [--home DIR] COMMAND [ARGS]\n"},
        {exe + " --bogus", kExitUsage, "zv-cli: 不明なオプションです: --bogus\n\n使い方: "},
        {exe + " export", kExitUsage, "zv-cli: export には KIND と OUTFILE を指定してください"},
        {exe + " import", kExitUsage, "zv-cli: import にはアーカイブを一つ指定してください"},
        {exe + " download --help", kExitOk, "使い方: zv-cli [--home DIR] download [OPTIONS]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto [status, output] = run(c.command);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(output.rfind(c.heading, 0), 0u) << output;
        // Every output, error or not, must also contain the usage heading somewhere.
        EXPECT_NE(output.find("使い方: "), std::string::npos) << output;
        std::istringstream lines(output);
        // Each line is checked alone, so a match cannot span a line break.
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(std::regex_search(line, english)) << line;
    }
}

// A system error reason in a Japanese UTF-8 locale reaches the message undamaged: the export's
// file cannot be made, and the real binary says why in the user's language.
TEST(Cli, SystemReasonsAreInTheUsersLanguage) {
    SampleHome home;
    // The folder "missing" is never made, so the export cannot create its file.
    const std::string target = (home.dir.path() / "missing" / "day.csv").string();
    struct Case {
        const char* locale;
        const char* reason;
    };
    // LC_ALL selects the locale of the system's reason text; the expected reasons are the C and
    // Japanese messages for a missing directory.
    for (const Case& c : {Case{"C", "No such file or directory"},
                          Case{"ja_JP.UTF-8", "そのようなファイルやディレクトリはありません"}}) {
        SCOPED_TRACE(c.locale);
        const auto [status, output] = run(std::string("LC_ALL=") + c.locale + " " + ZV_CLI_PATH +
                                          " --home " + home.dir.str() + " export csv " + target);
        EXPECT_EQ(status, kExitFailure);
        // The reason follows the path in parentheses, with no space between them.
        EXPECT_NE(output.find("ファイルを作成できません: " + target + "(" + c.reason + ")"),
                  std::string::npos)
            << output;
    }
}

} // namespace
} // namespace zv
