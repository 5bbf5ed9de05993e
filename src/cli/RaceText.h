#pragma once
// The readable terminal form of an evaluated race (zv-cli evaluate without --json).

#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <string>

namespace zv {

// Appends the race's text, in UTF-8, to `out`.
void AppendRaceText(std::string& out, const RaceDay& day, const RaceView& view);

} // namespace zv
