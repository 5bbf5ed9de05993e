// Sort modes of the race grid: header-click transitions and the stable multi-pass sorts.

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "view/RaceView.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zv {
namespace {

enum class SortColumn {
    HorseNumber,
    Mark,
    Weight,
    Rating,
    RatingRank,
    RIndex,
    Odds,
    OddsRank,
    OIndex,
    ZvIndex
};

double sortValue(const SortRow& r, SortColumn c) {
    switch (c) {
    case SortColumn::HorseNumber:
        return r.horseNumber;
    case SortColumn::Mark:
        return r.markValue;
    case SortColumn::Weight:
        return ToFloatOrZero(r.weight); // compared as a number
    case SortColumn::Rating:
        return r.rating;
    case SortColumn::RatingRank:
        return r.ratingRank;
    case SortColumn::RIndex:
        return r.rIndex;
    case SortColumn::Odds:
        return r.odds;
    case SortColumn::OddsRank:
        return r.oddsRank;
    case SortColumn::OIndex:
        return r.oIndex;
    case SortColumn::ZvIndex:
        return r.zvIndex;
    }
    return 0;
}

struct Pass {
    SortColumn column;
    std::optional<SortDirection> fixed; // none: the mode's direction
};

// A mode's passes, first to last: at most three, kept without a heap (the JSON output applies
// 22 modes a race).
struct Passes {
    std::array<Pass, 3> pass;
    size_t count = 0;
    const Pass* begin() const { return pass.data(); }
    const Pass* end() const { return pass.data() + count; }
};

Passes passesOf(SortMode mode) {
    using C = SortColumn;
    switch (mode) {
    case SortMode::Bracket:
    case SortMode::HorseNumber:
        return {{{{C::HorseNumber, {}}}}, 1};
    case SortMode::Weight:
        return {{{{C::Weight, {}}}}, 1};
    case SortMode::RIndex:
        return {{{{C::RIndex, {}}}}, 1};
    case SortMode::Rating:
        return {{{{C::Rating, {}}}}, 1};
    case SortMode::RatingRank:
        return {{{{C::RatingRank, {}}}}, 1};
    case SortMode::OIndex:
        return {{{{C::OIndex, {}}}}, 1};
    case SortMode::Odds:
        return {{{{C::Odds, {}}}}, 1};
    case SortMode::OddsRank:
        return {{{{C::OddsRank, {}}}}, 1};
    // Ties of the ZV index fall to the odds, then the rating, then the previous order.
    case SortMode::ZvIndex:
        return {{{{C::Rating, {}},
                  {C::Odds, SortDirection::Ascending},
                  {C::ZvIndex, SortDirection::Descending}}},
                3};
    // Marked horses first; ties (the unmarked) by ZV index.
    case SortMode::Mark:
        return {{{{C::ZvIndex, {}}, {C::Mark, SortDirection::Descending}}}, 2};
    }
    return {};
}

// The sort row of each horse of `order` (the last row of a number counts; none: an empty row).
// Rows made by BuildRaceView are numbered 1, 2, ... by their places: then a number is its place.
void rowsInOrder(const std::vector<GridRow>& rows, const std::vector<int>& order,
                 std::vector<const SortRow*>& rowAt) {
    static const SortRow kEmpty{};
    rowAt.assign(order.size(), &kEmpty);
    bool numberedByPlace = true;
    for (size_t i = 0; i < rows.size() && numberedByPlace; ++i)
        numberedByPlace = rows[i].horseNumber == static_cast<int>(i) + 1;
    for (size_t p = 0; p < order.size(); ++p) {
        const int number = order[p];
        if (numberedByPlace) {
            if (number >= 1 && static_cast<size_t>(number) <= rows.size())
                rowAt[p] = &rows[static_cast<size_t>(number) - 1].sortRow;
            continue;
        }
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (it->horseNumber == number) {
                rowAt[p] = &it->sortRow;
                break;
            }
    }
}

} // namespace

std::string SortModeStatusText(SortMode mode) {
    switch (mode) {
    case SortMode::Bracket:
    case SortMode::HorseNumber:
        return {};
    case SortMode::Weight:
        return ZV_SJ("斤量でソート");
    case SortMode::RIndex:
        return ZV_SJ("R指数でソート");
    case SortMode::Rating:
        return ZV_SJ("レイティングでソート");
    case SortMode::RatingRank:
        return ZV_SJ("R順位でソート");
    case SortMode::OIndex:
        return ZV_SJ("O指数でソート");
    case SortMode::Odds:
        return ZV_SJ("オッズでソート");
    case SortMode::OddsRank:
        return ZV_SJ("O順位でソート");
    case SortMode::ZvIndex:
        return ZV_SJ("ZV指数でソート");
    case SortMode::Mark:
        return ZV_SJ("印でソート");
    }
    return {};
}

std::optional<SortChoice> SortChoiceForHeader(GridColumn column, SortMode current,
                                              bool favouritesRated) {
    constexpr auto asc = SortDirection::Ascending;
    constexpr auto desc = SortDirection::Descending;
    const SortChoice byNumber{SortMode::HorseNumber, asc};
    switch (column) {
    case GridColumn::Bracket:
        return current == SortMode::Bracket ? byNumber : SortChoice{SortMode::Bracket, asc};
    case GridColumn::HorseNumber:
        return byNumber;
    case GridColumn::Name:
        return current == SortMode::Weight ? byNumber : SortChoice{SortMode::Weight, desc};
    case GridColumn::RIndex:
        if (current == SortMode::Rating)
            return byNumber;
        return current == SortMode::RIndex ? SortChoice{SortMode::Rating, desc}
                                           : SortChoice{SortMode::RIndex, desc};
    case GridColumn::RatingRank:
        return current == SortMode::RatingRank ? byNumber : SortChoice{SortMode::RatingRank, asc};
    case GridColumn::OIndex:
        if (current == SortMode::Odds)
            return byNumber;
        return current == SortMode::OIndex ? SortChoice{SortMode::Odds, asc}
                                           : SortChoice{SortMode::OIndex, desc};
    case GridColumn::OddsRank:
        return current == SortMode::OddsRank ? byNumber : SortChoice{SortMode::OddsRank, asc};
    case GridColumn::ZvIndex:
        return current == SortMode::ZvIndex ? byNumber : SortChoice{SortMode::ZvIndex, desc};
    case GridColumn::Mark:
        if (!favouritesRated)
            return std::nullopt;
        return current == SortMode::Mark ? byNumber : SortChoice{SortMode::Mark, desc};
    default:
        return std::nullopt;
    }
}

std::optional<GridColumn> ShowIndicatorColumn(SortMode mode) {
    switch (mode) {
    case SortMode::Bracket:
        return GridColumn::Bracket;
    case SortMode::HorseNumber:
        return GridColumn::HorseNumber;
    case SortMode::Weight:
        return GridColumn::Name;
    case SortMode::RIndex:
        return GridColumn::RIndex;
    case SortMode::RatingRank:
        return GridColumn::RatingRank;
    case SortMode::OIndex:
        return GridColumn::OIndex;
    case SortMode::OddsRank:
        return GridColumn::OddsRank;
    case SortMode::ZvIndex:
        return GridColumn::ZvIndex;
    case SortMode::Mark:
        return GridColumn::Mark;
    case SortMode::Rating:
    case SortMode::Odds:
        return std::nullopt;
    }
    return std::nullopt;
}

SortDirection ShowDirection(SortMode mode) {
    return mode == SortMode::Bracket || mode == SortMode::HorseNumber ? SortDirection::Ascending
                                                                      : SortDirection::Descending;
}

std::vector<int> ApplySortMode(const std::vector<GridRow>& rows,
                               const std::vector<int>& currentOrder, SortMode mode,
                               SortDirection direction) {
    // The working lists live as long as the thread and keep their room: the JSON output sorts
    // 22 orders a race, and their allocations were a good part of the cost.
    thread_local std::vector<const SortRow*> rowAt;
    thread_local std::vector<int> places;
    thread_local std::vector<std::pair<double, int>> keyed; // value, place in the current order
    // Each horse of the current order with its row, found once per call; the passes then move
    // places in that order.
    rowsInOrder(rows, currentOrder, rowAt);
    places.resize(currentOrder.size());
    for (size_t p = 0; p < places.size(); ++p)
        places[p] = static_cast<int>(p);
    for (const Pass& pass : passesOf(mode)) {
        // Each horse's value is worked out once per pass rather than at every comparison (the
        // weight is a text read as a number), negated for a descending pass so that every pass
        // sorts ascending (the values are finite: no NaN to break the order).
        const double sign = pass.fixed.value_or(direction) == SortDirection::Ascending ? 1 : -1;
        keyed.clear();
        for (int p : places)
            keyed.emplace_back(sign * sortValue(*rowAt[static_cast<size_t>(p)], pass.column), p);
        // A stable insertion sort: a race has at most a few dozen rows, and std::stable_sort
        // took a buffer from the heap at every pass.
        for (size_t i = 1; i < keyed.size(); ++i) {
            const auto moving = keyed[i];
            size_t j = i;
            for (; j > 0 && moving.first < keyed[j - 1].first; --j)
                keyed[j] = keyed[j - 1];
            keyed[j] = moving;
        }
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = keyed[i].second;
    }
    std::vector<int> order(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        order[i] = currentOrder[static_cast<size_t>(places[i])];
    return order;
}

} // namespace zv
