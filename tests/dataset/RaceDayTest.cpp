/*
 * Checks how a race day is loaded from the header, entry and horse files, plus an optional odds
 * file, written into temporary folders. LoadDataSet fills a RaceDay and returns a LoadReport with
 * what was dropped, cut or missing. RunnerLines gives each race its own slice of entry and horse
 * lines by adding up the runner counts of the header lines before it, so one unreadable count
 * affects every later race. Odds lines belong to a race only when their RaceKey matches. The
 * notice functions produce CP932 text, which the tests decode with fromCp932 before comparing it
 * with UTF-8 literals.
 */
#include "dataset/RaceDay.h"

#include "dataset/Cp932.h"
#include "dataset/RaceList.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zv {
namespace {

using test::put;
using test::TempDir;
using test::writeFileBytes;

// Builds a space-filled header of the converted length with only the fields these tests read. put
// takes positions as the error messages number them: the two-character count put at 337 is
// reported as positions 337-338. The date goes at 13, and RaceKey(...).substr(12, 8) later reads
// it back.
std::string headerLine(int raceNumber, const std::string& runnerCount) {
    std::string h(HeaderRecord::convertedLength, ' ');
    put(h, 1, "05");
    put(h, 3, "0000");
    put(h, 7, "05");
    put(h, 9, "08");
    put(h, 11, TwoDigits(raceNumber));
    put(h, 13, "20241222");
    put(h, 21, "02");
    put(h, 337, runnerCount);
    return h;
}

// Every line, the last one included, gets a CR LF, so the loader never sees an unterminated last
// line here.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// A day of three races with 16, 12 and 10 runners; entry line i reads "E<i>", horse line "H<i>".
struct ThreeRaceDay {
    TempDir dir;
    // The counts 16 + 12 + 10 add up to exactly the 38 entry and horse lines written below, so the
    // last race ends on the last line.
    std::vector<std::string> headers{headerLine(1, "16"), headerLine(2, "12"), headerLine(3, "10")};
    ThreeRaceDay() {
        std::vector<std::string> entries, horses;
        for (int i = 0; i < 38; ++i) {
            entries.push_back("E" + std::to_string(i));
            horses.push_back("H" + std::to_string(i));
        }
        writeFileBytes(dir.path() / kHeaderFileName, joinCrLf(headers));
        writeFileBytes(dir.path() / kEntryFileName, joinCrLf(entries));
        writeFileBytes(dir.path() / kHorseFileName, joinCrLf(horses));
    }
};

TEST(RaceDay, RunnerLinesFollowTheRunnerCounts) {
    ThreeRaceDay fixture;
    RaceDay day;
    auto report = LoadDataSet(day, fixture.dir.str());
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->loaded);
    // No odds file is written, so the day loads without odds.
    EXPECT_FALSE(report->oddsLoaded);
    EXPECT_EQ(day.raceCount, 3);
    EXPECT_EQ(day.headers.size(), 3u);

    auto race1 = RunnerLines(day, 1);
    ASSERT_TRUE(race1.has_value());
    EXPECT_EQ(race1->firstEntry, 16);
    ASSERT_EQ(race1->entryLines.size(), 12u);
    EXPECT_EQ(race1->entryLines.front(), "E16");
    EXPECT_EQ(race1->entryLines.back(), "E27");
    EXPECT_EQ(race1->horseLines.back(), "H27");

    // Index 3 is one past the last of the three races, and -1 is below the first; both give no
    // lines.
    EXPECT_FALSE(RunnerLines(day, 3).has_value());
    EXPECT_FALSE(RunnerLines(day, -1).has_value());
}

// LargestField skips a count that is not a number ("ab") and one above what a race may hold ("99")
// and takes the largest of the rest. A blank count or a day without races gives 0.
TEST(RaceDay, LargestFieldPassesOverCountsThatDoNotRead) {
    struct Case {
        std::vector<std::string> counts;
        int largest;
    };
    const Case cases[] = {
        {{"16", "12", "10"}, 16},
        {{"08", "ab", "12"}, 12}, // a count that is not a number
        {{"08", "99", "12"}, 12}, // more runners than a race can have
        {{"  "}, 0},
    };
    for (const Case& c : cases) {
        ThreeRaceDay fixture;
        fixture.headers.clear();
        for (size_t r = 0; r < c.counts.size(); ++r)
            fixture.headers.push_back(headerLine(static_cast<int>(r + 1), c.counts[r]));
        writeFileBytes(fixture.dir.path() / kHeaderFileName, joinCrLf(fixture.headers));
        RaceDay day;
        ASSERT_TRUE(LoadDataSet(day, fixture.dir.str()).has_value());
        EXPECT_EQ(LargestField(day), c.largest) << c.counts.front();
    }
    EXPECT_EQ(LargestField(RaceDay{}), 0);
}

TEST(RaceDay, RunnerCountThatIsNotANumberStopsThatRaceAndLaterOnes) {
    ThreeRaceDay fixture;
    fixture.headers[2] = headerLine(3, "ab");
    fixture.headers.push_back(headerLine(4, "08"));
    writeFileBytes(fixture.dir.path() / kHeaderFileName, joinCrLf(fixture.headers));
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, fixture.dir.str()).has_value());
    EXPECT_TRUE(RunnerLines(day, 0).has_value());
    EXPECT_TRUE(RunnerLines(day, 1).has_value());
    // Both name the header line of race 2, where the count stands; race 3 says why it is lost.
    const std::string place = "'ab' is not a valid integer value (vxd_den1.qz2 line 3, race 2, "
                              "runnerCount at positions 337-338";
    const std::string messages[] = {place + ")",
                                    place + "; the runners of the races after it cannot be found)"};
    for (int r : {2, 3}) {
        auto lines = RunnerLines(day, r);
        ASSERT_FALSE(lines.has_value());
        EXPECT_EQ(lines.error().code, ErrorCode::InvalidNumber);
        EXPECT_EQ(lines.error().message, messages[r - 2]);
    }
}

TEST(RaceDay, RunnerCountsBeyondTheEntryLinesAreAnErrorNotARead) {
    ThreeRaceDay fixture;
    fixture.headers[2] = headerLine(3, "18"); // 16 + 12 + 18 > 38 lines
    writeFileBytes(fixture.dir.path() / kHeaderFileName, joinCrLf(fixture.headers));
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, fixture.dir.str()).has_value());
    EXPECT_TRUE(RunnerLines(day, 1).has_value());
    auto lines = RunnerLines(day, 2);
    ASSERT_FALSE(lines.has_value());
    EXPECT_EQ(lines.error().code, ErrorCode::InvalidData);
}

// The first odds line carries header 0's key and matches race 0. The second has header 1's fields
// with a different date, so its key matches no race. "short" matches nothing. The odds still count
// as loaded even though races 1 and 2 have none.
TEST(RaceDay, OddsBelongToARaceOnlyWhenTheKeysMatch) {
    ThreeRaceDay fixture;
    std::string matching = RaceKey(fixture.headers[0]) + std::string(200, ' ');
    std::string otherDay = fixture.headers[1];
    put(otherDay, 13, "20241221"); // a postponed meeting: the date is part of the key
    writeFileBytes(fixture.dir.path() / kOddsFileName, joinCrLf({matching, otherDay, "short"}));
    RaceDay day;
    auto report = LoadDataSet(day, fixture.dir.str());
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->oddsLoaded);
    EXPECT_TRUE(OddsFor(day, 0).has_value());
    EXPECT_FALSE(OddsFor(day, 1).has_value());
    EXPECT_FALSE(OddsFor(day, 2).has_value());
}

// Odds of which no line belongs to its race are another day's: said, naming both dates. One race
// without its odds is the service's own gap and says nothing.
TEST(RaceDay, OddsOfAnotherDayAreReported) {
    ThreeRaceDay fixture;
    std::vector<std::string> odds;
    for (const std::string& header : fixture.headers)
        odds.push_back(RaceKey(header) + std::string(200, ' '));
    // Each call rewrites the odds file and loads a fresh RaceDay, so no state carries over from
    // the previous case.
    const auto noticeFor = [&](const std::vector<std::string>& lines) {
        writeFileBytes(fixture.dir.path() / kOddsFileName, joinCrLf(lines));
        RaceDay day;
        EXPECT_TRUE(LoadDataSet(day, fixture.dir.str()).has_value());
        return fromCp932(OddsMismatchNotice(day));
    };
    EXPECT_EQ(noticeFor(odds), "");
    std::vector<std::string> oneGap = odds;
    put(oneGap[1], 13, "20241221");
    // A single race whose odds key differs is not reported; only when no odds line matches any
    // race does the notice appear.
    EXPECT_EQ(noticeFor(oneGap), "");
    std::vector<std::string> nextDay = odds;
    for (std::string& line : nextDay)
        put(line, 13, "20250105");
    // The header date is taken from the key and formatted as YYYY/MM/DD in the expected notice,
    // next to the odds date 2025/01/05. The count in the notice is all three races.
    const std::string date = RaceKey(fixture.headers[0]).substr(12, 8);
    EXPECT_EQ(noticeFor(nextDay),
              "予想オッズが出馬表と一致しません (出馬表 " + date.substr(0, 4) + "/" +
                  date.substr(4, 2) + "/" + date.substr(6, 2) +
                  "、予想オッズ 2025/01/05)。3レースはオッズ、O指数と印が表示されません。"
                  "その日の予想オッズを読み込んでください。");
}

// Without a header file the day does not load: no races, and the entry file is not kept even
// though it exists. The odds file is still read line by line.
TEST(RaceDay, MissingFilesAndOddsWithoutHeaders) {
    TempDir dir;
    writeFileBytes(dir.path() / kOddsFileName, "ODDS1\r\nODDS2\r\n");
    writeFileBytes(dir.path() / kEntryFileName, "E0\r\n");
    RaceDay day;
    auto report = LoadDataSet(day, dir.str());
    ASSERT_TRUE(report.has_value());
    EXPECT_FALSE(report->loaded);
    EXPECT_EQ(day.raceCount, 0);
    EXPECT_TRUE(day.entryLines.empty());
    EXPECT_EQ(test::texts(day.oddsLines), (std::vector<std::string>{"ODDS1", "ODDS2"}));
}

// Which of the three files keeps the day from loading, and why.
TEST(RaceDay, MissingOrUnusableFileIsNamed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        std::string reason;
    } cases[] = {
        {"missing entries", [](auto& dir) { std::filesystem::remove(dir / kEntryFileName); },
         "vxd_den2.qz2 がありません"},
        {"horses file is a folder",
         [](auto& dir) {
             std::filesystem::remove(dir / kHorseFileName);
             std::filesystem::create_directory(dir / kHorseFileName);
         },
         "vxd_uma.qz2 はファイルではなくフォルダです"},
        {"header file is a FIFO",
         [](auto& dir) {
             std::filesystem::remove(dir / kHeaderFileName);
             ASSERT_EQ(mkfifo((dir / kHeaderFileName).c_str(), 0600), 0);
         },
         "vxd_den1.qz2 は通常のファイルではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeRaceDay fixture;
        // Each case starts from a whole three-race fixture and damages one file. The load still
        // succeeds as a call, but it reports the day as not loaded and names that file in
        // notLoadedReason.
        c.damage(fixture.dir.path());
        RaceDay day;
        auto report = LoadDataSet(day, fixture.dir.str());
        ASSERT_TRUE(report.has_value());
        EXPECT_FALSE(report->loaded);
        EXPECT_EQ(report->notLoadedReason, c.reason);
    }
}

TEST(RaceDay, LineEndsAndEmptyFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"CR only", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty line kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"zero bytes", "", {}},
        {"only a line end", "\r\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SplitLines keeps a single empty line for "\r\n", while the day loader drops empty lines
        // at the end (see the next test).
        EXPECT_EQ(SplitLines(c.bytes), c.lines);
    }
}

// A stray line end after the last record is no record: one extra CR LF at the end of the header
// file used to make a race of no fields. An empty line before other lines still counts.
TEST(RaceDay, EmptyLastLineIsNotARecord) {
    // In every case the day has three races. In "empty line inside" the empty line is followed by
    // a line with bytes, so it counts as a record of its own next to the two headers.
    ThreeRaceDay fixture;
    const std::string headers = joinCrLf(fixture.headers);
    struct Case {
        const char* name;
        std::string bytes;
        int races;
    } cases[] = {
        {"one extra CR LF", headers + "\r\n", 3},
        {"two extra LF", headers + "\n\n", 3},
        {"empty line inside", joinCrLf({fixture.headers[0], "", fixture.headers[1]}), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(fixture.dir.path() / kHeaderFileName, c.bytes);
        RaceDay day;
        auto report = LoadDataSet(day, fixture.dir.str());
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(day.raceCount, c.races);
        EXPECT_EQ(day.headers.size(), static_cast<size_t>(c.races));
    }
}

// A line longer than one read of 64 KiB (cut to the longest line kept, and reported), and a file
// far beyond the capacity that keeps only the lines it may hold.
TEST(RaceDay, LinesReadInPiecesAsInOne) {
    TempDir dir;
    // 65535 x's followed by CR put the CR at the last byte of the first 64 KiB read, and the LF at
    // the first byte of the next. The line is then cut to kMaxDataLineLength, which the notice
    // gives as 16384 bytes.
    const std::string longLine(65535, 'x'); // its CR is the last byte of the first 64 KiB
    writeFileBytes(dir.path() / kHeaderFileName, joinCrLf({longLine, "y"}));
    std::string entries;
    for (int i = 0; i < 30000; ++i)
        entries += "E" + std::to_string(i) + (i % 2 ? "\r" : "\r\n");
    // Thirty thousand entry lines, ending alternately in CR and CR LF, against a capacity of 1000:
    // 29000 are counted as dropped. The two empty lines at the end are not counted.
    writeFileBytes(dir.path() / kEntryFileName, entries + "\r\n\r\n");
    writeFileBytes(dir.path() / kHorseFileName, "H");
    RaceDay day;
    auto report = LoadDataSet(day, dir.str());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(test::texts(day.headerLines),
              (std::vector<std::string>{longLine.substr(0, kMaxDataLineLength), "y"}));
    EXPECT_EQ(report->overlongHeaderLines.count, 1);
    EXPECT_EQ(report->overlongHeaderLines.firstLine, 0);
    EXPECT_EQ(
        fromCp932(OverlongLinesNotice(*report)),
        "vxd_den1.qz2: 1行目など1行が長すぎるため、各行の先頭16384バイトだけを読み込みました。"
        "ファイルが壊れています。");
    ASSERT_EQ(day.entryLines.size(), 1000u);
    EXPECT_EQ(day.entryLines.back(), "E999");
    EXPECT_EQ(report->droppedEntryLines, 29000);
    // The horse file is a single line without a line end; it is still read as one line.
    EXPECT_EQ(test::texts(day.horseLines), std::vector<std::string>{"H"});
}

TEST(RaceDay, LinesBeyondTheCapacitiesAreCountedNotStored) {
    TempDir dir;
    std::vector<std::string> headers, entries;
    for (int r = 0; r < 41; ++r)
        headers.push_back(headerLine(r % 12 + 1, "01"));
    for (int i = 0; i < 1003; ++i)
        entries.push_back("E");
    writeFileBytes(dir.path() / kHeaderFileName, joinCrLf(headers));
    writeFileBytes(dir.path() / kEntryFileName, joinCrLf(entries));
    writeFileBytes(dir.path() / kHorseFileName, "");
    RaceDay day;
    auto report = LoadDataSet(day, dir.str());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(day.raceCount, RaceDay::kMaxRaces);
    EXPECT_EQ(report->droppedHeaderLines, 2);
    EXPECT_EQ(report->droppedEntryLines, 3);
    EXPECT_EQ(day.entryLines.size(), 1000u);
    EXPECT_EQ(fromCp932(DroppedLinesNotice(*report)),
              "データの行数が上限を超えているため、5行を読み込みませんでした。\r\n"
              "(レース39件、出走馬1000頭、オッズ39件まで)\r\n"
              "vxd_den1.qz2: 40行目から2行 (2レースが表示されません)\r\n"
              "vxd_den2.qz2: 1001行目から3行");
    // A default LoadReport, with nothing dropped, gives no notice at all.
    EXPECT_EQ(DroppedLinesNotice(LoadReport{}), "");
    EXPECT_TRUE(day.horseLines.empty());
    // The horses file is empty: the runner's horse line is an empty view, not a read past the end.
    auto lines = RunnerLines(day, 0);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->horseLines.at(0), "");
}

TEST(RaceDay, ConvertNewLayoutLines) {
    std::string qz3(846, ' ');
    // Filling the line with 90 different characters in a cycle means that a range copied from the
    // wrong offset shows up as a mismatch.
    for (size_t i = 0; i < qz3.size(); ++i)
        qz3[i] = static_cast<char>('!' + i % 90);
    qz3[73] = '1'; // position 74: the Jpn flag
    const std::string header = ConvertNewLayoutLine(DataFileKind::Header, qz3);
    // The header layout is rebuilt: bytes 0-72 are kept, 74-349 shift down by one, 418-425 follow,
    // the byte at 73 moves to 357, and 427 onwards fills the rest. That is 73 + 276 + 8 + 1 + 419
    // = 777 bytes.
    ASSERT_EQ(header.size(), 777u);
    EXPECT_EQ(header[357], qz3[73]);
    EXPECT_EQ(header.substr(0, 73), qz3.substr(0, 73));
    EXPECT_EQ(header.substr(73, 276), qz3.substr(74, 276));
    EXPECT_EQ(header.substr(349, 8), qz3.substr(418, 8));
    EXPECT_EQ(header.substr(358), qz3.substr(427, 419));

    std::string entry(876, 'x');
    put(entry, 740, "585");
    // An 876-byte entry line is converted to 741 bytes, and the rating put at 740 is still read by
    // its field.
    const std::string converted = ConvertNewLayoutLine(DataFileKind::Entries, entry);
    EXPECT_EQ(converted.size(), 741u);
    EXPECT_EQ(Field(converted, EntryRecord::rating), "585");

    std::string odds(1502, '9');
    const std::string oddsLine = ConvertNewLayoutLine(DataFileKind::Odds, odds);
    // The odds line keeps its length; only index 160 is blanked.
    EXPECT_EQ(oddsLine.size(), 1502u);
    EXPECT_EQ(oddsLine[160], ' ');

    // A line shorter than a range's start: that range gives nothing, the next follows at once.
    const std::string shortLine = ConvertNewLayoutLine(DataFileKind::Header, std::string(80, 'a'));
    // An 80-byte line keeps 73 bytes, gets 6 from the range that starts at 74, nothing from the
    // range at 418, then the single moved byte.
    EXPECT_EQ(shortLine.size(), 73u + 6u + 1u);
    // Even an empty odds line gives the one blanked byte.
    EXPECT_EQ(ConvertNewLayoutLine(DataFileKind::Odds, ""), " ");
}

// PreviousRace beeps at the first race or with none selected. NextRace from no selection goes to
// race 0, and it beeps at the last race or when there are no races.
TEST(RaceList, NavigationRules) {
    EXPECT_EQ(SelectRace(0).action, NavigationAction::Beep);
    EXPECT_EQ(SelectRace(3).action, NavigationAction::OpenRaceMenu);
    EXPECT_EQ(PreviousRace(0).action, NavigationAction::Beep);
    EXPECT_EQ(PreviousRace(-1).action, NavigationAction::Beep);
    EXPECT_EQ(PreviousRace(2).race, 1);
    EXPECT_EQ(NextRace(-1, 3).race, 0);
    EXPECT_EQ(NextRace(1, 3).race, 2);
    EXPECT_EQ(NextRace(2, 3).action, NavigationAction::Beep);
    EXPECT_EQ(NextRace(-1, 0).action, NavigationAction::Beep);
}

// A horses file that is empty, cut inside a line or shorter than the entries file loads (the
// horses show blank), and the load says so; a whole one says nothing.
TEST(RaceDay, ADamagedHorsesFileIsReported) {
    struct Case {
        const char* name;
        std::string horses;
        bool empty, cut;
        int missing;
        std::string notice; // UTF-8; empty: none
    } cases[] = {
        {"whole", "H1\r\nH2\r\nH3\r\n", false, false, 0, ""},
        {"empty", "", true, false, 3,
         "vxd_uma.qz2 が空です。競走馬のデータ (馬名、血統、過去の成績) は表示されません。\r\n"
         "「出馬表+競走馬」(VXD)データを読み込み直してください。"},
        {"cut inside its second line", "H1\r\nH", false, true, 1,
         "vxd_uma.qz2 は途中で切れています。最後の行の競走馬のデータは一部しかありません。\r\n"
         "vxd_uma.qz2 の行数が出走馬データより少ないため、1頭の競走馬のデータ (馬名、血統、過去の"
         "成績) が表示されません。\r\n「出馬表+競走馬」(VXD)データを読み込み直してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFileBytes(dir.path() / kHeaderFileName, headerLine(1, " 3") + "\r\n");
        writeFileBytes(dir.path() / kEntryFileName, "E1\r\nE2\r\nE3\r\n");
        writeFileBytes(dir.path() / kHorseFileName, c.horses);
        RaceDay day;
        auto report = LoadDataSet(day, dir.str());
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(report->loaded);
        EXPECT_EQ(report->horseFileEmpty, c.empty);
        EXPECT_EQ(report->lastHorseLineCut, c.cut);
        EXPECT_EQ(report->horsesMissing, c.missing);
        EXPECT_EQ(fromCp932(LoadNotice(*report)), c.notice);
        // The same bytes in memory tell the same.
        RaceDay inMemory;
        const LoadReport filled =
            FillRaceDay(inMemory, headerLine(1, " 3") + "\r\n", "E1\r\nE2\r\nE3\r\n", c.horses);
        EXPECT_EQ(filled.lastHorseLineCut, c.cut);
        EXPECT_EQ(filled.horsesMissing, c.missing);
    }
}

} // namespace
} // namespace zv
