#include "view/DevelopmentChart.h"

#include "dataset/Cp932.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

RunnerEvaluation runner(const char* style, const char* change, int zvIndex) {
    RunnerEvaluation r;
    r.runningStyle = toCp932(style);
    r.distanceChange = toCp932(change);
    r.zvIndex = zvIndex;
    return r;
}

TEST(DevelopmentChartTest, EveryRunnerPlacedByStyleDistanceChangeAndIndex) {
    struct Case {
        const char* style;
        const char* change;
        int zvIndex;
        double x, y;
        const char* mark; // UTF-8
    };
    const Case cases[] = {
        {"逃げ", "同距離", 110, 2.0, 9.8, "1 同距離"},
        {"先行", "短縮", 55, 3.5, 5.4, "2 短縮"},      // a shorter race: nearer the front
        {"差し", "延長", 6, 6.5, 1.48, "3 延長"},      // a longer race: further back
        {"追込", "別ﾄﾗｯｸ", 100, 8.0, 9.0, "4 別ﾄﾗｯｸ"}, // no comparable distance: the middle
        {"", "", 50, 10.0, 5.0, "5"},                  // no valid past run: the last band
        {"差し", "延長", 6, 6.8, 1.48, "6 延長"},      // the same spot as horse 3: set apart
        {"差し", "延長", 6, 6.2, 1.48, "7 延長"},      // and the next one to the other side
        {"", "短縮", 0, 9.5, 1.0, "8 短縮"},           // no index (a race without ratings): bottom
    };
    RaceEvaluation ev;
    for (const Case& c : cases)
        ev.entries.push_back(runner(c.style, c.change, c.zvIndex));
    const std::vector<ChartPoint> points = ChartPoints(ev);
    ASSERT_EQ(points.size(), std::size(cases));
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(points[i].horseNumber, static_cast<int>(i + 1));
        EXPECT_DOUBLE_EQ(points[i].x, cases[i].x);
        EXPECT_DOUBLE_EQ(points[i].y, cases[i].y);
        EXPECT_EQ(points[i].markText, toCp932(cases[i].mark));
    }
}

TEST(DevelopmentChartTest, PointsStayInTheirBandAndOnThePlane) {
    const char* styles[] = {"逃げ", "先行", "差し", "追込", ""};
    const char* changes[] = {"短縮", "同距離", "延長", "別ﾄﾗｯｸ", ""};
    const std::vector<ChartBand>& bands = ChartStyleBands();
    ASSERT_EQ(bands.size(), 5u);
    EXPECT_EQ(bands[0].caption, toCp932("逃げ"));
    EXPECT_EQ(bands[0].colour, 0xFF3333u);
    EXPECT_EQ(bands[3].caption, toCp932("追込"));
    EXPECT_EQ(bands[4].caption, toCp932("脚質不明"));
    for (size_t s = 0; s < std::size(styles); ++s)
        for (const char* change : changes)
            for (int zv : {0, 6, 49, 110}) {
                RaceEvaluation ev;
                ev.entries.push_back(runner(styles[s], change, zv));
                const ChartPoint p = ChartPoints(ev).front();
                SCOPED_TRACE(std::string(styles[s]) + change + std::to_string(zv));
                EXPECT_GT(p.x, bands[s].from);
                EXPECT_LT(p.x, bands[s].to);
                EXPECT_GE(p.y, 1.0);
                EXPECT_LE(p.y, 10.0);
            }
    // The vertical axis' marks stand where the indices they name are placed.
    for (const ChartTick& tick : ChartIndexTicks())
        EXPECT_DOUBLE_EQ(tick.y, ChartIndexHeight(tick.zvIndex));
    EXPECT_EQ(ChartIndexTicks().back().zvIndex, 100);
}

} // namespace
} // namespace zv
