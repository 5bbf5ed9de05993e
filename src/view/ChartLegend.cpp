/*
 * Gives each runner of a race a legend colour that depends on the race's number of runners, and
 * builds the legend's name lines. From 9 runners up, a larger field's list adds colours in the
 * middle of a smaller field's list rather than at its end. So the same horse number can get a
 * different colour in fields of different sizes. Name lines are numbered by position in the
 * evaluation's entries.
 */
#include "view/ChartLegend.h"

#include "dataset/TextHelpers.h"

#include <algorithm>

namespace zv {

std::vector<Colour> RunnerColours(int n) {
    if (n <= 0)
        return {};
    // One to three runners all get the same colour, one entry per runner.
    if (n < 4)
        return std::vector<Colour>(static_cast<size_t>(n), kBlack);
    // Both tables are built once on the first call and are shared by every later call.
    static const std::vector<Colour> upTo8{0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF,
                                           0xFFFF00, 0x008000, 0xFF9900, 0xFF66FF};
    static const std::vector<Colour> sixteen{
        0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF,
        0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
    std::vector<Colour> colours;
    switch (n) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // From 4 to 8 runners the colours are a prefix of upTo8: 5 runners take its first five
        // entries.
        colours.assign(upTo8.begin(), upTo8.begin() + n);
        break;
    // The lists for 9 to 15 runners are written out in full because each inserts a colour within
    // the list. For example, index 7 holds a different value here than in upTo8, so horse 8
    // changes colour between an 8-runner and a 9-runner race.
    case 9:
        colours = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00,
                   0x008000, 0xFF9900, 0xFF33FF, 0xFFCCFF};
        break;
    case 10:
        colours = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00,
                   0x008000, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 11:
        colours = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000,
                   0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 12:
        colours = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0xCCCC00,
                   0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 13:
        colours = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xCCCC00,
                   0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 14:
        colours = {0xFFFFFF, 0x000000, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
                   0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 15:
        colours = {0xFFFFFF, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
                   0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF};
        break;
    case 16:
        colours = sixteen;
        break;
    // Seventeen runners use the sixteen-colour table with one extra colour appended for horse 17.
    case 17:
        colours = sixteen;
        colours.push_back(0xDD00DD);
        break;
    // This list already holds kLegendRows (18) colours, so the resize never pads with its fill
    // value.
    default:
        colours = {0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000,
                   0x0000FF, 0x00FFFF, 0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66,
                   0xFF6600, 0xFFAA00, 0xFFCC99, 0xFF33FF, 0xFFCCFF, 0xDD00DD};
        // A race is never larger than 18; a larger count keeps the 18 colours it has.
        colours.resize(static_cast<size_t>(std::min(n, kLegendRows)), 0xDD00DD);
        break;
    }
    return colours;
}

// The number comes from the entry's position, not from any field of the entry: the third entry of
// a horse named "Abc" gives " 3 Abc".
std::vector<std::string> LegendNames(const RaceEvaluation& evaluation) {
    std::vector<std::string> names;
    int number = 0;
    for (const RunnerEvaluation& entry : evaluation.entries)
        names.push_back(PadLeft(std::to_string(++number), 2) + " " + entry.horseName);
    return names;
}

} // namespace zv
