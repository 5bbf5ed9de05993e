#pragma once
// A reference serialisation of an evaluated race through a nlohmann document tree.

#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <nlohmann/json.hpp>

namespace zv::test {

nlohmann::json ReferenceRaceJson(const RaceDay& day, const RaceView& view);

} // namespace zv::test
