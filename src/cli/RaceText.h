#pragma once
// The readable terminal form of an evaluated race (zv-cli evaluate without --json).

#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <ostream>

namespace zv {

void PrintRaceText(std::ostream& out, const RaceDay& day, const RaceView& view);

} // namespace zv
