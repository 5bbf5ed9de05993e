// zv-cli export: every file compared byte for byte with one written by hand from the worked
// examples (tests/golden/export), on small days whose indices are worked out in export/ExportDay.h.
#include "cli/CliCommands.h"
#include "export/ExportDay.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;
// Hand-written expected files that the exports are compared with.
const fs::path kGolden = fs::path(ZV_GOLDEN_DIR) / "export";

std::string golden(const char* name) {
    return test::readFileBytes(kGolden / name);
}

// The first difference of two files: offset, line number and both lines.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // "at" ends at the first differing byte, or at the shorter length when one file is a prefix of
    // the other.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Finds the start of the expected line holding byte at. For expected "ab\ncd" with at=3, rfind
    // from 2 finds the newline at 2, so from=3.
    const size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    // Both strings agree before "at", so the same offset "from" starts the line in each. Each line
    // is shown converted from CP932.
    const auto lineOf = [&](const std::string& s) {
        return fromCp932(s.substr(from, s.find('\n', from) - from));
    };
    return ::testing::AssertionFailure()
           << "first difference at byte " << at << " (line "
           << std::count(expected.begin(), expected.begin() + static_cast<long>(from), '\n') + 1
           << ")\n  actual:   " << lineOf(actual) << "\n  expected: " << lineOf(expected);
}

struct CliRun {
    int status;
    std::string out, err;
};

CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Lines of a file, without their CR LF.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> result;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        result.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return result;
}

// The inverse of lines: each line is given back its CR LF.
std::string joined(const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& l : ls)
        s += l + "\r\n";
    return s;
}

TEST(ExportCommand, FilesOfTheWorkedExamples) {
    test::TempDir home;
    // The day holds only the worked example race, nakayama11.
    test::writeExportDay(home.path(), {test::nakayama11()});
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"kmi", "out.kmi", "0"}, "nakayama-11R-20070527.kmi"},
        {{"idx", "out.idx"}, "nakayama-11R-20070527.idx"},
        {{"csv", "out.csv"}, "nakayama-11R-20070527.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> args = {"--home", home.str(), "export", c.args[0],
                                         (home.path() / c.args[1]).string()};
        // Only kmi takes the extra argument ("0" here). Passing it to idx is a usage error, as
        // WrongUseAndMissingInput shows.
        if (c.args.size() > 2)
            args.push_back(c.args[2]);
        const CliRun run = cli(args);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        EXPECT_TRUE(sameBytes(test::readFileBytes(home.path() / c.args[1]), golden(c.expected)));
    }
    // The example line of the external index file, and the 34 lines of 19 characters.
    EXPECT_EQ(lines(golden("nakayama-11R-20070527.idx"))[3],
              toCp932("05,20070527,11,3,ホシノカゼ,96"));
    const auto kmi = lines(golden("nakayama-11R-20070527.kmi"));
    // Every kmi line is 19 bytes, for example "0520070527113030500".
    ASSERT_EQ(kmi.size(), 34u);
    EXPECT_EQ(kmi[0], "0520070527113030500");
    for (const std::string& l : kmi)
        EXPECT_EQ(l.size(), 19u);
}

TEST(ExportCommand, CsvExampleOfTwoHorses) {
    test::TempDir home;
    test::writeExportDay(home.path(),
                         {{"0500000302112007052701",
                           {{"ホシノカゼ", "585", "00035"}, {"ツキノカゼ", "550", "00123"}}}});
    const CliRun run =
        cli({"--home", home.str(), "export", "csv", (home.path() / "zv.csv").string()});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(sameBytes(test::readFileBytes(home.path() / "zv.csv"), golden("csv-example.csv")));
}

// A scratched horse, a horse without rating, and a race whose odds line is another race's.
TEST(ExportCommand, MarksOfScratchedUnratedAndOddslessHorses) {
    test::TempDir home;
    // "  /  " prints as "/" and "   " prints as 0.0 in the CSV. "00123" prints as 12.3.
    const std::vector<test::ExportRunner> runners = {{"ホシノカゼ", "585", "00035"},
                                                     {"ツキノカゼ", "550", "  /  "},
                                                     {"ユキノカゼ", "   ", "00123"}};
    test::writeExportDay(home.path(),
                         {{"0500000302112007052701", runners},
                          {"0500000302122007052701", runners, "00004", "0500000302122007052801"}});
    const std::string csv = (home.path() / "zv.csv").string();
    const std::string idx = (home.path() / "zv.idx").string();
    const std::string kmi = (home.path() / "zv.kmi").string();
    ASSERT_EQ(cli({"--home", home.str(), "export", "csv", csv}).status, kExitOk);
    ASSERT_EQ(cli({"--home", home.str(), "export", "idx", idx}).status, kExitOk);
    ASSERT_EQ(cli({"--home", home.str(), "export", "kmi", kmi, "1"}).status, kExitOk);
    EXPECT_TRUE(sameBytes(
        test::readFileBytes(csv),
        toCp932("2007,05,27,中山,11,3,ホシノカゼ,3.5,58.5,ツキノカゼ,/,55.0,ユキノカゼ,12.3,0.0\r\n"
                "2007,05,27,中山,12,3,ホシノカゼ,0.0,58.5,ツキノカゼ,0.0,55.0,ユキノカゼ,0.0,0."
                "0\r\n")));
    // Race 11: R 55, 53, 43 by rating; O 55, 43, 53 by odds (the scratched horse last).
    EXPECT_TRUE(sameBytes(test::readFileBytes(idx), toCp932("ZV\r\n"
                                                            "05,20070527,11,1,ホシノカゼ,110\r\n"
                                                            "05,20070527,11,2,ツキノカゼ,96\r\n"
                                                            "05,20070527,11,3,ユキノカゼ,96\r\n"
                                                            "05,20070527,12,1,ホシノカゼ,\r\n"
                                                            "05,20070527,12,2,ツキノカゼ,\r\n"
                                                            "05,20070527,12,3,ユキノカゼ,\r\n")));
    // A race without picks: an empty file.
    EXPECT_EQ(test::readFileBytes(kmi), "");
}

// Keeps the race but changes the number at offset 10 of its key from 11 to 08.
TEST(ExportCommand, RaceNumberedEightHasNoTrifectaLines) {
    test::TempDir home;
    test::ExportRace race = test::nakayama11();
    race.key.replace(10, 2, "08");
    test::writeExportDay(home.path(), {race});
    const CliRun run =
        cli({"--home", home.str(), "export", "kmi", (home.path() / "k.kmi").string(), "0"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    std::vector<std::string> expected;
    for (std::string l : lines(golden("nakayama-11R-20070527.kmi"))) {
        // Golden lines with '7' at offset 12 are dropped. Of the 34 lines, 10 remain, each with 08
        // written over the race number at offset 10.
        if (l[12] == '7')
            continue;
        expected.push_back(l.replace(10, 2, "08"));
    }
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_TRUE(sameBytes(test::readFileBytes(home.path() / "k.kmi"), joined(expected)));
}

// The whole day: a race with picks starts with its comment line; a newcomer race has no picks
// and contributes nothing to the buy-ticket file, but its horses are in the index file.
TEST(ExportCommand, WholeDayFiles) {
    test::TempDir home;
    test::ExportRace newcomer = test::nakayama11();
    // Race number 01, class code 00001 and only three runners make a race without picks.
    newcomer.key = "0500000302012007052701";
    newcomer.classCode = "00001";
    newcomer.runners.resize(3);
    test::writeExportDay(home.path(), {test::nakayama11(), newcomer});

    const CliRun kmi =
        cli({"--home", home.str(), "export", "kmi-all", (home.path() / "zv.kmi").string()});
    ASSERT_EQ(kmi.status, kExitOk) << kmi.err;
    // The whole-day file is the 11R golden file, preceded by that race's comment line.
    EXPECT_TRUE(sameBytes(test::readFileBytes(home.path() / "zv.kmi"),
                          "'rank=5,3,12,1,8,7\r\n" + golden("nakayama-11R-20070527.kmi")));

    const CliRun idx =
        cli({"--home", home.str(), "export", "idx", (home.path() / "zv.idx").string()});
    ASSERT_EQ(idx.status, kExitOk) << idx.err;
    const auto idxLines = lines(test::readFileBytes(home.path() / "zv.idx"));
    // One header line, 12 lines for 11R and 3 for the newcomer race. The newcomer's first line is
    // the 14th.
    ASSERT_EQ(idxLines.size(), 1u + 12u + 3u);
    EXPECT_EQ(idxLines[13].substr(0, 16), "05,20070527,01,1");
}

// 中山 1R and 11R, 東京 9R, 2R at venue 48 (a name of four blanks) and 高知 3R.
std::vector<test::ExportRace> gapRaces() {
    // Copies nakayama11 under another key. The first two characters are the venue code (05, 04,
    // 48, 26) and characters 10–11 the race number.
    auto at = [](const char* key) {
        test::ExportRace race = test::nakayama11();
        race.key = key;
        return race;
    };
    return {at("0500000302012007052701"), at("0500000302112007052701"),
            at("0400000302092007052701"), at("4800000302022007052701"),
            at("2600000302032007052701")};
}

TEST(ExportCommand, GapHorsesFromTheDaysGapFile) {
    test::TempDir home;
    test::writeExportDay(home.path(), gapRaces());
    fs::create_directories(home.path() / "Gap");
    // A blank venue or race cell continues the row above. So ",,12" is horse 12 of 中山 11R.
    test::writeFileBytes(home.path() / "Gap" / "070527.gap",
                         toCp932("中山, 1R 3歳未勝利, 3 ホシノカゼ,0\r\n"
                                 ",11R 日本ダービー, 7 ヤマノカゼ,1\r\n"
                                 ",,12 ハナノカゼ,1\r\n"
                                 "東京, 9R 特別,12 ユキノカゼ,2\r\n"));
    const CliRun run =
        cli({"--home", home.str(), "export", "gap-kmi", (home.path() / "gap.kmi").string()});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // Each horse gives two lines that differ only at offset 12, 0 then 1. Four horses make eight
    // lines, in the file's order.
    EXPECT_TRUE(
        sameBytes(test::readFileBytes(home.path() / "gap.kmi"),
                  joined({"0520070527010030000", "0520070527011030000", "0520070527110070000",
                          "0520070527111070000", "0520070527110120000", "0520070527111120000",
                          "0420070527090120000", "0420070527091120000"})));
    EXPECT_EQ(run.err, "");
}

// The horses of venue 48 follow 東京's in the file with a blank venue cell: they must not be
// bet on at 東京, and the user hears which horses were left out.
TEST(ExportCommand, GapHorsesWithoutVenueCodeAreNamedOnStderr) {
    test::TempDir home;
    test::writeExportDay(home.path(), gapRaces());
    fs::create_directories(home.path() / "Gap");
    // The four-blank venue cell names venue 48. Its horse and the two 高知 horses have no venue code
    // in the buy-ticket file.
    test::writeFileBytes(home.path() / "Gap" / "070527.gap",
                         toCp932("東京, 9R 特別,12 ユキノカゼ,2\r\n"
                                 "    , 2R 一般, 4 ツキノカゼ,3\r\n"
                                 "高知, 3R C2, 5 ホシノカゼ,4\r\n"
                                 ",,9 モリノカゼ,4\r\n"));
    const CliRun run =
        cli({"--home", home.str(), "export", "gap-kmi", (home.path() / "gap.kmi").string()});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(sameBytes(test::readFileBytes(home.path() / "gap.kmi"),
                          joined({"0420070527090120000", "0420070527091120000"})));
    // One of four horses is written. The three left out are listed by venue code or name, race and
    // horse, with 48 given by its code.
    EXPECT_EQ(run.err, "zv-cli: GAP馬4頭のうち1頭を書き出しました。\n"
                       "次の3頭は買い目ファイルの場コードがないため書き出していません: "
                       "場コード48 2R 4 ツキノカゼ、高知 3R 5 ホシノカゼ、高知 3R 9 モリノカゼ\n");
}

TEST(ExportCommand, WrongUseAndMissingInput) {
    test::TempDir home;
    const std::string out = (home.path() / "o.kmi").string();
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"export", "kmi", out}, kExitUsage},
        {{"export", "idx", out, "3"}, kExitUsage},
        {{"export", "pdf", out}, kExitUsage},
        {{"export", "idx", out}, kExitFailure}, // no race day in the folder
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--home", home.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(cli(args).status, c.status) << c.args[1];
    }
    test::writeExportDay(home.path(), {test::nakayama11()});
    // With the single-race day, the same kmi "1" command that succeeds on the two-race day fails.
    EXPECT_EQ(cli({"--home", home.str(), "export", "kmi", out, "1"}).status, kExitFailure);
    // Without the day's GAP data file there is nothing to export.
    EXPECT_EQ(cli({"--home", home.str(), "export", "gap-kmi", out}).status, kExitFailure);
    // None of these runs leaves the output file behind.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace zv
