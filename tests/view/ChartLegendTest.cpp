/*
 * Checks the legend's runner colour lists for several field sizes and the legend's numbered horse
 * names.
 */
#include "view/ChartLegend.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ChartLegendTest, RunnerColoursByRunnerCount) {
    struct Case {
        int n;
        std::vector<Colour> colours;
    };
    // Below four runners every colour is the same, and each listed size from 4 to 16 has its own
    // list. At 17 one colour is appended to the 16-runner list, and at 18 one entry is also
    // replaced and another inserted before the last three.
    const Case cases[] = {
        {3, {0x000000, 0x000000, 0x000000}},
        {4, {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF}},
        {8, {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000, 0xFF9900, 0xFF66FF}},
        {12,
         {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66, 0xFF6600,
          0xFFBB00, 0xFF33FF, 0xFFCCFF}},
        {16,
         {0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
          0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF}},
        {17,
         {0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
          0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF, 0xDD00DD}},
        {18,
         {0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
          0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFAA00, 0xFFCC99, 0xFF33FF, 0xFFCCFF,
          0xDD00DD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(RunnerColours(c.n), c.colours);
    }
    // Zero runners give an empty list, and every count from 1 to 18 gives one colour per runner.
    EXPECT_TRUE(RunnerColours(0).empty());
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(RunnerColours(n).size(), static_cast<size_t>(n));
}

TEST(ChartLegendTest, Names) {
    RaceEvaluation ev;
    ev.entries.resize(10);
    ev.entries[0].horseName = "A";
    ev.entries[9].horseName = "B";
    const std::vector<std::string> names = LegendNames(ev);
    ASSERT_EQ(names.size(), 10u);
    // The horse number takes two columns and a blank before the name; the unnamed entries between
    // are not checked.
    EXPECT_EQ(names[0], " 1 A");
    EXPECT_EQ(names[9], "10 B");
}

} // namespace
} // namespace zv
