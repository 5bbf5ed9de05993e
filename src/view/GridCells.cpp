#include "view/GridCells.h"

#include <cassert>
#include <limits>

namespace zv {

char* GridCells::splice(std::size_t column, std::size_t size) {
    const std::size_t start = column == 0 ? 0 : ends_[column - 1];
    const std::size_t oldEnd = ends_[column];
    const std::size_t right = text_.size() - oldEnd;
    const std::size_t newEnd = start + size;
    assert(newEnd + right <= std::numeric_limits<std::uint32_t>::max());
    if (newEnd > oldEnd) {
        text_.resize(newEnd + right);
        std::memmove(text_.data() + newEnd, text_.data() + oldEnd, right);
    } else {
        std::memmove(text_.data() + newEnd, text_.data() + oldEnd, right);
        text_.resize(newEnd + right);
    }
    for (std::size_t c = column; c < ends_.size(); ++c)
        ends_[c] = static_cast<std::uint32_t>(ends_[c] - oldEnd + newEnd);
    return text_.data() + start;
}

} // namespace zv
