#pragma once
// The whole-day export run shared by the bulk buy-ticket file, the external index file and the
// CSV file: every race is shown in turn (evaluated, its picks rebuilt) and the caller's step
// appends its lines. The save dialog, the overwrite question and hiding the windows are the
// caller's; so is writing the lines, which it does after an abort too.

#include "dataset/RaceDay.h"
#include "dataset/Result.h"
#include "view/RaceView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct ExportRunCallbacks {
    std::function<void(int percent)> progress; // the progress window's gauge, 0-100
    std::function<bool()> cancelled;           // asked before each race: the abort button
};

// Appends the lines of one shown race.
using RaceLinesStep =
    std::function<void(std::vector<std::string>& lines, const RaceDay& day, const RaceView& view)>;

struct ExportRun {
    std::vector<std::string> lines; // the first line, then the lines of the races done
    int racesDone = 0;
    bool aborted = false;
};

// Runs the loop. A race that cannot be shown ends the run with its error (the message the user
// sees), as it ends the command in the window; nothing is to be written then.
Result<ExportRun> ExportAllRaces(const RaceDay& day, const RaceViewOptions& options,
                                 const std::optional<std::string>& firstLine,
                                 const RaceLinesStep& step,
                                 const ExportRunCallbacks& callbacks = {});

// The three whole-day steps.
RaceLinesStep WholeDayTicketStep(); // the race's tickets with comment line and GAP horse lines
RaceLinesStep ExternalIndexStep();
RaceLinesStep CsvStep();

} // namespace zv
