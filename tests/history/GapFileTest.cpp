/*
 * Tests the GAP text file built from a day's races. gapBytes turns UTF-8 race descriptions into
 * CP932 headers and evaluations, adds each with its zero-based position, and returns the builder's
 * bytes. The table test compares those bytes with expected records. A second test derives the file
 * name from the first race's date and checks that the folder lookup accepts an existing folder of
 * another letter case.
 */
#include "history/GapFile.h"

#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// One race as a case describes it in UTF-8; horses holds the three GAP slots, and an empty string
// means no horse.
struct RaceGap {
    const char* venue;
    const char* raceNumber; // as the header holds it
    const char* title;      // shortDescription
    std::array<const char*, 3> horses;
};

std::string gapBytes(const std::vector<RaceGap>& races) {
    GapFileBuilder builder;
    // The index given to AddRace is the race's position in the list, and each record ends with it;
    // for example, the third race of the last case is written with ",2".
    int index = 0;
    for (const RaceGap& r : races) {
        RaceHeader header;
        header.venueName = toCp932(r.venue);
        header.raceNumberText = r.raceNumber;
        header.shortDescription = toCp932(r.title);
        RaceEvaluation ev;
        for (size_t g = 0; g < 3; ++g)
            ev.gapHorses[g] = toCp932(r.horses[g]);
        builder.AddRace(index++, header, ev);
    }
    return builder.bytes();
}

TEST(GapFile, RecordsFollowVenueRaceAndHorseOrder) {
    const char* title = "サラ3歳 500万 定量 ";
    struct Case {
        const char* name;
        std::vector<RaceGap> races;
        const char* expected; // UTF-8, converted to CP932
    };
    // The cases pin down the rules. A venue is written only when it differs from the previous
    // record's. "01" prints as " 1R" and "11" as "11R". A tied horse's record leaves venue and
    // race empty. Each record ends in CRLF with the race index. The first empty slot ends a race.
    const Case cases[] = {
        {"no GAP horses at all: an empty file",
         {{"中山", "01", title, {"", "", ""}}, {"中山", "02", title, {"", "", ""}}},
         ""},
        {"two races in a row at one venue: the second starts with an empty venue",
         {{"中山", "01", title, {" 3 アアア", "", ""}},
          {"中山", "02", title, {"12 イイイ", "", ""}}},
         "中山, 1R サラ3歳 500万 定量 , 3 アアア,0\r\n"
         ", 2R サラ3歳 500万 定量 ,12 イイイ,1\r\n"},
        {"tied GAP horses: the second record starts with two commas",
         {{"東京", "11", title, {" 5 ウウウ", " 7 エエエ", ""}}},
         "東京,11R サラ3歳 500万 定量 , 5 ウウウ,0\r\n"
         ",, 7 エエエ,0\r\n"},
        {"venue A, then two races at venue B; a race without GAP horses has no record",
         {{"中山", "01", title, {" 1 アアア", "", ""}},
          {"京都", "01", title, {"", "", ""}},
          {"京都", "02", title, {" 2 イイイ", "", ""}},
          {"京都", "03", title, {" 3 ウウウ", " 4 エエエ", " 9 オオオ"}}},
         "中山, 1R サラ3歳 500万 定量 , 1 アアア,0\r\n"
         "京都, 2R サラ3歳 500万 定量 , 2 イイイ,2\r\n"
         ", 3R サラ3歳 500万 定量 , 3 ウウウ,3\r\n"
         ",, 4 エエエ,3\r\n"
         ",, 9 オオオ,3\r\n"},
        {"an empty GAP horse ends the race's list",
         {{"阪神", "10", title, {" 1 アアア", "", " 3 ウウウ"}}},
         "阪神,10R サラ3歳 500万 定量 , 1 アアア,0\r\n"},
        {"back at the first venue after another one: the venue is named again",
         {{"中山", "01", title, {" 1 アアア", "", ""}},
          {"京都", "01", title, {" 2 イイイ", "", ""}},
          {"中山", "02", title, {" 3 ウウウ", "", ""}}},
         "中山, 1R サラ3歳 500万 定量 , 1 アアア,0\r\n"
         "京都, 1R サラ3歳 500万 定量 , 2 イイイ,1\r\n"
         "中山, 2R サラ3歳 500万 定量 , 3 ウウウ,2\r\n"},
    };
    // SCOPED_TRACE labels any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gapBytes(c.races), toCp932(c.expected));
    }
}

TEST(GapFile, NameComesFromTheFirstRaceDate) {
    RaceHeader first;
    first.dateText = toCp932("2005/07/09(土)");
    // The date 2005/07/09 gives the two-digit-year name 050709.gap.
    EXPECT_EQ(GapFileName(first), "050709.gap");
    test::TempDir home;
    // With no folder present the path uses the Gap spelling; once GAP exists it is used instead.
    EXPECT_EQ(GapFilePath(home.str(), first), (home.path() / "Gap" / "050709.gap").string());
    // An existing folder of another case serves, as on the original platform.
    std::filesystem::create_directory(home.path() / "GAP");
    EXPECT_EQ(GapFilePath(home.str(), first), (home.path() / "GAP" / "050709.gap").string());
}

} // namespace
} // namespace zv
