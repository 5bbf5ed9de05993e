/*
 * Checks the generated sample race day across a spread of seeds. BuildSampleDay returns the files
 * in memory, Build maps them by path, and Parse splits the four record files into CR LF lines. The
 * tests cover record lengths and counts across files, determinism and the copy WriteSampleDay puts
 * on disk, the special races and value ties the displays need, the kinds of past runs, the course
 * statistics files, and that the bundled samples folder equals the output for seed 7.
 */
#include "sample/SampleDay.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace zv {
namespace {

// Seeds spread over the range, the bundled day's seed among them.
const unsigned kSeeds[] = {0, 1, 2, 3, 7, 42, 1000, 65535, 123456789, 4294967295u};

using FileMap = std::map<std::string, std::string>;

// If two files shared a path, the later one would replace the earlier in the map.
FileMap Build(unsigned seed) {
    FileMap files;
    for (const SampleFile& file : BuildSampleDay(SampleOptions{seed}))
        files[file.path] = file.bytes;
    return files;
}

// The lines of a file that must end every line, the last one included, with CR LF.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    // Fails for empty input, or for input whose final line lacks CR LF.
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
    size_t start = 0;
    while (start < bytes.size()) {
        // Only the CR LF pair splits lines, so a lone CR or LF stays inside a line and is caught
        // by the loop below.
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without CR LF at byte " << start;
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    return lines;
}

std::string Text(std::string_view line, FieldPos f) {
    return std::string(Field(line, f));
}

// Converts yyyymmdd to a day count through sys_days, so subtracting two results gives the days
// between them. An impossible date such as month 13 fails the expectation.
int DayNumber(std::string_view yyyymmdd) {
    using namespace std::chrono;
    const year_month_day date{year{ToIntOrZero(yyyymmdd.substr(0, 4))},
                              month{static_cast<unsigned>(ToIntOrZero(yyyymmdd.substr(4, 2)))},
                              day{static_cast<unsigned>(ToIntOrZero(yyyymmdd.substr(6, 2)))}};
    EXPECT_TRUE(date.ok()) << yyyymmdd;
    return static_cast<int>(sys_days{date}.time_since_epoch().count());
}

// One string per record line for each of the four record files, plus every generated file by path.
struct Day {
    std::vector<std::string> headers, entries, horses, odds;
    FileMap files;
};

// operator[] inserts an empty string for a missing file, and Lines then fails its CR LF check. A
// missing record file therefore shows as a test failure, not a crash.
Day Parse(unsigned seed) {
    Day day;
    day.files = Build(seed);
    day.headers = Lines(day.files["vxd_den1.qz2"]);
    day.entries = Lines(day.files["vxd_den2.qz2"]);
    day.horses = Lines(day.files["vxd_uma.qz2"]);
    day.odds = Lines(day.files["vxd_ods.qz2"]);
    return day;
}

TEST(SampleDay, LinesHaveTheRecordLengthsAndRunnerCountsMatchTheEntries) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const Day day = Parse(seed);
        ASSERT_GE(day.headers.size(), 8u);
        ASSERT_LE(day.headers.size(), 36u);
        // One odds record per race and one horse record per entry.
        EXPECT_EQ(day.odds.size(), day.headers.size());
        EXPECT_EQ(day.horses.size(), day.entries.size());

        struct Expect {
            const char* file;
            const std::vector<std::string>& lines;
            size_t length;
        };
        const Expect expects[] = {
            {"header", day.headers, HeaderRecord::convertedLength},
            {"entry", day.entries, EntryRecord::convertedLength},
            {"horse", day.horses, 1064 + 5 * 590},
            {"odds", day.odds, OddsRecord::convertedLength},
        };
        for (const Expect& e : expects) {
            SCOPED_TRACE(e.file);
            for (const std::string& line : e.lines) {
                EXPECT_EQ(line.size(), e.length);
                // Every text converts cleanly: no half characters at field ends, no unknowns.
                EXPECT_EQ(fromCp932(line).find("\xEF\xBF\xBD"), std::string::npos);
                EXPECT_EQ(line.find('?'), std::string::npos);
            }
        }

        // Horse line i describes the horse of entry line i; horse codes are the history key.
        std::set<std::string> codes;
        // The codes set spans all entries of the day, so horse codes must be unique across races,
        // not just within one.
        for (size_t i = 0; i < day.entries.size() && i < day.horses.size(); ++i) {
            EXPECT_EQ(TrimmedField(day.horses[i], HorseRecord::horseName),
                      TrimmedField(day.entries[i], EntryRecord::horseName));
            const std::string code = Text(day.horses[i], HorseRecord::horseCode);
            EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
            EXPECT_TRUE(codes.insert(code).second) << code;
        }

        int runners = 0;
        std::set<std::string> venues;
        for (const std::string& header : day.headers) {
            int count = 0;
            ASSERT_TRUE(TryToInt(Field(header, HeaderRecord::runnerCount), count));
            EXPECT_GE(count, 5);
            EXPECT_LE(count, 18);
            runners += count;
            venues.insert(Text(header, HeaderRecord::venueCode));
        }
        // Runner counts must add up to the entry lines. That is what lets the later tests walk
        // entries race by race with a running offset.
        EXPECT_EQ(static_cast<size_t>(runners), day.entries.size());
        EXPECT_LE(venues.size(), 3u);
        for (const std::string& venue : venues) {
            EXPECT_EQ(venue.size(), 2u);
            EXPECT_EQ(venue[0], '0');
        }
    }
}

TEST(SampleDay, SameSeedGivesTheSameBytesAndAnotherSeedAnotherDay) {
    test::TempDir a, b;
    std::string error;
    ASSERT_TRUE(WriteSampleDay(a.str(), 7, error)) << error;
    ASSERT_TRUE(WriteSampleDay(b.str(), 7, error)) << error;

    const FileMap expected = Build(7);
    size_t onDisk = 0;
    // Counting regular files recursively also checks files written in subfolders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a.path()))
        onDisk += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(onDisk, expected.size()); // nothing else, no temporary files left behind
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2"})
        EXPECT_TRUE(expected.count(name)) << name;
    for (const auto& [path, bytes] : expected) {
        SCOPED_TRACE(path);
        EXPECT_EQ(test::readFileBytes(a.path() / path), bytes);
        EXPECT_EQ(test::readFileBytes(b.path() / path), bytes);
    }

    // Seed 8 must change at least the header file and the horse file.
    const FileMap other = Build(8);
    EXPECT_NE(other.at("vxd_den1.qz2"), expected.at("vxd_den1.qz2"));
    EXPECT_NE(other.at("vxd_uma.qz2"), expected.at("vxd_uma.qz2"));
}

TEST(SampleDay, WritingIntoAFileInsteadOfAFolderFails) {
    test::TempDir dir;
    test::writeFileBytes(dir.path() / "occupied", "x");
    std::string error;
    // A path naming an existing regular file must make WriteSampleDay fail and fill the error
    // text.
    EXPECT_FALSE(WriteSampleDay((dir.path() / "occupied").string(), 7, error));
    EXPECT_FALSE(error.empty());
}

TEST(SampleDay, TheDayHoldsTheSpecialRaces) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const Day day = Parse(seed);
        // Each kind is counted by comparing a header field with a fixed code. The comparisons add
        // as 0 or 1.
        int newcomer = 0, jump = 0, noPrediction = 0, mismatched = 0, jpn = 0, gradedEdition = 0;
        std::set<std::string> dates;
        for (size_t r = 0; r < day.headers.size(); ++r) {
            const std::string& h = day.headers[r];
            newcomer += Text(h, HeaderRecord::classCode) == "00001";
            jump += Text(h, HeaderRecord::jumpFlag) == "1";
            noPrediction += Text(h, HeaderRecord::noPredictionFlag) == "1";
            // Odds line r is paired with header r by position, so this counts races whose odds
            // record carries a key different from its header's.
            mismatched += Text(day.odds[r], OddsRecord::raceKey) != Text(h, HeaderRecord::raceKey);
            jpn += Text(h, HeaderRecord::jpnFlag) == "1";
            const std::string grade = Text(h, HeaderRecord::gradeCode);
            gradedEdition += grade >= "0" && grade <= "2" &&
                             ToIntOrZero(Field(h, HeaderRecord::editionNumber)) >= 1 &&
                             !TrimmedField(h, HeaderRecord::raceName).empty();
            // Date and weekday are concatenated, so a single set element means one date and one
            // weekday for all races. substr(8) then takes the weekday after the eight-digit date.
            dates.insert(Text(h, HeaderRecord::raceDate) + Text(h, HeaderRecord::weekdayCode));
            EXPECT_EQ(Text(h, HeaderRecord::raceNumber),
                      TwoDigits(ToIntOrZero(Text(h, HeaderRecord::raceNumber))));
        }
        EXPECT_GE(newcomer, 1);
        EXPECT_GE(jump, 1);
        EXPECT_EQ(noPrediction, 1);
        EXPECT_EQ(mismatched, 1);
        EXPECT_EQ(jpn, 1);
        EXPECT_GE(gradedEdition, 1);
        // One day: one date, a Saturday ("01") or a Sunday ("02").
        ASSERT_EQ(dates.size(), 1u);
        const std::string weekday = dates.begin()->substr(8);
        EXPECT_TRUE(weekday == "01" || weekday == "02") << weekday;
    }
}

TEST(SampleDay, RatingsAndOddsHaveTiesAndMarks) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const Day day = Parse(seed);
        bool ratingTie = false, oddsTie = false;
        std::set<std::string> marks;
        // Index of the current race's first entry line, advanced by its runner count after each
        // race.
        size_t first = 0;
        for (size_t r = 0; r < day.headers.size(); ++r) {
            const int runners = ToIntOrZero(Field(day.headers[r], HeaderRecord::runnerCount));
            std::set<int> ratings;
            std::set<std::string> odds;
            int previousBracket = 1;
            for (int k = 0; k < runners; ++k) {
                const std::string& entry = day.entries[first + static_cast<size_t>(k)];
                int rating = 0;
                ASSERT_TRUE(TryToInt(Field(entry, EntryRecord::rating), rating));
                EXPECT_GE(rating, 450);
                EXPECT_LE(rating, 700);
                ratingTie = ratingTie || !ratings.insert(rating).second;
                // Brackets rise one at a time from 1, up to 8.
                const int bracket = ToIntOrZero(Field(entry, EntryRecord::bracketNumber));
                EXPECT_TRUE(bracket == previousBracket || bracket == previousBracket + 1);
                previousBracket = bracket;

                // Win odds are read by runner slot k. The three one-character texts are collected
                // as marks, and any other text must be a five-character integer of at least 11.
                const std::string text = TrimmedField(day.odds[r], OddsRecord::winOdds(k));
                int tenths = 0;
                if (text == "/" || text == "*" || text == "-") {
                    marks.insert(text);
                } else {
                    ASSERT_TRUE(TryToInt(text, tenths)) << text;
                    EXPECT_EQ(text.size(), 5u);
                    EXPECT_GE(tenths, 11);
                    oddsTie = oddsTie || !odds.insert(text).second;
                }
            }
            // The slot just past the last runner must be blank.
            EXPECT_EQ(TrimmedField(day.odds[r], OddsRecord::winOdds(runners)), "");
            // With brackets rising by at most one, the last bracket is min(runners, 8). For
            // example, 5 runners end in bracket 5 and 16 runners end in bracket 8.
            EXPECT_EQ(ToIntOrZero(Field(day.entries[first + static_cast<size_t>(runners) - 1],
                                        EntryRecord::bracketNumber)),
                      std::min(runners, 8));
            first += static_cast<size_t>(runners);
        }
        EXPECT_TRUE(ratingTie);
        EXPECT_TRUE(oddsTie);
        // All three marks must appear somewhere in the day.
        EXPECT_EQ(marks, (std::set<std::string>{"*", "-", "/"}));
    }
}

TEST(SampleDay, PastRunsCoverEveryKindTheDisplaysDistinguish) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const Day day = Parse(seed);
        // Dates of each horse's runs must fall strictly, starting below the date of the day's
        // first race.
        const int today = DayNumber(Field(day.headers[0], HeaderRecord::raceDate));
        std::set<int> finishes;
        std::set<std::string> cornerBands;
        std::set<size_t> runCounts;
        bool handicap = false, layoff = false;
        for (const std::string& horse : day.horses) {
            size_t runs = 0;
            int previous = today;
            for (int k = 0; k < HorseRecord::pastRunCount; ++k) {
                const std::string venue = Text(horse, PastRun::at(k, PastRun::venueCode));
                if (venue == "  ") {
                    // A missing run is blank throughout, so its date holds blanks too.
                    const size_t start =
                        HorseRecord::pastRunsStart - 1 + 590 * static_cast<size_t>(k);
                    EXPECT_EQ(horse.substr(start, 590), std::string(590, ' '));
                    continue;
                }
                // runs lags behind k only after a blank slot, so a filled slot after a blank one
                // fails.
                EXPECT_EQ(runs, static_cast<size_t>(k)) << "runs are packed from the most recent";
                ++runs;
                const int date = DayNumber(Field(horse, PastRun::at(k, PastRun::raceDate)));
                EXPECT_LT(date, previous);
                // A gap of more than 92 days, between today and the latest run or between
                // consecutive runs, counts as a layoff.
                layoff = layoff || previous - date > 92;
                previous = date;
                finishes.insert(ToIntOrZero(Field(horse, PastRun::at(k, PastRun::finishPosition))));
                handicap = handicap || Text(horse, PastRun::at(k, PastRun::weightRuleCode)) == "02";
                for (FieldPos corner :
                     {PastRun::corner1, PastRun::corner2, PastRun::corner3, PastRun::corner4}) {
                    const std::string code = Text(horse, PastRun::at(k, corner));
                    const int v = ToIntOrZero(code);
                    // Any code outside the known bands is kept as "other" plus the code, so the
                    // set comparison below names it.
                    cornerBands.insert(code == "00"         ? "00"
                                       : v >= 1 && v <= 18  ? "01-18"
                                       : v >= 31 && v <= 35 ? "31-35"
                                       : v >= 40 && v <= 58 ? "40-58"
                                       : code == "  "       ? "blank"
                                                            : "other " + code);
                }
            }
            runCounts.insert(runs);
        }
        // These include the codes the report test treats as withdrawn (34, 35) and as a lost run
        // (31).
        for (int finish : {1, 2, 3, 31, 32, 33, 34, 35})
            EXPECT_TRUE(finishes.count(finish)) << finish;
        EXPECT_EQ(cornerBands, (std::set<std::string>{"00", "01-18", "31-35", "40-58", "blank"}));
        // At least one horse must have no past runs and at least one must have all five.
        EXPECT_TRUE(runCounts.count(0));
        EXPECT_TRUE(runCounts.count(5));
        EXPECT_TRUE(handicap);
        EXPECT_TRUE(layoff);
    }
}

// The course statistics file of a race, as the evaluation looks it up.
std::vector<std::string> StatisticsNames(const std::string& header) {
    // Jump races need no statistics file.
    if (Text(header, HeaderRecord::jumpFlag) == "1")
        return {};
    const std::string stem = Text(header, HeaderRecord::venueCode);
    const std::string distance = Text(header, HeaderRecord::distance);
    // Surface code 0 uses one D file; any other surface uses an S file, plus an SO file when the
    // course code is 1. For example, stem "05" with distance "1600" and course 1 gives
    // Data/05S1600.dat and Data/05SO1600.dat.
    if (Text(header, HeaderRecord::surfaceCode) == "0")
        return {"Data/" + stem + "D" + distance + ".dat"};
    std::vector<std::string> names = {"Data/" + stem + "S" + distance + ".dat"};
    if (Text(header, HeaderRecord::courseCode) == "1")
        names.push_back("Data/" + stem + "SO" + distance + ".dat");
    return names;
}

// Exactly one point with at least one digit on each side, and only digits otherwise: "1.5" passes,
// while ".5", "5.", "1.2.3" and "-1.5" fail.
bool IsDecimal(const std::string& text) {
    const size_t point = text.find('.');
    return point != std::string::npos && point > 0 && point + 1 < text.size() &&
           text.find_first_not_of("0123456789.") == std::string::npos &&
           text.find('.', point + 1) == std::string::npos;
}

TEST(SampleDay, CourseStatisticsFilesCoverEveryCourseAndParse) {
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const Day day = Parse(seed);
        std::set<std::string> needed;
        for (const std::string& header : day.headers)
            for (const std::string& name : StatisticsNames(header))
                needed.insert(name);
        std::set<std::string> present;
        for (const auto& [path, bytes] : day.files)
            if (path.rfind("Data/", 0) == 0)
                present.insert(path);
        // Exactly the files the races need are present, none missing and none extra.
        EXPECT_EQ(present, needed);

        for (const std::string& name : present) {
            SCOPED_TRACE(name);
            std::string text = day.files.at(name);
            ASSERT_EQ(text.find('\0'), std::string::npos);
            // Swaps the two nibbles of each stored byte, for example 0x2C becomes 0xC2. The cast
            // back to unsigned char drops the bits shifted past the byte, and the restored text is
            // then parsed as CR LF lines.
            for (char& c : text) {
                const auto b = static_cast<unsigned char>(c);
                c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
            }
            const std::vector<std::string> lines = Lines(text);
            // Eight lines of 18 comma-separated fields. In each group of three fields, the first
            // two are decimals and the third (i % 3 == 2) is a non-negative count.
            ASSERT_EQ(lines.size(), 8u);
            for (const std::string& line : lines) {
                const Divide fields(line, ',');
                ASSERT_EQ(fields.Count(), 18) << line;
                for (int i = 0; i < 18; ++i) {
                    const std::string& field = fields.Fields()[static_cast<size_t>(i)];
                    int count = 0;
                    if (i % 3 == 2)
                        EXPECT_TRUE(TryToInt(field, count) && count >= 0) << field;
                    else
                        EXPECT_TRUE(IsDecimal(field)) << field;
                }
            }
        }
    }
}

// The bundled sample race day is the generator's day for seed 7, file for file.
TEST(SampleDay, BundledSampleDayIsSeedSeven) {
    const FileMap expected = Build(7);
    FileMap bundled;
    const std::filesystem::path root(ZV_SAMPLES_DIR);
    // Paths are made relative to the samples folder with forward slashes, so they match the keys
    // of Build, such as those under Data/.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            bundled[entry.path().lexically_relative(root).generic_string()] =
                test::readFileBytes(entry.path());
    // Equal sizes plus every expected path present means there are no extra files.
    ASSERT_EQ(bundled.size(), expected.size());
    for (const auto& [path, bytes] : expected) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(bundled.count(path));
        // The comparison sits inside EXPECT_TRUE, so a mismatch prints only the hint, not both
        // files' bytes.
        EXPECT_TRUE(bundled.at(path) == bytes) << "regenerate samples/ with seed 7";
    }
}

} // namespace
} // namespace zv
