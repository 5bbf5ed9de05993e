#pragma once
// The day's GAP data file: one record per GAP horse, in race order, four comma-separated fields
// (venue when it changes, race heading on a race's first record, "NN name", 0-based race index).
// CP932 with CR LF after every line; a day without GAP horses gives an empty file.

#include "dataset/RaceHeader.h"
#include "eval/RaceEvaluation.h"

#include <string>
#include <vector>

namespace zv {

class GapFileBuilder {
public:
    // Adds the GAP horses of race `raceIndex` (up to the first empty one).
    void AddRace(int raceIndex, const RaceHeader& header, const RaceEvaluation& evaluation);
    const std::vector<std::string>& records() const { return records_; }
    std::string bytes() const; // every record followed by CR LF

private:
    std::vector<std::string> records_;
    std::string lastVenue_;
};

// The heading of a race's first record: the race number right-aligned to 2, "R ", the short title.
std::string GapRaceHeading(const RaceHeader& header);

// "YYMMDD.gap" from the first race's date text YYYY/MM/DD; empty when the text is too short.
std::string GapFileName(const RaceHeader& firstRace);

// The path of the day's file below the program folder's Gap/ (an existing folder of any case).
std::string GapFilePath(const std::string& programFolder, const RaceHeader& firstRace);

} // namespace zv
