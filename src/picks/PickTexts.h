#pragma once
// What the picks panel above the race grid and the picks detail window show, as CP932 texts.

#include "picks/PickSet.h"
#include "picks/PicksInput.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One column of the picks panel: its heading ("馬連(ボックス) 計6点") and the two lines of horse
// numbers under it.
struct PicksColumn {
    std::string heading;
    std::string first;
    std::string second;

    bool operator==(const PicksColumn&) const = default;
};

// The picks panel above the race grid (CP932 texts): the 馬連 and 3連複 columns, and the 3連単
// column for races numbered 9 or more.
struct PicksPanel {
    PicksColumn quinella;
    PicksColumn trio;
    std::optional<PicksColumn> trifecta;

    bool operator==(const PicksPanel&) const = default;
};

// The panel of a race, or nothing when the race shows no marks (the panel is hidden).
// `raceNumber` is the header's race number read as an integer (0 when it is not a number).
std::optional<PicksPanel> MakePicksPanel(const PicksInput& input, int raceNumber);
// The same from the picks already generated for `input` (GeneratePicks(input, raceNumber)).
std::optional<PicksPanel> MakePicksPanel(const PicksInput& input, const PickSet& picks,
                                         int raceNumber);

// The lines of the picks detail text for the picks of a race: the 馬連 block, the 3連複 block and,
// from race number 9 on, the 3連単 block, each under its heading and after an empty line.
std::vector<std::string> PicksDetailLines(const PickSet& picks, int raceNumber);

// The file name proposed when the picks detail text is saved: the venue name, the two-digit race
// number and "R" that start the race line (its first seven bytes), then ".txt".
std::string ProposedPicksFileName(std::string_view raceLine);

} // namespace zv
