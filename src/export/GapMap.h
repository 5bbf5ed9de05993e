#pragma once
// The win GAP horse map: the day's GAP data file ("Gap/YYMMDD.gap", one record per GAP horse:
// venue, race heading, horse text, race index) read into the three linked columns of the map.

#include "dataset/RaceDay.h"
#include "export/GapTickets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct GapMap {
    std::string caption;  // YYYY年MM月DD日の単勝GAPホースMAP
    std::string yyyymmdd; // for the buy-ticket file of the listed horses
    // 開催場, レース名, 馬　名 of every line as the grid holds them (links as <A HREF="…">).
    std::vector<GapMapRow> rows;
    // Per row: a silver top border marks the first row of a further venue.
    std::vector<bool> venueBorder;
    int windowHeight = 0;
    // 1-based numbers of lines that are not four comma-separated fields.
    std::vector<int> malformedLines;
};

// The question asked when the day has no GAP data file (CP932, CR LF between its lines).
std::string GapCreateQuestion(std::string_view dateText);

// Whether the loaded odds are those of the day's first race: the batch that makes a missing GAP
// file needs the odds of the same day.
bool SameDayOddsLoaded(const RaceDay& day);

// The map of a GAP data file's bytes for the day of `dateText`.
GapMap BuildGapMap(std::string_view fileBytes, std::string_view dateText);

// What a link of the map shows: a race, and for a horse link also the horse.
struct GapLink {
    int race = 0;
    std::optional<int> horseNumber;
};
// The link of column 1 (a race index) or column 2 ("race,horse"); none for another target.
std::optional<GapLink> GapLinkTarget(int column, std::string_view target);

// The message for lines of a GAP data file that could not be shown; empty when there are none.
std::string GapMalformedNotice(const std::vector<int>& malformedLines);

} // namespace zv
