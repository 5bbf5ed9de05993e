/*
 * Provides the out-of-line parts of GridCells: equality by cell texts, growth of the shared
 * buffer, and splice. Splice resizes a cell that already has cells set on its right by shifting
 * their bytes and their kept ends.
 */
#include "view/GridCells.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace zv {

bool GridCells::operator==(const GridCells& other) const {
    // Only the cell views are compared, so two rows whose twelve texts match are equal even when
    // their spare room differs.
    return std::equal(begin(), end(), other.begin(), other.end());
}

void GridCells::growTo(std::size_t bytes) {
    assert(bytes <= std::numeric_limits<std::uint32_t>::max());
    // Growing to at least double the room keeps repeated appends from reallocating every time.
    text_.resize(std::max(text_.size() * 2, bytes));
}

char* GridCells::splice(std::size_t column, std::size_t size) {
    // Shifting every kept end from `column` on by newEnd - oldEnd cannot wrap, since those ends
    // are all at least oldEnd. Growing cell 2 from 3 to 5 bytes adds 2 to each.
    const std::size_t start = column == 0 ? 0 : ends_[column - 1];
    const std::size_t oldEnd = ends_[column];
    const std::size_t right = size_ - oldEnd;
    const std::size_t newEnd = start + size;
    if (newEnd + right > text_.size())
        growTo(newEnd + right);
    // memmove is needed because the moved bytes and their new place can overlap.
    std::memmove(text_.data() + newEnd, text_.data() + oldEnd, right);
    size_ = static_cast<std::uint32_t>(newEnd + right);
    for (std::size_t c = column; c < kept_; ++c)
        ends_[c] = static_cast<std::uint32_t>(ends_[c] - oldEnd + newEnd);
    return text_.data() + start;
}

} // namespace zv
