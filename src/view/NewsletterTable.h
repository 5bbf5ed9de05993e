#pragma once
// The rows of the newsletter table: one per runner in horse-number order, twelve HTML cells
// (印, 枠, 馬, 馬　名, 斤量, 騎手, 展開パターン, タイプ, 人気, 勝利P, 回収P, 合計P).

#include "view/RaceView.h"

#include <array>
#include <string>
#include <vector>

namespace zv {

using NewsletterRow = std::array<std::string, 12>;

std::vector<NewsletterRow> NewsletterRows(const RaceView& view);

} // namespace zv
