#include "dataset/Cp932.h"
#include "view/RaceView.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(RaceSorting, HeaderClickTransitions) {
    using M = SortMode;
    constexpr auto asc = SortDirection::Ascending, desc = SortDirection::Descending;
    struct Case {
        int column;
        M current;
        bool favouritesRated;
        std::optional<SortChoice> expected;
    } cases[] = {
        {0, M::Bracket, true, SortChoice{M::HorseNumber, asc}},
        {0, M::RIndex, true, SortChoice{M::Bracket, asc}},
        {1, M::ZvIndex, true, SortChoice{M::HorseNumber, asc}},
        {2, M::Weight, true, SortChoice{M::HorseNumber, asc}},
        {2, M::HorseNumber, true, SortChoice{M::Weight, desc}},
        {6, M::HorseNumber, true, SortChoice{M::RIndex, desc}},
        {6, M::RIndex, true, SortChoice{M::Rating, desc}},
        {6, M::Rating, true, SortChoice{M::HorseNumber, asc}},
        {7, M::RatingRank, true, SortChoice{M::HorseNumber, asc}},
        {7, M::Odds, true, SortChoice{M::RatingRank, asc}},
        {8, M::HorseNumber, true, SortChoice{M::OIndex, desc}},
        {8, M::OIndex, true, SortChoice{M::Odds, asc}},
        {8, M::Odds, true, SortChoice{M::HorseNumber, asc}},
        {9, M::OddsRank, true, SortChoice{M::HorseNumber, asc}},
        {9, M::Weight, true, SortChoice{M::OddsRank, asc}},
        {10, M::ZvIndex, true, SortChoice{M::HorseNumber, asc}},
        {10, M::Mark, true, SortChoice{M::ZvIndex, desc}},
        {11, M::Mark, true, SortChoice{M::HorseNumber, asc}},
        {11, M::HorseNumber, true, SortChoice{M::Mark, desc}},
        {11, M::HorseNumber, false, std::nullopt},
        {3, M::HorseNumber, true, std::nullopt},
        {5, M::RIndex, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " from mode " +
                     std::to_string(static_cast<int>(c.current)));
        const auto got = HeaderClick(c.column, c.current, c.favouritesRated);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->mode, c.expected->mode);
            EXPECT_EQ(got->direction, c.expected->direction);
        }
    }
}

TEST(RaceSorting, ShowDirectionAndStatusTexts) {
    EXPECT_EQ(ShowDirection(SortMode::Bracket), SortDirection::Ascending);
    for (SortMode m : {SortMode::RatingRank, SortMode::OddsRank, SortMode::Odds, SortMode::ZvIndex})
        EXPECT_EQ(ShowDirection(m), SortDirection::Descending);
    EXPECT_EQ(SortModeStatusText(SortMode::HorseNumber), "");
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Rating)), "レイティングでソート");
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Odds)), "オッズでソート");
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Mark)), "印でソート");
}

GridRow row(int h, int mark, const char* weight, int rating, int odds, int zv) {
    GridRow r;
    r.horseNumber = h;
    r.sortRow = {h, mark, weight, rating, 0, 0, odds, 0, 0, zv};
    return r;
}

TEST(RaceSorting, StableMultiPassSorts) {
    // Horses 1-5: ZV ties between 2, 3 and 4 are broken by odds ascending, then rating descending.
    const std::vector<GridRow> rows = {
        row(1, 0, "54.0", 500, 300, 60),  row(2, 8, "57.0", 560, 120, 96),
        row(3, 10, "56.5", 580, 120, 96), row(4, 9, "57.0", 600, 90, 96),
        row(5, 0, "55.0", 0, 99999, 60),
    };
    const std::vector<int> byNumber = {1, 2, 3, 4, 5};
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::ZvIndex, SortDirection::Descending),
              (std::vector<int>{4, 3, 2, 1, 5}));
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::Mark, SortDirection::Descending),
              (std::vector<int>{3, 4, 2, 1, 5}));
    // Weight compares as a number; equal weights keep their current order.
    EXPECT_EQ(ApplySortMode(rows, {4, 2, 3, 1, 5}, SortMode::Weight, SortDirection::Descending),
              (std::vector<int>{4, 2, 3, 5, 1}));
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::Odds, SortDirection::Ascending),
              (std::vector<int>{4, 2, 3, 1, 5}));
    EXPECT_EQ(ApplySortMode(rows, {5, 4, 3, 2, 1}, SortMode::HorseNumber, SortDirection::Ascending),
              byNumber);
}

} // namespace
} // namespace zv
