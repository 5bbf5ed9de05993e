#pragma once
// The past-performance pass of one entered horse: identity, the data of its last three runs, the
// three past-run cells of the race grid, its running style and its distance change.
//
// A past-run cell is three lines joined by "<BR>", laid out for a fixed-width font: every width
// counts CP932 bytes, so a double-byte character takes two columns.

#include "dataset/Result.h"
#include "dataset/TextBuffer.h"
#include "eval/RaceEvaluation.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// What the history store knows of a horse on the day of one of its past runs; filled by the
// history store when it is connected, empty otherwise.
using HistoryLookup = std::function<std::string(int horseCode, int yyyymmdd)>;

// One row the history store holds for a horse: what this program gave it on day `ymd`.
struct HistoryRow {
    int ymd = 0; // YYYYMMDD
    std::string odds;
    int oddsRank = 0;
    int rating = 0; // tenths
    int ratingRank = 0;
};

// A rank on a cell's history line: " 1位" … " 4位" in their colours, plain for any other rank.
std::string HistoryRankText(int rank);

// The history text of one run: rating and odds in parentheses with their ranks.
std::string HistoryText(const HistoryRow& row);

// The history text for the run of day `ymd`, from the first matching row; empty when none.
std::string HistoryTextFor(const std::vector<HistoryRow>& rows, int ymd);

// The race label of a past run: class or grade, prefixed by the race's short name when it has one.
// `shortName` is the first 6 bytes of the race name as stored, blanks included.
std::string PastRunRaceLabel(std::string_view classCode, std::string_view gradeCode,
                             std::string_view shortName, std::string_view venueCode);

// The cell of past run k (0 = most recent) of a horse line; `historyText` ends its third line.
std::string PastRunCellText(std::string_view horseLine, int k, std::string_view historyText);

// The past-run cell texts of one runner (0 = the last run), end to end in one buffer. The race
// view copies them into its row, so one of these serves every runner of a race.
class PastRunTexts {
public:
    PastRunTexts() : text_(kRoom) {}

    std::string_view operator[](int run) const {
        const size_t start = run == 0 ? 0 : ends_[static_cast<size_t>(run) - 1];
        return text_.View().substr(start, ends_[static_cast<size_t>(run)] - start);
    }
    // The three texts together.
    size_t Bytes() const { return text_.Size(); }

    // For the pass writing them, in run order: the buffer, and the end of each run's text.
    void Clear() {
        text_.Clear();
        ends_.fill(0);
    }
    TextBuffer& Text() { return text_; }
    void EndRun(int run) { ends_[static_cast<size_t>(run)] = text_.Size(); }

private:
    static constexpr size_t kRoom = 1024; // three cells rarely need more
    TextBuffer text_;
    std::array<size_t, 3> ends_{};
};

// A record's date YYYYMMDD: `today` when it contains a blank (no date); an error with the
// conversion message when it is not a valid date.
Result<std::chrono::sys_days> RecordDate(std::string_view yyyymmdd, std::chrono::sys_days today);

// The past-performance pass of one horse of the race of `headerLine`. Fills pastSurface,
// pastDistance, pastRan, pastFinish, pastDate, currentRaceDate, horseCode, horseName, runningStyle
// and distanceChange; every other field stays cleared. `history` may be empty (no history store, or
// a batch run): each cell's third line then holds only its leading blanks. `today` stands in for
// the date of a run without one. A date that is not valid is an error whose message ends with the
// line (`horsePlace` or `headerPlace`, "vxd_uma.qz2 line 5, race 0 horse 5") and the field it
// stands in. The past-run cells are written into `pastRunTexts` when given; without them `history`
// is not asked.
Result<RunnerEvaluation> BuildPastPerformance(
    std::string_view horseLine, std::string_view headerLine, const HistoryLookup& history,
    std::chrono::sys_days today, PastRunTexts* pastRunTexts = nullptr,
    const std::string& horsePlace = "horse line", const std::string& headerPlace = "header line");
// The same pass into `entry`, a cleared record the caller keeps in place (no record moved per
// horse); the error, if any, is returned and `entry` is then partly filled.
std::optional<Error> FillPastPerformance(RunnerEvaluation& entry, std::string_view horseLine,
                                         std::string_view headerLine, const HistoryLookup& history,
                                         std::chrono::sys_days today, PastRunTexts* pastRunTexts,
                                         const std::string& horsePlace,
                                         const std::string& headerPlace);

} // namespace zv
