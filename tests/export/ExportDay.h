#pragma once
// Small race days for the export tests, written field by field so that every expected byte of an
// export can be worked out by hand from the point tables.

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

struct ExportRunner {
    const char* name; // UTF-8
    const char* rating;
    const char* odds; // five characters
};

struct ExportRace {
    std::string key; // the 22-byte race key
    std::vector<ExportRunner> runners;
    std::string classCode = "00004"; // オープン; "00001" is 新馬
    std::string oddsKey = {};        // the odds line's key when it is another race's
};

// 中山 race 11 on 27 May 2007, twelve runners. Rating order 5, 12, 3, 1, 8, 7, 2, 4, 6, 9, 10, 11
// and odds order 5, 3, 12, 1, 8, 7, 2, 4, 6, 9, 10, 11: four horses lead both orders and the
// favourite pays 2.5, so the race is 本命 on the standard table. ZV indices: horse 5 55+55 = 110,
// horse 3 43+53 = 96, horse 12 53+43 = 96 (behind horse 3 on the odds), horse 1 80, horse 8 70,
// horse 7 64, so the marks go to 5, 3, 12, 1, 8, 7.
inline ExportRace nakayama11() {
    return {"0500000302112007052701",
            {{"ツキノカゼ", "620", "00060"},
             {"ハナノカゼ", "590", "00100"},
             {"ホシノカゼ", "630", "00040"},
             {"ユキノカゼ", "580", "00120"},
             {"ソラノカゼ", "650", "00025"},
             {"ウミノカゼ", "570", "00150"},
             {"ヤマノカゼ", "600", "00080"},
             {"カワノカゼ", "610", "00070"},
             {"モリノカゼ", "560", "00200"},
             {"ノノカゼ", "550", "00300"},
             {"アメノカゼ", "540", "00500"},
             {"クモノカゼ", "640", "00050"}}};
}

inline std::string headerLine(const ExportRace& race) {
    std::string h(HeaderRecord::convertedLength, ' ');
    put(h, HeaderRecord::raceKey.pos, race.key);
    put(h, HeaderRecord::jumpFlag.pos, "0");
    put(h, HeaderRecord::classCode.pos, race.classCode);
    put(h, HeaderRecord::surfaceCode.pos, "1");
    put(h, HeaderRecord::courseCode.pos, "1");
    put(h, HeaderRecord::distance.pos, "1600");
    put(h, HeaderRecord::noPredictionFlag.pos, "0");
    put(h, HeaderRecord::runnerCount.pos, ZeroPad(std::to_string(race.runners.size()), 2));
    return h;
}

// The four files of the day, CR LF after every line.
struct ExportDayFiles {
    std::string header, entries, horses, odds;
};

inline ExportDayFiles dayFiles(const std::vector<ExportRace>& races) {
    ExportDayFiles f;
    for (const ExportRace& race : races) {
        f.header += headerLine(race) + "\r\n";
        std::string odds(OddsRecord::convertedLength, ' ');
        put(odds, OddsRecord::raceKey.pos, race.oddsKey.empty() ? race.key : race.oddsKey);
        for (size_t k = 0; k < race.runners.size(); ++k) {
            const ExportRunner& r = race.runners[k];
            std::string entry(EntryRecord::convertedLength, ' ');
            put(entry, EntryRecord::bracketNumber.pos, std::to_string(k / 2 + 1));
            put(entry, EntryRecord::horseName.pos, toCp932(r.name));
            put(entry, EntryRecord::weightCarried.pos, "570");
            put(entry, EntryRecord::rating.pos, r.rating);
            f.entries += entry + "\r\n";
            std::string horse(HorseRecord::pastRunsStart - 1 + 5 * HorseRecord::pastRunLength, ' ');
            put(horse, HorseRecord::horseCode.pos, "20031" + ZeroPad(std::to_string(k), 2));
            put(horse, HorseRecord::horseName.pos, toCp932(r.name));
            f.horses += horse + "\r\n";
            put(odds, OddsRecord::winOdds(static_cast<int>(k)).pos, r.odds);
        }
        f.odds += odds + "\r\n";
    }
    return f;
}

inline RaceDay exportDay(const std::vector<ExportRace>& races) {
    const ExportDayFiles f = dayFiles(races);
    RaceDay day;
    FillRaceDay(day, f.header, f.entries, f.horses);
    FillOddsLines(day, f.odds);
    return day;
}

inline void writeExportDay(const std::filesystem::path& folder,
                           const std::vector<ExportRace>& races) {
    const ExportDayFiles f = dayFiles(races);
    writeFileBytes(folder / kHeaderFileName, f.header);
    writeFileBytes(folder / kEntryFileName, f.entries);
    writeFileBytes(folder / kHorseFileName, f.horses);
    writeFileBytes(folder / kOddsFileName, f.odds);
}

} // namespace zv::test
