#include "export/GapTickets.h"

#include "dataset/CodeTables.h"
#include "dataset/TextHelpers.h"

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

} // namespace zv
