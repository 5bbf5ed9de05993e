#pragma once
// Where the development chart places the runners of a race. The plane runs 0 to 11 both ways:
// across, one band per running style (逃げ at the left, the front of the field, then 先行, 差し,
// 追込, and a last band for horses without a style), each runner moved within its band by its
// distance change; up, the ZV index. The window only draws what is worked out here.

#include "eval/RaceEvaluation.h"
#include "view/RaceView.h"

#include <string>
#include <vector>

namespace zv {

// One runner on the plane.
struct ChartPoint {
    int horseNumber = 0;
    double x = 0; // across: running style band, moved by the distance change
    double y = 0; // up: ZV index
    // The text mark shown with "展開パターンで表示" (CP932): the horse number, and its distance
    // change when it has one ("5 短縮").
    std::string markText;

    bool operator==(const ChartPoint&) const = default;
};

// A running style band across the plane: its caption (CP932), its extent and the style's colour.
struct ChartBand {
    std::string caption;
    double from = 0;
    double to = 0;
    Colour colour = kBlack;
};

// A mark on the vertical axis: its height and the ZV index it stands for.
struct ChartTick {
    double y = 0;
    int zvIndex = 0;
};

// Every entry of the race, in horse-number order (a point per runner).
std::vector<ChartPoint> ChartPoints(const RaceEvaluation& evaluation);

// The bands in their order across: 逃げ, 先行, 差し, 追込, then "脚質不明".
const std::vector<ChartBand>& ChartStyleBands();

// The marks of the vertical axis: ZV index 0, 25, 50, 75 and 100.
const std::vector<ChartTick>& ChartIndexTicks();

// The height of a ZV index on the plane: 0 at 1, 100 at 9 (one unit per 12.5 points), kept
// within the plane.
double ChartIndexHeight(int zvIndex);

} // namespace zv
