#pragma once
// The GAP horses' buy-ticket file: a win and a place bet on every horse listed in the GAP horse
// map, whose rows come from the day's GAP data file (four fields per line: venue name or empty,
// race heading or empty, horse text, race index).

#include <string>
#include <utility>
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

// How many of the rows' horses the ticket lines hold, and, per venue in the order met, how many
// were left out because the buy-ticket file has no code for the venue (its name in CP932, empty
// when no row above named a venue).
struct GapTicketCount {
    int horses = 0;
    int written = 0;
    std::vector<std::pair<std::string, int>> leftOut;
};
GapTicketCount CountGapTickets(const std::vector<GapMapRow>& rows);

// What the user is told when horses were left out (CP932), empty when every horse was written:
// "GAP馬14頭のうち8頭を書き出しました。高知の6頭は買い目ファイルの場コードがないため書き出して
// いません。"
std::string GapTicketNotice(const GapTicketCount& count);

} // namespace zv
