#include "eval/PastPerformance.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "eval/RunningStyle.h"

#include <algorithm>
#include <optional>

namespace zv {
namespace {

using std::chrono::sys_days;

constexpr std::string_view kLine3Indent = "      ";
constexpr std::string_view kNoCorners = "             "; // 13 blanks
constexpr std::string_view kNoTime = "    ..";
constexpr FieldPos kShortName{PastRun::raceName.pos, 6};
constexpr FieldPos kShortJockey{PastRun::jockeyName.pos, 6};

std::string_view RunField(std::string_view line, int k, FieldPos f) {
    return Field(line, PastRun::at(k, f));
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// The date as it is written for conversion: YYYY/MM/DD.
std::string SlashedDate(std::string_view yyyymmdd) {
    return std::string(Field(yyyymmdd, 1, 4)) + "/" + std::string(Field(yyyymmdd, 5, 2)) + "/" +
           std::string(Field(yyyymmdd, 7, 2));
}

std::optional<sys_days> ParseDate(std::string_view yyyymmdd) {
    if (yyyymmdd.size() != 8 || !AllDigits(yyyymmdd))
        return std::nullopt;
    const int year = ToIntOrZero(yyyymmdd.substr(0, 4));
    const int month = ToIntOrZero(yyyymmdd.substr(4, 2));
    const int day = ToIntOrZero(yyyymmdd.substr(6, 2));
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (year < 1 || !date.ok())
        return std::nullopt;
    return sys_days{date};
}

Error InvalidDate(std::string_view yyyymmdd) {
    return Error{ErrorCode::InvalidData, "'" + SlashedDate(yyyymmdd) + "' is not a valid date"};
}

// A missing byte of a cut-off line counts as a blank, as padding would have been.
bool HasBlank(std::string_view yyyymmdd) {
    return yyyymmdd.size() < 8 || yyyymmdd.find(' ') != std::string_view::npos;
}

// The history store keys a day by YYYYMMDD written in decimal, so only a date that reads back
// the same can have a row.
std::optional<int> HistoryKey(std::string_view yyyymmdd) {
    if (yyyymmdd.size() != 8 || !AllDigits(yyyymmdd) || yyyymmdd[0] == '0')
        return std::nullopt;
    return ToIntOrZero(yyyymmdd);
}

// " 0" before the unit reads "--": no finish (or no field size) recorded.
void appendCount(std::string& out, int n, const std::string& unit) {
    if (n == 0) {
        out += "--";
    } else {
        const std::string digits = std::to_string(n);
        if (digits.size() < 2)
            out += ' ';
        out += digits;
    }
    out += unit;
}

void appendFinish(std::string& out, int position) {
    const bool bold = position >= 1 && position <= 3;
    if (bold)
        out += "<B>";
    appendCount(out, position, ZV_SJ("着"));
    if (bold)
        out += "</B>";
}

// Pads what was appended since `start` with blanks to `width` bytes (never cuts).
void padFrom(std::string& out, size_t start, size_t width) {
    if (out.size() - start < width)
        out.append(width - (out.size() - start), ' ');
}

// Pads what was appended since `start` with blanks before it to `width` bytes (never cuts).
void padLeftFrom(std::string& out, size_t start, size_t width) {
    if (out.size() - start < width)
        out.insert(start, width - (out.size() - start), ' ');
}

// Escapes what was appended since `start` for the cell's markup; most texts need nothing.
void escapeFrom(std::string& out, size_t start) {
    const std::string_view appended = std::string_view(out).substr(start);
    // A plain loop: find_first_of calls memchr for every byte.
    if (std::none_of(appended.begin(), appended.end(),
                     [](char c) { return c == '&' || c == '<' || c == '>'; }))
        return;
    const std::string escaped = EscapeCellText(appended);
    out.replace(start, std::string::npos, escaped);
}

// Trim without a string of its own: blanks and control bytes off both ends.
std::string_view trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return text.substr(b, e - b);
}

bool IsCentralVenue(std::string_view venueCode) {
    return venueCode.size() == 2 && venueCode[0] == '0' && venueCode[1] >= '0' &&
           venueCode[1] <= '9';
}

} // namespace

std::string HistoryRankText(int rank) {
    const std::string text = PadLeft(std::to_string(rank), 2) + ZV_SJ("位");
    const char* colour = nullptr;
    switch (rank) {
    case 1:
        colour = "#FF0000";
        break;
    case 2:
        colour = "#FF6600";
        break;
    case 3:
        colour = "#009900";
        break;
    case 4:
        colour = "#0033FF";
        break;
    default:
        return text;
    }
    return std::string("<FONT COLOR=\"") + colour + "\">" + text + "</FONT>";
}

std::string HistoryText(const HistoryRow& row) {
    std::string ratingText;
    std::string oddsText;
    if (row.odds == "/") {
        ratingText = ZV_SJ("取消");
        oddsText = ZV_SJ("取消");
    } else {
        ratingText = FormatTenths(row.rating);
        if (ratingText == "0.0")
            ratingText = "-";
        oddsText = row.odds;
    }
    std::string text = PadLeft("(" + ratingText + ")", 8) + " ";
    text += row.rating == 0 && row.ratingRank == 1 ? " -" + ZV_SJ("位")
                                                   : HistoryRankText(row.ratingRank);
    text += PadLeft("(" + oddsText + ")", 9) + " " + HistoryRankText(row.oddsRank);
    return text;
}

std::string HistoryTextFor(const std::vector<HistoryRow>& rows, int ymd) {
    for (const HistoryRow& row : rows)
        if (row.ymd == ymd)
            return HistoryText(row);
    return {};
}

std::string PastRunRaceLabel(std::string_view classCode, std::string_view gradeCode,
                             std::string_view shortName, std::string_view venueCode) {
    std::string classText;
    if (classCode == "00001")
        classText = ZV_SJ("新馬");
    else if (classCode == "00002")
        classText = ZV_SJ("未出走");
    else if (classCode == "00003")
        classText = ZV_SJ("未勝利");
    else if (classCode == "00004")
        classText = GradeText(gradeCode);
    else
        classText = std::to_string(ToIntOrZero(Field(classCode, 1, 4)));
    if (classText == "0")
        classText.clear();

    // The short name is a cut of the race name and keeps its blanks: only its test is trimmed.
    if (!Trim(shortName).empty())
        return IsCentralVenue(venueCode) ? std::string(shortName) + classText
                                         : std::string(shortName);
    const int value = ToIntOrZero(classText);
    if (value > 99)
        return classText + ZV_SJ("万");
    if (value >= 1)
        return {};
    return classText;
}

std::string PastRunCellText(std::string_view horseLine, int k, std::string_view historyText) {
    auto field = [&](FieldPos f) { return RunField(horseLine, k, f); };
    const std::string_view date = field(PastRun::raceDate);

    // The cell is appended to one string, each part padded where it stands: a chain of
    // temporaries per part was most of the cost of evaluating a race.
    // Line 1: meeting, date, race label, finish and field size.
    std::string cell;
    cell.reserve(192 + historyText.size());
    cell += std::to_string(ToIntOrZero(field(PastRun::meetingNumber)));
    cell += std::string_view(VenueName(field(PastRun::venueCode))).substr(0, 4);
    cell += std::to_string(ToIntOrZero(field(PastRun::meetingDay)));
    padFrom(cell, 0, 8);
    size_t start = cell.size();
    cell += Field(date, 5, 2);
    cell += '.';
    cell += Field(date, 7, 2);
    padFrom(cell, start, 7);
    start = cell.size();
    cell += PastRunRaceLabel(field(PastRun::classCode), field(PastRun::gradeCode),
                             field(kShortName), field(PastRun::venueCode));
    padFrom(cell, start, 10);
    // Data texts are padded first and escaped after: an entity shows one column wide.
    escapeFrom(cell, 0);
    cell += ' ';
    appendFinish(cell, ToIntOrZero(field(PastRun::finishPosition)));
    cell += '/';
    appendCount(cell, ToIntOrZero(field(PastRun::runnerCount)), ZV_SJ("頭"));
    cell += "<BR>";

    // Line 2: track and distance, time, jockey, weight carried, corner positions.
    const size_t line2 = cell.size();
    cell += TrackText(field(PastRun::jumpFlag), field(PastRun::surfaceCode));
    cell += std::to_string(ToIntOrZero(field(PastRun::distance)));
    cell += "m ";
    start = cell.size();
    cell += trimmed(field(PastRun::timeMinutes));
    cell += '.';
    cell += trimmed(field(PastRun::timeSeconds));
    cell += '.';
    cell += trimmed(field(PastRun::timeTenths));
    padLeftFrom(cell, start, 6);
    if (std::string_view(cell).substr(start) == kNoTime)
        cell.replace(start, std::string::npos, "-.--.-");
    cell += ' ';
    start = cell.size();
    cell += trimmed(field(kShortJockey));
    padFrom(cell, start, 7);
    start = cell.size();
    cell += HandicapMark(field(PastRun::weightRuleCode));
    cell += field(PastRun::weightKg);
    cell += '.';
    cell += field(PastRun::weightTenths);
    padLeftFrom(cell, start, 5);
    escapeFrom(cell, line2);
    cell += ' ';
    // The corner marks are the cell's own markup (greyed positions), made of codes, not data.
    start = cell.size();
    for (FieldPos corner : {PastRun::corner1, PastRun::corner2, PastRun::corner3, PastRun::corner4})
        cell += PositionMark(field(corner));
    if (trimmed(std::string_view(cell).substr(start)).empty()) {
        cell.resize(start);
        cell += kNoCorners;
    }
    cell += "<BR>";

    // Line 3: what the history store knew of the horse that day.
    cell += kLine3Indent;
    cell += historyText;
    return cell;
}

Result<sys_days> RecordDate(std::string_view yyyymmdd, sys_days today) {
    if (HasBlank(yyyymmdd))
        return today;
    if (auto date = ParseDate(yyyymmdd))
        return *date;
    return InvalidDate(yyyymmdd);
}

Result<RunnerEvaluation> BuildPastPerformance(std::string_view horseLine,
                                              std::string_view headerLine,
                                              const HistoryLookup& history, sys_days today,
                                              const std::string& horsePlace,
                                              const std::string& headerPlace) {
    RunnerEvaluation entry;
    entry.horseName = TrimmedField(horseLine, HorseRecord::horseName);
    entry.horseCode = ToIntOrZero(Field(horseLine, HorseRecord::horseCode));

    const int raceDistance = ToIntOrZero(Field(headerLine, HeaderRecord::distance));
    const std::string raceSurface = TrackText(Field(headerLine, HeaderRecord::jumpFlag),
                                              Field(headerLine, HeaderRecord::surfaceCode));

    CornerCodes corners;
    for (int k = 0; k < HorseRecord::pastRunCount; ++k) {
        auto field = [&](FieldPos f) { return RunField(horseLine, k, f); };
        const int finish = ToIntOrZero(field(PastRun::finishPosition));
        const std::string surface =
            TrackText(field(PastRun::jumpFlag), field(PastRun::surfaceCode));
        const int distance = ToIntOrZero(field(PastRun::distance));

        if (finish > 0) {
            corners.Feed(NormalizedCornerCode(field(PastRun::corner4)));
            if (entry.distanceChange.empty())
                entry.distanceChange = DistanceChange(raceDistance, distance, raceSurface, surface);
            if (k <= 2)
                entry.pastRan[k] = true;
        }
        if (k > 2)
            continue;

        entry.pastFinish[k] = finish;
        entry.pastSurface[k] = SurfaceNumber(surface);
        entry.pastDistance[k] = distance;
        const std::string_view date = field(PastRun::raceDate);
        auto runDate = RecordDate(date, today);
        if (!runDate) {
            const FieldPos at = PastRun::at(k, PastRun::raceDate);
            static const char* const kRunNames[] = {"last run", "second-last run",
                                                    "third-last run"};
            return At(runDate.error(),
                      horsePlace + ", " +
                          FieldPlace(std::string(kRunNames[k]) + "'s raceDate", at));
        }
        entry.pastDate[k] = *runDate;

        if (VenueName(field(PastRun::venueCode)) == "----")
            continue;
        std::string historyText;
        if (history) {
            if (auto key = HistoryKey(date))
                historyText = history(entry.horseCode, *key);
        }
        entry.pastRunText[k] = PastRunCellText(horseLine, k, historyText);
    }

    const std::string_view raceDate = Field(headerLine, HeaderRecord::raceDate);
    const auto currentDate = ParseDate(raceDate);
    if (!currentDate)
        return At(InvalidDate(raceDate),
                  headerPlace + ", " + FieldPlace("raceDate", HeaderRecord::raceDate));
    entry.currentRaceDate = *currentDate;
    entry.runningStyle = RunningStyle(corners.first(), corners.second());
    return entry;
}

} // namespace zv
