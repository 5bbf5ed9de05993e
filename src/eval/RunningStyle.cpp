/*
 * Turns corner codes into one of four bands, the band into a CP932 style text, and the style into
 * a coloured font tag for the development-pattern cell. The distance change compares surfaces
 * first and distances second. CornerCodes::Feed keeps the first two nonzero codes it is given.
 * RunningStyle reads those two: one code maps its band straight to a text, and two codes are
 * combined through kStyleTable.
 */
#include "eval/RunningStyle.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

// The enum values index the rows and columns of kStyleTable, so their order from 0 to 3 matters.
enum Band { Front = 0, Forward = 1, Middle = 2, Rear = 3 };

// With two codes present every code outside 1 to 8 counts as rear, negative ones included.
Band BandOf(int code) {
    if (code >= 1 && code <= 2)
        return Front;
    if (code >= 3 && code <= 4)
        return Forward;
    if (code >= 5 && code <= 8)
        return Middle;
    return Rear;
}

const std::string& StyleText(Band band) {
    switch (band) {
    case Front:
        return ZV_SJ("逃げ");
    case Forward:
        return ZV_SJ("先行");
    case Middle:
        return ZV_SJ("差し");
    case Rear:
        break;
    }
    return ZV_SJ("追込");
}

// Rows: band of the most recent code; columns: band of the one before.
constexpr Band kStyleTable[4][4] = {
    {Front, Front, Forward, Forward},
    {Front, Forward, Middle, Middle},
    {Forward, Middle, Middle, Rear},
    {Forward, Middle, Rear, Rear},
};

} // namespace

// For example, "45" becomes 5 and falls in the middle band, "33" becomes 0, and "2" stays 2.
int NormalizedCornerCode(std::string_view corner4) {
    const int code = ToIntOrZero(corner4);
    if (code >= 40)
        return code - 40;
    if (code >= 30)
        return 0;
    return code;
}

// Only a slot still at 0 is filled. A fed 0 therefore leaves the slot open for the next code, and
// every code after the second is dropped.
void CornerCodes::Feed(int normalizedCode) {
    if (first_ == 0)
        first_ = normalizedCode;
    else if (second_ == 0)
        second_ = normalizedCode;
}

std::string_view RunningStyle(int firstCode, int secondCode) {
    // Without a second code, a zero or negative first code gives no style, and any other first
    // code gives its own band's text. For example, (3, 0) gives the forward text.
    if (secondCode == 0) {
        if (firstCode <= 0)
            return {};
        return StyleText(BandOf(firstCode));
    }
    // Example: first code 1 (Front) and second code 6 (Middle) give row 0, column 2, which is
    // Forward.
    return StyleText(kStyleTable[BandOf(firstCode)][BandOf(secondCode)]);
}

std::string_view DistanceChange(int raceDistance, int runDistance, std::string_view raceSurface,
                                std::string_view runSurface) {
    // A surface mismatch wins over distance. When both surfaces are empty they are equal, so the
    // distances decide.
    if (raceSurface != runSurface)
        return runSurface.empty() ? std::string_view() : ZV_SJ("別ﾄﾗｯｸ");
    if (raceDistance == runDistance)
        return ZV_SJ("同距離");
    // The race is shorter than the run, so the horse is shortening.
    if (raceDistance < runDistance)
        return ZV_SJ("短縮");
    return ZV_SJ("延長");
}

// The styles are matched against CP932 texts, so the text passed in must be CP932, like the one
// RunningStyle returns.
std::string RunningStyleColour(std::string_view style) {
    if (style == ZV_SJ("逃げ"))
        return "#FF3333";
    if (style == ZV_SJ("先行"))
        return "#0066FF";
    if (style == ZV_SJ("差し"))
        return "#FF6600";
    if (style == ZV_SJ("追込"))
        return "#339900";
    return {};
}

std::string DevelopmentPatternText(std::string_view style, std::string_view distanceChange) {
    // The change is converted before the style is checked, so an empty style returns the
    // full-width change on its own.
    const std::string change = ToFullWidth(distanceChange);
    if (style.empty())
        return change;
    std::string text = "<font color=\"" + RunningStyleColour(style) + "\">";
    text += style;
    text += "</font>";
    if (!change.empty())
        text += ZV_SJ("・") + change;
    return text;
}

} // namespace zv
