/*
 * Turns the day's GAP data file into map rows, and the rows into a buy-ticket file. GapMapRows
 * gives one row per file line but fills only lines of exactly four comma-separated fields, so row
 * positions keep following line positions. MakeGapTickets reads each filled row's own horse text
 * and race index and checks the index against the loaded day. It writes two bet lines per horse it
 * can place and puts the others in leftOut. GapTicketNotice turns leftOut into the message shown
 * to the user.
 */
#include "export/GapTickets.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

// Two characters, blanks trimmed, left-padded with "0".
std::string twoCharacters(const std::string& cell) {
    // Example: " 4" trims to "4" and is padded to "04", and "12" stays "12". Only the first two
    // characters are read, so a cell such as " 4 ホシノカゼ" also gives "04".
    std::string s = Trim(cell.substr(0, 2));
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), '0');
    return s;
}

// The race as the user knows it: venue and race number; a venue without a name by its code.
std::string raceName(const RaceDay& day, size_t race) {
    const RaceHeader& header = day.headers[race];
    std::string venue = Trim(header.venueName);
    // The fallback name is read from the race's raw header line, so `race` must also be a valid
    // index into headerLines.
    if (venue.empty())
        venue = ZV_SJ("場コード") +
                std::string(Field(day.headerLines.at(race), HeaderRecord::venueCode));
    return venue + PadLeft(std::to_string(ToIntOrZero(header.raceNumberText)), 2) + "R";
}

// Items are separated by the ideographic comma, with none before the first; an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts)
        out += (out.empty() ? "" : ZV_SJ("、")) + text;
    return out;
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
            row.horseText = f[2];
            // The index stays -1 when the field is not a number or is negative. MakeGapTickets
            // then reports the horse as a race not in the day.
            if (int race = 0; TryToInt(Trim(f[3]), race) && race >= 0)
                row.raceIndex = race;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

GapTicketFile MakeGapTickets(const std::vector<GapMapRow>& rows, const RaceDay& day,
                             const std::string& yyyymmdd) {
    GapTicketFile file;
    // The usable races are bounded by the race count (a negative count is read as zero) and by
    // both header lists. So every index that passes is valid for headers and headerLines alike;
    // with raceCount 12 and 12 headers, index 12 is left out.
    const size_t races = std::min(static_cast<size_t>(std::max(day.raceCount, 0)),
                                  std::min(day.headers.size(), day.headerLines.size()));
    for (const GapMapRow& row : rows) {
        if (!row.filled)
            continue;
        // Every filled row counts, whether it is left out or not, so written() is horses minus
        // leftOut.
        ++file.horses;
        const std::string horseText = Trim(row.horseText);
        if (row.raceIndex < 0 || static_cast<size_t>(row.raceIndex) >= races) {
            file.leftOut.push_back({true, horseText});
            continue;
        }
        const auto race = static_cast<size_t>(row.raceIndex);
        const std::string& venueCode = VenueFileCode(day.headers[race].venueName);
        if (venueCode.empty()) {
            file.leftOut.push_back({false, raceName(day, race) + " " + horseText});
            continue;
        }
        // The race number is padded to two, then trimmed and zero-padded, so "2" gives "02".
        const std::string raceNumber = twoCharacters(
            PadLeft(std::to_string(ToIntOrZero(day.headers[race].raceNumberText)), 2));
        const std::string key = venueCode + yyyymmdd + raceNumber;
        // The horse number comes from the first two characters of the horse cell, which GapMapRows
        // copies from the horse text.
        const std::string horse = twoCharacters(row.horse);
        // Each horse gives two lines with the same key; they differ only in the "0" or "1" after
        // the key.
        file.lines.push_back(key + "0" + horse + "0000");
        file.lines.push_back(key + "1" + horse + "0000");
    }
    return file;
}

std::string GapTicketNotice(const GapTicketFile& file) {
    if (file.leftOut.empty())
        return {};
    std::vector<std::string> noCode, unknownRace;
    for (const GapTicketFile::LeftOut& horse : file.leftOut)
        (horse.raceUnknown ? unknownRace : noCode).push_back(horse.horse);
    std::string notice = ZV_SJ("GAP馬") + std::to_string(file.horses) + ZV_SJ("頭のうち") +
                         std::to_string(file.written()) + ZV_SJ("頭を書き出しました。");
    if (!noCode.empty())
        notice += "\r\n" + ZV_SJ("次の") + std::to_string(noCode.size()) +
                  ZV_SJ("頭は買い目ファイルの場コードがないため書き出していません: ") +
                  joined(noCode);
    if (!unknownRace.empty())
        notice += "\r\n" + ZV_SJ("次の") + std::to_string(unknownRace.size()) +
                  ZV_SJ("頭は読み込んだデータにないレースのため書き出していません: ") +
                  joined(unknownRace);
    return notice;
}

} // namespace zv
