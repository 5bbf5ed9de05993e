#pragma once
// Lookups that turn the data service's codes into the texts the program shows and writes.
// A code is compared byte for byte as stored (no trimming); every lookup has a stated default
// for codes outside its table. All texts are CP932. A text given by reference is kept for the
// whole run: the past-run cells look codes up a dozen times a runner, and copies added up.

#include <array>
#include <string>
#include <string_view>

namespace zv {

const std::string& VenueName(std::string_view code);          // 2 bytes; "----" when unknown
const std::string& VenueFileCode(std::string_view venueName); // "00".."09"; empty when unknown
const std::string& WeekdayText(std::string_view code);        // "(祝)" when unknown
const std::string& AgeClassText(std::string_view code);
std::string ClassText(std::string_view code);
std::string ClassGradeText(std::string_view classCode, std::string_view gradeCode);
const std::string& GradeText(std::string_view code); // "G1 " … with a trailing blank
const std::string& WeightRuleText(std::string_view code);
const std::string& HandicapMark(std::string_view code);
const std::string& ConditionText(std::string_view code); // with a leading blank when not empty
const std::string& DesignationText(std::string_view code);
const std::string& TrackText(std::string_view jumpFlag, std::string_view surfaceCode);
int SurfaceNumber(std::string_view trackText); // 芝 1, ダ 2, 障 3, else 0
// A track's text with its surface number: TrackText and SurfaceNumber of it in one lookup.
struct Track {
    const std::string* text = nullptr;
    int surfaceNumber = 0;
};
Track TrackOf(std::string_view jumpFlag, std::string_view surfaceCode);
const std::string& SurfaceText(int surfaceNumber);
const std::string& DirectionText(std::string_view code);
const std::string& CourseText(std::string_view code);
const std::string& CourseLetterText(std::string_view code);
const std::string& GoingText(std::string_view code);
const std::string& PaceText(std::string_view code);
const std::string& SexText(std::string_view code);
const std::string& CoatColourText(std::string_view code); // "鹿毛" when unknown
const std::string& EntryMarkText(std::string_view code);
const std::string& TrainerCentreText(std::string_view code);
const std::string& BreedingRegionText(std::string_view code); // always 6 bytes when known
std::string PositionMark(std::string_view code);
// The marks of the two-digit codes "00" to "99", kept for the whole run.
const std::array<std::string, 100>& TwoDigitPositionMarks();
// The number a two-digit code stands for, its index in those marks; -1 for any other code.
inline int TwoDigitCode(std::string_view code) {
    if (code.size() != 2)
        return -1;
    const unsigned tens = static_cast<unsigned char>(code[0]) - unsigned{'0'};
    const unsigned units = static_cast<unsigned char>(code[1]) - unsigned{'0'};
    return tens > 9 || units > 9 ? -1 : static_cast<int>(tens * 10 + units);
}
const std::string& StraightText(std::string_view code);
// What a finishing position of 31 to 35 records instead of a place: "落馬" (fell), "失格"
// (disqualified), "中止" (pulled up), "取消" (scratched), "除外" (excluded); empty for any other.
const std::string& AbnormalFinishText(int finishPosition);

} // namespace zv
