// A row's cells kept in one buffer read as twelve separate strings would, whatever order they are
// set in: left to right (the race view), over again in the middle (the popularity entry, the
// marks), emptied, lengthened and shortened.
#include "view/GridCells.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zv {
namespace {

void expectSame(const GridCells& cells, const std::array<std::string, kGridColumnCount>& expected) {
    size_t bytes = 0;
    for (size_t c = 0; c < GridCells::size(); ++c) {
        EXPECT_EQ(cells[c], expected[c]) << "column " << c;
        bytes += expected[c].size();
    }
    EXPECT_EQ(cells.Bytes(), bytes);
    std::vector<std::string> iterated(cells.begin(), cells.end());
    EXPECT_EQ(iterated, std::vector<std::string>(expected.begin(), expected.end()));
}

TEST(GridCells, ReadAsSeparateTextsInAnyOrderOfSetting) {
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        GridCells cells;
        std::array<std::string, kGridColumnCount> expected;
        if (round % 2 == 0) // as the race view makes a row
            for (size_t c = 0; c < GridCells::size(); ++c) {
                expected[c] = std::string(c * 7 % 40, static_cast<char>('a' + c));
                cells.Set(static_cast<GridColumn>(c), expected[c]);
            }
        for (int step = 0; step < 30; ++step) {
            const auto c = static_cast<size_t>(random() % GridCells::size());
            const auto size = static_cast<size_t>(random() % 3 == 0 ? 0 : random() % 60);
            expected[c].assign(size, static_cast<char>('A' + step % 26));
            if (step % 2 == 0)
                cells.Set(static_cast<GridColumn>(c), expected[c]);
            else
                cells.Write(static_cast<GridColumn>(c), size,
                            [&](char* to) { expected[c].copy(to, size); });
        }
        SCOPED_TRACE(round);
        expectSame(cells, expected);
        const GridCells copy = cells;
        EXPECT_EQ(copy, cells);
    }
}

} // namespace
} // namespace zv
