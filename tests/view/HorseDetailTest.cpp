/*
 * Tests BuildHorseDetail on hand-made horse lines: the profile labels, the record-count strings,
 * the past-run grid rows and the stop on a malformed strict count. CountQuadruple is also tested
 * on its own. Each line starts from blankHorse and gets its fields through put at 1-based
 * positions. putWin fills a whole past-run block, and single fields are then overwritten to build
 * the no-time, scratched and other-course cases. Expected texts are written in UTF-8 and compared
 * after fromCp932.
 */
#include "view/HorseDetail.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::put;

constexpr size_t kLineLength = HorseRecord::pastRunsStart - 1 + 5 * HorseRecord::pastRunLength;

// Zeros go into the three prize fields and the four counts of record group 1; everything else
// stays blank.
std::string blankHorse() {
    std::string line(kLineLength, ' ');
    put(line, HorseRecord::prizeA.pos, "0000000000");
    put(line, HorseRecord::prizeB.pos, "0000000000");
    put(line, HorseRecord::mainPrize.pos, "0000000000");
    for (int i = 0; i < 4; ++i)
        put(line, HorseRecord::recordCount(1, i).pos, "00");
    return line;
}

// Writes value into the given field of past-run block k.
void putRun(std::string& line, int k, FieldPos field, const std::string& value) {
    put(line, PastRun::at(k, field).pos, value);
}

// A won run at 東京 with a time, in block k.
void putWin(std::string& line, int k) {
    putRun(line, k, PastRun::venueCode, "04");
    putRun(line, k, PastRun::raceDate, "20260503");
    putRun(line, k, PastRun::raceName, toCp932("天皇賞"));
    putRun(line, k, PastRun::classCode, "00004");
    putRun(line, k, PastRun::gradeCode, " ");
    putRun(line, k, PastRun::jumpFlag, "0");
    putRun(line, k, PastRun::surfaceCode, "1");
    // Minutes 3, seconds 15 and tenths 4 show as 3.15.4, and distance 3200 on surface 1 with going
    // 2 shows as 芝3200M重.
    putRun(line, k, PastRun::distance, "3200");
    putRun(line, k, PastRun::goingCode, "2");
    putRun(line, k, PastRun::timeMinutes, "3");
    putRun(line, k, PastRun::timeSeconds, "15");
    putRun(line, k, PastRun::timeTenths, "4");
    putRun(line, k, PastRun::runnerCount, "18");
    putRun(line, k, PastRun::popularity, "03");
    putRun(line, k, PastRun::finishPosition, "01");
    putRun(line, k, PastRun::jockeyName, toCp932("武豊"));
    // Rule 02 puts H before the weight (H58.0); run 3 switches to rule 00 and shows plain 58.0.
    putRun(line, k, PastRun::weightRuleCode, "02");
    putRun(line, k, PastRun::weightKg, "58");
    putRun(line, k, PastRun::weightTenths, "0");
    // Pace 1 with 35.1 and 34.2 shows as M35.1-34.2; with the early part blank, only M34.2
    // remains.
    putRun(line, k, PastRun::paceCode, "1");
    putRun(line, k, PastRun::earlySeconds, "35");
    putRun(line, k, PastRun::earlyTenths, "1");
    putRun(line, k, PastRun::lateSeconds, "34");
    putRun(line, k, PastRun::lateTenths, "2");
    putRun(line, k, PastRun::corner1, "03");
    putRun(line, k, PastRun::corner2, "03");
    putRun(line, k, PastRun::corner3, "02");
    putRun(line, k, PastRun::corner4, "01");
    putRun(line, k, PastRun::straightCode, "2");
    putRun(line, k, PastRun::bodyWeight, "480");
    putRun(line, k, PastRun::horseNumber, "07");
    // Margin 003 for the winner shows as -0.3.
    putRun(line, k, PastRun::margin, "003");
    putRun(line, k, PastRun::otherHorseName, toCp932("ライバル"));
}

TEST(HorseDetailTest, ProfileAndRecordLabels) {
    std::string line = blankHorse();
    put(line, HorseRecord::entryMarkCode.pos, "03");
    put(line, HorseRecord::breedingRegionCode.pos, "003");
    put(line, HorseRecord::breederName.pos, toCp932("  生産牧場"));
    put(line, HorseRecord::ownerName.pos, toCp932("馬主"));
    put(line, HorseRecord::trainerName.pos, toCp932("調教"));
    put(line, HorseRecord::trainerCentreCode.pos, "51");
    put(line, HorseRecord::prizeA.pos, "0123400000");
    put(line, HorseRecord::prizeB.pos, "0000056789");
    put(line, HorseRecord::mainPrize.pos, "0000009999");
    put(line, HorseRecord::sireName.pos, toCp932("父馬"));
    put(line, HorseRecord::damDamName.pos, toCp932("母母馬"));
    put(line, HorseRecord::wins.pos, "012");
    put(line, HorseRecord::unplaced.pos, "  3");
    // Record group 1 holds the running-style counts, shown as 逃4 先11 差0 追2.
    const char* style[] = {"04", "11", "00", "02"};
    for (int i = 0; i < 4; ++i)
        put(line, HorseRecord::recordCount(1, i).pos, style[i]);
    // Turf right 1-2-3-4 and left 1-0-0-1; a blank count reads 0.
    put(line, HorseRecord::recordCount(2, 0).pos, "01020304");
    put(line, HorseRecord::recordCount(3, 0).pos, "01    01");
    // Group 27 feeds turfByDistance[7] and group 35 feeds dirtByDistance[7].
    put(line, HorseRecord::recordCount(27, 0).pos, "00001099");
    put(line, HorseRecord::recordCount(35, 0).pos, "05060708");

    const HorseDetail d = BuildHorseDetail(line, toCp932("牡4  鹿毛  "));
    ASSERT_FALSE(d.error);
    const HorseProfile& p = d.profile;
    const HorseRecordCounts& r = d.record;
    EXPECT_EQ(fromCp932(p.sexAgeCoat), "牡4  鹿毛  ");
    EXPECT_EQ(fromCp932(p.entryMark), "(父)");
    EXPECT_EQ(fromCp932(p.breedingRegion), "浦河  ");
    EXPECT_EQ(fromCp932(p.breeder), "生産牧場");
    EXPECT_EQ(fromCp932(p.owner), "馬主");
    // Trainer centre code 51 adds (南) after the name.
    EXPECT_EQ(fromCp932(p.trainer), "調教 (南)");
    // prizeA 123400000 plus prizeB 56789 is 123456789, shown in units of 10000 as 12345万円; the
    // main prize 9999 rounds down to 0万円.
    EXPECT_EQ(fromCp932(p.totalPrize), "12345万円");
    EXPECT_EQ(fromCp932(p.mainPrize), "0万円");
    EXPECT_EQ(fromCp932(p.sire), "父馬");
    EXPECT_EQ(fromCp932(p.dam), "");
    EXPECT_EQ(fromCp932(p.damDam), "母母馬");
    EXPECT_EQ(fromCp932(p.runningStyles), "逃4 先11 差0 追2");
    // Wins 012 and unplaced "  3" fill the first and last counts of the overall record.
    EXPECT_EQ(r.overall, " 12  0  0  3");
    // Turf is right plus left: 1+1, 2+0, 3+0 and 4+1 give 2 2 3 5, each count right-aligned in
    // three columns.
    EXPECT_EQ(r.turf, "  2  2  3  5");
    EXPECT_EQ(r.turfRight, "  1  2  3  4");
    EXPECT_EQ(r.turfLeft, "  1  0  0  1");
    EXPECT_EQ(r.dirt, "  0  0  0  0");
    EXPECT_EQ(r.turfByDistance[7], "  0  0 10 99");
    EXPECT_EQ(r.dirtByDistance[7], "  5  6  7  8");
    EXPECT_EQ(r.dirtByDistance[0], "  0  0  0  0");
    // No past run was written, so no grid row is filled.
    for (const PastRunGridRow& row : d.rows)
        EXPECT_FALSE(row.filled);
}

TEST(HorseDetailTest, SexAndAgeStandApartFromTheCoatColour) {
    struct Case {
        const char* profile;
        const char* shown;
    };
    const Case cases[] = {
        {"牡6   鹿毛  ", "牡6   鹿毛  "},  // padded: the blanks stay as they are
        {"セン9 栗毛  ", "セン9 栗毛  "},  // five bytes and one blank
        {"セン11栗粕毛", "セン11 栗粕毛"}, // six bytes: one blank put between
        {"牝10  青鹿毛", "牝10  青鹿毛"},  // a coat colour of 6 bytes changes nothing
        {"", ""},
    };
    // Profiles go through CP932, so the byte counts in the case comments are CP932 bytes.
    for (const Case& c : cases) {
        const HorseDetail d = BuildHorseDetail(blankHorse(), toCp932(c.profile));
        EXPECT_EQ(fromCp932(d.profile.sexAgeCoat), c.shown) << c.profile;
    }
}

TEST(HorseDetailTest, AStrictCountThatIsNotANumberEndsTheDisplay) {
    std::string line = blankHorse();
    put(line, HorseRecord::mainPrize.pos, "12x4567890");
    put(line, HorseRecord::sireName.pos, toCp932("父馬"));
    putWin(line, 0);
    const HorseDetail d = BuildHorseDetail(line, "");
    // Fields read before the main prize keep their values (total prize 0万円). The main prize, the
    // sire, the record counts and the grid rows stay empty, even though a won run is in block 0.
    ASSERT_TRUE(d.error);
    EXPECT_EQ(*d.error, InvalidIntegerMessage("12x4567890"));
    EXPECT_EQ(d.profile.totalPrize, toCp932("0万円"));
    EXPECT_EQ(d.profile.mainPrize, "");
    EXPECT_EQ(d.profile.sire, "");
    EXPECT_EQ(d.record.overall, "  0  0  0  0");
    EXPECT_FALSE(d.rows[4].filled);
}

TEST(HorseDetailTest, PastRunRows) {
    std::string line = blankHorse();
    putWin(line, 0); // last run: bottom row
    putWin(line, 2);
    // Run 3: no time at 中山, a margin code of 998, scratched.
    putRun(line, 2, PastRun::venueCode, "05");
    putRun(line, 2, PastRun::timeMinutes, " ");
    putRun(line, 2, PastRun::timeSeconds, "  ");
    putRun(line, 2, PastRun::timeTenths, " ");
    putRun(line, 2, PastRun::finishPosition, "34");
    putRun(line, 2, PastRun::popularity, "34");
    putRun(line, 2, PastRun::weightRuleCode, "00");
    putRun(line, 2, PastRun::earlySeconds, "  ");
    putRun(line, 2, PastRun::earlyTenths, " ");
    putWin(line, 3);
    // Run 4: a local course, second, margin 998; jump race.
    putRun(line, 3, PastRun::venueCode, "10");
    putRun(line, 3, PastRun::finishPosition, "02");
    putRun(line, 3, PastRun::margin, "998");
    putRun(line, 3, PastRun::jumpFlag, "1");
    putRun(line, 3, PastRun::weightKg, "  ");
    putRun(line, 3, PastRun::weightTenths, " ");
    putRun(line, 3, PastRun::bodyWeight, "   ");
    putRun(line, 3, PastRun::horseNumber, "00");
    putRun(line, 3, PastRun::runnerCount, "  ");
    putRun(line, 3, PastRun::popularity, "00");
    putRun(line, 3, PastRun::classCode, "  000"); // reads "0万": blank
    // Grid rows run oldest first: block k lands in row 4 - k, so blocks 0, 2 and 3 fill rows 4, 2
    // and 1.
    const HorseDetail d = BuildHorseDetail(line, "");
    ASSERT_FALSE(d.error);

    const auto cells = [&d](int row) {
        std::vector<std::string> texts;
        for (const std::string& cell : d.rows[static_cast<size_t>(row - 1)].cells)
            texts.push_back(fromCp932(cell));
        return texts;
    };
    // The cells are, in order: blank, venue and date, race name, class, course, time, runners,
    // popularity, finish, jockey, weight, pace, corners with the straight in an HTML paragraph,
    // body weight, horse number, margin and other horse.
    EXPECT_EQ(cells(5),
              (std::vector<std::string>{"", "東京26/05/03", "天皇賞", "オープン", "芝3200M重",
                                        "3.15.4", "18頭", " 3人", " 1着", "武豊", "H58.0",
                                        "M35.1-34.2", "<P ALIGN=\"right\">③③②①中　 </P>", "480k",
                                        " 7番", "-0.3", "ライバル"}));
    EXPECT_EQ(d.rows[4].rowClass, PastRunRowClass::Normal);
    EXPECT_EQ(cells(3)[5], "");
    // Finish and popularity 34 both read 取消, and this scratched run shows no margin.
    EXPECT_EQ(cells(3)[7], "取消");
    EXPECT_EQ(cells(3)[8], "取消");
    EXPECT_EQ(cells(3)[10], "58.0");
    EXPECT_EQ(cells(3)[11], "M34.2");
    EXPECT_EQ(cells(3)[15], "");
    EXPECT_EQ(d.rows[2].rowClass, PastRunRowClass::NoTime);
    const std::vector<std::string> local = cells(2);
    // Venue 10 reads 大井 and marks the row OtherCourse. Class "  000" leaves the class cell blank,
    // and jump flag 1 puts 障 before the distance.
    EXPECT_EQ(local[1], "大井26/05/03");
    EXPECT_EQ(local[3], "");
    EXPECT_EQ(local[4], "障3200M重");
    EXPECT_EQ(local[6], "");
    EXPECT_EQ(local[7], "");
    EXPECT_EQ(local[8], " 2着");
    // A blank weight, body weight and runner count, and a zero horse number and popularity, give
    // empty cells; margin 998 on a second place reads 0.0.
    EXPECT_EQ(local[10], "");
    EXPECT_EQ(local[13], "");
    EXPECT_EQ(local[14], "");
    EXPECT_EQ(local[15], "0.0");
    EXPECT_EQ(d.rows[1].rowClass, PastRunRowClass::OtherCourse);
    EXPECT_FALSE(d.rows[0].filled); // five runs ago: none
    EXPECT_FALSE(d.rows[3].filled); // two runs ago: none
    EXPECT_EQ(d.rows[3].cells[1], "");
}

TEST(HorseDetailTest, CountQuadruple) {
    EXPECT_EQ(CountQuadruple(0, 0, 0, 0), "  0  0  0  0");
    // Each count is right-aligned in three columns with no separator, so 100 fills all three and
    // runs into its neighbour.
    EXPECT_EQ(CountQuadruple(12, 3, 100, 7), " 12  3100  7");
}

} // namespace
} // namespace zv
