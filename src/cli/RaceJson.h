#pragma once
// The JSON form of evaluated races (zv-cli evaluate --json). All texts converted to UTF-8.

#include "cli/JsonWriter.h"
#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <string>

namespace zv {

// Writes one race object, its members in byte order of their names.
void WriteRaceJson(JsonWriter& writer, const RaceDay& day, const RaceView& view);
std::string ColourText(Colour colour); // "#RRGGBB"

} // namespace zv
