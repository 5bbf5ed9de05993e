/*
 * Drives the whole-day export. For each race index it builds the race view, hands it to the
 * caller's step, and reports progress. A failed view returns its error at once and drops the lines
 * gathered so far. A cancellation stops the loop but keeps those lines. The step factories adapt
 * the ticket, external index and CSV line builders to the step signature.
 */
#include "export/ExportAllRaces.h"

#include "export/BuyTicket.h"
#include "export/CsvExport.h"
#include "export/ExternalIndex.h"

namespace zv {

Result<ExportRun> ExportAllRaces(const RaceDay& day, const RaceViewOptions& options,
                                 const std::optional<std::string>& firstLine,
                                 const RaceLinesStep& step, const ExportRunCallbacks& callbacks) {
    ExportRun run;
    // The progress callback is optional, so every report goes through this check.
    auto gauge = [&](int percent) {
        if (callbacks.progress)
            callbacks.progress(percent);
    };
    gauge(0);
    if (firstLine)
        run.lines.push_back(*firstLine);
    DayWalkOptions walk(options);
    const int count = day.raceCount;
    for (int r = 0; r < count; ++r) {
        // The abort is asked before a race is built, so a race already started always completes.
        // The lines of the races done stay in the run.
        if (callbacks.cancelled && callbacks.cancelled()) {
            run.aborted = true;
            break;
        }
        auto view = BuildRaceView(day, r, walk.options());
        if (!view)
            return view.error();
        step(run.lines, day, *view);
        ++run.racesDone;
        // (r + 1) × 100 / count, to the nearest whole number.
        gauge(((r + 1) * 200 + count) / (2 * count));
    }
    // An aborted run stops at its last reported percentage and never shows 100.
    if (!run.aborted)
        gauge(100);
    return run;
}

RaceLinesStep WholeDayTicketStep() {
    return [](std::vector<std::string>& lines, const RaceDay& day, const RaceView& view) {
        // {true, true} turns on both commentLine and gapHorses.
        AppendRaceTickets(lines, day.headerLines[static_cast<size_t>(view.raceIndex)],
                          view.evaluation, view.picks, {true, true});
    };
}

RaceLinesStep ExternalIndexStep() {
    return [](std::vector<std::string>& lines, const RaceDay& day, const RaceView& view) {
        AppendExternalIndexLines(lines, day.headerLines[static_cast<size_t>(view.raceIndex)],
                                 view.evaluation);
    };
}

RaceLinesStep CsvStep() {
    return [](std::vector<std::string>& lines, const RaceDay& day, const RaceView& view) {
        lines.push_back(
            CsvRaceLine(day.headerLines[static_cast<size_t>(view.raceIndex)], view.evaluation));
    };
}

} // namespace zv
