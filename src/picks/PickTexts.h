#pragma once
// What the picks panel above the race grid and the picks detail window show, as CP932 texts.

#include "picks/PickSet.h"
#include "picks/PicksInput.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The texts of the picks panel labels by name ("lblKai0" … "lblKai12"): headings in lblKai0,
// lblKai5, lblKai10, first lines in lblKai1, lblKai6, lblKai11, second lines in lblKai2, lblKai7,
// lblKai12. Only labels the panel sets and shows are present: the 3連単 column is absent for race
// numbers below 9, and the whole map is empty when the race shows no marks (the panel is hidden).
// `raceNumber` is the header's race number read as an integer (0 when it is not a number).
std::map<std::string, std::string> PicksPanelTexts(const PicksInput& input, int raceNumber);
// The same from the picks already generated for `input` (GeneratePicks(input, raceNumber)).
std::map<std::string, std::string> PicksPanelTexts(const PicksInput& input, const PickSet& picks,
                                                   int raceNumber);

// The lines of the picks detail text for the picks of a race: the 馬連 block, then the 3連単 block
// from race number 9 on or the 3連複 block before it.
std::vector<std::string> PicksDetailLines(const PickSet& picks, int raceNumber);

// The file name proposed when the picks detail text is saved: the venue name, the two-digit race
// number and "R" that start the race line (its first seven bytes), then ".txt".
std::string ProposedPicksFileName(std::string_view raceLine);

} // namespace zv
