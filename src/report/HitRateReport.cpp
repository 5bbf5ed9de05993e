/*
 * Computes 95 % Wilson score intervals for rate rows. Also gives the JSON keys and Japanese words
 * of the skip reasons, and the labels of mark positions.
 */
#include "report/HitRateReport.h"

#include "eval/EvaluateRace.h"

#include <algorithm>
#include <cmath>

namespace zv {

// With p = hits / n, the interval is centre ± half, both divided by 1 + z²/n. For 0 hits in 10
// trials, centre ≈ 0.139 and half ≈ 0.139, giving about [0, 0.278].
RateInterval WilsonInterval(int hits, int trials) {
    // No trials means nothing is known, so the whole range [0, 1] is returned.
    if (trials <= 0)
        return {0.0, 1.0};
    constexpr double z = 1.959963984540054; // two-sided 95 %
    const double n = trials;
    const double p = hits / n;
    const double z2n = z * z / n;
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z / (1 + z2n) * std::sqrt(p * (1 - p) / n + z2n / (4 * n));
    // At 0 and at every trial the bound is exactly 0 or 1; rounding would leave a hair's breadth.
    return {hits <= 0 ? 0.0 : std::max(0.0, centre - half),
            hits >= trials ? 1.0 : std::min(1.0, centre + half)};
}

const char* SkipReasonKey(SkipReason reason) {
    switch (reason) {
    case SkipReason::OutsidePeriod:
        return "outsidePeriod";
    case SkipReason::NoToolRecord:
        return "noToolRecord";
    case SkipReason::NoRanks:
        return "noRanks";
    case SkipReason::Withdrawn:
        return "withdrawn";
    case SkipReason::NoFinish:
        return "noFinish";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

const char* SkipReasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::OutsidePeriod:
        return "期間外";
    case SkipReason::NoToolRecord:
        return "履歴データがなく、その日の評価もない";
    case SkipReason::NoRanks:
        return "その日の順位がない（評価値またはオッズなし）";
    case SkipReason::Withdrawn:
        return "取消・除外";
    case SkipReason::NoFinish:
        return "着順がない";
    }
    return "";
}

const char* MarkLabel(int position) {
    // Position 0 gives 無印; every other position is passed to MarkSymbol.
    return position == 0 ? "無印" : MarkSymbol(position);
}

} // namespace zv
