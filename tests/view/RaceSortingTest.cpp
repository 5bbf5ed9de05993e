/*
 * Checks the sorting rules of the race grid through free functions of the view. It covers which
 * sort a header click chooses from the current mode, the direction a mode is shown in and its
 * status text, and how ApplySortMode reorders a list of horse numbers by the rows' sort tables.
 * The expected orders show that ties fall to further keys or keep their incoming order, that a
 * number without a row sorts as an empty row, and that the last row of a number wins.
 */
#include "dataset/Cp932.h"
#include "view/RaceView.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// A click on the column of the current mode goes back to horse-number order. The R and O columns
// first step through two modes: RIndex goes HorseNumber, then RIndex descending, then Rating
// descending, then HorseNumber ascending. Past-run columns give no choice, and neither does the
// mark column when favourites are not rated.
TEST(RaceSorting, HeaderClickTransitions) {
    using M = SortMode;
    constexpr auto asc = SortDirection::Ascending, desc = SortDirection::Descending;
    using G = GridColumn;
    struct Case {
        GridColumn column;
        M current;
        bool favouritesRated;
        std::optional<SortChoice> expected;
    } cases[] = {
        {G::Bracket, M::Bracket, true, SortChoice{M::HorseNumber, asc}},
        {G::Bracket, M::RIndex, true, SortChoice{M::Bracket, asc}},
        {G::HorseNumber, M::ZvIndex, true, SortChoice{M::HorseNumber, asc}},
        {G::Name, M::Weight, true, SortChoice{M::HorseNumber, asc}},
        {G::Name, M::HorseNumber, true, SortChoice{M::Weight, desc}},
        {G::RIndex, M::HorseNumber, true, SortChoice{M::RIndex, desc}},
        {G::RIndex, M::RIndex, true, SortChoice{M::Rating, desc}},
        {G::RIndex, M::Rating, true, SortChoice{M::HorseNumber, asc}},
        {G::RatingRank, M::RatingRank, true, SortChoice{M::HorseNumber, asc}},
        {G::RatingRank, M::Odds, true, SortChoice{M::RatingRank, asc}},
        {G::OIndex, M::HorseNumber, true, SortChoice{M::OIndex, desc}},
        {G::OIndex, M::OIndex, true, SortChoice{M::Odds, asc}},
        {G::OIndex, M::Odds, true, SortChoice{M::HorseNumber, asc}},
        {G::OddsRank, M::OddsRank, true, SortChoice{M::HorseNumber, asc}},
        {G::OddsRank, M::Weight, true, SortChoice{M::OddsRank, asc}},
        {G::ZvIndex, M::ZvIndex, true, SortChoice{M::HorseNumber, asc}},
        {G::ZvIndex, M::Mark, true, SortChoice{M::ZvIndex, desc}},
        {G::Mark, M::Mark, true, SortChoice{M::HorseNumber, asc}},
        {G::Mark, M::HorseNumber, true, SortChoice{M::Mark, desc}},
        {G::Mark, M::HorseNumber, false, std::nullopt},
        {G::PastRun3, M::HorseNumber, true, std::nullopt},
        {G::PastRun1, M::RIndex, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("column " + std::to_string(static_cast<int>(c.column)) + " from mode " +
                     std::to_string(static_cast<int>(c.current)));
        const auto got = SortChoiceForHeader(c.column, c.current, c.favouritesRated);
        // ASSERT returns from the test on a mismatch, so the dereferences below never meet an
        // empty optional.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->mode, c.expected->mode);
            EXPECT_EQ(got->direction, c.expected->direction);
        }
    }
}

// The shown direction need not match the clicked one: a header click chooses RatingRank ascending,
// yet the mode is shown descending.
TEST(RaceSorting, ShowDirectionAndStatusTexts) {
    EXPECT_EQ(ShowDirection(SortMode::Bracket), SortDirection::Ascending);
    for (SortMode m : {SortMode::RatingRank, SortMode::OddsRank, SortMode::Odds, SortMode::ZvIndex})
        EXPECT_EQ(ShowDirection(m), SortDirection::Descending);
    EXPECT_EQ(SortModeStatusText(SortMode::HorseNumber), "");
    // The status texts are CP932 bytes, so they are turned to UTF-8 before they are compared with
    // the literals.
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Rating)), "レイティングでソート");
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Odds)), "オッズでソート");
    EXPECT_EQ(fromCp932(SortModeStatusText(SortMode::Mark)), "印でソート");
}

// The aggregate fills horseNumber, markValue, weight, rating, ratingRank, rIndex, odds, oddsRank,
// oIndex and zvIndex in that order, so ranks and R/O indices stay zero here.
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
    // Horses 2, 3 and 4 tie at ZV 96. Odds 90 puts 4 first, and 2 and 3 both have 120, so rating
    // 580 puts 3 ahead of 2. Horses 1 and 5 tie at 60, and odds 300 beats 99999.
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::ZvIndex, SortDirection::Descending),
              (std::vector<int>{4, 3, 2, 1, 5}));
    // Marks 10, 9 and 8 order horses 3, 4 and 2; horses 1 and 5 both have 0 and follow in number
    // order.
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::Mark, SortDirection::Descending),
              (std::vector<int>{3, 4, 2, 1, 5}));
    // Weight compares as a number; equal weights keep their current order.
    EXPECT_EQ(ApplySortMode(rows, {4, 2, 3, 1, 5}, SortMode::Weight, SortDirection::Descending),
              (std::vector<int>{4, 2, 3, 5, 1}));
    // Odds are 90, 120, 120, 300 and 99999; horses 2 and 3 tie and keep their incoming order.
    EXPECT_EQ(ApplySortMode(rows, byNumber, SortMode::Odds, SortDirection::Ascending),
              (std::vector<int>{4, 2, 3, 1, 5}));
    EXPECT_EQ(ApplySortMode(rows, {5, 4, 3, 2, 1}, SortMode::HorseNumber, SortDirection::Ascending),
              byNumber);
    // A number without a row sorts as an empty row.
    EXPECT_EQ(ApplySortMode(rows, {9, 1, 2, 3, 4, 5}, SortMode::Rating, SortDirection::Descending),
              (std::vector<int>{4, 3, 2, 1, 9, 5}));
    // Rows not numbered by their places, as a caller may hold them: the last row of a number
    // counts.
    const std::vector<GridRow> shuffled = {
        row(3, 0, "55.0", 580, 0, 0), row(1, 0, "55.0", 500, 0, 0), row(2, 0, "55.0", 560, 0, 0),
        row(1, 0, "55.0", 600, 0, 0)};
    // Horse 1 has two rows, rated 500 and then 600. The 600 counts and puts it first, then 3
    // (580), then 2 (560), and 9, with no row, last.
    EXPECT_EQ(ApplySortMode(shuffled, {1, 2, 3, 9}, SortMode::Rating, SortDirection::Descending),
              (std::vector<int>{1, 3, 2, 9}));
}

} // namespace
} // namespace zv
