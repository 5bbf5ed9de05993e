/*
 * Manages the windows beside the main one. Each window is built on its first request as a child of
 * the main window, placed at its stored position, and wired back to the settings, the race
 * controller and the prompts. refresh and openHorseDetail read the controller's current view and
 * push it into the detail and chart windows. The GAP map path first looks for the day's data file,
 * offers to make it through the runBatch callback, and opens the map from that callback once the
 * batch ends. The hit-rate window is deleted on close, so its QPointer turns null and the next
 * request builds it again from the stored folder and period.
 */
#include "app/SecondaryWindows.h"

#include "app/Commands.h"
#include "app/HistoryConnection.h"
#include "app/RaceDayController.h"
#include "app/WindowPlacement.h"
#include "export/DayFileNames.h"
#include "export/GapMap.h"
#include "export/GapTickets.h"
#include "export/TextFile.h"
#include "history/HistoryStore.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/HitRateWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompts.h"
#include "ui/QtText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

namespace zv::app {

// show comes first so that a hidden window is visible before it is raised and given the focus.
void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

SecondaryWindows::SecondaryWindows(Context context)
    : QObject(context.mainWindow), context_(std::move(context)) {
    // The horse detail window lives from start to end; closing only hides it.
    horseDetail_ = new ui::HorseDetailWindow(context_.mainWindow);
    horseDetail_->report = [this](const QString& message) { report(message); };
    // detailShown_ mirrors the window's visibility so that refresh fills the detail window only
    // while the user can see it.
    connect(horseDetail_, &ui::HorseDetailWindow::shownChanged, this,
            [this](bool shown) { detailShown_ = shown; });
    horseDetail_->adjustSize();
    // PrimaryScreenCentre is used only when no position has been stored yet.
    RestoreWindowPosition(*horseDetail_, *context_.settings, kHorseDetailPosition,
                          PrimaryScreenCentre());
}

SecondaryWindows::~SecondaryWindows() {
    // A report still reading stops before the history store it reads goes.
    delete hitRate_;
    // Disconnecting keeps shownChanged from reaching this object's lambda while it is being
    // destroyed, since the detail window belongs to the main window and not to this object.
    horseDetail_->disconnect(this);
}

// Every message from these windows goes through the prompts, with the main window as the dialog
// parent.
void SecondaryWindows::report(const QString& message) const {
    context_.prompts->report(context_.mainWindow, message);
}

bool SecondaryWindows::confirmYesCancel(const QString& question) const {
    return context_.prompts->confirm(context_.mainWindow, question,
                                     QMessageBox::Yes | QMessageBox::Cancel);
}

ui::DevelopmentChartWindow* SecondaryWindows::chart() const {
    return developmentChart_;
}

ui::GapMapWindow* SecondaryWindows::gapMap() const {
    return gapMap_;
}

ui::HitRateWindow* SecondaryWindows::hitRate() const {
    return hitRate_;
}

// A window that has not been opened yet gives a null entry here, because the QPointer converts to
// a null pointer; callers must skip nulls.
QList<QWidget*> SecondaryWindows::followingWindows() const {
    return {horseDetail_, developmentChart_, gapMap_};
}

// The chart, GAP map and (also) the hit-rate window save their positions from their own closing
// signals; here only the always-present detail window and an open hit-rate window are saved.
void SecondaryWindows::save() {
    SaveWindowPosition(horseDetail_->pos(), *context_.settings, kHorseDetailPosition);
    if (hitRate_)
        SaveWindowPosition(hitRate_->pos(), *context_.settings, kHitRatePosition);
}

void SecondaryWindows::closeAll() {
    // The report is stopped before hiding, so its worker does not keep reading after the main
    // window closes.
    if (hitRate_)
        hitRate_->stopReport();
    horseDetail_->hide();
    if (developmentChart_)
        developmentChart_->hide();
    if (gapMap_)
        gapMap_->hide();
    if (hitRate_)
        hitRate_->hide();
}

void SecondaryWindows::refresh() {
    const RaceDayController& races = *context_.races;
    // Without a view or a current race there is nothing to show, and the open windows keep their
    // old contents.
    if (!races.view() || races.currentRace() < 0)
        return;
    if (detailShown_)
        horseDetail_->fill(&races.day(), races.view(), 0);
    if (developmentChart_) {
        // The check above keeps currentRace non-negative, and the day's headers are indexed by
        // race to give the chart its two title lines.
        const RaceHeader& header = races.day().headers[static_cast<size_t>(races.currentRace())];
        developmentChart_->showChart(races.view(), ui::fromCp932(header.titleLine1),
                                     ui::fromCp932(header.titleLine2));
    }
}

void SecondaryWindows::openHorseDetail(int horseNumber) {
    // The signal goes out even when no view exists. For example, horse number 5 then fills the
    // detail window with row index 4.
    emit horseDetailRequested(horseNumber);
    if (!context_.races->view())
        return;
    horseDetail_->fill(&context_.races->day(), context_.races->view(), horseNumber - 1);
    bringForward(horseDetail_);
}

// A repeated request only brings the existing chart forward. A new chart starts at the main
// window's centre unless a position is stored, and the pattern flag defaults to false.
void SecondaryWindows::showDevelopmentMap() {
    if (developmentChart_) {
        bringForward(developmentChart_);
        return;
    }
    developmentChart_ = new ui::DevelopmentChartWindow(context_.mainWindow);
    RestoreWindowPosition(*developmentChart_, *context_.settings, kDevelopmentChartPosition,
                          context_.mainWindow->geometry().center());
    developmentChart_->setShowPattern(
        context_.settings->readBool(Setting::GraphShowPattern, false));
    connect(developmentChart_, &ui::DevelopmentChartWindow::closing, this,
            [this](const QPoint& position, bool showPattern) {
                SaveWindowPosition(position, *context_.settings, kDevelopmentChartPosition);
                context_.settings->writeBool(Setting::GraphShowPattern, showPattern);
            });
    // With no race shown, the chart stays empty until the next refresh.
    if (context_.races->view() && context_.races->currentRace() >= 0)
        refresh();
    bringForward(developmentChart_);
}

void SecondaryWindows::showHitRateReport() {
    if (hitRate_) {
        bringForward(hitRate_);
        return;
    }
    // A season generated beside the program (scripts/run makes one) is the first guess.
    const QString season = context_.programFolder + QStringLiteral("Season");
    const QString guess = QFileInfo(season).isDir() ? season : context_.programFolder;
    const QString stored = context_.settings->readText(Setting::HitRateFolder);
    hitRate_ = new ui::HitRateWindow(QFileInfo(stored).isDir() ? stored : guess, *context_.longRun,
                                     context_.mainWindow);
    // Deleting on close is what makes hitRate_ null again, so the next call rebuilds the window
    // and rereads the folder and period.
    hitRate_->setAttribute(Qt::WA_DeleteOnClose);
    // The stored value packs year*10000 + month*100 + day. Zero or less, the default, gives an
    // invalid QDate, which stands for an open end of the period.
    const auto dateOf = [](int ymd) {
        return ymd > 0 ? QDate(ymd / 10000, ymd / 100 % 100, ymd % 100) : QDate();
    };
    hitRate_->setPeriod(dateOf(context_.settings->readInt(Setting::HitRateFrom, 0)),
                        dateOf(context_.settings->readInt(Setting::HitRateTo, 0)));
    RestoreWindowPosition(*hitRate_, *context_.settings, kHitRatePosition,
                          context_.mainWindow->geometry().center());
    connect(hitRate_, &ui::HitRateWindow::closing, this, [this](const QPoint& position) {
        SaveWindowPosition(position, *context_.settings, kHitRatePosition);
    });
    hitRate_->report = [this](const QString& message) { report(message); };
    hitRate_->historyLookup = [this](std::string* firstFailure) -> HistoryRowLookup {
        // Read on the report's worker thread; the progress window it opens keeps every other
        // reader of the store away until the run ends.
        HistoryStore* store = context_.history->store();
        // With no store open, the lookup is an empty HistoryRowLookup.
        return store ? MakeHistoryRowLookup(*store, firstFailure) : HistoryRowLookup{};
    };
    // The folder and period are stored only when a report is started, so choices made without
    // running a report are not kept. ymd is the inverse of dateOf, and an invalid date is stored
    // as 0.
    connect(hitRate_, &ui::HitRateWindow::reportStarted, this,
            [this](const QString& folder, const QDate& from, const QDate& to) {
                const auto ymd = [](const QDate& date) {
                    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day()
                                          : 0;
                };
                context_.settings->writeText(Setting::HitRateFolder, folder);
                context_.settings->writeInt(Setting::HitRateFrom, ymd(from));
                context_.settings->writeInt(Setting::HitRateTo, ymd(to));
            });
    bringForward(hitRate_);
}

void SecondaryWindows::showGapHorseMap() {
    const RaceDay& day = context_.races->day();
    // With no day loaded there is no date to make a map for, so only a beep answers.
    if (day.headers.empty() || day.raceCount == 0) {
        context_.prompts->beep();
        return;
    }
    const QString path = context_.races->gapFilePath();
    if (!QFileInfo::exists(path)) {
        const QString question = ui::fromCp932(GapCreateQuestion(day.headers.front().dateText));
        if (!confirmYesCancel(question))
            return;
        // The odds check comes after the question, so the user is asked first and only then told
        // that the odds are missing.
        if (!SameDayOddsLoaded(day)) {
            report(
                QStringLiteral("同日のオッズデータがありません。オッズデータを読み込んでから実行し"
                               "てください。"));
            return;
        }
        context_.runBatch(path, [this, path] {
            if (QFileInfo::exists(path)) // not when the batch was cancelled
                openGapMap(path);
        });
        // In this branch the map opens only from the batch's continuation.
        return;
    }
    openGapMap(path);
}

void SecondaryWindows::openGapMap(const QString& path) {
    const RaceDay& day = context_.races->day();
    if (day.headers.empty())
        return;
    // The window and its connections are made once; later calls only reload the file into the same
    // window. The first header's date text stands for the day.
    if (!gapMap_) {
        gapMap_ = new ui::GapMapWindow(context_.mainWindow);
        gapMap_->report = [this](const QString& message) { report(message); };
        gapMap_->logo()->setToolTip(QString::fromUtf8(kLogoTip));
        connect(gapMap_, &ui::GapMapWindow::logoClicked, this, [this] {
            if (context_.openProductWebPage)
                context_.openProductWebPage();
        });
        gapMap_->setTicketWriter(
            [this](const std::string& yyyymmdd) { writeGapTickets(yyyymmdd); });
        connect(gapMap_, &ui::GapMapWindow::raceLinkClicked, this,
                [this](int race) { context_.races->showRace(race); });
        connect(gapMap_, &ui::GapMapWindow::horseLinkClicked, this, [this](int race, int horse) {
            // showRace returns false when the race cannot be shown, and then no detail opens.
            if (context_.races->showRace(race))
                openHorseDetail(horse);
        });
        connect(gapMap_, &ui::GapMapWindow::closing, this, [this](const QPoint& position) {
            SaveWindowPosition(position, *context_.settings, kGapMapPosition);
        });
        gapMap_->loadGapFile(path, day.headers.front().dateText);
        // The position is restored after the first load, so the window already has its content
        // when it is placed.
        RestoreWindowPosition(*gapMap_, *context_.settings, kGapMapPosition, PrimaryScreenCentre());
    } else {
        gapMap_->loadGapFile(path, day.headers.front().dateText);
    }
    bringForward(gapMap_);
}

void SecondaryWindows::writeGapTickets(const std::string& yyyymmdd) {
    if (!gapMap_ || gapMap_->gapMap().rows.empty())
        return; // a map without rows writes no file
    ui::FileRequest request;
    // The proposed name comes from the day, and an empty path from the dialog means the user
    // cancelled.
    request.proposedName = QString::fromStdString(GapTicketFileName(yyyymmdd));
    request.filter = QStringLiteral("FenrowLXシリーズ 買い目ファイル(*.kmi)");
    const QString path = context_.prompts->saveFile(context_.mainWindow, request);
    if (path.isEmpty())
        return;
    // encodeName gives the path in the local 8-bit encoding for the std::string file functions;
    // the overwrite question arrives in CP932 and is converted before it is shown.
    const std::string file = QFile::encodeName(path).toStdString();
    if (!ConfirmOverwrite(file, [this](const std::string& question) {
            return confirmYesCancel(ui::fromCp932(question));
        }))
        return;
    const GapTicketFile tickets =
        MakeGapTickets(gapMap_->gapMap().rows, context_.races->day(), yyyymmdd);
    const Result<bool> written = WriteLinesFile(file, tickets.lines);
    if (!written) {
        report(ui::fromCp932(written.error().message));
        return;
    }
    // The status line is optional; without the callback a successful write shows no message.
    if (context_.showStatus)
        context_.showStatus(QStringLiteral("%1 にGAP馬 %2 頭分、%3 行を書き込みました。")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(tickets.written())
                                .arg(tickets.lines.size()));
    // Horses the buy-ticket file cannot hold are left out, never without a word.
    if (const std::string notice = GapTicketNotice(tickets); !notice.empty())
        report(ui::fromCp932(notice));
}

} // namespace zv::app
