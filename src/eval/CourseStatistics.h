#pragma once
// The course statistics of the shown race: two 4 x 4 tables of one-decimal texts.

#include <array>
#include <string>

namespace zv {

using StatisticsTable = std::array<std::array<std::string, 4>, 4>;

struct CourseStatistics {
    StatisticsTable first;
    StatisticsTable second;
};

} // namespace zv
