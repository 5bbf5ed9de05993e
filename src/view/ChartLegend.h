#pragma once
// The runner legend of the development chart: one colour per horse number, chosen by the race's
// number of runners, and the legend's name texts.

#include "view/RaceView.h"

#include <string>
#include <vector>

namespace zv {

inline constexpr int kLegendRows = 18;

// Colours of horses 1 … n for a race of n runners (black for all when n is below 4).
std::vector<Colour> RunnerColours(int n);

// Legend name texts: the horse number right-aligned in 2, a blank, the horse name (CP932).
std::vector<std::string> LegendNames(const RaceEvaluation& evaluation);

} // namespace zv
