#pragma once
// The lines of one data set file, as views into bytes the list keeps alive: a file read whole or
// mapped, or texts added one by one. A day's 2,000-odd lines cost no allocation of their own, and
// copies of a list share its bytes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class LineList {
public:
    using const_iterator = std::vector<std::string_view>::const_iterator;

    LineList() = default;
    // Lines that view bytes `owner` keeps alive.
    LineList(std::shared_ptr<const void> owner, std::vector<std::string_view> lines)
        : lines_(std::move(lines)) {
        owners_.push_back(std::move(owner));
    }

    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](size_t i) const { return lines_[i]; }
    std::string_view at(size_t i) const { return lines_.at(i); }
    std::string_view front() const { return lines_.front(); }
    std::string_view back() const { return lines_.back(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

    // Adds a copy of `line` at the end.
    void push_back(std::string_view line) { lines_.push_back(keep(line)); }
    // Replaces line i by a copy of `line`; the old bytes stay for other copies of the list.
    void set(size_t i, std::string_view line) { lines_.at(i) = keep(line); }
    void clear() {
        lines_.clear();
        owners_.clear();
    }

private:
    std::vector<std::string_view> lines_;
    std::vector<std::shared_ptr<const void>> owners_;

    std::string_view keep(std::string_view line) {
        auto text = std::make_shared<const std::string>(line);
        const std::string_view view(*text);
        owners_.push_back(std::move(text));
        return view;
    }
};

} // namespace zv
