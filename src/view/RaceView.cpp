#include "view/RaceView.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextBuffer.h"
#include "dataset/TextHelpers.h"
#include "eval/CourseStatistics.h"
#include "eval/EvaluateRace.h"
#include "eval/PastPerformance.h"
#include "picks/GeneratePicks.h"
#include "picks/PickTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zv {
namespace {

using namespace std::chrono;

// A data text that is escaped where it enters a cell (the cell's own markup is not).
struct Escaped {
    std::string_view text;
};

// A whole number's decimal digits (as std::to_string gives them) without a string of their own.
class Digits {
public:
    explicit Digits(int n)
        : size_(static_cast<size_t>(std::to_chars(buf_, buf_ + sizeof buf_, n).ptr - buf_)) {}
    std::string_view view() const { return {buf_, size_}; }

private:
    char buf_[12]; // "-2147483648" is 11
    size_t size_;
};

std::string_view textOf(std::string_view part) {
    return part;
}
std::string_view textOf(const Escaped& part) {
    return part.text;
}
std::string_view textOf(const Digits& part) {
    return part.view();
}
void append(std::string& out, std::string_view part) {
    out += part;
}
void append(std::string& out, const Escaped& part) {
    AppendCellText(out, part.text);
}
void append(std::string& out, const Digits& part) {
    out += part.view();
}

bool needsEscape(std::string_view) {
    return false;
}
bool needsEscape(const Escaped& part) {
    return HasCellMarkup(part.text);
}
bool needsEscape(const Digits&) {
    return false;
}

// Writes the parts as the cell's text where it stands in its row: a cell made by a chain of +
// allocates at every step, and one appended part by part checks its room at every part. Only a
// data text that needs escaping (which lengthens it) is made first and copied in.
template <typename... Parts> void fill(GridCells& cells, GridColumn column, const Parts&... parts) {
    if ((needsEscape(parts) || ...)) {
        std::string text;
        text.reserve((textOf(parts).size() + ...));
        (append(text, parts), ...);
        cells.Set(column, text);
        return;
    }
    cells.Write(column, (textOf(parts).size() + ...), [&](char* to) {
        TextCursor at(to);
        (at.Put(textOf(parts)), ...);
    });
}

constexpr std::string_view kCentred = "<BR><P ALIGN=\"center\">";

std::optional<BracketColours> bracketColours(int bracket) {
    constexpr Colour red = 0xFF0000, blue = 0x0000FF, yellow = 0xFFFF00, green = 0x008000,
                     orange = 0xFF9900, pink = 0xFF66FF;
    switch (bracket) {
    case 1:
        return BracketColours{kBlack, kWhite};
    case 2:
        return BracketColours{kWhite, kBlack};
    case 3:
        return BracketColours{kWhite, red};
    case 4:
        return BracketColours{kWhite, blue};
    case 5:
        return BracketColours{kBlack, yellow};
    case 6:
        return BracketColours{kWhite, green};
    case 7:
        return BracketColours{kBlack, orange};
    case 8:
        return BracketColours{kBlack, pink};
    default:
        return std::nullopt;
    }
}

Colour pastRunBackground(const RunnerEvaluation& e, int run) {
    const auto i = static_cast<size_t>(run);
    if (e.pastSurface[i] == 0 || !e.pastRan[i])
        return 0xDDDDDD;
    switch (e.pastFinish[i]) {
    case 1:
        return 0xFFD6D6;
    case 2:
        return 0xFFE3C5;
    case 3:
        return 0xD5E9F4;
    default:
        return kWhite;
    }
}

// Three calendar months later; a day the target month lacks becomes its last day.
sys_days threeMonthsAfter(sys_days d) {
    const year_month_day ymd{d};
    const year_month target = year_month{ymd.year(), ymd.month()} + months{3};
    const day last = year_month_day_last{target.year(), month_day_last{target.month()}}.day();
    return sys_days{target / std::min(ymd.day(), last)};
}

// A break of more than three months between run `run` and the next more recent start.
bool layoffBefore(const RunnerEvaluation& e, int run) {
    const auto i = static_cast<size_t>(run);
    const sys_days next = run == 0 ? e.currentRaceDate : e.pastDate[i - 1];
    // Three calendar months are 89 to 92 days, so only a gap in between needs the calendar
    // (which costs more than the rest of the row's colours together).
    const auto gap = (next - e.pastDate[i]).count();
    if (gap <= 89)
        return false;
    if (gap > 92)
        return true;
    return threeMonthsAfter(e.pastDate[i]) < next;
}

// The profile line's sex and age, then coat colour, each padded to 6 bytes (a longer one stays
// whole), written straight into the row's text.
void fillProfile(std::string& profile, std::string_view sex, const Digits& age,
                 std::string_view coatColour) {
    constexpr size_t kWidth = 6;
    const size_t coatStart = std::max(sex.size() + age.view().size(), kWidth);
    profile.assign(coatStart + std::max(coatColour.size(), kWidth), ' ');
    TextCursor sexAge(profile.data());
    sexAge.Put(sex);
    sexAge.Put(age.view());
    TextCursor(profile.data() + coatStart).Put(coatColour);
}

// A top-four rank shows its index in bold red and the rank itself in bold. Each look is written
// whole: the markup's lengths are then known where the cell is written.
void fillIndexCell(GridCells& cells, GridColumn column, int index, int rank,
                   std::string_view valueText) {
    if (rank <= 4)
        fill(cells, column, kCentred, "<FONT COLOR=\"#FF0000\"><B>", Digits(index),
             "</B></FONT><BR>(", valueText, ")</P>");
    else
        fill(cells, column, kCentred, Digits(index), "<BR>(", valueText, ")</P>");
}

void fillRankCell(GridCells& cells, GridColumn column, int rank) {
    static const std::string& unit = ZV_SJ("位");
    if (rank <= 4)
        fill(cells, column, kCentred, "<B>", Digits(rank), unit, "</B></P>");
    else
        fill(cells, column, kCentred, Digits(rank), unit, "</P>");
}

// A race's runners as their lines give them, before the race is evaluated.
struct RaceRunners {
    std::vector<RunnerEvaluation> entries; // horse-number order
    std::vector<GridRow> rows;             // horse-number order, their own cells filled
    int frontRunners = 0;
};

// Reads each runner's past performance, weight, jockey and rating, and fills the cells of its
// row that need no evaluation. An error carries the place of the line it was found in.
std::optional<Error> readRunners(RaceRunners& out, const RaceDay& day, int race,
                                 const RunnerLineSet& lines, const RaceViewOptions& options) {
    const std::string_view headerLine = day.headerLines.at(static_cast<size_t>(race));
    const sys_days today = options.today.value_or(floor<days>(system_clock::now()));
    const int n = static_cast<int>(lines.entryLines.size());
    out.entries.reserve(static_cast<size_t>(n));
    out.rows.resize(static_cast<size_t>(n));
    PastRunTexts pastRunTexts; // each runner's in turn
    for (int k = 1; k <= n; ++k) {
        const std::string_view entry = lines.entryLines[static_cast<size_t>(k - 1)];
        const std::string_view horse = lines.horseLines[static_cast<size_t>(k - 1)];
        GridRow& row = out.rows[static_cast<size_t>(k - 1)];
        row.horseNumber = k;

        const size_t line = static_cast<size_t>(lines.firstEntry + k - 1);
        auto runner = [&] {
            return ", race " + std::to_string(race) + " horse " + std::to_string(k);
        };
        // The places only go into an error's message, so they are made when there is one: the
        // pass is run again for it, without history (which cannot cause the error).
        // Filled where it stays: a runner's record is large, and moving it cost more than a little.
        RunnerEvaluation& e = out.entries.emplace_back();
        if (auto error = FillPastPerformance(e, horse, headerLine, options.history, today,
                                             options.gridCells ? &pastRunTexts : nullptr, {}, {})) {
            const auto placed = BuildPastPerformance(
                horse, headerLine, {}, today, nullptr, LinePlace(kHorseFileName, line) + runner(),
                LinePlace(kHeaderFileName, static_cast<size_t>(race)) + ", race " +
                    std::to_string(race));
            return placed ? std::move(*error) : placed.error();
        }

        const std::string_view weightField = Field(entry, EntryRecord::weightCarried);
        int weightTenths = 0;
        if (!TryToInt(weightField, weightTenths))
            return At(Error{ErrorCode::InvalidNumber, InvalidIntegerMessage(weightField)},
                      LinePlace(kEntryFileName, line) + runner() + ", " +
                          FieldPlace("weightCarried", EntryRecord::weightCarried));
        e.weight = FormatTenths(weightTenths);
        e.jockey = TrimmedField(entry, EntryRecord::jockeyShortName);
        if (e.runningStyle == ZV_SJ("逃げ"))
            ++out.frontRunners;
        e.rating = ToIntOrZero(Field(entry, EntryRecord::rating));

        const std::string_view bracket = Field(entry, EntryRecord::bracketNumber);
        row.bracketColours = bracketColours(ToIntOrZero(bracket));
        row.bracketText.assign(bracket);
        for (int run = 0; run < 3; ++run) {
            const size_t slot = *PastRunSlot(PastRunColumn(run));
            row.pastRunBackground[slot] = pastRunBackground(e, run);
            row.layoffBorder[slot] = layoffBefore(e, run);
        }
        if (!options.gridCells)
            continue;
        // The row's text is made in one piece: the past runs, as long as they are, and room for
        // the other cells, which are rarely longer than this together.
        constexpr size_t kOtherCellsRoom = 512;
        row.cells.Reserve(kOtherCellsRoom + pastRunTexts.Bytes());
        // Data texts are escaped where they enter a cell; the cell's own markup stays as it is.
        fill(row.cells, GridColumn::Bracket, kCentred, Escaped{bracket}, "</P>");
        const Digits number(k);
        fill(row.cells, GridColumn::HorseNumber, kCentred, number, "</P>");
        const std::string& sex = SexText(Field(entry, EntryRecord::sexCode));
        const Digits age(ToIntOrZero(Field(entry, EntryRecord::age)));
        fill(row.cells, GridColumn::Name, sex, age, ZV_SJ("歳"),
             "<BR><font color=\"#0000FF\"><A HREF=\"", number, "\">",
             Escaped{TrimView(Field(entry, EntryRecord::horseName))}, "</A></font><BR>", e.weight,
             " ", Escaped{TrimView(Field(entry, EntryRecord::weightLineName))});
        fillProfile(row.profileText, sex, age,
                    CoatColourText(Field(horse, HorseRecord::coatColourCode)));
        for (int run = 2; run >= 0; --run) // left to right
            row.cells.Set(PastRunColumn(run), pastRunTexts[run]);
    }
    return std::nullopt;
}

// Evaluates the race and completes its view: the index, rank and mark cells, the sort values and
// the picks. The view has one return, so it is made where the caller receives it.
Result<RaceView> evaluatedView(const RaceDay& day, int race, const RaceViewOptions& options,
                               RaceRunners&& runners, CourseStatisticsLoad&& statistics,
                               const std::vector<int>* publicRanks = nullptr) {
    const RaceHeader& header = day.headers.at(static_cast<size_t>(race));
    std::vector<std::string> notices;
    if (statistics.invalidLine)
        notices.push_back(statistics.invalidLine->message);
    if (statistics.unreadableFolder)
        notices.push_back(*statistics.unreadableFolder);

    // The evaluation is made in its place in the view, and the view in its place in the result:
    // a race's evaluation and rows are large, and each move of them costs.
    const std::optional<std::string_view> odds = OddsFor(day, race);
    // Ranks entered for a race without odds: its O cells have no price to show.
    const bool unpriced = publicRanks && !odds;
    Result<RaceView> result(
        RaceView{.raceIndex = race,
                 .evaluation = EvaluateRace(race, std::move(runners.entries), odds, header,
                                            std::move(statistics.statistics), publicRanks),
                 .rows = std::move(runners.rows),
                 .picks = {},
                 .panel = {},
                 .picksDetail = {},
                 .notices = std::move(notices)});
    RaceView& view = *result;
    RaceEvaluation& ev = view.evaluation;
    ev.frontRunnerCount = runners.frontRunners;

    if (ev.ratingAvailable && ev.oddsAvailable) {
        for (GridRow& row : view.rows) {
            const RunnerEvaluation& e = ev.entries[static_cast<size_t>(row.horseNumber - 1)];
            if (options.gridCells) {
                const bool scratched = e.oddsText == "/";
                const TenthsText rating(e.rating);
                const std::string_view ratingText = scratched       ? ZV_SJ("取消")
                                                    : e.rating != 0 ? rating.view()
                                                                    : "-";
                fillIndexCell(row.cells, GridColumn::RIndex, e.rIndex, e.ratingRank, ratingText);
                fillRankCell(row.cells, GridColumn::RatingRank, e.ratingRank);
                fillIndexCell(row.cells, GridColumn::OIndex, e.oIndex, e.oddsRank,
                              scratched  ? ZV_SJ("取消")
                              : unpriced ? std::string_view("-")
                                         : std::string_view(e.oddsText));
                fillRankCell(row.cells, GridColumn::OddsRank, e.oddsRank);
                fill(row.cells, GridColumn::ZvIndex, kCentred, "<FONT COLOR=\"#006699\"><B>",
                     Digits(e.zvIndex), "</B></FONT></P>");
            }
            SortRow& s = row.sortRow;
            s.markValue = MarkValue(MarkPosition(ev, row.horseNumber));
            s.rating = e.rating;
            s.ratingRank = e.ratingRank;
            s.rIndex = e.rIndex;
            s.odds = e.odds;
            s.oddsRank = e.oddsRank;
            s.oIndex = e.oIndex;
            s.zvIndex = e.zvIndex;
        }
    }

    if (ev.marksShown) {
        for (int p = 1; p <= kMarkCount; ++p) {
            const int h = ev.markedHorses[static_cast<size_t>(p - 1)];
            if (h >= 1 && h <= static_cast<int>(view.rows.size())) {
                GridRow& row = view.rows[static_cast<size_t>(h - 1)];
                row.markPosition = p;
                if (options.gridCells)
                    fill(row.cells, GridColumn::Mark, kCentred, MarkText(p), "</P>");
            }
        }
    } else {
        ev.markedHorses.fill(0);
    }
    for (GridRow& row : view.rows) {
        row.sortRow.horseNumber = row.horseNumber;
        row.sortRow.weight = ev.entries[static_cast<size_t>(row.horseNumber - 1)].weight;
    }

    const int raceNumber = ToIntOrZero(header.raceNumberText);
    const PicksInput picksInput = PicksInputOf(ev);
    view.picks = GeneratePicks(picksInput, raceNumber);
    view.panel = MakePicksPanel(picksInput, view.picks, raceNumber);
    view.picksDetail = PicksDetailLines(view.picks, raceNumber);
    return result;
}

} // namespace

Result<RaceView> RaceViewWithPublicRanks(const RaceDay& day, const RaceView& delivered,
                                         const std::vector<int>& publicRanks) {
    if (!ArePublicRanks(publicRanks, delivered.rows.size()) ||
        delivered.evaluation.entries.size() != delivered.rows.size())
        return Error{ErrorCode::InvalidData, ZV_SJ("人気の数が出走頭数と合いません。")};
    // The runners as read stay; only what the evaluation derives is made again.
    RaceRunners runners{delivered.evaluation.entries, delivered.rows,
                        delivered.evaluation.frontRunnerCount};
    for (GridRow& row : runners.rows) {
        for (GridColumn column : {GridColumn::RIndex, GridColumn::RatingRank, GridColumn::OIndex,
                                  GridColumn::OddsRank, GridColumn::ZvIndex, GridColumn::Mark})
            row.cells.Set(column, {});
        row.markPosition = 0;
        row.sortRow = {};
    }
    CourseStatisticsLoad statistics;
    statistics.statistics = delivered.evaluation.courseStatistics;
    return evaluatedView(day, delivered.raceIndex, RaceViewOptions{}, std::move(runners),
                         std::move(statistics), &publicRanks);
}

PicksInput PicksInputOf(const RaceEvaluation& ev) {
    return {ev.pattern,      ev.markedHorses, ev.quinellaAxis,
            ev.trifectaAxis, ev.trioAxis,     ev.marksShown};
}

Result<RaceView> BuildRaceView(const RaceDay& day, int race, const RaceViewOptions& options) {
    const auto lines = RunnerLines(day, race);
    if (!lines)
        return lines.error();
    RaceRunners runners;
    if (auto error = readRunners(runners, day, race, *lines, options))
        return std::move(*error);
    const RaceHeader& header = day.headers.at(static_cast<size_t>(race));
    auto statistics = LoadCourseStatistics(
        options.programFolder, header.venueName, header.trackText, runners.frontRunners,
        header.courseText, header.distanceText, options.statisticsFiles);
    if (!statistics)
        return statistics.error();
    return evaluatedView(day, race, options, std::move(runners), std::move(*statistics));
}

} // namespace zv
