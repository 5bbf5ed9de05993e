#pragma once
// The expected running style of a horse (逃げ, 先行, 差し, 追込) from the last-corner positions of
// its two most recent valid runs, the distance change against its most recent valid run, and the
// short text that combines both for the newsletter table. All texts are CP932.

#include <string>
#include <string_view>

namespace zv {

// A `corner4` field as a running-style corner code: 0 when it gives no usable position (not a
// number, or 30 to 39, which mark falls, scratchings and the like), the value less 40 for the
// greyed codes of 40 and above, else the value as it stands.
int NormalizedCornerCode(std::string_view corner4);

// Collects the two most recent usable corner codes while the past runs are walked from the most
// recent one; only valid runs (finishing position above 0) are fed.
class CornerCodes {
public:
    void Feed(int normalizedCode);
    int first() const { return first_; }
    int second() const { return second_; }

private:
    int first_ = 0;
    int second_ = 0;
};

// "逃げ", "先行", "差し", "追込", or empty when the first code gives no position. The texts are
// kept for the whole run.
std::string_view RunningStyle(int firstCode, int secondCode);

// "別ﾄﾗｯｸ", "同距離", "短縮", "延長", or empty when the run's surface is unknown while the race's
// differs from it. The texts are kept for the whole run.
std::string_view DistanceChange(int raceDistance, int runDistance, std::string_view raceSurface,
                                std::string_view runSurface);

// The font colour of a style ("#FF3333" for 逃げ …); empty for any other text.
std::string RunningStyleColour(std::string_view style);

// The newsletter table's development-pattern cell: the coloured style, "・" and the distance
// change in full-width form; either part alone when the other is empty.
std::string DevelopmentPatternText(std::string_view style, std::string_view distanceChange);

} // namespace zv
