#include "cli/RaceText.h"

#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// zv-cli's text leaves the grid's cells out: what it prints must not depend on them. Every race
// of the sample day prints the same with and without them, and without them no cell is made.
TEST(RaceText, TheSameWithoutTheGridCells) {
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, ZV_SAMPLES_DIR)->loaded);
    ASSERT_GT(day.raceCount, 0);
    RaceViewOptions withCells{ZV_SAMPLES_DIR, {}, {}};
    RaceViewOptions withoutCells = withCells;
    withoutCells.gridCells = false;
    int marked = 0;
    for (int r = 0; r < day.raceCount; ++r) {
        SCOPED_TRACE("race " + std::to_string(r));
        const auto full = BuildRaceView(day, r, withCells);
        const auto bare = BuildRaceView(day, r, withoutCells);
        ASSERT_EQ(full.has_value(), bare.has_value());
        if (!full)
            continue;
        std::string fullText, bareText;
        AppendRaceText(fullText, day, *full);
        AppendRaceText(bareText, day, *bare);
        EXPECT_EQ(bareText, fullText);
        marked += full->evaluation.marksShown ? 1 : 0;
        for (const GridRow& row : bare->rows)
            for (const std::string_view cell : row.cells)
                EXPECT_EQ(cell, "");
        EXPECT_NE(full->rows.at(0).cells[0], "");
    }
    EXPECT_GT(marked, 0); // the picks' lines were compared too
}

} // namespace
} // namespace zv
