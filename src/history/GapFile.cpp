/*
 * Builds the day's GAP file text one race at a time and names where it goes. AddRace appends
 * records to records_ and keeps lastVenue_ across calls, so the venue field is written only when
 * it differs from the previous race's. Races must therefore be added in day order. bytes() joins
 * the finished records for writing, and GapFilePath places GapFileName's name in the program
 * folder's Gap folder.
 */
#include "history/GapFile.h"

#include "dataset/TextHelpers.h"
#include "history/HistoryLocation.h"

#include <filesystem>

namespace zv {

// The race number text is turned into an integer before padding to width 2, so text "5" gives " 5R
// " followed by the short description.
std::string GapRaceHeading(const RaceHeader& header) {
    return PadLeft(std::to_string(ToIntOrZero(header.raceNumberText)), 2) + "R " +
           header.shortDescription;
}

void GapFileBuilder::AddRace(int raceIndex, const RaceHeader& header,
                             const RaceEvaluation& evaluation) {
    const std::string index = std::to_string(raceIndex);
    // The last race starts empty for every race, so a race's first record carries its heading
    // (unless its race number is itself empty, as on a cut-off header line).
    std::string lastRace;
    // Horses after the first empty entry are ignored, even when non-empty ones follow.
    for (const std::string& horse : evaluation.gapHorses) {
        if (horse.empty())
            break;
        // A new venue's first record carries both venue and heading. Setting lastRace here makes
        // the race's later horses take the ",," branch.
        if (header.venueName != lastVenue_) {
            records_.push_back(header.venueName + "," + GapRaceHeading(header) + "," + horse + "," +
                               index);
            lastVenue_ = header.venueName;
            lastRace = header.raceNumberText;
        } else if (header.raceNumberText != lastRace) {
            records_.push_back("," + GapRaceHeading(header) + "," + horse + "," + index);
            lastRace = header.raceNumberText;
        } else {
            records_.push_back(",," + horse + "," + index);
        }
    }
}

std::string GapFileBuilder::bytes() const {
    std::string out;
    for (const std::string& record : records_)
        out += record + "\r\n";
    return out;
}

// Takes characters 2–3, 5–6 and 8–9 without checking the separators, so "YYYY/MM/DD" gives
// "YYMMDD.gap".
std::string GapFileName(const RaceHeader& firstRace) {
    const std::string& date = firstRace.dateText;
    if (date.size() < 10)
        return {};
    return date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2) + ".gap";
}

// With a short date the file name is empty, and the result is the Gap folder's own path.
std::string GapFilePath(const std::string& programFolder, const RaceHeader& firstRace) {
    return (std::filesystem::path(ChildPathIgnoringCase(programFolder, "Gap")) /
            GapFileName(firstRace))
        .string();
}

} // namespace zv
