#pragma once
// The race-day batch: every race of the loaded day through the one race-view function, its GAP
// horses into the day's GAP data file and its history rows into the history store.

#include "dataset/RaceDay.h"
#include "dataset/Result.h"
#include "history/HistoryStore.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

struct BatchCallbacks {
    std::function<void(int percent)> progress; // 0 … 100; may be empty
    std::function<bool()> shouldStop;          // asked before each race; may be empty
};

struct BatchOptions {
    std::string programFolder; // course statistics
    std::optional<std::chrono::sys_days> today;
    HistoryCommit commit = HistoryCommit::PerRace;
    // Stop at the first race whose rows the store refused (a duplicate aside) and write no GAP
    // data file: the day's batch then counts as not done and runs again, completing the history.
    bool stopOnRefusedRows = false;
};

struct BatchResult {
    bool ran = false; // false: the first race's odds line belongs to another race; nothing done
    bool cancelled = false;
    bool fileWritten = false;
    std::string gapBytes; // what the file holds (or would have held)
    int historyRaces = 0; // races whose rows were offered to the store
    HistoryWriteReport history;
    std::vector<std::pair<int, Error>> skippedRaces; // races that could not be shown
    std::optional<Error> fileError;
    std::optional<int> historyStoppedAt; // the race whose rows were refused (stopOnRefusedRows)
};

// The batch's precondition: the odds line of the first race has that race's key.
bool FirstRaceOddsMatch(const RaceDay& day);

// Whether a race's rows go to the history store: ratings and odds present, not a debut race
// (新馬), predictions not withheld.
bool WritesHistory(const RaceHeader& header, const RaceEvaluation& evaluation);

// Runs the batch and, unless stopped, writes the GAP data file at `gapPath` (replacing it).
// `store` may be null or disconnected: no history rows then. No history is read during the run.
// A race that cannot be shown is reported in skippedRaces and left out; the others go on.
BatchResult RunBatch(const RaceDay& day, const std::string& gapPath, HistoryStore* store,
                     const BatchOptions& options, const BatchCallbacks& callbacks = {});

// Writes bytes to `path` through a temporary file in the same folder, then renames it.
std::optional<Error> ReplaceFile(const std::string& path, const std::string& bytes);

} // namespace zv
