#include "export/GapTickets.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

#include <algorithm>

namespace zv {
namespace {

// Two characters, blanks trimmed, left-padded with "0".
std::string twoCharacters(const std::string& cell) {
    std::string s = Trim(cell.substr(0, 2));
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), '0');
    return s;
}

} // namespace

std::vector<GapMapRow> GapMapRows(const std::vector<std::string>& gapFileLines) {
    std::vector<GapMapRow> rows;
    for (const std::string& line : gapFileLines) {
        GapMapRow row;
        const Divide fields(line, ',');
        if (fields.Count() == 4) {
            const StringArray& f = fields.Fields();
            row.filled = true;
            row.venue = f[0].empty() ? " " : f[0];
            // The race cell: the first four characters, then the race title as a link; a heading
            // of three characters or fewer leaves the cell empty.
            if (f[1].empty())
                row.race = " ";
            else if (f[1].size() > 3)
                row.race =
                    f[1].substr(0, 4) + "<A HREF=\"" + f[3] + "\">" + f[1].substr(4) + "</A>";
            // The horse cell: number and blank, then the name as a link.
            if (f[2].empty())
                row.horse = " ";
            else
                row.horse = f[2].substr(0, 3) + "<A HREF=\"" + f[3] + "," +
                            std::to_string(ToIntOrZero(f[2].substr(0, 2))) + "\">" +
                            (f[2].size() > 3 ? f[2].substr(3) : std::string()) + "</A>";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> GapTicketLines(const std::vector<GapMapRow>& rows,
                                        const std::string& yyyymmdd) {
    std::vector<std::string> lines;
    std::string venueCode;
    std::string raceNumber;
    for (const GapMapRow& row : rows) {
        if (const std::string venue = Trim(row.venue); !venue.empty())
            venueCode = VenueFileCode(venue);
        if (!Trim(row.race).empty())
            raceNumber = twoCharacters(row.race);
        if (!row.filled || venueCode.empty())
            continue;
        const std::string key = venueCode + yyyymmdd + raceNumber;
        const std::string horse = twoCharacters(row.horse);
        lines.push_back(key + "0" + horse + "0000");
        lines.push_back(key + "1" + horse + "0000");
    }
    return lines;
}

GapTicketCount CountGapTickets(const std::vector<GapMapRow>& rows) {
    // The same walk as the ticket lines: a venue cell left blank is the venue of the row above.
    GapTicketCount count;
    std::string venue;
    for (const GapMapRow& row : rows) {
        if (const std::string named = Trim(row.venue); !named.empty())
            venue = named;
        if (!row.filled)
            continue;
        ++count.horses;
        if (!VenueFileCode(venue).empty()) {
            ++count.written;
            continue;
        }
        auto same = std::find_if(count.leftOut.begin(), count.leftOut.end(),
                                 [&](const auto& entry) { return entry.first == venue; });
        if (same == count.leftOut.end())
            count.leftOut.emplace_back(venue, 1);
        else
            ++same->second;
    }
    return count;
}

std::string GapTicketNotice(const GapTicketCount& count) {
    if (count.leftOut.empty())
        return {};
    std::string venues;
    for (const auto& [venue, horses] : count.leftOut)
        venues += (venues.empty() ? "" : ZV_SJ("、")) +
                  (venue.empty() ? ZV_SJ("場名のない行") : venue) + ZV_SJ("の") +
                  std::to_string(horses) + ZV_SJ("頭");
    return ZV_SJ("GAP馬") + std::to_string(count.horses) + ZV_SJ("頭のうち") +
           std::to_string(count.written) + ZV_SJ("頭を書き出しました。") + venues +
           ZV_SJ("は買い目ファイルの場コードがないため書き出していません。");
}

} // namespace zv
