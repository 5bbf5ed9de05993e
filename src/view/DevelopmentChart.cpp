#include "view/DevelopmentChart.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zv {
namespace {

constexpr double kBandWidth = 2;
constexpr double kFirstBand = 1;
// A shorter race than the last run tends to put a horse nearer the front, a longer one further
// back: half a band's width either way, so the move stays inside the band.
constexpr double kDistanceMove = 0.5;
// Runners that would land on the same spot (same style, distance change and ZV index) are set
// apart by this much, alternately right and left, so each square stays visible.
constexpr double kSpread = 0.3;
constexpr double kIndexPerUnit = 12.5;

// The band of a running style: 0 逃げ … 3 追込, 4 none.
size_t bandOf(const std::string& style) {
    static const std::string* const styles[] = {&ZV_SJ("逃げ"), &ZV_SJ("先行"), &ZV_SJ("差し"),
                                                &ZV_SJ("追込")};
    for (size_t i = 0; i < std::size(styles); ++i)
        if (style == *styles[i])
            return i;
    return std::size(styles);
}

double distanceMove(const std::string& change) {
    if (change == ZV_SJ("短縮"))
        return -kDistanceMove;
    if (change == ZV_SJ("延長"))
        return kDistanceMove;
    return 0; // 同距離, 別ﾄﾗｯｸ (no comparable distance) or no past run
}

} // namespace

double ChartIndexHeight(int zvIndex) {
    return std::clamp(1 + zvIndex / kIndexPerUnit, 0.5, 10.5);
}

std::vector<ChartPoint> ChartPoints(const RaceEvaluation& evaluation) {
    std::vector<ChartPoint> points;
    points.reserve(evaluation.entries.size());
    std::map<std::pair<double, double>, int> taken;
    int number = 0;
    for (const RunnerEvaluation& entry : evaluation.entries) {
        ++number;
        const size_t band = bandOf(entry.runningStyle);
        double x = kFirstBand + kBandWidth * (static_cast<double>(band) + 0.5) +
                   distanceMove(entry.distanceChange);
        const double y = ChartIndexHeight(entry.zvIndex);
        const int before = taken[{x, y}]++;
        if (before > 0)
            x += kSpread * ((before + 1) / 2) * (before % 2 == 1 ? 1 : -1);
        std::string mark = std::to_string(number);
        if (!entry.distanceChange.empty())
            mark += " " + entry.distanceChange;
        points.push_back({number, x, y, std::move(mark)});
    }
    return points;
}

const std::vector<ChartBand>& ChartStyleBands() {
    // The styles' colours are those of their coloured texts.
    static const std::vector<ChartBand> bands = [] {
        const std::pair<const char*, Colour> styles[] = {{"逃げ", 0xFF3333},
                                                         {"先行", 0x0066FF},
                                                         {"差し", 0xFF6600},
                                                         {"追込", 0x339900},
                                                         {"脚質不明", 0x999999}};
        std::vector<ChartBand> made;
        double from = kFirstBand;
        for (const auto& [caption, colour] : styles) {
            made.push_back({toCp932(caption), from, from + kBandWidth, colour});
            from += kBandWidth;
        }
        return made;
    }();
    return bands;
}

const std::vector<ChartTick>& ChartIndexTicks() {
    static const std::vector<ChartTick> ticks = [] {
        std::vector<ChartTick> made;
        for (int zv = 0; zv <= 100; zv += 25)
            made.push_back({ChartIndexHeight(zv), zv});
        return made;
    }();
    return ticks;
}

} // namespace zv
