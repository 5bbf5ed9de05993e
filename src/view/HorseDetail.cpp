/*
 * Turns one horse line into the texts of the horse detail window: profile fields, record count
 * quadruples summed from count groups, and up to five past-run grid rows. The line-level
 * BuildHorseDetail fills the profile in order and returns as soon as a prize or running-style
 * field fails to parse as a whole number. Only after those pass does it fill the record counts and
 * past runs. The other overload finds the line and profile text for one entry of a RaceView and
 * forwards to it. Grid headers are built once into static arrays.
 */
#include "view/HorseDetail.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

#include <algorithm>

namespace zv {
namespace {

// pastRunRow treats a venue name equal to this as "no run" and leaves that row unfilled.
constexpr std::string_view kNoVenue = "----";

// Four counts of one record group, in the order CountQuadruple takes them.
struct Counts {
    int c[4] = {0, 0, 0, 0};
};

// A group's counts are read leniently: a field that is not a number counts as 0, unlike the strict
// reads in BuildHorseDetail.
Counts group(std::string_view line, int g) {
    Counts counts;
    for (int i = 0; i < 4; ++i)
        counts.c[i] = ToIntOrZero(Field(line, HorseRecord::recordCount(g, i)));
    return counts;
}

// Element-wise sum, used to merge two groups into one total: turf is groups 2 and 3, which are
// also shown alone as right- and left-handed.
Counts operator+(Counts a, const Counts& b) {
    for (int i = 0; i < 4; ++i)
        a.c[i] += b.c[i];
    return a;
}

std::string quadruple(const Counts& counts) {
    return CountQuadruple(counts.c[0], counts.c[1], counts.c[2], counts.c[3]);
}

// Yen amounts in units of 10,000: the decimal number without its last four digits.
std::string tenThousands(long long yen) {
    const std::string digits = DropLast(std::to_string(yen), 4);
    // Amounts under 10,000 leave no digits after dropping four, so 5000 yields "0万円" rather than
    // "万円".
    return (digits.empty() ? std::string("0") : digits) + ZV_SJ("万円");
}

bool isListedCourse(const std::string& venue) {
    // The names are converted to CP932 once, so they compare equal to the venue texts built from
    // the line.
    static const std::vector<std::string> courses = [] {
        std::vector<std::string> list;
        for (const char* name :
             {"札幌", "函館", "福島", "新潟", "東京", "中山", "中京", "京都", "阪神", "小倉"})
            list.push_back(toCp932(name));
        return list;
    }();
    // A venue not in this list gives its row the OtherCourse class.
    return std::find(courses.begin(), courses.end(), venue) != courses.end();
}

std::string rightAligned2(std::string_view field) {
    // The field is parsed and printed again, so "05" becomes " 5" and a field read as 0 becomes "
    // 0". The callers test for that text to blank a cell.
    return PadLeft(std::to_string(ToIntOrZero(field)), 2);
}

// Builds the grid row of run k, with k counted from 0 for the last run. Cells 1 to 16 line up with
// PastRunGridHeaders; cell 0 is left empty for the row header.
PastRunGridRow pastRunRow(std::string_view line, int k) {
    PastRunGridRow row;
    const auto f = [line, k](FieldPos pos) {
        return std::string(Field(line, PastRun::at(k, pos)));
    };
    const auto trimmed = [line, k](FieldPos pos) {
        return TrimmedField(line, PastRun::at(k, pos));
    };
    const std::string venue = VenueName(f(PastRun::venueCode));
    // Without a run the row keeps filled false and every cell empty.
    if (venue == kNoVenue)
        return row;
    row.filled = true;
    auto& c = row.cells;
    const std::string date = f(PastRun::raceDate);
    // The date cell is the venue name followed by three two-character slices of the date field
    // joined by slashes.
    c[1] = venue + std::string(Field(date, 3, 2)) + "/" + std::string(Field(date, 5, 2)) + "/" +
           std::string(Field(date, 7, 2));
    c[2] = trimmed(PastRun::raceName);
    c[3] = ClassGradeText(f(PastRun::classCode), f(PastRun::gradeCode));
    // A class text of "0万" means no class, so the cell is left empty.
    if (c[3] == ZV_SJ("0万"))
        c[3].clear();
    const std::string surface = f(PastRun::surfaceCode);
    // The jump flag overrides the surface code, and an unknown surface code gives no surface text.
    const std::string surfaceText = f(PastRun::jumpFlag) == "1" ? ZV_SJ("障")
                                    : surface == "1"            ? ZV_SJ("芝")
                                    : surface == "0"            ? ZV_SJ("ダ")
                                                                : std::string();
    c[4] = surfaceText + f(PastRun::distance) + "M" + GoingText(f(PastRun::goingCode));
    c[5] = f(PastRun::timeMinutes) + "." + f(PastRun::timeSeconds) + "." + f(PastRun::timeTenths);
    // All time fields blank leave " .  . ". That counts as no time: the cell is cleared, the
    // margin is skipped and the row gets the NoTime class.
    if (c[5] == " .  . ")
        c[5].clear();
    c[6] = rightAligned2(f(PastRun::runnerCount)) + ZV_SJ("頭");
    if (c[6] == ZV_SJ(" 0頭"))
        c[6].clear();
    c[7] = rightAligned2(f(PastRun::popularity)) + ZV_SJ("人");
    if (c[7] == ZV_SJ(" 0人"))
        c[7].clear();
    else if (c[7] == ZV_SJ("34人"))
        c[7] = ZV_SJ("取消");
    else if (c[7] == ZV_SJ("35人"))
        c[7] = ZV_SJ("除外");
    const std::string finishNumber = rightAligned2(f(PastRun::finishPosition));
    c[8] = finishNumber + ZV_SJ("着");
    // A finish of 0 leaves the cell empty; a number AbnormalFinishText has a word for shows that
    // word instead of "…着".
    if (finishNumber == " 0")
        c[8].clear();
    else if (const std::string& word = AbnormalFinishText(ToIntOrZero(finishNumber)); !word.empty())
        c[8] = word;
    c[9] = trimmed(PastRun::jockeyName);
    const std::string weight = f(PastRun::weightKg) + "." + f(PastRun::weightTenths);
    // A blank weight leaves cell 10 empty; weight rule code "02" puts an "H" before the weight.
    if (weight != "  . ")
        c[10] = (f(PastRun::weightRuleCode) == "02" ? "H" : "") + weight;
    const std::string early = f(PastRun::earlySeconds) + "." + f(PastRun::earlyTenths);
    const std::string late = f(PastRun::lateSeconds) + "." + f(PastRun::lateTenths);
    // Early and late parts are each dropped when blank, so a late part alone gives the pace text
    // followed directly by it, and an early part alone keeps its trailing "-".
    c[11] = PaceText(f(PastRun::paceCode)) + (early == "  . " ? "" : early + "-") +
            (late == "  . " ? "" : late);
    // Passing positions are the four corner marks and the straight text, right-aligned in one HTML
    // paragraph.
    c[12] = "<P ALIGN=\"right\">";
    for (FieldPos corner : {PastRun::corner1, PastRun::corner2, PastRun::corner3, PastRun::corner4})
        c[12] += PositionMark(f(corner));
    c[12] += StraightText(f(PastRun::straightCode)) + "</P>";
    c[13] = f(PastRun::bodyWeight) + "k";
    if (c[13] == "   k")
        c[13].clear();
    c[14] = rightAligned2(f(PastRun::horseNumber)) + ZV_SJ("番");
    if (c[14] == ZV_SJ(" 0番"))
        c[14].clear();
    // The margin is shown only for a run with a time. 998 is shown as 0, and a winner's margin is
    // negated, so 5 becomes -5 before FormatTenths. The winner test fails when the finish cell
    // holds an abnormal-finish word.
    if (!c[5].empty()) {
        int margin = ToIntOrZero(f(PastRun::margin));
        if (margin == 998)
            margin = 0;
        if (c[8] == ZV_SJ(" 1着"))
            margin = -margin;
        c[15] = FormatTenths(margin);
    }
    c[16] = trimmed(PastRun::otherHorseName);
    // An unlisted course takes precedence over a missing time when choosing the row class.
    row.rowClass = !isListedCourse(venue) ? PastRunRowClass::OtherCourse
                   : c[5].empty()         ? PastRunRowClass::NoTime
                                          : PastRunRowClass::Normal;
    return row;
}

} // namespace

// Each count is padded to 3 characters: (1, 0, 12, 3) gives "  1  0 12  3".
std::string CountQuadruple(int wins, int seconds, int thirds, int unplaced) {
    std::string text;
    for (int count : {wins, seconds, thirds, unplaced})
        text += PadLeft(std::to_string(count), 3);
    return text;
}

std::string SpacedProfileText(const std::string& profileText) {
    constexpr size_t kSexAgeWidth = 6;
    // The text is returned as is when it has nothing after byte 6, or when a blank at byte 5 or 6
    // already separates sex and age from the coat.
    if (profileText.size() <= kSexAgeWidth || profileText[kSexAgeWidth - 1] == ' ' ||
        profileText[kSexAgeWidth] == ' ')
        return profileText;
    // A longer sex and age than 6 bytes never occurs; were it to, it is not cut in a character.
    size_t at = 0;
    // Steps through whole characters, a lead byte taking two bytes. If byte 6 falls inside a
    // two-byte character, at reaches 7 and the text is returned unchanged rather than split.
    while (at < kSexAgeWidth)
        at += isLeadByte(static_cast<unsigned char>(profileText[at])) ? 2 : 1;
    if (at != kSexAgeWidth)
        return profileText;
    return profileText.substr(0, kSexAgeWidth) + ' ' + profileText.substr(kSexAgeWidth);
}

HorseDetail BuildHorseDetail(std::string_view line, const std::string& profileText) {
    HorseDetail detail;
    HorseProfile& profile = detail.profile;
    HorseRecordCounts& record = detail.record;
    // Every count starts at the zero quadruple, so a detail returned early with an error still
    // shows zeros.
    const std::string zero = CountQuadruple(0, 0, 0, 0);
    for (std::string* count : {&record.overall, &record.turf, &record.dirt, &record.turfHeavy,
                               &record.dirtHeavy, &record.turfRight, &record.turfLeft,
                               &record.dirtRight, &record.dirtLeft, &record.straight})
        *count = zero;
    record.turfByDistance.fill(zero);
    record.dirtByDistance.fill(zero);

    // A failed parse stores the message the user sees in detail.error and returns false; each
    // caller then returns at once, leaving the later fields empty and no rows filled.
    const auto strict = [&](FieldPos pos, int& value) {
        const std::string_view text = Field(line, pos);
        if (TryToInt(text, value))
            return true;
        detail.error = InvalidIntegerMessage(text);
        return false;
    };

    profile.sexAgeCoat = SpacedProfileText(profileText);
    profile.entryMark = EntryMarkText(Field(line, HorseRecord::entryMarkCode));
    profile.breedingRegion = BreedingRegionText(Field(line, HorseRecord::breedingRegionCode));
    profile.breeder = TrimmedField(line, HorseRecord::breederName);
    profile.owner = TrimmedField(line, HorseRecord::ownerName);
    profile.trainer = TrimmedField(line, HorseRecord::trainerName) +
                      TrainerCentreText(Field(line, HorseRecord::trainerCentreCode));
    int prizeA = 0, prizeB = 0, mainPrize = 0;
    // Both prizes must parse before the total is set; the sum is taken as long long so two large
    // ints cannot overflow.
    if (!strict(HorseRecord::prizeA, prizeA) || !strict(HorseRecord::prizeB, prizeB))
        return detail;
    profile.totalPrize = tenThousands(static_cast<long long>(prizeA) + prizeB);
    if (!strict(HorseRecord::mainPrize, mainPrize))
        return detail;
    profile.mainPrize = tenThousands(mainPrize);
    profile.sire = TrimmedField(line, HorseRecord::sireName);
    profile.dam = TrimmedField(line, HorseRecord::damName);
    profile.damSire = TrimmedField(line, HorseRecord::damSireName);
    profile.damDam = TrimmedField(line, HorseRecord::damDamName);

    // Group 1 holds the running-style counts and, unlike the other groups, is parsed strictly:
    // counts 2, 1, 0, 0 give "逃2 先1 差0 追0".
    int style[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!strict(HorseRecord::recordCount(1, i), style[i]))
            return detail;
    profile.runningStyles = ZV_SJ("逃") + std::to_string(style[0]) + ZV_SJ(" 先") +
                            std::to_string(style[1]) + ZV_SJ(" 差") + std::to_string(style[2]) +
                            ZV_SJ(" 追") + std::to_string(style[3]);

    record.overall = CountQuadruple(ToIntOrZero(Field(line, HorseRecord::wins)),
                                    ToIntOrZero(Field(line, HorseRecord::seconds)),
                                    ToIntOrZero(Field(line, HorseRecord::thirds)),
                                    ToIntOrZero(Field(line, HorseRecord::unplaced)));
    record.turf = quadruple(group(line, 2) + group(line, 3));
    record.dirt = quadruple(group(line, 4) + group(line, 5));
    record.turfHeavy = quadruple(group(line, 10) + group(line, 11));
    record.dirtHeavy = quadruple(group(line, 14) + group(line, 15));
    record.turfRight = quadruple(group(line, 2));
    record.turfLeft = quadruple(group(line, 3));
    record.dirtRight = quadruple(group(line, 4));
    record.dirtLeft = quadruple(group(line, 5));
    record.straight = quadruple(group(line, 6));
    // Distance brackets come from groups 20 to 27 on turf and 28 to 35 on dirt, one per array
    // slot.
    for (size_t i = 0; i < record.turfByDistance.size(); ++i) {
        record.turfByDistance[i] = quadruple(group(line, 20 + static_cast<int>(i)));
        record.dirtByDistance[i] = quadruple(group(line, 28 + static_cast<int>(i)));
    }

    // Run r (1 = last run) goes to row index kPastRunGridRows - r: r = 1 lands at index 4, r = 5
    // at index 0.
    for (int r = 1; r <= HorseRecord::pastRunCount; ++r)
        detail.rows[static_cast<size_t>(kPastRunGridRows - r)] = pastRunRow(line, r - 1);
    return detail;
}

HorseDetail BuildHorseDetail(const RaceDay& day, const RaceView& view, int entryIndex) {
    // When the race's lines cannot be read or the index is past them, the line stays empty. A
    // missing grid row likewise gives an empty profile text, and the line-level builder is still
    // called.
    const Result<RunnerLineSet> runners = RunnerLines(day, view.raceIndex);
    const auto i = static_cast<size_t>(entryIndex);
    std::string_view line;
    if (runners && i < runners->horseLines.size())
        line = runners->horseLines[i];
    const std::string profile = i < view.rows.size() ? view.rows[i].profileText : std::string();
    return BuildHorseDetail(line, profile);
}

// Numbers come from positions in the evaluation's entries, like the chart legend's names.
std::vector<std::string> HorseListItems(const RaceView& view) {
    std::vector<std::string> items;
    int number = 0;
    for (const RunnerEvaluation& entry : view.evaluation.entries)
        items.push_back(PadLeft(std::to_string(++number), 2) + " " + entry.horseName);
    return items;
}

const std::array<std::string, kPastRunGridColumns>& PastRunGridHeaders() {
    static const std::array<std::string, kPastRunGridColumns> headers = [] {
        std::array<std::string, kPastRunGridColumns> h;
        // Seventeen headers, the first empty over the row-header column, converted to CP932 once
        // on the first call.
        const char* names[] = {"",         "開催日", "レース", "条件", "距離",      "タイム",
                               "頭数",     "人気",   "着順",   "騎手", "斤量",      "ペース/F",
                               "通過順位", "体重",   "馬番",   "着差", "1（2）着馬"};
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = toCp932(names[i]);
        return h;
    }();
    return headers;
}

const std::array<std::string, kPastRunGridRows>& PastRunGridRowHeaders() {
    // Row headers run from the oldest run to the last one, matching the index order of
    // HorseDetail::rows.
    static const std::array<std::string, kPastRunGridRows> headers{
        toCp932("5走前"), toCp932("4走前"), toCp932("3走前"), toCp932("2走前"), toCp932("1走前")};
    return headers;
}

} // namespace zv
