/*
 * Runs each race of the loaded day through BuildRaceView, giving every race that can be shown to
 * one GapFileBuilder and, when the race qualifies and the store is connected, its entries to the
 * history store. Progress is reported after each race and the stop request is checked before each
 * one. Only after the loop do the builder's bytes replace the GAP file, and only when the run was
 * neither cancelled nor stopped on refused rows.
 */
#include "history/RaceDayBatch.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "export/TextFile.h"
#include "history/GapFile.h"
#include "view/RaceView.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zv {

bool FirstRaceOddsMatch(const RaceDay& day) {
    return day.raceCount > 0 && OddsFor(day, 0).has_value();
}

bool WritesHistory(const RaceHeader& header, const RaceEvaluation& evaluation) {
    return evaluation.ratingAvailable && evaluation.oddsAvailable &&
           header.classText != ZV_SJ("新馬") && header.noPredictionFlag != "1";
}

BatchResult RunBatch(const RaceDay& day, const std::string& gapPath, HistoryStore* store,
                     const BatchOptions& options, const BatchCallbacks& callbacks) {
    BatchResult result;
    // Nothing is done here, not even progress 0: the result says only that the batch did not run.
    if (!FirstRaceOddsMatch(day))
        return result;
    result.ran = true;
    auto progress = [&](int percent) {
        if (callbacks.progress)
            callbacks.progress(percent);
    };
    progress(0);

    // The progress window is open: the cells carry no history lines during the run.
    DayWalkOptions walk(RaceViewOptions{options.programFolder, {}, options.today});
    // The view options come from the walk object, so every race is built with the same options:
    // program folder, today, and no history.
    const RaceViewOptions& viewOptions = walk.options();
    GapFileBuilder gap;
    for (int r = 0; r < day.raceCount; ++r) {
        if (callbacks.shouldStop && callbacks.shouldStop()) {
            result.cancelled = true;
            break;
        }
        auto view = BuildRaceView(day, r, viewOptions);
        if (!view) {
            result.skippedRaces.emplace_back(r, view.error());
        } else {
            const RaceHeader& header = day.headers[static_cast<size_t>(r)];
            gap.AddRace(r, header, view->evaluation);
            // A null or disconnected store skips only the writing; the race still goes into the
            // GAP data.
            if (store && store->connected() && WritesHistory(header, view->evaluation)) {
                const HistoryWriteReport written = store->WriteHistory(
                    ToIntOrZero(header.dateDigits), view->evaluation.entries, options.commit);
                ++result.historyRaces;
                result.history.written += written.written;
                result.history.duplicates += written.duplicates;
                result.history.refused += written.refused;
                // Keeps the earliest race's text: a race with no refusals returns an empty text,
                // so the search goes on to later races.
                if (result.history.firstRefusal.empty())
                    result.history.firstRefusal = written.firstRefusal;
                if (written.refused > 0 && options.stopOnRefusedRows) {
                    // Breaking here skips this race's progress report and, through the checks
                    // below, the GAP file, so the day counts as not done.
                    result.historyStoppedAt = r;
                    break;
                }
            }
        }
        // The percentage is based on the races finished so far: with 12 races, race 0 gives
        // lround(8.33) = 8 and the last gives 100.
        progress(static_cast<int>(std::lround((r + 1) * 100.0 / day.raceCount)));
    }
    if (!result.cancelled && !result.historyStoppedAt)
        progress(100);

    // Kept even when the file is not written, so the caller can still see what it would have held.
    result.gapBytes = gap.bytes();
    if (!result.cancelled && !result.historyStoppedAt) {
        result.fileError = ReplaceFile(gapPath, result.gapBytes);
        result.fileWritten = !result.fileError;
    }
    return result;
}

std::optional<Error> ReplaceFile(const std::string& path, const std::string& bytes) {
    if (auto written = WriteFileBytes(path, bytes); !written)
        return written.error();
    return std::nullopt;
}

} // namespace zv
