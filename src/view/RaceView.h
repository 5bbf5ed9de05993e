#pragma once
// Everything showing one race derives: the evaluation, the grid's cell texts and colours, the
// sort table, the row orders of the sort modes, the picks and their texts. The race grid, the
// batch, the exports and zv-cli all ask this one function, so they cannot disagree.

#include "dataset/RaceDay.h"
#include "dataset/Result.h"
#include "eval/CourseStatistics.h"
#include "eval/PastPerformance.h"
#include "eval/RaceEvaluation.h"
#include "picks/PickSet.h"
#include "picks/PickTexts.h"
#include "picks/PicksInput.h"
#include "view/GridCells.h"
#include "view/GridColumn.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

using Colour = std::uint32_t; // 0xRRGGBB
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

struct BracketColours {
    Colour font;
    Colour background;
};

// One row of the sort table: horse number, mark value, weight text, rating, rating rank, R index,
// odds in tenths, odds rank, O index, ZV index.
struct SortRow {
    int horseNumber = 0;
    int markValue = 0;
    std::string weight;
    int rating = 0;
    int ratingRank = 0;
    int rIndex = 0;
    int odds = 0;
    int oddsRank = 0;
    int oIndex = 0;
    int zvIndex = 0;
};

struct GridRow {
    int horseNumber = 0;
    GridCells cells;                              // CP932 HTML subset, by GridColumn
    std::optional<BracketColours> bracketColours; // Bracket column; none: default colours
    std::array<Colour, 3> pastRunBackground{};    // by PastRunSlot
    std::array<bool, 3> layoffBorder{};           // by PastRunSlot
    std::string profileText;
    SortRow sortRow;
    // The values behind the Bracket and Mark cells, for whoever needs them without markup.
    std::string bracketText; // the bracket number as the entry line holds it (CP932)
    int markPosition = 0;    // 1 to 6 (◎ … ×) when the mark is shown, else 0

    std::string_view cell(GridColumn column) const { return cells[column]; }
};

// The text of a row's past run (0 = last run), as its cell shows it.
inline std::string_view PastRunText(const GridRow& row, int run) {
    return row.cell(PastRunColumn(run));
}

// Sort modes of the race grid, by their numbers.
enum class SortMode {
    Bracket = 0,
    HorseNumber = 1,
    Weight = 2,
    RIndex = 6,
    Rating = 66,
    RatingRank = 7,
    OIndex = 8,
    Odds = 88,
    OddsRank = 9,
    ZvIndex = 10,
    Mark = 11,
};
enum class SortDirection { Ascending, Descending };

struct RaceViewOptions {
    std::string programFolder; // holds Data/ with the course statistics files
    HistoryLookup history;     // may be empty
    // Stands in for the date of a past run without one; the system date when not set.
    std::optional<std::chrono::sys_days> today;
    // When set, each course statistics file is read once and kept here for the later races of
    // the walk (the caller owns it); when not, every race reads its file afresh.
    StatisticsFileCache* statisticsFiles = nullptr;
    // The grid's cell texts, the past runs' among them. A reader of the evaluation alone (zv-cli's
    // text) leaves them out: their markup is a third of the cost of a race. The rows' numbers,
    // colours and sort values are there either way.
    bool gridCells = true;
};

// The options of a walk over a day's races: the given ones, with each course statistics file
// read once for the walk unless the caller already keeps the files.
class DayWalkOptions {
public:
    explicit DayWalkOptions(RaceViewOptions options) : options_(std::move(options)) {
        if (!options_.statisticsFiles)
            options_.statisticsFiles = &files_;
    }
    // The options point at this object's files.
    DayWalkOptions(const DayWalkOptions&) = delete;
    DayWalkOptions& operator=(const DayWalkOptions&) = delete;

    RaceViewOptions& options() { return options_; }

private:
    StatisticsFileCache files_;
    RaceViewOptions options_;
};

struct RaceView {
    int raceIndex = -1;
    // The runners' past-run texts are in the rows' cells (PastRunText), not in the evaluation.
    RaceEvaluation evaluation;
    std::vector<GridRow> rows; // horse-number order
    PickSet picks;
    std::optional<PicksPanel> panel;      // none when the race shows no marks
    std::vector<std::string> picksDetail; // lines of the picks detail text
    // Messages to show once while the race is still shown (a malformed statistics line, an
    // unreadable statistics folder).
    std::vector<std::string> notices;
};

// What ShowRace computes for race r of the loaded day. An error (a runner count or a weight that
// is not a number, a malformed course statistics file) carries the exact message for the user.
Result<RaceView> BuildRaceView(const RaceDay& day, int race, const RaceViewOptions& options);

// The view of a shown race with the popularity ranks the user entered (horse-number order, each
// from 1 to the runner count) standing in for its odds ranks: the index, rank and mark cells,
// the sort values, the picks and their texts follow the evaluation with those ranks; the rows'
// other cells stay as delivered. An error when the ranks do not fit the race.
Result<RaceView> RaceViewWithPublicRanks(const RaceDay& day, const RaceView& delivered,
                                         const std::vector<int>& publicRanks);

// What the picks are made from, as the evaluation decided it.
PicksInput PicksInputOf(const RaceEvaluation& ev);

// The status text of a sort mode ("R指数でソート", …), empty for modes 0 and 1.
std::string SortModeStatusText(SortMode mode);

// The header-click transition: the new mode and direction, or none when the click changes nothing.
struct SortChoice {
    SortMode mode;
    SortDirection direction;
};
std::optional<SortChoice> SortChoiceForHeader(GridColumn column, SortMode current,
                                              bool favouritesRated);

// The column whose header carries the sort indicator when a race is shown while `mode` is current:
// the column numbered like the mode, none for 66 and 88.
std::optional<GridColumn> ShowIndicatorColumn(SortMode mode);

// The direction a mode is re-applied with when a race is shown while it is current.
SortDirection ShowDirection(SortMode mode);

// Row order (horse numbers) after applying `mode` in `direction` to rows in `currentOrder`.
std::vector<int> ApplySortMode(const std::vector<GridRow>& rows,
                               const std::vector<int>& currentOrder, SortMode mode,
                               SortDirection direction);

} // namespace zv
