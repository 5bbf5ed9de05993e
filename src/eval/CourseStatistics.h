#pragma once
// The course statistics of the shown race: two 4 x 4 tables of one-decimal texts, read from the
// statistics file of the race's venue, surface and distance below the program folder's "Data/".

#include "dataset/Result.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

using StatisticsTable = std::array<std::array<std::string, 4>, 4>;

// Every cell "0.0": what a race without (or before) a usable statistics file shows.
inline StatisticsTable ZeroStatisticsTable() {
    // Each cell made from the literal in its place rather than copied from a kept table: every
    // race makes several of these tables, and this is the cheaper way (measured).
    using Row = std::array<std::string, 4>;
    return {Row{"0.0", "0.0", "0.0", "0.0"}, Row{"0.0", "0.0", "0.0", "0.0"},
            Row{"0.0", "0.0", "0.0", "0.0"}, Row{"0.0", "0.0", "0.0", "0.0"}};
}

struct CourseStatistics {
    StatisticsTable first = ZeroStatisticsTable();
    StatisticsTable second = ZeroStatisticsTable();
};

// What reading one statistics file gave. The tables hold "0.0" wherever nothing was read.
struct CourseStatisticsLoad {
    CourseStatistics statistics;
    bool loaded = false;  // all four rows read and converted
    std::string fileName; // the file that was read, without folder; empty when none was
    // A used line without its 18 fields: the message to show once. The rows before it are kept
    // and the race is still shown.
    std::optional<Error> invalidLine;
    // The "Data/" folder exists but cannot be searched (no permission, not a folder): the
    // statistics are zeros for that reason, which the user must be told rather than guess.
    std::optional<std::string> unreadableFolder;
};

// Exchanges the two 4-bit halves of every byte: the files are stored that way, and the same
// exchange restores them.
std::string SwapNibbles(std::string_view bytes);

// Reads the stored bytes of a statistics file: lines 1 to 4 when the race has fewer than three
// front-runners, else lines 5 to 8. `fileName` names the file in the malformed-line message.
// A sample count that is not an integer, or a pooled value that is not a number where it must be
// scaled, is an Error (the conversion error the user sees): the race cannot be shown.
Result<CourseStatisticsLoad> ParseCourseStatistics(std::string_view storedBytes,
                                                   int frontRunnerCount, std::string_view fileName);

// The statistics files read while walking the races of one day, by path, so that each is read
// once however many races run on its course. Only the stored bytes a file can use are kept
// (up to its eighth line end or first restored zero byte). Lives as long as the caller wants
// the files to stay as read: the CLI keeps one for a run.
struct StatisticsFileCache {
    std::map<std::string, std::string> storedBytes;
    // Whether each path looked at is a file, and what searching its folder reported: asked of
    // the file system once per walk like the bytes.
    struct FileCheck {
        bool isFile = false;
        std::optional<std::string> problem;
    };
    std::map<std::string, FileCheck> fileChecks;
    // What the stored bytes of a path gave, for fewer than three front-runners [0] and for more
    // [1]; made again whenever its bytes are read again.
    std::map<std::string, std::array<std::optional<Result<CourseStatisticsLoad>>, 2>> parsed;
};

// Picks the file of the race's course in programFolder/Data/ and parses it. A surface without a
// file (steeplechase, unknown), a missing file or a file of fewer than 8 lines is not an error:
// the result is then not `loaded` and every cell is "0.0". A folder that cannot be searched is
// not an error either, but is said in `unreadableFolder`.
Result<CourseStatisticsLoad> LoadCourseStatistics(const std::string& programFolder,
                                                  std::string_view venueName,
                                                  std::string_view surfaceText,
                                                  int frontRunnerCount, std::string_view courseText,
                                                  std::string_view distanceText,
                                                  StatisticsFileCache* cache = nullptr);

} // namespace zv
