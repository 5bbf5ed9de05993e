#pragma once
// Byte layouts of the four data set files. Positions are 1-based byte positions in the line as
// stored; a field that runs past the end of a short line is cut to what exists.

#include "dataset/TextHelpers.h"

#include <string_view>

namespace zv {

struct FieldPos {
    size_t pos;
    size_t len;
};

inline std::string_view Field(std::string_view line, FieldPos f) {
    return Field(line, f.pos, f.len);
}
inline std::string TrimmedField(std::string_view line, FieldPos f) {
    return Trim(Field(line, f));
}
// A field named for messages: "runnerCount at positions 337-338".
inline std::string FieldPlace(std::string_view name, FieldPos f) {
    return std::string(name) + " at positions " + std::to_string(f.pos) + "-" +
           std::to_string(f.pos + f.len - 1);
}

// One line of "vxd_den1.qz2": one race.
namespace HeaderRecord {
inline constexpr FieldPos raceKey{1, 22};
inline constexpr FieldPos venueCode{1, 2};
inline constexpr FieldPos meetingNumber{7, 2};
inline constexpr FieldPos meetingDay{9, 2};
inline constexpr FieldPos raceNumber{11, 2};
inline constexpr FieldPos raceDate{13, 8};
inline constexpr FieldPos raceYear{13, 4};
inline constexpr FieldPos raceMonth{17, 2};
inline constexpr FieldPos raceDay{19, 2};
inline constexpr FieldPos weekdayCode{21, 2};
inline constexpr FieldPos jumpFlag{25, 1};
inline constexpr FieldPos editionNumber{26, 3};
inline constexpr FieldPos raceName{29, 30};
inline constexpr FieldPos gradeCode{73, 1};
inline constexpr FieldPos weightRuleCode{74, 2};
inline constexpr FieldPos conditionCode{94, 2};
inline constexpr FieldPos designationCode{96, 2};
inline constexpr FieldPos ageClassCode{98, 1};
inline constexpr FieldPos classCode{100, 5};
inline constexpr FieldPos surfaceCode{105, 1};
inline constexpr FieldPos directionCode{106, 1};
inline constexpr FieldPos courseCode{107, 1};
inline constexpr FieldPos courseLetterCode{108, 1};
inline constexpr FieldPos distance{109, 4};
inline constexpr FieldPos noPredictionFlag{331, 1};
inline constexpr FieldPos startTime{332, 5};
inline constexpr FieldPos runnerCount{337, 2};
inline constexpr FieldPos jpnFlag{358, 1};
inline constexpr size_t convertedLength = 777;
} // namespace HeaderRecord

// One line of "vxd_den2.qz2": one entered horse.
namespace EntryRecord {
inline constexpr FieldPos bracketNumber{23, 1};
inline constexpr FieldPos horseName{33, 18};
inline constexpr FieldPos sexCode{65, 1};
inline constexpr FieldPos age{66, 2};
inline constexpr FieldPos weightCarried{149, 3};
inline constexpr FieldPos weightLineName{157, 12};
inline constexpr FieldPos jockeyShortName{189, 8};
inline constexpr FieldPos rating{706, 3};
inline constexpr size_t convertedLength = 741;
} // namespace EntryRecord

// One line of "vxd_uma.qz2": the profile of one entered horse with its last five runs.
namespace HorseRecord {
inline constexpr FieldPos horseCode{1, 7};
inline constexpr FieldPos horseName{8, 30};
inline constexpr FieldPos coatColourCode{86, 2};
inline constexpr FieldPos breedingRegionCode{90, 3};
inline constexpr FieldPos entryMarkCode{93, 2};
inline constexpr FieldPos sireName{105, 34};
inline constexpr FieldPos damName{146, 34};
inline constexpr FieldPos damSireName{187, 34};
inline constexpr FieldPos damDamName{228, 34};
inline constexpr FieldPos ownerName{344, 40};
inline constexpr FieldPos breederName{464, 20};
inline constexpr FieldPos trainerName{526, 8};
inline constexpr FieldPos trainerCentreCode{534, 2};
inline constexpr FieldPos mainPrize{570, 10};
inline constexpr FieldPos prizeA{580, 10};
inline constexpr FieldPos prizeB{610, 10};
inline constexpr FieldPos wins{633, 3};
inline constexpr FieldPos seconds{636, 3};
inline constexpr FieldPos thirds{639, 3};
inline constexpr FieldPos unplaced{642, 3};
inline constexpr size_t recordTableStart = 657;
inline constexpr size_t pastRunsStart = 1065;
inline constexpr size_t pastRunLength = 590;
inline constexpr int pastRunCount = 5;

// Count c (0..3) of group g (0..35) of the record table: two digits.
constexpr FieldPos recordCount(int group, int count) {
    return {recordTableStart + 8 * static_cast<size_t>(group) + 2 * static_cast<size_t>(count), 2};
}
} // namespace HorseRecord

// A field of past run k (0 = most recent) of a horse line, given by its offset within the block.
namespace PastRun {
inline constexpr FieldPos venueCode{1, 2};
inline constexpr FieldPos meetingNumber{7, 2};
inline constexpr FieldPos meetingDay{9, 2};
inline constexpr FieldPos raceDate{13, 8};
inline constexpr FieldPos jumpFlag{26, 1};
inline constexpr FieldPos raceName{60, 14};
inline constexpr FieldPos gradeCode{74, 1};
inline constexpr FieldPos weightRuleCode{75, 2};
inline constexpr FieldPos classCode{101, 5};
inline constexpr FieldPos surfaceCode{116, 1};
inline constexpr FieldPos courseCode{118, 1};
inline constexpr FieldPos courseLetterCode{119, 1};
inline constexpr FieldPos distance{120, 4};
inline constexpr FieldPos runnerCount{124, 2};
inline constexpr FieldPos paceCode{128, 1};
inline constexpr FieldPos goingCode{130, 1};
inline constexpr FieldPos horseNumber{153, 2};
inline constexpr FieldPos weightKg{243, 2};
inline constexpr FieldPos weightTenths{245, 1};
inline constexpr FieldPos bodyWeight{246, 3};
inline constexpr FieldPos jockeyName{292, 8};
inline constexpr FieldPos popularity{360, 2};
inline constexpr FieldPos finishPosition{367, 2};
inline constexpr FieldPos timeMinutes{375, 1};
inline constexpr FieldPos timeSeconds{376, 2};
inline constexpr FieldPos timeTenths{378, 1};
inline constexpr FieldPos margin{382, 3};
inline constexpr FieldPos earlySeconds{385, 2};
inline constexpr FieldPos earlyTenths{387, 1};
inline constexpr FieldPos lateSeconds{388, 2};
inline constexpr FieldPos lateTenths{390, 1};
inline constexpr FieldPos corner1{391, 2};
inline constexpr FieldPos corner2{393, 2};
inline constexpr FieldPos corner3{395, 2};
inline constexpr FieldPos corner4{397, 2};
inline constexpr FieldPos straightCode{399, 1};
inline constexpr FieldPos otherHorseName{517, 30};

// The absolute position in the horse line of field `f` of past run k.
constexpr FieldPos at(int k, FieldPos f) {
    return {HorseRecord::pastRunsStart - 1 + HorseRecord::pastRunLength * static_cast<size_t>(k) +
                f.pos,
            f.len};
}
} // namespace PastRun

// One line of "vxd_ods.qz2": the predicted win odds of one race.
namespace OddsRecord {
inline constexpr FieldPos raceKey{1, 22};
// Win odds of runner k (0-based; horse number k + 1), in tenths or one of "/", "*", "-".
constexpr FieldPos winOdds(int k) {
    return {162 + 5 * static_cast<size_t>(k), 5};
}
inline constexpr size_t convertedLength = 1502;
} // namespace OddsRecord

} // namespace zv
