#pragma once
// What the picks of a race are made from: plain values the evaluation decided.

#include "eval/Pattern.h"

#include <array>

namespace zv {

struct PicksInput {
    Pattern pattern = Pattern::None;
    std::array<int, 6> markedHorses{}; // horse numbers of ◎ ○ ▲ △ × ×, 0 where none
    bool quinellaAxis = false;
    bool trifectaAxis = false;
    bool trioAxis = false;
    bool marksShown = false; // false: the panel is hidden
};

} // namespace zv
