#pragma once
// The display texts of one race, decoded from its header line.

#include <string>
#include <string_view>

namespace zv {

struct RaceHeader {
    std::string dateText;
    std::string dateDigits;
    std::string venueName;
    std::string meetingText;
    std::string raceNumberText;
    std::string runnerCountText;
    std::string trackText;
    std::string courseText;
    std::string distanceText;
    std::string classText;
    std::string gradeText;
    std::string jpnFlag;
    std::string noPredictionFlag;
    std::string titleLine1;
    std::string titleLine2;
    std::string raceLine;
    std::string shortDescription;
    std::string classOrNameText;
    std::string menuCaption;
};

// Decodes one header line (CP932) into its display texts.
RaceHeader DecodeHeader(std::string_view line);

std::string AbbreviateRaceName(std::string_view name);
std::string ClassOrName(std::string_view abbr, std::string_view gradeCodeText, std::string_view jpn,
                        std::string_view classText, std::string_view ageText);

} // namespace zv
