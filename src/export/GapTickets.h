#pragma once
// The GAP horses' buy-ticket file: a win and a place bet on every horse listed in the GAP horse
// map, whose rows come from the day's GAP data file (four fields per line: venue name or empty,
// race heading or empty, horse text, race index).

#include <string>
#include <vector>

namespace zv {

// The map's rows as their cells read, one per line of the GAP data file: the venue cell, the
// race cell and the horse cell (an empty text where the line did not fill the row).
struct GapMapRow {
    std::string venue;
    std::string race;
    std::string horse;
    bool filled = false; // the line split into exactly four fields
};
std::vector<GapMapRow> GapMapRows(const std::vector<std::string>& gapFileLines);

// The ticket lines of the rows: for each row, key + "0" + horse + "0000" and key + "1" + horse +
// "0000", the key being the venue code, `yyyymmdd` and the race number; an empty venue or race
// cell keeps the value of the row above. Rows the map leaves empty, and rows whose venue has no
// code (the line would be two characters short), give no bets.
std::vector<std::string> GapTicketLines(const std::vector<GapMapRow>& rows,
                                        const std::string& yyyymmdd);

} // namespace zv
