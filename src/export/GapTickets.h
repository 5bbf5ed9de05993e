#pragma once
// The GAP horses' buy-ticket file: a win and a place bet on every horse listed in the GAP horse
// map, whose rows come from the day's GAP data file (four fields per line: venue name or empty,
// race heading or empty, horse text, race index).

#include "dataset/RaceDay.h"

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
    // The record's own fields behind the cells: the horse text (" 4 ホシノカゼ") and the race's
    // index in the day (-1 when the field is not a number).
    std::string horseText;
    int raceIndex = -1;
};
std::vector<GapMapRow> GapMapRows(const std::vector<std::string>& gapFileLines);

// The ticket file of the map's rows and what it could not hold. Each horse's bets are keyed by
// the race its record names (venue code from the race's venue, `yyyymmdd`, the race number),
// never by the cells above it: a venue whose name is blank would otherwise bet on the race of
// another venue. Horses of a venue without a code in the buy-ticket file, and records whose race
// is not one of the loaded day, give no bets and are named in `leftOut`.
struct GapTicketFile {
    std::vector<std::string> lines; // key + "0" + horse + "0000" and key + "1" + horse + "0000"
    int horses = 0;                 // the rows the map fills
    struct LeftOut {
        bool raceUnknown = false; // the record's race is not a race of the day
        std::string horse; // CP932: "高知 2R  4 ホシノカゼ", "場コード48 2R  4 …"
    };
    std::vector<LeftOut> leftOut;
    int written() const { return horses - static_cast<int>(leftOut.size()); }
};
GapTicketFile MakeGapTickets(const std::vector<GapMapRow>& rows, const RaceDay& day,
                             const std::string& yyyymmdd);

// What the user is told when horses were left out (CP932), empty when every horse was written.
std::string GapTicketNotice(const GapTicketFile& file);

} // namespace zv
