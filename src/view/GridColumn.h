#pragma once
// The columns of the race grid, left to right. Every place that means a column says which one by
// name: the race view filling cells, the sorts, the model, the window's widths, the JSON output.

#include <cstddef>
#include <optional>

namespace zv {

enum class GridColumn {
    Bracket,     // 枠
    HorseNumber, // 馬
    Name,        // 馬　名: sex and age, name link, weight and jockey
    PastRun3,    // 3走前
    PastRun2,    // 2走前
    PastRun1,    // 前走
    RIndex,      // R: R index and rating
    RatingRank,  // R順位
    OIndex,      // O: O index and odds
    OddsRank,    // O順位
    ZvIndex,     // ZV
    Mark,        // 印
    Count
};

inline constexpr int kGridColumnCount = static_cast<int>(GridColumn::Count);

constexpr std::size_t ColumnIndex(GridColumn column) {
    return static_cast<std::size_t>(column);
}

// The past-run column that shows run `run` (0 = the last run): the most recent run is rightmost.
constexpr GridColumn PastRunColumn(int run) {
    return static_cast<GridColumn>(static_cast<int>(GridColumn::PastRun1) - run);
}

// The slot of a past-run column in the per-row arrays of three (oldest column first), or none
// for the other columns.
constexpr std::optional<std::size_t> PastRunSlot(GridColumn column) {
    if (column < GridColumn::PastRun3 || column > GridColumn::PastRun1)
        return std::nullopt;
    return ColumnIndex(column) - ColumnIndex(GridColumn::PastRun3);
}

} // namespace zv
