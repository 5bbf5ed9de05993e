/*
 * Turns one fixed-width race header line into the captions and titles the program shows for that
 * race. DecodeHeader reads the header fields, maps their codes to text through lookup helpers, and
 * builds every text of a RaceHeader from those pieces. AbbreviateRaceName shortens the race name
 * for the narrower texts. ClassOrName chooses between the shortened name with its grade and an
 * age-and-class text.
 */
#include "dataset/RaceHeader.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

namespace zv {

std::string AbbreviateRaceName(std::string_view name) {
    // The steps run in order, each over the result of the ones before, so several words shrink in
    // turn: "チャレンジカップ" becomes "CC". The searched words are converted with toCp932 so they match
    // the name's bytes.
    static const std::pair<std::string, std::string> kSteps[] = {
        {toCp932("ロイヤル"), toCp932("Ｒ")}, {toCp932("ジュベナイルF"), "JF"},
        {toCp932("チャンピオンS"), "CS"},     {toCp932("チャレンジ"), "C"},
        {toCp932("レーシング"), "R"},         {toCp932("ステークス"), "S"},
        {toCp932("トロフィー"), "T"},         {toCp932("カップ"), "C"},
        {toCp932("２歳"), toCp932("2歳")},
    };
    std::string s(name);
    for (const auto& [from, to] : kSteps)
        s = ReplaceAll(s, from, to);
    return s;
}

std::string ClassOrName(std::string_view abbr, std::string_view gradeCodeText, std::string_view jpn,
                        std::string_view classText, std::string_view ageText) {
    // A race with a name uses its shortened name plus any grade text: "(G1)", or "(Jpn(G1))" when
    // the Jpn flag is "1".
    if (!abbr.empty()) {
        std::string s(abbr);
        if (!gradeCodeText.empty()) {
            const std::string g = Trim(gradeCodeText);
            s += jpn == "1" ? "(Jpn(" + g + "))" : "(" + g + ")";
        }
        return s;
    }
    // Without a name, an age text equal to a table entry is replaced by its short form; any other
    // age text is kept as it stands.
    static const std::pair<std::string, std::string> kAges[] = {
        {toCp932("サラ2歳"), toCp932("2歳")},
        {toCp932("サラ3歳"), toCp932("3歳")},
        {toCp932("サラ3歳以上"), toCp932("3歳上")},
        {toCp932("サラ4歳以上"), toCp932("4歳上")},
    };
    std::string s(ageText);
    for (const auto& [from, to] : kAges)
        if (ageText == from)
            s = to;
    // "万" in the class text (e.g. 1000万) marks a prize-money class: "…万下".
    const std::string& man = ZV_SJ("万");
    // Removing every "万" and comparing the result tells whether the class text contains it.
    const bool prizeClass = ReplaceAll(classText, man, "") != classText;
    s += classText;
    if (prizeClass)
        s += ZV_SJ("下");
    return s;
}

RaceHeader DecodeHeader(std::string_view h) {
    namespace H = HeaderRecord;
    RaceHeader r;
    const std::string year(Field(h, H::raceYear)), month(Field(h, H::raceMonth)),
        dayOfMonth(Field(h, H::raceDay));
    const std::string weekday = WeekdayText(Field(h, H::weekdayCode));
    const std::string raceNumber(Field(h, H::raceNumber));

    r.dateText = year + "/" + month + "/" + dayOfMonth + weekday;
    r.dateDigits = year + month + dayOfMonth;
    r.venueName = VenueName(Field(h, H::venueCode));
    r.meetingText = NoLeadingZeros(Field(h, H::meetingNumber)) + ZV_SJ("回") + r.venueName +
                    NoLeadingZeros(Field(h, H::meetingDay)) + ZV_SJ("日目");
    r.raceNumberText = raceNumber;
    r.runnerCountText = std::string(Field(h, H::runnerCount));
    r.trackText = TrackText(Field(h, H::jumpFlag), Field(h, H::surfaceCode));
    r.courseText = CourseText(Field(h, H::courseCode));
    r.distanceText = std::string(Field(h, H::distance));
    r.classText = ClassText(Field(h, H::classCode));
    r.jpnFlag = std::string(Field(h, H::jpnFlag));
    r.noPredictionFlag = std::string(Field(h, H::noPredictionFlag));

    const std::string name = TrimmedField(h, H::raceName);
    const std::string abbr = AbbreviateRaceName(name);
    const std::string age = AgeClassText(Field(h, H::ageClassCode));
    const std::string weight = WeightRuleText(Field(h, H::weightRuleCode));
    const std::string grade = GradeText(Field(h, H::gradeCode));

    std::string suffix;
    // GradeText's results are compared with a trailing blank. Only these three grades get a grade
    // text of their own and a suffix; any other race shows its class text as its grade.
    if (grade == "G1 " || grade == "G2 " || grade == "G3 ") {
        const std::string g = Trim(grade);
        r.gradeText = r.jpnFlag == "1" ? "Jpn(" + g + ")" : g;
        suffix = r.gradeText + " ";
    } else {
        r.gradeText = r.classText;
    }

    std::string edition;
    // A missing or non-numeric edition number reads as 0, so such a race shows only its shortened
    // name; a race with neither number nor name shows no edition part.
    const int n = ToIntOrZero(Field(h, H::editionNumber));
    if (n >= 1)
        edition =
            ZV_SJ("　第") + std::to_string(n) + ZV_SJ("回　") + abbr + " (" + Trim(suffix) + ")";
    else if (!name.empty())
        edition = ZV_SJ("　") + abbr;

    r.titleLine1 = r.meetingText + NoLeadingZeros(raceNumber) + "R" + edition + ZV_SJ("  発走") +
                   std::string(Field(h, H::startTime));
    r.titleLine2 = year + ZV_SJ("年") + NoLeadingZeros(month) + ZV_SJ("月") + dayOfMonth +
                   ZV_SJ("日") + weekday + " " + age + r.classText +
                   DesignationText(Field(h, H::designationCode)) +
                   ConditionText(Field(h, H::conditionCode)) + " " + weight + " " + r.trackText +
                   DirectionText(Field(h, H::directionCode)) + r.courseText +
                   CourseLetterText(Field(h, H::courseLetterCode)) + r.distanceText + "m " +
                   NoLeadingZeros(r.runnerCountText) + ZV_SJ("頭");
    r.raceLine = r.venueName + raceNumber + "R " + age + " " + r.classText + " " + weight + " " +
                 abbr + " " + suffix;
    r.shortDescription = age + " " + r.classText + " " + weight + " " + abbr + " " + suffix;
    r.menuCaption =
        r.venueName + raceNumber + "R " + age + " " + r.classText + " " + name + " " + suffix;
    // The grade passed on is GradeText's raw result, blanks included, which ClassOrName trims.
    r.classOrNameText = ClassOrName(abbr, grade, r.jpnFlag, r.classText, age);
    return r;
}

} // namespace zv
