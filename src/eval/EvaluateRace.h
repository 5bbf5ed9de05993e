#pragma once
// Ranks the runners of one race by rating and by win odds, scores them from the point tables and
// derives the race's pattern, marks, GAP horses and axis flags.

#include "dataset/RaceHeader.h"
#include "eval/RaceEvaluation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int kMarkCount = 6;

// Sort values that put the special odds texts after every real odds value.
inline constexpr int kScratchedOddsValue = 99999; // "/"
inline constexpr int kStarOddsValue = 99998;      // "*"
inline constexpr int kDashOddsValue = 99997;      // "-"

// Mark position 1 to 6: "◎", "○", "▲", "△", "×", "×" (UTF-8); "" for any other position.
const char* MarkSymbol(int position);
// The same in CP932, as the race's cells carry it; empty for any other position.
const std::string& MarkText(int position);
// Mark position 1 to 6: 10 down to 5; 0 for an unmarked horse (position 0) or any other position.
int MarkValue(int position);
// The mark position (1 to 6) of a horse in `markedHorses`, 0 when it carries none.
int MarkPosition(const RaceEvaluation& evaluation, int horseNumber);

// Entries whose running style is "逃げ".
int FrontRunnerCount(const std::vector<RunnerEvaluation>& entries);

struct AxisFlags {
    bool quinella = false;
    bool trifecta = false;
    bool trio = false;
};
// The axis flags of a race from its pattern and the two best ZV indices; none in a 本命 race.
AxisFlags AxisFlagsFor(Pattern pattern, int bestZv, int secondZv);

// Whether marks, pattern and picks are to be shown: not a newcomer race, the six favourites all
// rated, horse 1 has an odds rank, ratings and odds available, and no no-prediction flag.
bool MarksShown(const RaceEvaluation& evaluation, const RaceHeader& header);

// Evaluates race `raceIndex` from its entries in horse-number order (rating and horseName set).
// `oddsLine` is the race's odds record, given only when its race key is the race's; without it
// the race is evaluated without odds. `header` gives the class text and the no-prediction flag.
// The course statistics play no part: the evaluation carries `courseStatistics` as given ("0.0"
// everywhere when none are).
//
// `publicRanks` (horse-number order, every one from 1 to the runner count) are popularity ranks
// the user entered: they stand in for the odds ranks wherever the evaluation reads them (the odds
// order, the O index, the pattern's leading set, the favourites rated, the GAP horses, the ZV
// order's ties, the marks). A condition on an odds value reads the delivered odds of the horse
// the ranks put there; without delivered odds the favourite's price is unknown, so the race is
// never 本命, and the top-rated horse counts as well backed only when it is ranked first. The
// odds texts stay as delivered.
RaceEvaluation EvaluateRace(int raceIndex, std::vector<RunnerEvaluation> entries,
                            std::optional<std::string_view> oddsLine, const RaceHeader& header,
                            CourseStatistics&& courseStatistics = {},
                            const std::vector<int>* publicRanks = nullptr);

// Whether `ranks` can stand in for the odds ranks of a race of `runners`: one rank from 1 to
// `runners` per runner.
bool ArePublicRanks(const std::vector<int>& ranks, size_t runners);

} // namespace zv
