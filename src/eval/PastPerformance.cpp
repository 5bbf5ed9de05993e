#include "eval/PastPerformance.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextBuffer.h"
#include "dataset/TextHelpers.h"
#include "eval/RunningStyle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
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

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (year >= 1): H. Hinnant's
// days_from_civil, the conversion std::chrono does, without its checks and types.
constexpr int daysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400; // year >= 0 here
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int>(dayOfEra) - 719468;
}
static_assert(daysFromCivil(1970, 1, 1) == 0 && daysFromCivil(2000, 3, 1) == 11017 &&
              daysFromCivil(1, 1, 1) == -719162);

constexpr unsigned daysInMonth(int year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<sys_days> ParseDate(std::string_view yyyymmdd) {
    // Three runs and the race a runner, some thousands of dates a day.
    if (yyyymmdd.size() != 8)
        return std::nullopt;
    static_assert(std::endian::native == std::endian::little);
    // The eight bytes as one word, each checked to be a digit and paired with its neighbour by
    // arithmetic on all of them at once (the first byte is the word's lowest).
    std::uint64_t word;
    std::memcpy(&word, yyyymmdd.data(), 8);
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0, kZeros = 0x3030303030303030;
    if ((word & kHighNibbles) != kZeros || ((word + 0x0606060606060606) & kHighNibbles) != kZeros)
        return std::nullopt; // a byte outside '0'..'9'
    const std::uint64_t digits = word - kZeros;
    // Each 16-bit lane's low byte becomes first digit * 10 + second: YY YY MM DD.
    const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    const auto pair = [&](int i) { return static_cast<unsigned>(pairs >> (16 * i) & 0xFF); };
    const int year = static_cast<int>(pair(0) * 100 + pair(1));
    const unsigned month = pair(2);
    const unsigned day = pair(3);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return sys_days{std::chrono::days{daysFromCivil(year, month, day)}};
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

// " 0" before the unit reads "--": no finish (or no field size) recorded. At most
// kIntRoom + unit bytes.
[[gnu::always_inline]] inline void putCount(TextCursor& out, int n, std::string_view unit) {
    if (n == 0) {
        out.Put("--");
    } else {
        if (n >= 0 && n < 10)
            out.Put(' ');
        out.PutInt(n);
    }
    out.Put(unit);
}

// At most kIntRoom + 7 + unit bytes. Positions 31 to 35 record a fall, a disqualification, a
// pulled-up horse, a scratching or an exclusion, not a place: the cell says which, as the horse
// detail does, in the same four bytes as a place and its 着.
[[gnu::always_inline]] inline void putFinish(TextCursor& out, int position, std::string_view unit) {
    if (const std::string& abnormal = AbnormalFinishText(position); !abnormal.empty()) {
        out.Put(abnormal);
        return;
    }
    const bool bold = position >= 1 && position <= 3;
    if (bold)
        out.Put("<B>");
    putCount(out, position, unit);
    if (bold)
        out.Put("</B>");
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

// The number a class text reads as. A text in CP932 (its first byte above ASCII) reads as none
// without the full reading.
int classNumber(std::string_view classText) {
    if (classText.empty() || static_cast<unsigned char>(classText[0]) >= 0x80)
        return 0;
    return ToIntOrZero(classText);
}

RaceLabel raceLabel(std::string_view classCode, std::string_view gradeCode,
                    std::string_view shortName, std::string_view venueCode, char (&number)[12]) {
    std::string_view classText;
    int value = 0; // what classText reads as
    const char named = classCode.size() == 5 && classCode.starts_with("0000") ? classCode[4] : 0;
    if (named == '1') {
        classText = ZV_SJ("新馬");
    } else if (named == '2') {
        classText = ZV_SJ("未出走");
    } else if (named == '3') {
        classText = ZV_SJ("未勝利");
    } else if (named == '4') {
        classText = GradeText(gradeCode);
        value = classNumber(classText);
    } else {
        value = ToIntOrZero(Field(classCode, 1, 4));
        classText = std::string_view(
            number,
            static_cast<size_t>(std::to_chars(number, number + sizeof number, value).ptr - number));
    }
    if (classText == "0")
        classText = {};

    // The short name is a cut of the race name and keeps its blanks: only its test is trimmed.
    if (!TrimView(shortName).empty())
        return {shortName, IsCentralVenue(venueCode) ? classText : std::string_view()};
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

// The mark of a two-digit corner code, kept in a slot of fixed size: a cell writes four of them,
// and a copy of the whole slot costs less than one of the mark's own length.
struct KeptMark {
    static constexpr size_t kRoom = 32;
    char text[kRoom];
    size_t size;
    bool fits;  // the mark is kept: it is at most kRoom bytes (the longest, a greyed circled
                // number, is 31)
    bool blank; // nothing but blanks

    // Writes the mark; up to kRoom bytes are written, which the caller reserves.
    void PutTo(TextCursor& at) const {
        std::memcpy(at.At(), text, kRoom);
        at = TextCursor(at.At() + size);
    }
};

const std::array<KeptMark, 100>& KeptPositionMarks() {
    static const auto marks = [] {
        std::array<KeptMark, 100> made{};
        const std::array<std::string, 100>& texts = TwoDigitPositionMarks();
        for (size_t n = 0; n < made.size(); ++n) {
            made[n].fits = texts[n].size() <= KeptMark::kRoom;
            made[n].size = std::min(texts[n].size(), KeptMark::kRoom);
            texts[n].copy(made[n].text, made[n].size);
            made[n].blank = TrimView(texts[n]).empty();
        }
        return made;
    }();
    return marks;
}

// What the pass over a horse's runs has read of a run already: its venue name and track text as
// the tables give them, its finish and distance as numbers.
struct RunRead {
    std::string_view venueName;
    std::string_view trackText;
    int finish = 0;
    int distance = 0;
};

RunRead readRun(std::string_view run) {
    return {VenueName(Field(run, PastRun::venueCode)),
            TrackText(Field(run, PastRun::jumpFlag), Field(run, PastRun::surfaceCode)),
            ToIntOrZero(Field(run, PastRun::finishPosition)),
            ToIntOrZero(Field(run, PastRun::distance))};
}

// Appends the cell of the run whose block is `run`.
void appendPastRunCell(TextBuffer& cell, std::string_view run, const RunRead& read,
                       std::string_view historyText) {
    auto field = [&](FieldPos f) { return Field(run, f); };
    const std::string_view date = field(PastRun::raceDate);
    constexpr size_t kIntRoom = TextCursor::kIntRoom;
    static const std::string& finishUnit = ZV_SJ("着");
    static const std::string& countUnit = ZV_SJ("頭");

    // The cell is written into one buffer, each part padded where it stands: a chain of
    // temporaries per part was most of the cost of evaluating a race. Each stretch between
    // escapes reserves room for the most it can write and is written through a cursor.
    const size_t line1 = cell.Size();

    // Line 1: meeting, date, race label, finish and field size.
    char number[12];
    const RaceLabel label = raceLabel(field(PastRun::classCode), field(PastRun::gradeCode),
                                      field(kShortName), field(PastRun::venueCode), number);
    {
        TextCursor at(cell.Reserve(2 * kIntRoom + 4 + 7 + 10 + label.first.size() +
                                   label.second.size() + TextCursor::kPadSlack));
        const char* const line = at.At();
        at.PutInt(ToIntOrZero(field(PastRun::meetingNumber)));
        at.Put(read.venueName.substr(0, 4));
        at.PutInt(ToIntOrZero(field(PastRun::meetingDay)));
        at.PadRightFrom(line, 8);
        const char* start = at.At();
        at.Put(Field(date, 5, 2));
        at.Put('.');
        at.Put(Field(date, 7, 2));
        at.PadRightFrom(start, 7);
        start = at.At();
        at.Put(label.first);
        at.Put(label.second);
        at.PadRightFrom(start, 10);
        cell.Commit(at);
    }
    // Data texts are padded first and escaped after: an entity shows one column wide.
    escapeFrom(cell, line1);
    const size_t line2 = [&] {
        TextCursor at(cell.Reserve(1 + kIntRoom + 7 + finishUnit.size() + 1 + kIntRoom +
                                   countUnit.size() + 4));
        at.Put(' ');
        putFinish(at, read.finish, finishUnit);
        at.Put('/');
        putCount(at, ToIntOrZero(field(PastRun::runnerCount)), countUnit);
        at.Put("<BR>");
        cell.Commit(at);
        return cell.Size();
    }();

    // Line 2: track and distance, time, jockey, weight carried, corner positions.
    {
        const std::string& handicapMark = HandicapMark(field(PastRun::weightRuleCode));
        TextCursor at(cell.Reserve(read.trackText.size() + kIntRoom + 2 + 6 + 1 + 7 +
                                   handicapMark.size() + 5 + TextCursor::kPadSlack));
        at.Put(read.trackText);
        at.PutInt(read.distance);
        at.Put("m ");
        char* start = at.At();
        at.Put(TrimView(field(PastRun::timeMinutes)));
        at.Put('.');
        at.Put(TrimView(field(PastRun::timeSeconds)));
        at.Put('.');
        at.Put(TrimView(field(PastRun::timeTenths)));
        at.PadLeftFrom(start, 6);
        if (std::string_view(start, static_cast<size_t>(at.At() - start)) == kNoTime)
            std::memcpy(start, "-.--.-", kNoTime.size());
        at.Put(' ');
        start = at.At();
        at.Put(TrimView(field(kShortJockey)));
        at.PadRightFrom(start, 7);
        start = at.At();
        at.Put(handicapMark);
        at.Put(field(PastRun::weightKg));
        at.Put('.');
        at.Put(field(PastRun::weightTenths));
        at.PadLeftFrom(start, 5);
        cell.Commit(at);
    }
    escapeFrom(cell, line2);

    // The corner marks are the cell's own markup (greyed positions), made of codes, not data.
    // Two-digit codes, nearly all of them, have their marks kept; any other has its own made.
    constexpr FieldPos kCorners[] = {PastRun::corner1, PastRun::corner2, PastRun::corner3,
                                     PastRun::corner4};
    static const std::array<KeptMark, 100>& keptMarks = KeptPositionMarks();
    const KeptMark* kept[4];
    std::string madeMarks[4];
    size_t marksRoom = 0;
    bool blank = true; // every mark blank: the corners show as such
    for (size_t i = 0; i < 4; ++i) {
        const std::string_view code = field(kCorners[i]);
        const int two = TwoDigitCode(code);
        kept[i] = two >= 0 && keptMarks[static_cast<size_t>(two)].fits
                      ? &keptMarks[static_cast<size_t>(two)]
                      : nullptr;
        if (kept[i]) {
            marksRoom += KeptMark::kRoom;
            blank = blank && kept[i]->blank;
        } else {
            madeMarks[i] = PositionMark(code);
            marksRoom += madeMarks[i].size();
            blank = blank && TrimView(madeMarks[i]).empty();
        }
    }
    {
        TextCursor at(
            cell.Reserve(1 + std::max(marksRoom, kNoCorners.size()) + 4 + kLine3Indent.size()));
        at.Put(' ');
        if (blank) {
            at.Put(kNoCorners);
        } else {
            for (size_t i = 0; i < 4; ++i) {
                if (kept[i])
                    kept[i]->PutTo(at);
                else
                    at.Put(madeMarks[i]);
            }
        }
        at.Put("<BR>");
        // Line 3: what the history store knew of the horse that day.
        at.Put(kLine3Indent);
        cell.Commit(at);
    }
    cell.Append(historyText);
}

} // namespace

std::string PastRunCellText(std::string_view horseLine, int k, std::string_view historyText) {
    // The run's block once; its fields are cut from it by their offsets within a run.
    const std::string_view run = RunBlock(horseLine, k);
    TextBuffer cell(512);
    appendPastRunCell(cell, run, readRun(run), historyText);
    return std::string(cell.View());
}

Result<sys_days> RecordDate(std::string_view yyyymmdd, sys_days today) {
    if (HasBlank(yyyymmdd))
        return today;
    if (auto date = ParseDate(yyyymmdd))
        return *date;
    return InvalidDate(yyyymmdd);
}

Result<RunnerEvaluation>
BuildPastPerformance(std::string_view horseLine, std::string_view headerLine,
                     const HistoryLookup& history, sys_days today, PastRunTexts* pastRunTexts,
                     const std::string& horsePlace, const std::string& headerPlace) {
    RunnerEvaluation entry;
    if (auto error = FillPastPerformance(entry, horseLine, headerLine, history, today, pastRunTexts,
                                         horsePlace, headerPlace))
        return std::move(*error);
    return entry;
}

std::optional<Error> FillPastPerformance(RunnerEvaluation& entry, std::string_view horseLine,
                                         std::string_view headerLine, const HistoryLookup& history,
                                         sys_days today, PastRunTexts* pastRunTexts,
                                         const std::string& horsePlace,
                                         const std::string& headerPlace) {
    if (pastRunTexts)
        pastRunTexts->Clear();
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
        // An older run counts only for the running style and a distance change not yet found:
        // its track and distance are read only then.
        const Track track = k <= 2 || (finish > 0 && entry.distanceChange.empty())
                                ? TrackOf(field(PastRun::jumpFlag), field(PastRun::surfaceCode))
                                : Track{};
        const int distance = track.text ? ToIntOrZero(field(PastRun::distance)) : 0;
        if (finish > 0) {
            corners.Feed(NormalizedCornerCode(field(PastRun::corner4)));
            if (entry.distanceChange.empty())
                entry.distanceChange =
                    DistanceChange(raceDistance, distance, raceSurface, *track.text);
            if (k <= 2)
                entry.pastRan[k] = true;
        }
        if (k > 2)
            continue;

        entry.pastFinish[k] = finish;
        entry.pastSurface[k] = track.surfaceNumber;
        entry.pastDistance[k] = distance;
        const std::string_view date = field(PastRun::raceDate);
        // A run's date is nearly always a valid one: read as such first, the blank date and the
        // error after.
        if (const auto runDate = ParseDate(date)) {
            entry.pastDate[k] = *runDate;
        } else {
            auto recorded = RecordDate(date, today);
            if (!recorded) {
                const FieldPos at = PastRun::at(k, PastRun::raceDate);
                static const char* const kRunNames[] = {"last run", "second-last run",
                                                        "third-last run"};
                return At(recorded.error(),
                          horsePlace + ", " +
                              FieldPlace(std::string(kRunNames[k]) + "'s raceDate", at));
            }
            entry.pastDate[k] = *recorded;
        }

        if (!pastRunTexts)
            continue;
        const std::string& venueName = VenueName(field(PastRun::venueCode));
        if (venueName != "----") {
            std::string historyText;
            if (history) {
                if (auto key = HistoryKey(date))
                    historyText = history(entry.horseCode, *key);
            }
            appendPastRunCell(pastRunTexts->Text(), run,
                              RunRead{venueName, *track.text, finish, distance}, historyText);
        }
        pastRunTexts->EndRun(k);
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
