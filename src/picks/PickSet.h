#pragma once
// The picks of the shown race as six-digit combination codes.

#include <string>
#include <vector>

namespace zv {

struct PickSet {
    std::vector<std::string> quinella;
    std::vector<std::string> trio;
    std::vector<std::string> trifecta;
};

} // namespace zv
