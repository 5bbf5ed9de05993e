/*
 * Builds the newsletter table from a RaceView, one row per grid row, taking each row's evaluation
 * by its horse number. 印 and 枠 are cut out of the grid's HTML cells, and the remaining columns
 * come from the evaluation as HTML. Type class and the three point columns are filled only when
 * the evaluation has favouritesRated.
 */
#include "view/NewsletterTable.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "eval/RunningStyle.h"

namespace zv {
namespace {

// Grid cells start with "<BR><P ALIGN="center">" (22 bytes): the shown text begins at byte 23.
constexpr size_t kCellTextStart = 22;

// Only the four listed classes get a coloured, bold, full-width text; any other value leaves the
// cell empty.
std::string typeClassText(const std::string& typeClass) {
    const char* colour = typeClass == "SS"  ? "#009900"
                         : typeClass == "S" ? "#00CC00"
                         : typeClass == "M" ? "#FF9900"
                         : typeClass == "D" ? "#9966CC"
                                            : nullptr;
    if (!colour)
        return {};
    return std::string("<P ALIGN=\"center\"><font color=\"") + colour + "\"><B>" +
           ToFullWidth(typeClass) + "</B></P>";
}

// One decimal place, right-aligned, in the given colour.
std::string points(double value, const char* colour) {
    return std::string("<P ALIGN=\"right\"><font color=\"") + colour + "\">" +
           FormatOneDecimal(value) + "</font></P>";
}

} // namespace

std::vector<NewsletterRow> NewsletterRows(const RaceView& view) {
    const RaceEvaluation& ev = view.evaluation;
    std::vector<NewsletterRow> rows;
    for (const GridRow& gridRow : view.rows) {
        const int j = gridRow.horseNumber;
        // Horse number j reads entry j - 1. at() throws std::out_of_range when no entry matches,
        // including for a number of 0.
        const RunnerEvaluation& e = ev.entries.at(static_cast<size_t>(j - 1));
        NewsletterRow row;
        // 印 and 枠 show the text of the mark and bracket cells.
        const std::string& markCell = gridRow.cells[11];
        if (!markCell.empty())
            row[0] = "<P ALIGN=\"center\">" +
                     markCell.substr(std::min(kCellTextStart, markCell.size()), 2) + "</P>";
        const std::string& bracketCell = gridRow.cells[0];
        // A bracket cell under 2 bytes shows "0"; otherwise the one byte at the text start is
        // shown.
        row[1] = bracketCell.size() < 2
                     ? std::string("<P ALIGN=\"center\">0</P>")
                     : "<P ALIGN=\"center\">" +
                           bracketCell.substr(std::min(kCellTextStart, bracketCell.size()), 1) +
                           "</P>";
        row[2] = "<P ALIGN=\"right\">" + std::to_string(j) + "</P>";
        row[3] = EscapeCellText(e.horseName); // data texts: escaped, as in the race grid
        row[4] = "<P ALIGN=\"center\">" + e.weight + "</P>";
        row[5] = EscapeCellText(e.jockey);
        row[6] = DevelopmentPatternText(e.runningStyle, e.distanceChange);
        // An odds rank of 0 or less leaves the cell empty.
        if (e.oddsRank > 0)
            row[8] = "<P ALIGN=\"right\">" + std::to_string(e.oddsRank) + ZV_SJ("位") + "</P>";
        if (ev.favouritesRated) {
            row[7] = typeClassText(e.typeClass);
            // Zero points leave their cells empty instead of showing "0.0".
            if (e.winPoints != 0)
                row[9] = points(e.winPoints, "#663399");
            if (e.returnPoints != 0)
                row[10] = points(e.returnPoints, "#006600");
            if (e.totalPoints != 0) {
                const std::string value = FormatOneDecimal(e.totalPoints);
                // A total of 11 or more is shown bold in one colour, anything less plain in
                // another: 11.0 is bold, 10.9 is not.
                row[11] =
                    "<P ALIGN=\"right\">" +
                    (e.totalPoints >= 11 ? "<font color=\"#FF0000\"><B>" + value + "</B></font>"
                                         : "<font color=\"#0033CC\">" + value + "</font>") +
                    "</P>";
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zv
