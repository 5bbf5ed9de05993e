#include "eval/CourseStatistics.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zv {

namespace {

// One group's three fields, kept as text so a test can put non-numbers in any of them.
struct Group {
    std::string x, y, count;
};
using Line = std::array<Group, 6>; // groups 1 to 4, pooled 5 (groups 1-3) and 6 (group 4)

// Joins six groups into the 18 fields of one line, with no comma before the first.
std::string join(const Line& line) {
    std::string s;
    for (const Group& g : line)
        s += (s.empty() ? "" : ",") + g.x + "," + g.y + "," + g.count;
    return s;
}

// Line i (1-based) of a well-formed file: group g holds first value "i g .25", second "0.g",
// 30 samples, so every cell shows where it came from.
std::string numberedLine(int i) {
    // Every own group has 30 samples, so the pooled groups' 9.0 must never appear.
    Line line;
    for (int g = 0; g < 4; ++g)
        line[g] = {std::to_string(10 * i + g + 1) + ".25", "0." + std::to_string(g + 1), "30"};
    line[4] = line[5] = {"9.0", "9.0", "30"};
    return join(line);
}

std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(numberedLine(i));
    return lines;
}

// The stored form: CR LF after every line, the halves of every byte exchanged.
std::string stored(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return SwapNibbles(text);
}

std::string expectedFirst(int line, int group) {
    return std::to_string(10 * line + group + 1) + ".3";
}

// The second value already has one decimal and is shown unchanged.
std::string expectedSecond(int group) {
    return "0." + std::to_string(group + 1);
}

// Row r must come from line firstLine + r while r < rows; the remaining rows keep "0.0", the value
// of a fresh CourseStatistics.
void expectRowsFromLines(const CourseStatistics& s, int firstLine, int rows) {
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g) {
            SCOPED_TRACE("row " + std::to_string(r) + " group " + std::to_string(g));
            EXPECT_EQ(s.first[r][g], r < rows ? expectedFirst(firstLine + r, g) : "0.0");
            EXPECT_EQ(s.second[r][g], r < rows ? expectedSecond(g) : "0.0");
        }
}

// Follows the file name in every invalid-line message.
const std::string kInvalidLineSuffix = "が不正です。処理を中止します。";

TEST(CourseStatistics, StoredBytesHaveTheirHalvesExchanged) {
    // 0x31 becomes 0x13, CR 0x0D becomes 0xD0 and LF 0x0A becomes 0xA0; a second swap gives the
    // input back.
    EXPECT_EQ(SwapNibbles("\x31\r\n"), "\x13\xD0\xA0");
    EXPECT_EQ(SwapNibbles(SwapNibbles("\x82\xA0x")), "\x82\xA0x");
    const CourseStatistics fresh;
    EXPECT_EQ(fresh.first[3][3], "0.0");
    EXPECT_EQ(fresh.second[0][0], "0.0");
}

TEST(CourseStatistics, FrontRunnersChooseTheLines) {
    struct Case {
        int frontRunners;
        int firstLine;
    } cases[] = {{0, 1}, {2, 1}, {3, 5}, {7, 5}};
    const std::string bytes = stored(numberedLines(8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frontRunners);
        // The file name is passed only so messages can name it.
        const auto load = ParseCourseStatistics(bytes, c.frontRunners, "04S1600.dat");
        ASSERT_TRUE(load.has_value());
        EXPECT_TRUE(load->loaded);
        EXPECT_FALSE(load->invalidLine.has_value());
        expectRowsFromLines(load->statistics, c.firstLine, 4);
    }
}

TEST(CourseStatistics, SmallSamplesFallBackToThePooledGroup) {
    // With 30 samples a group's own values are shown: 12.45 shows 12.5. Below 30 the pooled values
    // are taken: 5.04 shows 5.0 and 6.05 shows 6.1. When the pooled count is below 30 as well,
    // they are scaled by two thirds: 3.0 gives 2.0 and 4.5 gives 3.0. A result under one shows
    // 1.0, as do 1.2 (0.8) and -3 (-2). Non-numbers give "0.0" here rather than an error.
    struct Case {
        const char* name;
        Group own, pooled;
        const char *first, *second;
    } cases[] = {
        {"30 samples stand on their own",
         {"12.45", "7", "30"},
         {"5.0", "6.0", "30"},
         "12.5",
         "7.0"},
        {"29 samples take the pooled values",
         {"12.4", "7", "29"},
         {"5.04", "6.05", "30"},
         "5.0",
         "6.1"},
        {"few pooled samples scale by two thirds",
         {"1", "1", "29"},
         {"3.0", "4.5", "29"},
         "2.0",
         "3.0"},
        {"two thirds below one show 1.0", {"1", "1", "0"}, {"1.2", "0", "0"}, "1.0", "1.0"},
        {"two thirds of 1.8", {"1", "1", "5"}, {"1.8", "-3", "5"}, "1.2", "1.0"},
        {"own value that is not a number", {"abc", "", "31"}, {"x", "x", "0"}, "0.0", "0.0"},
        {"pooled value that is not a number", {"1", "1", "1"}, {"x", "2.25", "30"}, "0.0", "2.3"},
    };
    for (const auto& c : cases) {
        for (int g = 0; g < 4; ++g) {
            SCOPED_TRACE(std::string(c.name) + ", group " + std::to_string(g + 1));
            // The other groups stand on their own; the pooled group not meant for g shows
            // 77.7 if it were wrongly taken.
            Line line;
            // Every other group stands on its own at 0.5 with 30 samples, so any cell showing
            // something else was affected by the case.
            line.fill({"0.5", "0.5", "30"});
            line[g] = c.own;
            // Pooled group 5 serves groups 1-3 and pooled group 6 serves group 4.
            line[g < 3 ? 4 : 5] = c.pooled;
            line[g < 3 ? 5 : 4] = {"77.7", "77.7", "30"};
            // All eight lines are alike, so each of the four rows must show the same values.
            const auto load = ParseCourseStatistics(stored(std::vector<std::string>(8, join(line))),
                                                    0, "04S1600.dat");
            ASSERT_TRUE(load.has_value());
            ASSERT_TRUE(load->loaded);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(load->statistics.first[r][k], k == g ? c.first : "0.5");
                    EXPECT_EQ(load->statistics.second[r][k], k == g ? c.second : "0.5");
                }
        }
    }
}

TEST(CourseStatistics, LineCountAndLineEnds) {
    const std::string eight = SwapNibbles([] {
        std::string t;
        for (const auto& l : numberedLines(8))
            t += l + "\n";
        return t;
    }());
    const std::string full = stored(numberedLines(8));
    // Drops the last stored CR LF; swapping leaves it at two bytes.
    const std::string withoutLastLineEnd = full.substr(0, full.size() - 2);
    struct Case {
        const char* name;
        std::string bytes;
        int frontRunners;
        bool loaded;
    } cases[] = {
        {"seven lines", stored(numberedLines(7)), 0, false},
        {"eight lines", stored(numberedLines(8)), 3, true},
        {"a ninth line is ignored", stored([] {
             auto l = numberedLines(8);
             l.push_back("junk");
             return l;
         }()),
         3, true},
        {"last line without its end", withoutLastLineEnd, 3, true},
        {"lone LF ends lines", eight, 3, true},
        {"seven lines and an empty eighth", stored(numberedLines(7)) + SwapNibbles("\r\n"), 0,
         true},
        {"text ends at the first zero byte",
         stored(numberedLines(4)) + std::string(1, '\0') + stored(numberedLines(4)), 0, false},
        {"empty file", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto load = ParseCourseStatistics(c.bytes, c.frontRunners, "04S1600.dat");
        ASSERT_TRUE(load.has_value());
        EXPECT_EQ(load->loaded, c.loaded);
        EXPECT_FALSE(load->invalidLine.has_value());
        expectRowsFromLines(load->statistics, c.frontRunners < 3 ? 1 : 5, c.loaded ? 4 : 0);
    }
}

TEST(CourseStatistics, MalformedUsedLineStopsWithItsMessage) {
    struct Case {
        const char* name;
        int badLine; // 1-based
        std::string replacement;
        int frontRunners;
        int rowsFilled; // -1: the bad line is not used and the load succeeds
        std::string place;
    } cases[] = {
        {"second line of 17 fields", 2, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", 0, 1,
         "line 2 has 17 fields"},
        {"first line of 19 fields", 1, numberedLine(1) + ",", 2, 0, "line 1 has 19 fields"},
        {"empty fourth line", 4, "", 0, 3, "line 4 has 1 field"},
        {"fifth line when three front-runners", 5, "1,2,3", 3, 0, "line 5 has 3 fields"},
        {"eighth line cut short", 8, numberedLine(8).substr(0, 20), 3, 3, "line 8 has 5 fields"},
        {"unused line", 6, "1,2", 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = numberedLines(8);
        lines[c.badLine - 1] = c.replacement;
        // The outer-course name "04SO1600.dat" appears both before the suffix and after "Data/" in
        // the message.
        const auto load = ParseCourseStatistics(stored(lines), c.frontRunners, "04SO1600.dat");
        ASSERT_TRUE(load.has_value());
        const int firstLine = c.frontRunners < 3 ? 1 : 5;
        if (c.rowsFilled < 0) {
            EXPECT_TRUE(load->loaded);
            EXPECT_FALSE(load->invalidLine.has_value());
            expectRowsFromLines(load->statistics, firstLine, 4);
            continue;
        }
        EXPECT_FALSE(load->loaded);
        ASSERT_TRUE(load->invalidLine.has_value());
        EXPECT_EQ(load->invalidLine->code, ErrorCode::InvalidData);
        // The described text, then the line and its field count.
        EXPECT_EQ(load->invalidLine->message, "04SO1600.dat" + toCp932(kInvalidLineSuffix) +
                                                  " (Data/04SO1600.dat " + c.place +
                                                  ", 18 are needed)");
        expectRowsFromLines(load->statistics, firstLine, c.rowsFilled);
    }
}

TEST(CourseStatistics, BadNumbersAreConversionErrors) {
    // Sample counts must be whole integers: a letter, a trailing blank, an empty field and a
    // decimal point all fail. Group g's fields are 3g-2 to 3g, so group 4's count is field 12 and
    // pooled group 6 spans fields 16-18. Pooled values are converted strictly only when they have
    // to be scaled (both counts 29), and these failures are errors of the whole load, not invalid
    // lines.
    struct Case {
        const char* name;
        Group own, pooled;
        std::string message;
    } cases[] = {
        {"sample count with a letter",
         {"1", "1", "3x"},
         {"1", "1", "30"},
         InvalidIntegerMessage("3x") + " (Data/x.dat line 1, field 12, sample count)"},
        {"sample count with a trailing blank",
         {"1", "1", "30 "},
         {"1", "1", "30"},
         InvalidIntegerMessage("30 ") + " (Data/x.dat line 1, field 12, sample count)"},
        {"empty sample count",
         {"1", "1", ""},
         {"1", "1", "30"},
         InvalidIntegerMessage("") + " (Data/x.dat line 1, field 12, sample count)"},
        {"pooled sample count with a point",
         {"1", "1", "29"},
         {"1", "1", "2.5"},
         InvalidIntegerMessage("2.5") + " (Data/x.dat line 1, field 18, pooled sample count)"},
        {"pooled first value to scale",
         {"1", "1", "29"},
         {"abc", "1", "29"},
         "'abc' is not a valid floating point value (Data/x.dat line 1, field 16, pooled first "
         "value)"},
        {"pooled second value to scale",
         {"1", "1", "29"},
         {"1.5", "", "29"},
         "'' is not a valid floating point value (Data/x.dat line 1, field 17, pooled second "
         "value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.fill({"0.5", "0.5", "30"});
        line[3] = c.own;
        line[5] = c.pooled;
        const auto load =
            ParseCourseStatistics(stored(std::vector<std::string>(8, join(line))), 0, "x.dat");
        ASSERT_FALSE(load.has_value());
        EXPECT_EQ(load.error().code, ErrorCode::InvalidNumber);
        EXPECT_EQ(load.error().message, c.message);
    }
    // The bare integer-conversion text, before the place is added.
    EXPECT_EQ(InvalidIntegerMessage("3x"), "'3x' is not a valid integer value");
}

TEST(CourseStatistics, VenueFileCodes) {
    struct Case {
        const char* venue;
        const char* code;
    } cases[] = {{"京都", "00"}, {"阪神", "01"}, {"中京", "02"}, {"小倉", "03"},
                 {"東京", "04"}, {"中山", "05"}, {"福島", "06"}, {"新潟", "07"},
                 {"札幌", "08"}, {"函館", "09"}, {"大井", ""},   {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.venue);
        EXPECT_EQ(VenueFileCode(toCp932(c.venue)), c.code);
    }
}

class CourseStatisticsFiles : public ::testing::Test {
protected:
    // Writes a file whose first value in row 1, group 1 tells which file was read.
    void write(const std::string& name, int marker) {
        // Writes every group of every line with first value marker and 30 samples, so first[0][0]
        // and first[3][3] show marker as "N.0".
        std::filesystem::create_directories(home.path() / "Data");
        Line line;
        line.fill({std::to_string(marker), "1", "30"});
        test::writeFileBytes(home.path() / "Data" / name,
                             stored(std::vector<std::string>(8, join(line))));
    }

    Result<CourseStatisticsLoad> load(const char* venue, const char* surface, const char* course,
                                      const char* distance = "1600") {
        // Always no front-runners; the text arguments are converted to CP932 and the distance is
        // passed as is.
        return LoadCourseStatistics(home.str(), toCp932(venue), toCp932(surface), 0,
                                    toCp932(course), distance);
    }

    test::TempDir home;
};

TEST_F(CourseStatisticsFiles, ChoosesTheFileOfTheCourse) {
    // The file name is the venue code, then S for turf or D for dirt, then O for the outer course,
    // then the distance text. The outer turf course tries the O file before the plain turf file,
    // while an inner course and dirt never use an O file. Steeplechase and an unknown surface load
    // nothing, and a venue without a code gives a name with no prefix. The distance is used
    // exactly as given ("0800"), and one that forms a path loads nothing.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> files;
        const char *venue, *surface, *course, *distance;
        const char* expectedFile; // empty: nothing loaded
        const char* marker;
    } cases[] = {
        {"outer course file first",
         {{"04SO1600.dat", 1}, {"04S1600.dat", 2}},
         "東京",
         "芝",
         "外",
         "1600",
         "04SO1600.dat",
         "1.0"},
        {"outer course falls back to turf",
         {{"04S1600.dat", 2}},
         "東京",
         "芝",
         "外",
         "1600",
         "04S1600.dat",
         "2.0"},
        {"outer course with neither file",
         {{"04D1600.dat", 3}},
         "東京",
         "芝",
         "外",
         "1600",
         "",
         "0.0"},
        {"inner course ignores the outer file",
         {{"04SO1600.dat", 1}},
         "東京",
         "芝",
         "内",
         "1600",
         "",
         "0.0"},
        {"dirt",
         {{"04SO1600.dat", 1}, {"04S1600.dat", 2}, {"04D1600.dat", 3}},
         "東京",
         "ダ",
         "外",
         "1600",
         "04D1600.dat",
         "3.0"},
        {"steeplechase never looks",
         {{"04S3000.dat", 1}, {"04D3000.dat", 2}},
         "東京",
         "障",
         "",
         "3000",
         "",
         "0.0"},
        {"unknown surface", {{"04S1600.dat", 1}}, "東京", "", "", "1600", "", "0.0"},
        {"other venue has no code",
         {{"S1200.dat", 4}},
         "大井",
         "芝",
         "",
         "1200",
         "S1200.dat",
         "4.0"},
        {"distance as stored",
         {{"05D800.dat", 1}, {"05D0800.dat", 5}},
         "中山",
         "ダ",
         "",
         "0800",
         "05D0800.dat",
         "5.0"},
        {"distance that names a folder", {{"05D1000.dat", 5}}, "中山", "ダ", "", "/../", "", "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Data is emptied first so files from earlier cases cannot be chosen.
        std::filesystem::remove_all(home.path() / "Data");
        for (const auto& [name, marker] : c.files)
            write(name, marker);
        const auto result = load(c.venue, c.surface, c.course, c.distance);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->fileName, c.expectedFile);
        // loaded is true exactly when a file name is expected.
        EXPECT_EQ(result->loaded, std::string(c.expectedFile) != "");
        EXPECT_EQ(result->statistics.first[0][0], c.marker);
        EXPECT_EQ(result->statistics.first[3][3], c.marker);
    }
}

TEST_F(CourseStatisticsFiles, WithoutDataFolderNothingLoads) {
    // A missing Data folder is not an error: nothing loads, no line is reported and all values
    // stay "0.0".
    const auto result = load("京都", "芝", "外");
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->loaded);
    EXPECT_FALSE(result->invalidLine.has_value());
    EXPECT_EQ(result->statistics.second[2][1], "0.0");
}

TEST_F(CourseStatisticsFiles, FileProblemsReachTheCaller) {
    std::filesystem::create_directories(home.path() / "Data");
    auto lines = numberedLines(8);
    lines[1] = "1,2";
    test::writeFileBytes(home.path() / "Data" / "00S2000.dat", stored(lines));
    const auto malformed = load("京都", "芝", "外", "2000");
    ASSERT_TRUE(malformed.has_value());
    ASSERT_TRUE(malformed->invalidLine.has_value());
    EXPECT_EQ(malformed->invalidLine->message,
              "00S2000.dat" + toCp932(kInvalidLineSuffix) +
                  " (Data/00S2000.dat line 2 has 2 fields, 18 are needed)");
    expectRowsFromLines(malformed->statistics, 1, 1);

    lines[1] = numberedLine(2);
    lines[2] = ReplaceAll(numberedLine(3), ",30,", ",3O,");
    test::writeFileBytes(home.path() / "Data" / "00S2000.dat", stored(lines));
    const auto bad = load("京都", "芝", "外", "2000");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message,
              InvalidIntegerMessage("3O") + " (Data/00S2000.dat line 3, field 3, sample count)");
}

// With a cache, a file serves every race of its course from one reading: changing it on disk
// after the first race changes nothing for the walk. What is read stops at the eighth line end,
// however long the file.
TEST_F(CourseStatisticsFiles, ReadOncePerWalkAndOnlyTheUsedLines) {
    // With marker 7 the first value shows "7.0". The rewrite to 9 is not seen by the cached call,
    // even though three front-runners read other lines of the same file, while the uncached call
    // reads 9.
    write("05S1600.dat", 7);
    StatisticsFileCache cache;
    auto loadCached = [&](int frontRunners) {
        return LoadCourseStatistics(home.str(), toCp932("中山"), toCp932("芝"), frontRunners,
                                    toCp932("内"), "1600", &cache);
    };
    ASSERT_EQ(loadCached(0)->statistics.first[0][0], "7.0");
    write("05S1600.dat", 9);
    EXPECT_EQ(loadCached(3)->statistics.first[0][0], "7.0");
    EXPECT_EQ(load("中山", "芝", "内")->statistics.first[0][0], "9.0") << "no cache: read afresh";
    // Both cached calls share one file entry in the cache.
    ASSERT_EQ(cache.storedBytes.size(), 1u);

    std::string eightLines;
    for (int i = 0; i < 8; ++i)
        eightLines += "aa\r\n";
    // What is kept runs up to and including the eighth line-end character. For eight "aa\r\n"
    // lines that is 31 of 32 bytes, and for lone CR and LF ends it is 16. A zero byte ends the
    // text and is kept with it, giving 7.
    struct Case {
        const char* name;
        std::string text; // restored text of the file
        size_t keptBytes; // of the text, as stored in the cache
    } cases[] = {
        // Up to the eighth CR: the eighth line is complete without its LF.
        {"CR LF lines and a long tail", eightLines + std::string(100000, 'z'),
         eightLines.size() - 1},
        {"zero byte before the eighth line", "1\r\n2\r\n" + std::string(1, '\0') + "rest", 7},
        {"lone CR and LF", "1\r2\n3\r4\n5\r6\n7\r8\n9\r\n", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case is read from disk again.
        cache.storedBytes.clear();
        test::writeFileBytes(home.path() / "Data" / "05S1600.dat", SwapNibbles(c.text));
        ASSERT_TRUE(loadCached(0).has_value());
        ASSERT_EQ(cache.storedBytes.size(), 1u);
        // The cache keeps the bytes in stored form, so they are swapped back before comparing.
        EXPECT_EQ(SwapNibbles(cache.storedBytes.begin()->second), c.text.substr(0, c.keptBytes));
    }
}

// A "Data" that cannot be searched gives zeros like a missing file, but says why.
TEST_F(CourseStatisticsFiles, UnreadableDataFolderIsSaid) {
    // Data is a plain file here, so searching it fails with "Not a directory".
    test::writeFileBytes(home.path() / "Data", "not a folder");
    const auto result = load("京都", "芝", "外", "2000");
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->loaded);
    EXPECT_EQ(result->statistics.first[0][0], "0.0");
    ASSERT_TRUE(result->unreadableFolder.has_value());
    // The message, in CP932, names the folder and the system reason and says the statistics show
    // 0.0.
    EXPECT_EQ(fromCp932(*result->unreadableFolder),
              "コース統計のフォルダ「" + (home.path() / "Data").string() +
                  "」を読み取れません(Not a directory)。コース統計は0.0と表示します。");

    // Once Data is missing altogether, the load reports no folder message.
    std::filesystem::remove(home.path() / "Data");
    EXPECT_FALSE(load("京都", "芝", "外", "2000")->unreadableFolder.has_value());
}

} // namespace
} // namespace zv
