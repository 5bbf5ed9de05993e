/*
 * Runs one long operation at a time: an archive import, a race-day batch or a whole-day export.
 * Each is a worker step started through runInBackground, followed by a completion step. The worker
 * reaches the window thread only through channel_: post for progress signals, and ask for steps it
 * waits on, such as gauge updates and messages. During a run the main window and the windows
 * context_ lists are hidden behind a ProgressWindow that shares state_, whose cancel flag the
 * worker polls. busy_ keeps runs apart.
 */
#include "app/LongRunController.h"

#include "archive/ImportArchive.h"
#include "export/TextFile.h"
#include "history/RaceDayBatch.h"
#include "ui/QtText.h"

#include <QWidget>

namespace zv::app {

LongRunController::LongRunController(QWidget* window, const ui::Prompts& prompts, Context context)
    : QObject(window), window_(window), prompts_(prompts), context_(std::move(context)) {}

LongRunController::~LongRunController() {
    // Cancel is set and the channel closed before the wait. This lets a worker that polls state_
    // or is blocked in ask finish, so state_ is dropped only after the worker has ended.
    state_.cancel = true;
    // A question the worker waits on gets its fallback answer; nothing more reaches this thread.
    channel_.close();
    running_.waitForFinished();
    // The progress window refers to the state held here.
    if (progress_) {
        progress_->disconnect(this);
        delete progress_;
    }
}

ui::ProgressWindow* LongRunController::progressWindow() {
    // The window is made on first use and parented to the main window. window_ is the context of
    // the restore lambda, so the lambda never runs after the main window is gone.
    if (!progress_) {
        progress_ = new ui::ProgressWindow(state_, window_);
        connect(progress_, &ui::ProgressWindow::destroyedProgress, window_,
                [window = window_] { window->showNormal(); });
    }
    return progress_;
}

void LongRunController::start(std::function<void()> work, std::function<void()> done) {
    busy_ = true;
    running_ = ui::runInBackground(this, std::move(work), [this, done = std::move(done)] {
        busy_ = false;
        done();
        emit finished();
        // An archive that arrived during the run (a second start handed it over) comes now.
        if (!busy_ && !pendingImports_.empty()) {
            auto [path, then] = std::move(pendingImports_.front());
            pendingImports_.erase(pendingImports_.begin());
            importArchive(path, std::move(then));
        }
    });
}

void LongRunController::importArchive(const QString& path, std::function<void(bool)> done) {
    // Unlike runBatch, which refuses with false, and exportWholeDay, which drops the call, a busy
    // controller queues the import with its `done`.
    if (busy_) {
        pendingImports_.emplace_back(path, std::move(done));
        return;
    }
    // The worker fills `result` and the completion step reads it. The history store and the byte
    // paths are taken here, before the worker runs.
    auto result = std::make_shared<ImportResult>();
    HistoryStore* history = context_.history ? context_.history() : nullptr;
    start(
        [this, result, history, archive = ui::toPathBytes(path),
         folder = ui::toPathBytes(context_.programFolder)] {
            ImportCallbacks callbacks;
            callbacks.progress = [this](int percent) {
                channel_.post([this, percent] { emit importProgress(percent); });
            };
            callbacks.showMessage = [this](const std::string& message) {
                // The import goes on once the user has read it, as it always did.
                channel_.ask(
                    [this, text = ui::fromCp932(message)] {
                        prompts_.tell(window_, text);
                        return true;
                    },
                    false);
            };
            // A batch that the import asks for runs inside the same worker, so it shares this
            // run's busy_ and progress window.
            callbacks.runBatch = [this, history](const RaceDay& day, const std::string& gapPath) {
                batchOnWorker(day, gapPath, history);
            };
            *result = zv::ImportArchive(archive, folder, callbacks);
        },
        [this, result, done = std::move(done)] {
            // The progress signal is reset to 0 for every outcome. Only Loaded hands the day on,
            // moved into a shared const RaceDay, and `done`, which may be empty, gets whether the
            // day was loaded.
            emit importProgress(0);
            const bool loaded = result->outcome == ImportOutcome::Loaded;
            if (loaded)
                emit dayImported(std::make_shared<const RaceDay>(std::move(result->day)));
            if (done)
                done(loaded);
        });
}

void LongRunController::runBatch(const RaceDay& day, const QString& gapPath,
                                 std::function<void(bool)> done) {
    if (busy_) {
        if (done)
            done(false);
        return;
    }
    auto written = std::make_shared<bool>(false);
    HistoryStore* history = context_.history ? context_.history() : nullptr;
    // The day is copied into a shared const RaceDay so the worker does not depend on the caller's
    // object. `written` stays false when the worker returns early.
    start([this, written, history, day = std::make_shared<const RaceDay>(day),
           gap = ui::toPathBytes(gapPath)] { *written = batchOnWorker(*day, gap, history); },
          [written, done = std::move(done)] {
              if (done)
                  done(*written);
          });
}

bool LongRunController::batchOnWorker(const RaceDay& day, const std::string& gapPath,
                                      HistoryStore* history) {
    // This runs on the worker. When the first race's odds do not match, it returns false before
    // any window changes or any message.
    if (!FirstRaceOddsMatch(day))
        return false;
    // Hiding windows and showing the gauge happen on the window thread, so the worker asks for
    // them and waits.
    channel_.ask(
        [this] {
            showProgress();
            return true;
        },
        false);
    BatchCallbacks callbacks;
    callbacks.progress = [this](int percent) { showRaceDone(percent); };
    // The abort button is heard before each race.
    callbacks.shouldStop = [this] { return state_.cancel.load(); };
    BatchOptions options;
    options.programFolder = ui::toPathBytes(context_.programFolder);
    const BatchResult result = zv::RunBatch(day, gapPath, history, options, callbacks);
    // Messages are reported in order: one per skipped race, then the file error. For example, two
    // skipped races and a failed file give three reports.
    std::vector<std::string> errors;
    for (const auto& [race, error] : result.skippedRaces)
        errors.push_back(error.message);
    if (result.fileError)
        errors.push_back(result.fileError->message);
    channel_.ask(
        [this, cancelled = result.cancelled, errors = std::move(errors)] {
            // A cancelled run closes without the gauge being set to 100.
            closeProgress(!cancelled);
            tellErrors(errors);
            return true;
        },
        false);
    return result.fileWritten;
}

void LongRunController::exportWholeDay(const RaceDay& day, const RaceViewOptions& options,
                                       const QString& path,
                                       const std::optional<std::string>& firstLine,
                                       const RaceLinesStep& step,
                                       std::function<void(const ExportRun* written)> done) {
    if (busy_)
        return;
    // This runs before the worker starts, so the windows are hidden directly rather than through
    // channel_.
    showProgress();
    auto run = std::make_shared<std::optional<Result<ExportRun>>>();
    auto writeError = std::make_shared<std::string>();
    start(
        [this, run, writeError, day = std::make_shared<const RaceDay>(day), options, firstLine,
         step, file = ui::toPathBytes(path)] {
            ExportRunCallbacks callbacks;
            callbacks.progress = [this](int percent) { showRaceDone(percent); };
            callbacks.cancelled = [this] { return state_.cancel.load(); };
            *run = ExportAllRaces(*day, options, firstLine, step, callbacks);
            // An aborted run keeps the races done so far.
            if (**run) {
                const Result<bool> written = WriteLinesFile(file, (**run)->lines);
                if (!written)
                    *writeError = written.error().message;
            }
        },
        [this, run, writeError, done = std::move(done)] {
            // The worker has filled `run` by now. `done` gets the ExportRun only when it was
            // produced and written, and null otherwise. At most one error follows `done`: the
            // export's own, or else the write's.
            const Result<ExportRun>& outcome = **run;
            closeProgress(outcome && !outcome->aborted);
            if (done)
                done(outcome && writeError->empty() ? &*outcome : nullptr);
            if (!outcome)
                tellErrors({outcome.error().message});
            else if (!writeError->empty())
                tellErrors({*writeError});
        });
}

void LongRunController::showRaceDone(int percent) {
    // The worker waits for the gauge: an abort pressed while it shows a race stops the run
    // before the next race, as the button promises, however fast the races go.
    channel_.ask(
        [this, percent] {
            if (progress_)
                progress_->setProgress(percent);
            return true;
        },
        false);
}

void LongRunController::showProgress() {
    // The flag is cleared for each run, so an abort pressed in an earlier run does not stop this
    // one.
    state_.cancel = false;
    hidden_.clear();
    if (context_.windowsToHide) {
        for (QWidget* window : context_.windowsToHide()) {
            // Only windows visible now are hidden and remembered, as guarded pointers.
            // closeProgress therefore shows just those and skips any deleted meanwhile.
            if (window && window->isVisible()) {
                hidden_ << window;
                window->hide();
            }
        }
    }
    window_->hide();
    ui::ProgressWindow* progress = progressWindow();
    progress->setProgress(0);
    progress->show();
    emit progressShown(progress);
}

void LongRunController::closeProgress(bool completed) {
    if (progress_) {
        if (completed)
            progress_->setProgress(100);
        // Going, the progress window shows the main window again.
        progress_->close();
        delete progress_;
    }
    window_->showNormal();
    for (const QPointer<QWidget>& window : hidden_)
        if (window)
            window->show();
    hidden_.clear();
}

void LongRunController::tellErrors(const std::vector<std::string>& cp932Messages) {
    // Each message is converted from CP932 and reported separately, in order.
    for (const std::string& message : cp932Messages)
        prompts_.report(window_, ui::fromCp932(message));
}

} // namespace zv::app
