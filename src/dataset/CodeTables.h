#pragma once
// Lookups that turn the data service's codes into the texts the program shows and writes.
// A code is compared byte for byte as stored (no trimming); every lookup has a stated default
// for codes outside its table. All texts are CP932.

#include <string>
#include <string_view>

namespace zv {

std::string VenueName(std::string_view code);          // 2 bytes; "----" when unknown
std::string VenueFileCode(std::string_view venueName); // "00".."09"; empty when unknown
std::string WeekdayText(std::string_view code);        // "(祝)" when unknown
std::string AgeClassText(std::string_view code);
std::string ClassText(std::string_view code);
std::string ClassGradeText(std::string_view classCode, std::string_view gradeCode);
std::string GradeText(std::string_view code); // "G1 " … with a trailing blank
std::string WeightRuleText(std::string_view code);
std::string HandicapMark(std::string_view code);
std::string ConditionText(std::string_view code); // with a leading blank when not empty
std::string DesignationText(std::string_view code);
std::string TrackText(std::string_view jumpFlag, std::string_view surfaceCode);
int SurfaceNumber(std::string_view trackText); // 芝 1, ダ 2, 障 3, else 0
std::string SurfaceText(int surfaceNumber);
std::string DirectionText(std::string_view code);
std::string CourseText(std::string_view code);
std::string CourseLetterText(std::string_view code);
std::string GoingText(std::string_view code);
std::string PaceText(std::string_view code);
std::string SexText(std::string_view code);
std::string CoatColourText(std::string_view code); // "鹿毛" when unknown
std::string EntryMarkText(std::string_view code);
std::string TrainerCentreText(std::string_view code);
std::string BreedingRegionText(std::string_view code); // always 6 bytes when known
std::string PositionMark(std::string_view code);
std::string StraightText(std::string_view code);

} // namespace zv
