#include "report/HitRateReport.h"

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
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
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

} // namespace zv
