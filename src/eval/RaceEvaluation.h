#pragma once
// The evaluation of one race: per-horse records and the race's pattern, marks and GAP horses.

#include "eval/CourseStatistics.h"
#include "eval/Pattern.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace zv {

// One entered horse of the evaluated race; entries stand in horse-number order.
struct RunnerEvaluation {
    // Index 0 = last run. The runs' cell texts are the race view's (PastRunText).
    std::array<int, 3> pastSurface{}; // 1 芝, 2 ダ, 3 障, 0 unknown or no run
    std::array<int, 3> pastDistance{};
    std::array<bool, 3> pastRan{};
    std::array<int, 3> pastFinish{};
    std::chrono::sys_days currentRaceDate{};
    std::array<std::chrono::sys_days, 3> pastDate{};
    int horseCode = 0;
    int rating = 0; // tenths
    int ratingRank = 0;
    double winPoints = 0, returnPoints = 0, totalPoints = 0;
    std::string runningStyle;   // 逃げ 先行 差し 追込 or empty
    std::string distanceChange; // 別ﾄﾗｯｸ 同距離 短縮 延長 or empty
    std::string typeClass;
    int oddsRank = 0;
    std::string oddsText;
    // The win odds in tenths as the odds rank compared them: the sort values of the special odds
    // texts (kScratchedOddsValue …) for "/", "*" and "-", 0 without odds. What oddsText reads as.
    int odds = 0;
    std::string weight;
    std::string jockey;
    int rIndex = 0, oIndex = 0, zvIndex = 0;
    std::string horseName;
};

struct RaceEvaluation {
    int raceIndex = -1;
    std::vector<RunnerEvaluation> entries;
    int frontRunnerCount = 0;
    CourseStatistics courseStatistics;
    bool ratingAvailable = false;
    bool oddsAvailable = false;
    bool favouritesRated = false;
    Pattern pattern = Pattern::None;
    std::array<int, 6> markedHorses{};
    std::array<std::string, 3> gapHorses{};
    bool quinellaAxis = false;
    bool trifectaAxis = false;
    bool trioAxis = false;
    bool marksShown = false;
};

} // namespace zv
