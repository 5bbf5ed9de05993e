#pragma once
// The JSON form of an evaluated race (zv-cli evaluate --json). All texts converted to UTF-8.

#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <nlohmann/json.hpp>

namespace zv {

nlohmann::json HeaderJson(const RaceHeader& header);
nlohmann::json RaceJson(const RaceDay& day, const RaceView& view);
std::string ColourText(Colour colour); // "#RRGGBB"

} // namespace zv
