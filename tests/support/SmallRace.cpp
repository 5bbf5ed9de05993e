/*
 * Builds a hand-worked eight-runner race as fixed-width record lines and writes a day of them out
 * as files. headerLine, entryLine and horseLine each start from a blank line of their record's
 * length. They place fields with put at 1-based positions, with texts converted to CP932.
 * smallRaceDay stacks, for each race copy, one header line, eight entry and horse lines in
 * kRunners order, and one odds line. The putRun overloads fill a past-run block, and
 * writeRaceDayFiles joins the lines with CR LF.
 */
#include "support/SmallRace.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <fstream>

namespace zv::test {
namespace {

// Placed at position 1 of each header line and used as the start of each odds line.
constexpr const char* kRaceKey = "0400000302112007061702";

// One runner of the race: entry fields, odds text and its last run (none when `lastRunDate` is
// empty). Japanese texts in UTF-8.
struct Runner {
    const char* bracket;
    const char* name;
    const char* sex;
    const char* age;
    const char* weight; // tenths
    const char* weightLine;
    const char* rating;
    const char* odds;
    const char* coat;
    // An empty date writes no past-run block; the finish and surface defaults apply only to the
    // last run.
    const char* lastRunDate = "";
    const char* lastRunFinish = "01";
    const char* lastRunSurface = "1";
    const char* secondRunDate = "";
};

std::string headerLine() {
    std::string h(HeaderRecord::convertedLength, ' ');
    put(h, 1, kRaceKey);
    put(h, HeaderRecord::jumpFlag.pos, "0");
    put(h, HeaderRecord::raceName.pos, toCp932("若葉"));
    put(h, HeaderRecord::classCode.pos, "05000");
    put(h, HeaderRecord::surfaceCode.pos, "1");
    put(h, HeaderRecord::distance.pos, "1600");
    put(h, HeaderRecord::noPredictionFlag.pos, "0");
    // Matches the eight rows of kRunners.
    put(h, HeaderRecord::runnerCount.pos, "08");
    return h;
}

std::string entryLine(const Runner& r) {
    std::string e(EntryRecord::convertedLength, ' ');
    put(e, EntryRecord::bracketNumber.pos, r.bracket);
    put(e, EntryRecord::horseName.pos, toCp932(r.name));
    put(e, EntryRecord::sexCode.pos, r.sex);
    put(e, EntryRecord::age.pos, r.age);
    put(e, EntryRecord::weightCarried.pos, r.weight);
    put(e, EntryRecord::weightLineName.pos, toCp932(r.weightLine));
    // Both the weight line and the jockey short name take the runner's weightLine text.
    put(e, EntryRecord::jockeyShortName.pos, toCp932(r.weightLine));
    put(e, EntryRecord::rating.pos, r.rating);
    return e;
}

std::string horseLine(const Runner& r, int k) {
    // The fixed part plus five past-run blocks, left blank unless putRun fills them.
    std::string line(HorseRecord::pastRunsStart - 1 + 5 * HorseRecord::pastRunLength, ' ');
    // k runs from 1 to 8, giving horse codes 2003101 to 2003108.
    put(line, HorseRecord::horseCode.pos, "200310" + std::to_string(k));
    put(line, HorseRecord::horseName.pos, toCp932(r.name));
    put(line, HorseRecord::coatColourCode.pos, r.coat);
    if (*r.lastRunDate)
        putRun(line, 0, r.lastRunDate, r.lastRunFinish, r.lastRunSurface);
    // Only horses 3 and 4 have one; it goes in block 1 with a fifth place on surface 1.
    if (*r.secondRunDate)
        putRun(line, 1, r.secondRunDate, "05", "1");
    return line;
}

// Eight runners of a 1600 m turf race on 2007/06/17. By rating: 1, 2, 7, 4, 5, 6, 8, 3 (horse 3
// is unrated); by odds: 1, 2, 5, 7, 6, 8, 3, 4 (horse 4 is scratched). Five horses are in the top
// four of either order and the favourite's odds are 2.5: 本命, standard table, so
// R index 1:55 2:53 3:26 4:40 5:35 6:32 7:43 8:28, O index 1:55 2:53 3:28 4:26 5:43 6:35 7:40
// 8:32, ZV 1:110 2:106 3:54 4:66 5:78 6:67 7:83 8:60, marks ◎1 ○2 ▲7 △5 ×6 ×4.
const Runner kRunners[] = {
    {"1", "アルファ", "0", "03", "560", "武豊", "600", "00025", "07", "20070317", "01"},
    {"2", "ブラボー", "1", "04", "550", "岩田", "590", "00040", "99", "20070217", "02"},
    {"3", "チャーリー", "2", "05", "570", "", "000", "00300", "03", "20070301", "03", "1",
     "20061130"},
    {"4", "デルタ", "0", "10", "575", "柴田善", "570", "/", "01", "20070228", "01", "9",
     "20061130"},
    {"5", "エコー", "1", "03", "540", "秋山", "560", "00050", "02"},
    {"6", "フォックス", "0", "03", "560", "田辺", "550", "00080", "03"},
    {"7", "ゴルフ", "2", "05", "580", "川田", "580", "00070", "05"},
    {"8", "ホテル", "0", "02", "545", "三浦", "540", "00100", "04"},
};

} // namespace

void putRun(std::string& line, int k, const char* date, const char* finish, const char* surface) {
    auto at = [k](FieldPos f) { return PastRun::at(k, f).pos; };
    // Venue, meeting, class, distance, runner count and weight are the same for every run; only
    // date, finish and surface come from the caller.
    put(line, at(PastRun::venueCode), "04");
    put(line, at(PastRun::meetingNumber), "01");
    put(line, at(PastRun::meetingDay), "02");
    put(line, at(PastRun::raceDate), date);
    put(line, at(PastRun::jumpFlag), "0");
    put(line, at(PastRun::classCode), "05000");
    put(line, at(PastRun::surfaceCode), surface);
    put(line, at(PastRun::distance), "1600");
    put(line, at(PastRun::runnerCount), "16");
    put(line, at(PastRun::weightKg), "56");
    put(line, at(PastRun::weightTenths), "0");
    put(line, at(PastRun::finishPosition), finish);
}

void putRun(LineList& horseLines, size_t i, int k, const char* date, const char* finish,
            const char* surface) {
    // LineList is read with at and written back with set, so the line is copied, edited and stored
    // again.
    std::string line(horseLines.at(i));
    putRun(line, k, date, finish, surface);
    horseLines.set(i, line);
}

RaceDay smallRaceDay(int races) {
    RaceDay day;
    day.raceCount = races;
    for (int race = 0; race < races; ++race) {
        day.headerLines.push_back(headerLine());
        day.headers.push_back(DecodeHeader(day.headerLines.back()));
        // Starts as the race key; put grows the string as each win-odds field is placed past its
        // end.
        std::string odds = kRaceKey;
        int k = 0;
        for (const Runner& r : kRunners) {
            day.entryLines.push_back(entryLine(r));
            day.horseLines.push_back(horseLine(r, k + 1));
            // Runner k's odds go in win-odds field k, padded to five bytes, so horse 4's "/" is
            // followed by four blanks.
            put(odds, OddsRecord::winOdds(k).pos, PadRight(r.odds, 5));
            ++k;
        }
        day.oddsLines.push_back(odds);
    }
    return day;
}

void writeRaceDayFiles(const RaceDay& day, const std::filesystem::path& folder, bool withOdds) {
    auto write = [&](const char* name, const LineList& lines) {
        std::string bytes;
        for (const std::string_view line : lines) {
            bytes += line;
            // Every line, the last included, ends with CR LF.
            bytes += "\r\n";
        }
        writeFileBytes(folder / name, bytes);
    };
    write(kHeaderFileName, day.headerLines);
    write(kEntryFileName, day.entryLines);
    write(kHorseFileName, day.horseLines);
    if (withOdds)
        write(kOddsFileName, day.oddsLines);
}

} // namespace zv::test
