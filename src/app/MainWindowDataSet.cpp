// The main window's commands that obtain a race day or write files from it: the proxy settings,
// the download, the archive import, the batch run and the exports.

#include "app/LoginStore.h"
#include "app/MainWindow.h"
#include "app/SecondaryWindows.h"
#include "archive/DownloadedArchives.h"
#include "download/DownloadRun.h"
#include "export/BuyTicket.h"
#include "export/CsvExport.h"
#include "export/DayFileNames.h"
#include "export/ExternalIndex.h"
#include "export/TextFile.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "keyring/HistoryPassword.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/DownloadContext.h"
#include "ui/GapMapWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/LoginWindow.h"
#include "ui/OptionWindow.h"
#include "ui/PicksDetailWindow.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>

namespace zv::app {
namespace {

std::string pathBytes(const QString& path) {
    return ui::toPathBytes(path);
}

// A filter of the form "Text|*.a;*.b|Text 2|*.c" in the file dialog's own syntax. A text that
// already ends with its patterns in brackets is taken as it is.
QString dialogFilter(const std::string& cp932Filter) {
    // Items alternate between a label and its patterns. "CSV|*.csv;*.txt" becomes "CSV (*.csv
    // *.txt)", and several filters are joined with ";;" for the dialog. A trailing label without
    // patterns is dropped, because the loop needs i + 1 in range.
    const QStringList parts = ui::fromCp932(cp932Filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        const QString& text = parts[i];
        filters << (text.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))
                        ? text
                        : text + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

void MainWindow::openOptions() {
    // The page of the option file shows what the files give together (the machine's defaults
    // under the user's values) and writes what changed into the user's own file.
    const OptionFiles files = optionFilesOf(options_);
    // Each read goes through both option files, so a value missing from the user's file falls back
    // to the machine's default.
    const auto text = [&](const char* name) { return readOptionText(files, name); };
    // A missing or empty ServiceConfigHttps counts as HTTPS. The password is left empty because it
    // is never read back, so typing one alone makes service differ from before.
    const ui::ServiceFields before{text("ServiceHost"),
                                   text("ServiceConfigHttps") != QStringLiteral("0"),
                                   text("CaFile"),
                                   text("TrustedHosts"),
                                   text("HistoryDatabase"),
                                   text("HistoryUser"),
                                   QString()};
    ui::ServiceFields service = before;
    ui::OptionWindow window(proxy_, this, &service, options_.optionFile);
    // Nothing is written after a cancel, when nothing changed, or when there is no option file to
    // write into.
    if (window.exec() != QDialog::Accepted || service == before || options_.optionFile.isEmpty())
        return;
    // Only keys whose value changed are written, so the machine's defaults stay unshadowed for the
    // rest.
    std::vector<std::pair<std::string, std::string>> changed;
    const auto note = [&](const char* name, const QString& was, const QString& now) {
        if (was != now)
            changed.emplace_back(name, now.toStdString());
    };
    note("ServiceHost", before.serviceHost, service.serviceHost);
    if (before.configHttps != service.configHttps)
        changed.emplace_back("ServiceConfigHttps", service.configHttps ? "1" : "0");
    note("CaFile", before.caFile, service.caFile);
    note("TrustedHosts", before.trustedHosts, service.trustedHosts);
    note("HistoryDatabase", before.historyDatabase, service.historyDatabase);
    note("HistoryUser", before.historyUser, service.historyUser);
    // On a failed write the error is shown and the password is not saved either.
    if (auto written = WriteOptionValues(files.userFile, changed); !written) {
        reportError(ui::fromCp932(written.error().message));
        return;
    }
    if (!service.historyPassword.isEmpty()) {
        // The password is stored under the database name derived from the program folder and the
        // newly entered database, so it matches what openHistory will open.
        const std::string database = HistoryDatabaseName(pathBytes(options_.programFolder),
                                                         service.historyDatabase.toStdString());
        // An empty notice means the password was saved without anything to report.
        if (const std::string notice =
                SaveHistoryPassword(files, database, service.historyUser.toStdString(),
                                    service.historyPassword.toStdString());
            !notice.empty())
            reportError(QString::fromStdString(notice));
    }
}

ui::DownloadContext MainWindow::downloadContext() {
    ui::DownloadContext context;
    context.programFolder = options_.programFolder;
    context.proxy = &proxy_;
    context.prompts = prompts;
    const OptionFiles optionFiles = optionFilesOf(options_);
    context.configHost = readOptionText(optionFiles, "ServiceHost");
    // Both login lambdas share this store, so it lives as long as the context and is keyed by the
    // configured service host.
    auto logins = std::make_shared<LoginStore>(settings_, context.configHost);
    context.readLogin = [logins](QString* error) { return logins->read(error); };
    context.writeLogin = [this, logins](const ui::StoredLogin& login) {
        if (const QString notice = logins->write(login); !notice.isEmpty())
            reportError(notice);
    };
    // Without a stored folder, the default save folder under the program folder is used.
    context.readSaveFolder = [this] {
        return settings_.readText(Setting::DataDir, ui::fromPathBytes(DefaultSaveFolder(
                                                        pathBytes(options_.programFolder))));
    };
    context.writeSaveFolder = [this](const QString& folder) {
        settings_.writeText(Setting::DataDir, folder);
        // The folder is synced at once, so it survives even if the program ends abruptly.
        settings_.sync();
    };
    // Archives from the download go through the odds-day check, as the import command does.
    context.importArchive = [this](const QString& path) { importDownloadedArchive(path); };
    context.caFile = readOptionText(optionFiles, "CaFile");
    // Plain HTTP for the configuration file only when the option file asks for it.
    context.configHttps = readOptionText(optionFiles, "ServiceConfigHttps") != QStringLiteral("0");
    context.trustedHosts = readOptionText(optionFiles, "TrustedHosts");
    context.optionFile = options_.optionFile;
    return context;
}

void MainWindow::importDownloadedArchive(const QString& path) {
    // Odds bought alone for another day than the loaded one would show the loaded race cards
    // with every odds column blank: they are kept in the save folder, not imported.
    const RaceDay& day = races_->day();
    // With no race day loaded, the day is empty, so the check has no day to compare against.
    const std::string loadedDay = day.raceCount > 0 ? ShortDayDigits(day) : std::string();
    if (const auto refusal = RefuseOddsOfAnotherDay(pathBytes(path), loadedDay)) {
        showCoreError(*refusal);
        return;
    }
    ImportArchive(path);
}

void MainWindow::openLoginWindow() {
    // Declared first: the download window works on it until it is gone.
    ui::DownloadContext context = downloadContext();
    std::unique_ptr<ui::DownloadWindow> download;
    {
        // The login window is destroyed when this block ends, before the download window runs;
        // takeDownloadWindow hands over ownership.
        ui::LoginWindow window(context, this);
        // Listeners get the window before it runs modally.
        emit loginWindowOpening(&window);
        if (window.exec() != QDialog::Accepted)
            return;
        download = window.takeDownloadWindow();
    }
    // An accepted login may leave no download window, and then nothing more runs.
    if (!download)
        return;
    emit downloadWindowOpening(download.get());
    download->exec();
}

// Only the program folder is set; history is left at its default for whole-day runs.
RaceViewOptions MainWindow::viewOptions() const {
    RaceViewOptions options;
    options.programFolder = pathBytes(options_.programFolder);
    return options;
}

void MainWindow::createLongRuns() {
    LongRunController::Context context;
    context.programFolder = options_.programFolder;
    // These lambdas are evaluated when a run starts, so they see the history store and windows as
    // they are then.
    context.history = [this] { return history_->store(); };
    context.windowsToHide = [this] { return secondary_->followingWindows() << picksDetail_; };
    longRuns_ = std::make_unique<LongRunController>(this, prompts, std::move(context));
    // Import progress drives the window's data gauge directly.
    connect(longRuns_.get(), &LongRunController::importProgress, dataGauge_,
            &QProgressBar::setValue);
    connect(longRuns_.get(), &LongRunController::dayImported, this,
            [this](const std::shared_ptr<const RaceDay>& day) { showImportedDay(*day); });
    connect(longRuns_.get(), &LongRunController::progressShown, this, &MainWindow::longRunStarted);
    // Commands are enabled again once a run ends. A close asked for during a run through
    // closeAfterLongRun_ happens only here.
    connect(longRuns_.get(), &LongRunController::finished, this, [this] {
        updateCommandAvailability();
        if (closeAfterLongRun_)
            close();
    });
}

void MainWindow::ImportArchive(const QString& path, std::function<void(bool)> done) {
    emit importRequested(path);
    longRuns_->importArchive(path, std::move(done));
    // Called after the run starts, so the commands reflect that a run is going on.
    updateCommandAvailability();
}

void MainWindow::showImportedDay(const RaceDay& day) {
    // setDay clears the current race, so the menu is rebuilt and the first race is shown.
    races_->setDay(day);
    rebuildRaceMenu();
    ShowRace(0);
    // The GAP horse map, when open, runs its command again here once it exists.
}

void MainWindow::runDayBatch(const QString& gapPath, std::function<void(bool)> done) {
    if (races_->day().raceCount <= 0) {
        // Without a race day the caller is still told, as a failure.
        if (done)
            done(false);
        return;
    }
    // The race shown before the batch is shown again after it; -1 means none was shown.
    const int shown = races_->currentRace();
    longRuns_->runBatch(races_->day(), gapPath,
                        [this, shown, done = std::move(done)](bool written) {
                            if (shown >= 0)
                                ShowRace(shown);
                            if (done)
                                done(written);
                        });
    updateCommandAvailability();
}

QString MainWindow::chooseExportFile(const std::string& proposedName, const std::string& suffix,
                                     const std::string& filter) {
    ui::FileRequest request;
    request.proposedName = QString::fromStdString(proposedName);
    request.defaultSuffix = QString::fromStdString(suffix);
    request.filter = dialogFilter(filter);
    // An empty path means the dialog was cancelled.
    const QString path = prompts.saveFile(this, request);
    if (path.isEmpty())
        return {};
    // The overwrite question comes in CP932 and is asked with Yes or Cancel; refusing it returns
    // an empty path, as a cancel does.
    const bool mayWrite = ConfirmOverwrite(pathBytes(path), [this](const std::string& question) {
        return prompts.confirm(this, ui::fromCp932(question),
                               QMessageBox::Yes | QMessageBox::Cancel);
    });
    return mayWrite ? path : QString();
}

void MainWindow::writeBuyTicketFile() {
    const QString path =
        chooseExportFile(kSingleRaceTicketFileName, "kmi", SingleRaceTicketFilter());
    if (path.isEmpty())
        return;
    // With no race shown, or a race without picks, the file is written empty.
    std::vector<std::string> lines;
    if (const RaceView* view = races_->view().get(); view && races_->currentRace() >= 0)
        AppendRaceTickets(lines,
                          races_->day().headerLines[static_cast<size_t>(races_->currentRace())],
                          view->evaluation, view->picks, TicketOptions{});
    const Result<bool> written = WriteLinesFile(pathBytes(path), lines);
    if (!written)
        showCoreError(written.error().message);
    else
        statusBar()->showMessage(QStringLiteral("%1 に %2 行を書き込みました。")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(lines.size()));
}

void MainWindow::exportWholeDay(const std::string& proposedName, const std::string& suffix,
                                const std::string& filter,
                                const std::optional<std::string>& firstLine,
                                const RaceLinesStep& step) {
    // Without a race day there is no race to come back to: the whole-day commands do nothing.
    if (races_->day().raceCount <= 0 || races_->currentRace() < 0)
        return;
    const QString path = chooseExportFile(proposedName, suffix, filter);
    if (path.isEmpty())
        return;
    // The race is kept so the view can return to it after the run has shown the other races.
    const int shown = races_->currentRace();
    longRuns_->exportWholeDay(
        races_->day(), viewOptions(), path, firstLine, step,
        [this, shown, path, raceCount = races_->day().raceCount](const ExportRun* written) {
            ShowRace(shown);
            // Said after the race is shown again, which clears the status bar's message.
            if (written)
                statusBar()->showMessage(
                    (written->aborted
                         ? QStringLiteral("中止しました。%1 に全%4レース中 %2 "
                                          "レース分、%3 行を書き込みました。")
                         : QStringLiteral("%1 に %2 レース分、%3 行を書き込みました。"))
                        .arg(QDir::toNativeSeparators(path))
                        .arg(written->racesDone)
                        .arg(written->lines.size())
                        .arg(raceCount));
        });
    updateCommandAvailability();
}

void MainWindow::writeBulkBuyTicketFile() {
    // Whole-day ticket files are a developer-mode command only.
    if (!developerMode_)
        return;
    exportWholeDay(WholeDayFileName(races_->day(), ".kmi"), "kmi", WholeDayTicketFilter(),
                   std::nullopt, WholeDayTicketStep());
}

void MainWindow::writeExternalIndexFile() {
    // The index file starts with the line "ZV" before the races' lines.
    exportWholeDay(WholeDayFileName(races_->day(), ".idx"), "idx", ExternalIndexFilter(),
                   std::string("ZV"), ExternalIndexStep());
}

void MainWindow::writeCsvFile() {
    // The CSV file has no first line of its own.
    exportWholeDay(WholeDayFileName(races_->day(), ".csv"), "csv", CsvFilter(), std::nullopt,
                   CsvStep());
}

} // namespace zv::app
