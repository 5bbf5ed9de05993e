#include "report/HitRateReport.h"

#include "eval/EvaluateRace.h"

#include <algorithm>
#include <cmath>

namespace zv {

RateInterval WilsonInterval(int hits, int trials) {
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
    return "";
}

const char* SkipReasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::OutsidePeriod:
        return "outside the period";
    case SkipReason::NoToolRecord:
        return "no history row and the day was not evaluated";
    case SkipReason::NoRanks:
        return "no ranks that day (no rating or no odds)";
    case SkipReason::Withdrawn:
        return "scratched or excluded";
    case SkipReason::NoFinish:
        return "no finishing position";
    }
    return "";
}

const char* MarkLabel(int position) {
    return position == 0 ? "無印" : MarkSymbol(position);
}

} // namespace zv
