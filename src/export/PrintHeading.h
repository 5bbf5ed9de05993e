#pragma once
// The heading printed above the race grid: the two title lines and an empty line, then, when the
// race has picks, its pattern and three lines summing up the picks panel in two or three
// columns of 32 bytes.

#include "picks/PickTexts.h"

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct PrintHeadingInput {
    std::string titleLine1;
    std::string titleLine2;
    int firstMarkedHorse = 0; // H1; 0: no picks
    int pattern = 0;          // 1 本命 … 4 大穴
    int raceNumber = 0;
    std::optional<PicksPanel> panel; // none: the panel is hidden and its texts are empty
};

// The heading's lines (CP932), in print order.
std::vector<std::string> PrintHeadingLines(const PrintHeadingInput& input);

} // namespace zv
