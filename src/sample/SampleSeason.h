#pragma once
// A synthetic season: race days a week apart whose horses come back, so that later days carry
// the results of earlier ones in their horses' past runs. The winners are drawn with planted
// chances by rating rank, which a hit-rate report must find again.

#include "sample/SampleDay.h"

#include <array>
#include <string>
#include <vector>

namespace zv {

struct SeasonOptions {
    unsigned seed = 7;
    int days = 50;
    // Percent chance that the horse of rating rank r + 1 wins its race, for ranks 1 to 5; the
    // rest is shared evenly by the other runners. Season races have 8 runners or more and no
    // two runners of a race share a rating, so every rank is held by exactly one horse.
    std::array<int, 5> winPercentByRatingRank = {30, 18, 12, 9, 7};
};

// The season's days in date order, each a whole race day (data set files first, then its
// "Data/" course statistics files), as BuildSampleDay makes them.
std::vector<std::vector<SampleFile>> BuildSampleSeason(const SeasonOptions& options);

// Writes day k (1-based) into outDir + "/day" + two digits ("day01", …). On failure returns
// false with the failed step in `error`.
bool WriteSampleSeason(const std::string& outDir, const SeasonOptions& options, std::string& error);

} // namespace zv
