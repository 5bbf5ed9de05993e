#include "eval/PastPerformance.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextBuffer.h"
#include "dataset/TextHelpers.h"
#include "eval/RunningStyle.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace zv {
namespace {

using std::chrono::sys_days;

constexpr std::string_view kLine3Indent = "      ";
constexpr std::string_view kNoCorners = "             "; // 13 blanks
constexpr std::string_view kNoTime = "    ..";
constexpr FieldPos kShortName{PastRun::raceName.pos, 6};
constexpr FieldPos kShortJockey{PastRun::jockeyName.pos, 6};

// The bytes of past run k, clipped to the line: a field of it is Field(block, f) with the
// positions a run's layout gives (PastRun::at(0, f) is the first run's).
std::string_view RunBlock(std::string_view line, int k) {
    const FieldPos whole = PastRun::at(k, FieldPos{1, HorseRecord::pastRunLength});
    return Field(line, whole);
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
    // Read digit by digit: three runs and the race a runner, some thousands of dates a day.
    if (yyyymmdd.size() != 8)
        return std::nullopt;
    int digits[8];
    for (size_t i = 0; i < 8; ++i) {
        const unsigned digit = static_cast<unsigned char>(yyyymmdd[i]) - unsigned{'0'};
        if (digit > 9)
            return std::nullopt;
        digits[i] = static_cast<int>(digit);
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const auto month = static_cast<unsigned>(digits[4] * 10 + digits[5]);
    const auto day = static_cast<unsigned>(digits[6] * 10 + digits[7]);
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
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
void appendCount(TextBuffer& out, int n, const std::string& unit) {
    if (n == 0) {
        out.Append("--");
    } else {
        if (n >= 0 && n < 10)
            out.Append(' ');
        out.AppendInt(n);
    }
    out.Append(unit);
}

void appendFinish(TextBuffer& out, int position) {
    const bool bold = position >= 1 && position <= 3;
    if (bold)
        out.Append("<B>");
    appendCount(out, position, ZV_SJ("着"));
    if (bold)
        out.Append("</B>");
}

// Escapes what was written since `start` for the cell's markup; most texts need nothing.
void escapeFrom(TextBuffer& out, size_t start) {
    const std::string_view written = out.From(start);
    if (!HasCellMarkup(written))
        return;
    out.ReplaceFrom(start, EscapeCellText(written));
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

namespace {

// A race label as its two pieces, the second possibly empty; a class number is written into
// `number`, which must outlive them. The cell appends the pieces: no string per label.
struct RaceLabel {
    std::string_view first;
    std::string_view second;
};

RaceLabel raceLabel(std::string_view classCode, std::string_view gradeCode,
                    std::string_view shortName, std::string_view venueCode, char (&number)[12]) {
    std::string_view classText;
    if (classCode == "00001")
        classText = ZV_SJ("新馬");
    else if (classCode == "00002")
        classText = ZV_SJ("未出走");
    else if (classCode == "00003")
        classText = ZV_SJ("未勝利");
    else if (classCode == "00004")
        classText = GradeText(gradeCode);
    else
        classText = std::string_view(
            number, static_cast<size_t>(std::to_chars(number, number + sizeof number,
                                                      ToIntOrZero(Field(classCode, 1, 4)))
                                            .ptr -
                                        number));
    if (classText == "0")
        classText = {};

    // The short name is a cut of the race name and keeps its blanks: only its test is trimmed.
    if (!TrimView(shortName).empty())
        return {shortName, IsCentralVenue(venueCode) ? classText : std::string_view()};
    const int value = ToIntOrZero(classText);
    if (value > 99)
        return {classText, ZV_SJ("万")};
    if (value >= 1)
        return {};
    return {classText, {}};
}

} // namespace

std::string PastRunRaceLabel(std::string_view classCode, std::string_view gradeCode,
                             std::string_view shortName, std::string_view venueCode) {
    char number[12];
    const RaceLabel label = raceLabel(classCode, gradeCode, shortName, venueCode, number);
    std::string text(label.first);
    text += label.second;
    return text;
}

namespace {

// The cell of the run whose block is `run`, with its venue name and track text as the tables give
// them (the pass over a horse's runs has them already).
std::string pastRunCell(std::string_view run, std::string_view venueName,
                        std::string_view trackText, std::string_view historyText) {
    auto field = [&](FieldPos f) { return Field(run, f); };
    const std::string_view date = field(PastRun::raceDate);

    // The cell is written into one buffer, each part padded where it stands: a chain of
    // temporaries per part was most of the cost of evaluating a race. The buffer is the thread's
    // scratch, copied out at the cell's size: a buffer of its own per cell cost an allocation and
    // a clearing of its whole room.
    thread_local TextBuffer scratch(512);
    TextBuffer& cell = scratch;
    cell.Clear();
    // Line 1: meeting, date, race label, finish and field size.
    cell.AppendInt(ToIntOrZero(field(PastRun::meetingNumber)));
    cell.Append(venueName.substr(0, 4));
    cell.AppendInt(ToIntOrZero(field(PastRun::meetingDay)));
    cell.PadRightFrom(0, 8);
    size_t start = cell.Size();
    cell.Append(Field(date, 5, 2));
    cell.Append('.');
    cell.Append(Field(date, 7, 2));
    cell.PadRightFrom(start, 7);
    start = cell.Size();
    char number[12];
    const RaceLabel label = raceLabel(field(PastRun::classCode), field(PastRun::gradeCode),
                                      field(kShortName), field(PastRun::venueCode), number);
    cell.Append(label.first);
    cell.Append(label.second);
    cell.PadRightFrom(start, 10);
    // Data texts are padded first and escaped after: an entity shows one column wide.
    escapeFrom(cell, 0);
    cell.Append(' ');
    appendFinish(cell, ToIntOrZero(field(PastRun::finishPosition)));
    cell.Append('/');
    appendCount(cell, ToIntOrZero(field(PastRun::runnerCount)), ZV_SJ("頭"));
    cell.Append("<BR>");

    // Line 2: track and distance, time, jockey, weight carried, corner positions.
    const size_t line2 = cell.Size();
    cell.Append(trackText);
    cell.AppendInt(ToIntOrZero(field(PastRun::distance)));
    cell.Append("m ");
    start = cell.Size();
    cell.Append(TrimView(field(PastRun::timeMinutes)));
    cell.Append('.');
    cell.Append(TrimView(field(PastRun::timeSeconds)));
    cell.Append('.');
    cell.Append(TrimView(field(PastRun::timeTenths)));
    cell.PadLeftFrom(start, 6);
    if (cell.From(start) == kNoTime)
        cell.ReplaceFrom(start, "-.--.-");
    cell.Append(' ');
    start = cell.Size();
    cell.Append(TrimView(field(kShortJockey)));
    cell.PadRightFrom(start, 7);
    start = cell.Size();
    cell.Append(HandicapMark(field(PastRun::weightRuleCode)));
    cell.Append(field(PastRun::weightKg));
    cell.Append('.');
    cell.Append(field(PastRun::weightTenths));
    cell.PadLeftFrom(start, 5);
    escapeFrom(cell, line2);
    cell.Append(' ');
    // The corner marks are the cell's own markup (greyed positions), made of codes, not data.
    start = cell.Size();
    for (FieldPos corner :
         {PastRun::corner1, PastRun::corner2, PastRun::corner3, PastRun::corner4}) {
        const std::string_view code = field(corner);
        if (const std::string* mark = KeptPositionMark(code))
            cell.Append(*mark);
        else
            cell.Append(PositionMark(code));
    }
    if (TrimView(cell.From(start)).empty()) {
        cell.Truncate(start);
        cell.Append(kNoCorners);
    }
    cell.Append("<BR>");

    // Line 3: what the history store knew of the horse that day.
    cell.Append(kLine3Indent);
    cell.Append(historyText);
    return std::string(cell.View());
}

} // namespace

std::string PastRunCellText(std::string_view horseLine, int k, std::string_view historyText) {
    // The run's block once; its fields are cut from it by their offsets within a run.
    const std::string_view run = RunBlock(horseLine, k);
    return pastRunCell(run, VenueName(Field(run, PastRun::venueCode)),
                       TrackText(Field(run, PastRun::jumpFlag), Field(run, PastRun::surfaceCode)),
                       historyText);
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
    if (auto error = FillPastPerformance(entry, horseLine, headerLine, history, today, true,
                                         horsePlace, headerPlace))
        return std::move(*error);
    return entry;
}

std::optional<Error> FillPastPerformance(RunnerEvaluation& entry, std::string_view horseLine,
                                         std::string_view headerLine, const HistoryLookup& history,
                                         sys_days today, bool pastRunTexts,
                                         const std::string& horsePlace,
                                         const std::string& headerPlace) {
    entry.horseName = TrimmedField(horseLine, HorseRecord::horseName);
    entry.horseCode = ToIntOrZero(Field(horseLine, HorseRecord::horseCode));

    const int raceDistance = ToIntOrZero(Field(headerLine, HeaderRecord::distance));
    const std::string& raceSurface = TrackText(Field(headerLine, HeaderRecord::jumpFlag),
                                               Field(headerLine, HeaderRecord::surfaceCode));

    CornerCodes corners;
    for (int k = 0; k < HorseRecord::pastRunCount; ++k) {
        const std::string_view run = RunBlock(horseLine, k);
        auto field = [&](FieldPos f) { return Field(run, f); };
        const int finish = ToIntOrZero(field(PastRun::finishPosition));
        const std::string& surface =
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

        if (!pastRunTexts)
            continue;
        const std::string& venueName = VenueName(field(PastRun::venueCode));
        if (venueName == "----")
            continue;
        std::string historyText;
        if (history) {
            if (auto key = HistoryKey(date))
                historyText = history(entry.horseCode, *key);
        }
        entry.pastRunText[k] = pastRunCell(run, venueName, surface, historyText);
    }

    const std::string_view raceDate = Field(headerLine, HeaderRecord::raceDate);
    const auto currentDate = ParseDate(raceDate);
    if (!currentDate)
        return At(InvalidDate(raceDate),
                  headerPlace + ", " + FieldPlace("raceDate", HeaderRecord::raceDate));
    entry.currentRaceDate = *currentDate;
    entry.runningStyle = RunningStyle(corners.first(), corners.second());
    return std::nullopt;
}

} // namespace zv
