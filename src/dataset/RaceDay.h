#pragma once
// The loaded data set of one race day: the four files' lines and the decoded race headers.

#include "dataset/DataFileLines.h"
#include "dataset/LineList.h"
#include "dataset/RaceHeader.h"
#include "dataset/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr const char* kHeaderFileName = "vxd_den1.qz2";
inline constexpr const char* kEntryFileName = "vxd_den2.qz2";
inline constexpr const char* kHorseFileName = "vxd_uma.qz2";
inline constexpr const char* kOddsFileName = "vxd_ods.qz2";

struct RaceDay {
    static constexpr int kMaxRaces = 39;
    static constexpr int kMaxEntryLines = 1000;
    static constexpr int kMaxHorseLines = 1000;
    static constexpr int kMaxOddsLines = 39;

    LineList headerLines; // index = race index, file order
    int raceCount = 0;
    LineList entryLines;
    LineList horseLines;
    LineList oddsLines;
    std::vector<RaceHeader> headers; // decoded header of each race; the race menu's captions
};

// What a load found. `loaded` is false when the header, entries or horses file is missing.
struct LoadReport {
    bool loaded = false;
    bool oddsLoaded = false;
    // Lines beyond the capacities, not stored, per file (header, entries, horses, odds).
    int droppedHeaderLines = 0;
    int droppedEntryLines = 0;
    int droppedHorseLines = 0;
    int droppedOddsLines = 0;
    int droppedLines() const {
        return droppedHeaderLines + droppedEntryLines + droppedHorseLines + droppedOddsLines;
    }
    // Kept lines cut to kMaxDataLineLength, per file (header, entries, horses, odds), with the
    // 0-based index of the first.
    struct Overlong {
        int count = 0;
        int firstLine = -1;
    };
    Overlong overlongHeaderLines, overlongEntryLines, overlongHorseLines, overlongOddsLines;
    // Damage in the horses file that leaves horses without their data (name, pedigree, past
    // runs). A missing file is no day at all; these load, and the user must be told.
    bool horseFileEmpty = false;   // the file holds no line
    bool lastHorseLineCut = false; // the file ends inside a line: it was cut short
    int horsesMissing = 0;         // entry lines beyond the last horse line
    bool horseFileDamaged() const {
        return horseFileEmpty || lastHorseLineCut || horsesMissing > 0;
    }
    // When not `loaded`: which of the three files is missing, and why it does not count
    // ("vxd_den2.qz2 is missing", "vxd_uma.qz2 is a folder, not a file").
    std::string notLoadedReason;
};

// What the user is told when lines beyond the capacities were left out, naming each file and the
// races lost with its lines; empty when none were.
std::string DroppedLinesNotice(const LoadReport& report);

// What the user is told when lines longer than any record were cut, naming each file, its first
// such line (1-based) and how many; empty when none were.
std::string OverlongLinesNotice(const LoadReport& report);

// What the user is told when no odds line belongs to its race (odds of another day imported over
// a loaded day): both days' dates and how many races are shown without odds; empty when any odds
// line matches its race, or the day has no odds.
std::string OddsMismatchNotice(const RaceDay& day);
// What the user is told when the horses file is damaged (see LoadReport); empty when it is not.
std::string HorseFileNotice(const LoadReport& report);
// Everything a load has to tell the user: the left-out lines, the over-long lines, then the horses
// file's damage.
std::string LoadNotice(const LoadReport& report);

// Reads the data set from `folder` into `day`. An existing file that cannot be read is an
// IoError; what was read before stays. A window holds its day for hours and copies the files; a
// command that ends in moments may map them instead (see FileAccess).
Result<LoadReport> LoadDataSet(RaceDay& day, const std::string& folder,
                               FileAccess access = FileAccess::Copy);

// The in-memory half of LoadDataSet: stores the lines of the three files and decodes the headers.
LoadReport FillRaceDay(RaceDay& day, std::string_view headerBytes, std::string_view entryBytes,
                       std::string_view horseBytes);
// Stores the odds file's lines; returns how many were beyond the capacity.
int FillOddsLines(RaceDay& day, std::string_view oddsBytes);

// Splits file bytes into lines at CR LF, lone CR or lone LF; a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view bytes);

std::string RaceKey(std::string_view line);

// Where a line of a data set file stands, for messages: "vxd_den2.qz2 line 57" (0-based index in,
// 1-based line number out).
std::string LinePlace(std::string_view fileName, size_t lineIndex);

struct RunnerLineSet {
    int firstEntry = 0;
    std::vector<std::string_view> entryLines; // horse number k + 1 at index k
    std::vector<std::string_view> horseLines; // empty views where the horses file is short
};

// The runners of race r. Fails when a runner count up to r does not read as a whole number
// (the message is the conversion error the user sees, with the header line and field it stands
// in) or r is out of range.
Result<RunnerLineSet> RunnerLines(const RaceDay& day, int race);

// The most runners any race of the day has; a runner count that does not read as a whole number
// from 0 to 18 is passed over.
int LargestField(const RaceDay& day);

// Odds line r when its race key equals that of header line r.
std::optional<std::string_view> OddsFor(const RaceDay& day, int race);

enum class DataFileKind { Header, Entries, Odds };
// Rewrites one line of the newer ".qz3" layout into the ".qz2" layout.
std::string ConvertNewLayoutLine(DataFileKind kind, std::string_view qz3Line);

} // namespace zv
