#pragma once
// The cell texts of one race grid row, end to end in one buffer. A row's cells are made together,
// left to right, and read together: one allocation serves the twelve of them, where a string
// each had made most of the allocations of showing a race.

#include "view/GridColumn.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace zv {

class GridCells {
public:
    static constexpr std::size_t size() { return kGridColumnCount; }

    std::string_view operator[](std::size_t column) const {
        const std::size_t start = column == 0 ? 0 : end(column - 1);
        return {text_.data() + start, end(column) - start};
    }
    std::string_view operator[](GridColumn column) const { return (*this)[ColumnIndex(column)]; }

    // Replaces a cell's text. A cell set after every cell on its right is still empty is
    // appended, so a row made left to right copies each text once.
    void Set(GridColumn column, std::string_view text) {
        char* at = place(ColumnIndex(column), text.size());
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
    }
    // Replaces a cell's text with `size` bytes that `write` puts at the pointer it is given.
    template <typename Writer> void Write(GridColumn column, std::size_t size, Writer&& write) {
        write(place(ColumnIndex(column), size));
    }

    // Room for a row of `bytes` in all, so that the cells set after do not move it.
    void Reserve(std::size_t bytes) {
        if (bytes > text_.size())
            text_.resize(bytes);
    }
    // The cells' texts together.
    std::size_t Bytes() const { return size_; }

    bool operator==(const GridCells& other) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const GridCells* cells, std::size_t column)
            : cells_(cells), column_(column) {}
        std::string_view operator*() const { return (*cells_)[column_]; }
        const_iterator& operator++() {
            ++column_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++column_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const GridCells* cells_ = nullptr;
        std::size_t column_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Where a cell ends. Only the ends up to the last cell set are kept: the cells after it are
    // empty, and a row made left to right then writes each end once.
    std::size_t end(std::size_t column) const { return column < kept_ ? ends_[column] : size_; }

    // Makes cell `column` `size` bytes long and returns where it starts; its old bytes are not
    // kept. The cells on its right are moved when any was set.
    char* place(std::size_t column, std::size_t size) {
        if (column + 1 < kept_)
            return splice(column, size);
        const std::size_t start = column == 0 ? 0 : end(column - 1);
        for (std::size_t c = kept_; c < column; ++c)
            ends_[c] = size_;
        if (start + size > text_.size())
            growTo(start + size);
        size_ = static_cast<std::uint32_t>(start + size);
        ends_[column] = size_;
        kept_ = column + 1;
        return text_.data() + start;
    }
    char* splice(std::size_t column, std::size_t size);
    // Room for `bytes` in all, at least twice the room there was.
    void growTo(std::size_t bytes);

    std::string text_; // room; the cells are its first size_ bytes
    std::uint32_t size_ = 0;
    std::size_t kept_ = 0; // columns whose ends are kept
    std::array<std::uint32_t, kGridColumnCount> ends_{};
};

} // namespace zv
