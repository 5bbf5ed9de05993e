// zv-cli over race days damaged the way users meet them: every case says what is wrong and where,
// on stderr, with the exit status that matches, and never shows a raw control byte.
#include "CliRunner.h"
#include "cli/CliCommands.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "eval/CourseStatistics.h"
#include "sample/SampleDay.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::cli;
using test::CliRun;

// A day's lines or lines of a file of its own, as the file's bytes.
template <class Lines> std::string joinCrLf(const Lines& lines) {
    // Every line, the last included, gets CRLF, so the bytes end with "\r\n"; each element is read
    // as a string_view, so any list of string-like lines works.
    std::string s;
    for (const std::string_view l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// A generated day (seed 3: one venue, 12 races) and its lines, to damage.
struct DamagedHome {
    test::TempDir dir;
    RaceDay day;
    // The day is loaded back from the generated files; cases edit its line lists, and the write
    // helpers replace a whole file with those lines joined by CRLF.
    DamagedHome() {
        EXPECT_EQ(cli({"sample", dir.str(), "--seed", "3"}).status, kExitOk);
        EXPECT_TRUE(LoadDataSet(day, dir.str())->loaded);
    }
    fs::path path(const char* name) const { return dir.path() / name; }
    void writeHeaders() const {
        test::writeFileBytes(path(kHeaderFileName), joinCrLf(day.headerLines));
    }
    void writeEntries() const {
        test::writeFileBytes(path(kEntryFileName), joinCrLf(day.entryLines));
    }
    void writeHorses() const {
        test::writeFileBytes(path(kHorseFileName), joinCrLf(day.horseLines));
    }
};

// One damage scenario; its name also becomes the gtest parameter name, and damage edits the fresh
// home before the command runs.
struct Case {
    const char* name;
    std::function<void(DamagedHome&)> damage;
    std::vector<std::string> args; // after --home DIR
    int status;
    std::vector<std::string> errTexts; // each must stand in stderr; none: stderr is empty
    int jsonRaces = -1;                // races printed, when the command prints JSON
};

class DamagedDay : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedDay, SaysWhatIsWrongAndWhere) {
    const Case& c = GetParam();
    // Each case gets its own freshly generated home, so damage from one case never reaches
    // another.
    DamagedHome home;
    c.damage(home);
    std::vector<std::string> args{"--home", home.dir.str()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // No expected texts means stderr must be exactly empty, not merely free of errors.
    if (c.errTexts.empty()) {
        EXPECT_EQ(r.err, "");
    }
    for (const std::string& text : c.errTexts)
        EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
    // No byte below 0x20 other than '\n' may reach either stream, which rules out tab and CR too;
    // bytes of 0x80 and above, as in UTF-8 Japanese text, pass because of the unsigned cast.
    for (char b : r.err + r.out)
        EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 || b == '\n') << int(b);
    // A value of -1 leaves stdout unparsed; otherwise stdout must be JSON with this many races.
    if (c.jsonRaces >= 0) {
        EXPECT_EQ(json::parse(r.out)["races"].size(), static_cast<size_t>(c.jsonRaces));
    }
}

// The statistics file of race 0 with its two first used lines cut to 17 fields.
void seventeenFields(DamagedHome& home) {
    // Every file in Data is edited: SwapNibbles is applied on reading and again on writing, so the
    // file keeps its stored form while its lines are changed as text.
    for (const auto& file : fs::directory_iterator(home.path("Data"))) {
        std::string text = SwapNibbles(test::readFileBytes(file.path()));
        std::vector<std::string> lines = SplitLines(text);
        for (size_t i : {0u, 4u})
            lines[i] = lines[i].substr(0, lines[i].rfind(','));
        test::writeFileBytes(file.path(), SwapNibbles(joinCrLf(lines)));
    }
}

const Case kCases[] = {
    {"trailing empty line is no race",
     [](DamagedHome& h) {
         // The header file is written from the day's lines and then gets one more CRLF, leaving an
         // empty last line that must not count as a 13th race.
         h.writeHeaders();
         test::writeFileBytes(h.path(kHeaderFileName),
                              test::readFileBytes(h.path(kHeaderFileName)) + "\r\n");
     },
     {"evaluate", "--json"},
     kExitOk,
     {},
     12},
    {"bad runner count names its line; later races say why",
     [](DamagedHome& h) {
         test::put(h.day.headerLines, 5, HeaderRecord::runnerCount.pos, "  ");
         h.writeHeaders();
     },
     {"evaluate", "--json"},
     kExitRaceSkipped,
     {"レース 5 (中山06R) は表示できません: '  ' is not a valid integer value (vxd_den1.qz2 line "
      "6, "
      "race 5, runnerCount at positions 337-338)\n",
      "レース 6 (中山07R) は表示できません: '  ' is not a valid integer value (vxd_den1.qz2 line "
      "6, "
      "race 5, runnerCount at positions 337-338; the runners of the races after it cannot be "
      "found)\n"},
     5},
    {"a statistics line of 17 fields is said as the window says it",
     seventeenFields,
     {"evaluate", "--json"},
     kExitOk,
     {"が不正です。処理を中止します。 (Data/05", " line 1 has 17 fields, 18 are needed)\n"},
     12},
    {"unreadable Data folder",
     [](DamagedHome& h) {
         // Data becomes an empty regular file, so reading it as a folder fails with "Not a
         // directory"; the expected status shows this is reported without failing the command.
         fs::remove_all(h.path("Data"));
         test::writeFileBytes(h.path("Data"), "");
     },
     {"evaluate", "--race", "0"},
     kExitOk,
     {"レース 0 (中山01R): コース統計のフォルダ「", "」を読み取れません(Not a directory)。"}},
    {"missing entries file",
     [](DamagedHome& h) { fs::remove(h.path(kEntryFileName)); },
     {"evaluate"},
     kExitFailure,
     {"にレースデータがありません", ": vxd_den2.qz2 がありません ("}},
    {"horses file is a folder",
     [](DamagedHome& h) {
         // The horses file's name now names a folder, which `picks` must report as a failure.
         fs::remove(h.path(kHorseFileName));
         fs::create_directory(h.path(kHorseFileName));
     },
     {"picks", "0"},
     kExitFailure,
     {": vxd_uma.qz2 はファイルではなくフォルダです ("}},
    {"control bytes in data are escaped",
     [](DamagedHome& h) {
         // The weight gets "5", NUL and ESC, and the explicit length 3 keeps the NUL, which would
         // otherwise end the literal; the horse name carries a clear-screen escape sequence and a
         // BEL.
         test::put(h.day.entryLines, 0, EntryRecord::weightCarried.pos, std::string("5\0\x1b", 3));
         test::put(h.day.horseLines, 20, HorseRecord::horseName.pos, "AB\x1b[2JCD\x07");
         h.writeEntries();
         h.writeHorses();
     },
     {"evaluate"},
     kExitRaceSkipped,
     {"'5\\x00\\x1B' is not a valid integer value (vxd_den2.qz2 line 1, race 0 horse 1"}},
    {"lines beyond the capacities name their file and the races lost",
     [](DamagedHome& h) {
         while (h.day.headerLines.size() < 41)
             h.day.headerLines.push_back(h.day.headerLines.back());
         h.writeHeaders();
     },
     {"picks", "0"},
     kExitOk,
     {"zv-cli: vxd_den1.qz2: 40行目から2行 (2レースが表示されません)\n"}},
    {"an empty horses file is said, not shown as blank names",
     [](DamagedHome& h) { test::writeFileBytes(h.path(kHorseFileName), ""); },
     {"picks", "0"},
     kExitOk,
     {"zv-cli: vxd_uma.qz2 が空です。競走馬のデータ (馬名、血統、過去の成績) "
      "は表示されません。\n"}},
    {"a horses file cut inside a line names the horses left without data",
     [](DamagedHome& h) {
         const std::string bytes = test::readFileBytes(h.path(kHorseFileName));
         // Each line is its text plus CRLF, so keep is three whole lines and 100 bytes of the
         // fourth: with 400-byte lines, 3 × 402 + 100 = 1306 bytes.
         const size_t keep = 3 * (h.day.horseLines[0].size() + 2) + 100; // three lines and a bit
         test::writeFileBytes(h.path(kHorseFileName), bytes.substr(0, keep));
     },
     {"evaluate", "--json"},
     kExitOk,
     {"zv-cli: vxd_uma.qz2 は途中で切れています。最後の行の競走馬のデータは一部しかありません。\n",
      "zv-cli: vxd_uma.qz2 の行数が出走馬データより少ないため、"},
     12},
};

INSTANTIATE_TEST_SUITE_P(Cli, DamagedDay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so every other byte becomes '_'; the unsigned char
                             // cast keeps std::isalnum defined for bytes above 0x7F.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A folder holding a race day is not overwritten unless asked; then the statistics files are
// those of the new day only.
TEST(CliSample, RefusesAnExistingDayAndReplacesItWholeWithForce) {
    DamagedHome home; // seed 3
    // A file of the user's own in Data must survive --force, as the expected set below shows.
    test::writeFileBytes(home.path("Data") / "notes.txt", "mine");
    const std::string before = test::readFileBytes(home.path(kHeaderFileName));
    // Without --force, an existing day makes `sample` fail and leave the header file untouched.
    CliRun r = cli({"sample", home.dir.str(), "--seed", "1"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "zv-cli: " + home.dir.str() +
                         " にはすでにレースデータがあります (vxd_den1.qz2)。置き換えるには --force "
                         "を指定してください\n");
    EXPECT_EQ(test::readFileBytes(home.path(kHeaderFileName)), before);

    r = cli({"sample", home.dir.str(), "--seed", "1", "--force"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The expected Data contents are the user's note plus the statistics files that seed 1
    // generates, with the 5-character "Data/" prefix stripped; a seed-3 file that seed 1 does not
    // make would break the equality.
    std::set<std::string> expected{"notes.txt"}, found;
    for (const SampleFile& file : BuildSampleDay(SampleOptions{1}))
        if (file.path.rfind("Data/", 0) == 0)
            expected.insert(file.path.substr(5));
    for (const auto& entry : fs::directory_iterator(home.path("Data")))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
    EXPECT_NE(test::readFileBytes(home.path(kHeaderFileName)), before);

    // Statistics files alone are a race day's too.
    test::TempDir onlyStatistics;
    fs::create_directory(onlyStatistics.path() / "Data");
    // An empty statistics file alone is enough for `sample` to refuse, and the message names that
    // file.
    test::writeFileBytes(onlyStatistics.path() / "Data" / "04S1600.dat", "");
    r = cli({"sample", onlyStatistics.str()});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("(Data/04S1600.dat)"), std::string::npos) << r.err;
}

// An empty --home is an argument error, not the executable's folder.
TEST(CliArguments, EmptyHomeIsAnArgumentError) {
    // --home with an empty name is rejected wherever it stands on the command line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--home", "", "evaluate"},
          std::vector<std::string>{"evaluate", "--home", ""}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err.rfind(
                      "zv-cli: --home にはフォルダを指定してください (空の名前は使えません)\n", 0),
                  0u)
            << r.err;
    }
}

// Every command that may quote the data on stderr escapes its control bytes, not only evaluate.
TEST(DamagedDayCommands, NoCommandPrintsARawControlByte) {
    DamagedHome home;
    test::put(home.day.entryLines, 0, EntryRecord::weightCarried.pos, std::string("5\0\x1b", 3));
    home.writeEntries();
    const std::string out = (home.dir.path() / "out").string();
    // Each of these commands must report the damaged weight with its bytes escaped.
    const std::vector<std::vector<std::string>> commands{{"export", "csv", out + ".csv"},
                                                         {"export", "kmi-all", out + ".kmi"},
                                                         {"export", "idx", out + ".idx"},
                                                         {"newsletter", out},
                                                         {"picks", "0"},
                                                         {"batch"}};
    for (const auto& command : commands) {
        std::vector<std::string> args{"--home", home.dir.str()};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun r = cli(args);
        // For the one-word {"batch"}, 1 % 1 is 0, so the trace repeats the command name instead of
        // reading past the end.
        SCOPED_TRACE(command.front() + " " + command[1 % command.size()]);
        EXPECT_NE(r.err.find("5\\x00\\x1B"), std::string::npos) << r.err;
        for (char b : r.err)
            EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 || b == '\n') << int(b);
    }
}

TEST(TerminalText, StreamEscapesAcrossWrites) {
    std::ostringstream target;
    TerminalSafeBuffer safe(target.rdbuf());
    std::ostream out(&safe);
    // Writes end in the middle of what must be escaped: "\xc2" and "\x9b" arrive in separate
    // writes yet form U+009B, a C1 control, while "\xc2" then "\xa0" form a no-break space that
    // passes through unchanged.
    out << "a\x1b" << '\x07' << "\xc2";
    out << "\x9b"
        << "b\xc2";
    // The flush makes the buffer pass on any bytes it still holds before the result is read.
    out << "\xa0\n" << std::flush;
    EXPECT_EQ(target.str(), "a\\x1B\\x07\\u009Bb\xc2\xa0\n");
}

TEST(TerminalText, ControlBytesAreEscaped) {
    // The length 10 keeps the embedded NUL; CR and LF are escaped by default, while the second
    // argument in the next check keeps newlines as they are.
    EXPECT_EQ(TerminalSafe(std::string("a\0b\x1b[1m\r\n\x7f", 10)),
              "a\\x00b\\x1B[1m\\x0D\\x0A\\x7F");
    EXPECT_EQ(TerminalSafe("x\ny", true), "x\ny");
    // The literal is split so that "31m" is not read as more hex digits of the \x9b escape.
    EXPECT_EQ(TerminalSafe("\xc2\x9b"
                           "31m \xc2\xa0 中"),
              "\\u009B31m \xc2\xa0 中");
}

} // namespace
} // namespace zv
