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
        const std::uint32_t start = column == 0 ? 0 : ends_[column - 1];
        return {text_.data() + start, ends_[column] - start};
    }
    std::string_view operator[](GridColumn column) const { return (*this)[ColumnIndex(column)]; }

    // Replaces a cell's text. A cell set after every cell on its right is still empty is
    // appended, so a row made left to right copies each text once.
    void Set(GridColumn column, std::string_view text) {
        if (!text.empty())
            std::memcpy(place(ColumnIndex(column), text.size()), text.data(), text.size());
        else
            place(ColumnIndex(column), 0);
    }
    // Replaces a cell's text with `size` bytes that `write` puts at the pointer it is given.
    template <typename Writer> void Write(GridColumn column, std::size_t size, Writer&& write) {
        write(place(ColumnIndex(column), size));
    }

    // Room for a row of `bytes` in all, so that the cells set after do not move it.
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }
    // The cells' texts together.
    std::size_t Bytes() const { return text_.size(); }

    bool operator==(const GridCells&) const = default;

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
    // Makes cell `column` `size` bytes long and returns where it starts; its old bytes are not
    // kept. The cells on its right are moved when there are any.
    char* place(std::size_t column, std::size_t size) {
        if (ends_[column] != text_.size())
            return splice(column, size);
        const std::size_t start = column == 0 ? 0 : ends_[column - 1];
        text_.resize(start + size);
        for (std::size_t c = column; c < ends_.size(); ++c)
            ends_[c] = static_cast<std::uint32_t>(start + size);
        return text_.data() + start;
    }
    char* splice(std::size_t column, std::size_t size);

    std::string text_;
    std::array<std::uint32_t, kGridColumnCount> ends_{}; // each cell's end in text_
};

} // namespace zv
