#include "dataset/RaceDay.h"

#include "dataset/Cp932.h"
#include "dataset/RaceList.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::put;
using test::TempDir;
using test::writeFileBytes;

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

std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// A day of three races with 16, 12 and 10 runners; entry line i reads "E<i>", horse line "H<i>".
struct ThreeRaceDay {
    TempDir dir;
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

    EXPECT_FALSE(RunnerLines(day, 3).has_value());
    EXPECT_FALSE(RunnerLines(day, -1).has_value());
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
    for (int r : {2, 3}) {
        auto lines = RunnerLines(day, r);
        ASSERT_FALSE(lines.has_value());
        EXPECT_EQ(lines.error().code, ErrorCode::InvalidNumber);
        EXPECT_EQ(lines.error().message, "'ab' is not a valid integer value");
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
    EXPECT_EQ(day.oddsLines, (std::vector<std::string>{"ODDS1", "ODDS2"}));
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
        EXPECT_EQ(SplitLines(c.bytes), c.lines);
    }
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
              "(レース39件、出走馬1000頭、オッズ39件まで)");
    EXPECT_EQ(DroppedLinesNotice(LoadReport{}), "");
    EXPECT_TRUE(day.horseLines.empty());
    // The horses file is empty: the runner's horse line is an empty view, not a read past the end.
    auto lines = RunnerLines(day, 0);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->horseLines.at(0), "");
}

TEST(RaceDay, ConvertNewLayoutLines) {
    std::string qz3(846, ' ');
    for (size_t i = 0; i < qz3.size(); ++i)
        qz3[i] = static_cast<char>('!' + i % 90);
    qz3[73] = '1'; // position 74: the Jpn flag
    const std::string header = ConvertNewLayoutLine(DataFileKind::Header, qz3);
    ASSERT_EQ(header.size(), 777u);
    EXPECT_EQ(header[357], qz3[73]);
    EXPECT_EQ(header.substr(0, 73), qz3.substr(0, 73));
    EXPECT_EQ(header.substr(73, 276), qz3.substr(74, 276));
    EXPECT_EQ(header.substr(349, 8), qz3.substr(418, 8));
    EXPECT_EQ(header.substr(358), qz3.substr(427, 419));

    std::string entry(876, 'x');
    put(entry, 740, "585");
    const std::string converted = ConvertNewLayoutLine(DataFileKind::Entries, entry);
    EXPECT_EQ(converted.size(), 741u);
    EXPECT_EQ(Field(converted, EntryRecord::rating), "585");

    std::string odds(1502, '9');
    const std::string oddsLine = ConvertNewLayoutLine(DataFileKind::Odds, odds);
    EXPECT_EQ(oddsLine.size(), 1502u);
    EXPECT_EQ(oddsLine[160], ' ');

    // A line shorter than a range's start: that range gives nothing, the next follows at once.
    const std::string shortLine = ConvertNewLayoutLine(DataFileKind::Header, std::string(80, 'a'));
    EXPECT_EQ(shortLine.size(), 73u + 6u + 1u);
    EXPECT_EQ(ConvertNewLayoutLine(DataFileKind::Odds, ""), " ");
}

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

} // namespace
} // namespace zv
