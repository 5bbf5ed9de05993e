#pragma once
// LongRunController: the main window's long runs, one at a time, on the thread pool: the archive
// import (with the batch it may start), the batch of a loaded day and the whole-day exports. A
// run that walks the races hides the windows and shows the progress window, whose abort button
// stops it before the next race; what a run needs to tell or ask the user reaches the window
// thread through the prompts, and its outcome arrives there as a signal or a call.

#include "dataset/RaceDay.h"
#include "export/ExportAllRaces.h"
#include "ui/BackgroundTask.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompts.h"
#include "view/RaceView.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace zv {
class HistoryStore;
}

namespace zv::app {

class LongRunController : public QObject {
    Q_OBJECT
public:
    struct Context {
        QString programFolder; // with a trailing '/'
        // The history database the batch writes its rows to; null: none connected.
        std::function<HistoryStore*()> history;
        // The windows besides the main one that a run hides while its progress window shows.
        std::function<QList<QWidget*>()> windowsToHide;
    };

    // `window` is the main window: hidden while the progress window shows, and its parent.
    // `prompts` tells the import's messages and reports the runs' errors; it outlives this
    // controller.
    LongRunController(QWidget* window, const ui::Prompts& prompts, Context context);
    // A run still going is given up and waited for: no worker outlives the data it works on.
    ~LongRunController() override;

    bool busy() const { return busy_; }
    // The abort flag and whether a progress window is open (no history is read then); shared
    // with the hit-rate report, which runs its own worker under its own progress window.
    ui::LongRunState& state() { return state_; }
    // The progress window, created when it does not exist yet; when it goes, the main window is
    // shown again in its normal state.
    ui::ProgressWindow* progressWindow();

    // Imports the archive at `path` into the program folder. A loaded day arrives through
    // dayImported; the batch the import starts for a day without GAP data runs under the
    // progress window. An archive asked for while a run is going is imported after it.
    // `done(loaded)` follows on the window thread, after dayImported.
    void importArchive(const QString& path, std::function<void(bool loaded)> done = {});
    // Evaluates `day` and writes its GAP data file at `gapPath`; `done(written)` follows on the
    // window thread (false: cancelled, refused, or the odds belong to another day).
    void runBatch(const RaceDay& day, const QString& gapPath, std::function<void(bool)> done);
    // Builds the lines of every race of `day` under the progress window and writes them to
    // `path` (an aborted run keeps the races done so far); `done(written)` follows on the window
    // thread, `written` the run whose lines are in the file (null when nothing was written).
    void exportWholeDay(const RaceDay& day, const RaceViewOptions& options, const QString& path,
                        const std::optional<std::string>& firstLine, const RaceLinesStep& step,
                        std::function<void(const ExportRun* written)> done);

signals:
    // The status bar gauge of an import, 0 to 100, and back to 0 at its end.
    void importProgress(int percent);
    // An import loaded this day; the window shows its first race.
    void dayImported(std::shared_ptr<const zv::RaceDay> day);
    // A run showed its progress window.
    void progressShown(zv::ui::ProgressWindow* window);
    // The run has ended and its outcome is on the window thread; busy() is false again.
    void finished();

private:
    QWidget* window_;
    const ui::Prompts& prompts_;
    Context context_;
    ui::LongRunState state_;
    QPointer<ui::ProgressWindow> progress_;
    QList<QPointer<QWidget>> hidden_;
    bool busy_ = false;
    std::vector<std::pair<QString, std::function<void(bool)>>> pendingImports_;
    ui::WindowThreadChannel channel_;
    QFuture<void> running_;

    // On the worker: the batch under the progress window, its errors told before it returns.
    bool batchOnWorker(const RaceDay& day, const std::string& gapPath, HistoryStore* history);
    // On the worker: the progress window's gauge after a race.
    void showRaceDone(int percent);
    void showProgress();
    void closeProgress(bool completed);
    void tellErrors(const std::vector<std::string>& cp932Messages);
    // Starts `work` on the pool; `done` runs on the window thread, then the next queued import.
    void start(std::function<void()> work, std::function<void()> done);
};

} // namespace zv::app
