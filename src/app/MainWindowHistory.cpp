// The main window's history connection: opened once at creation, read by every shown race,
// written by the race-day batch, closed with the window.
#include "app/MainWindow.h"
#include "dataset/Cp932.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "ui/QtText.h"

#include <QFile>
#include <QSettings>
#include <filesystem>

namespace zv::app {

namespace {

// A team may share one history on a Firebird server: the option file names it
// ("host:/path/ZV.FDB"); empty means the embedded DATA/ZV.FDB of the program folder.
std::string configuredHistoryDatabase(const QString& optionFile) {
    if (optionFile.isEmpty())
        return {};
    QSettings ini(optionFile, QSettings::IniFormat);
    return ini.value(QStringLiteral("Option/HistoryDatabase")).toString().trimmed().toStdString();
}

} // namespace

void MainWindow::openHistory() {
    const std::string configured = configuredHistoryDatabase(options_.optionFile);
    const std::string name =
        HistoryDatabaseName(QFile::encodeName(options_.programFolder).toStdString(), configured);
    // Without a database of its own the program simply runs without history: a folder that
    // never had one (`zv-cli init-history` makes it) is not an error worth a box at every start.
    std::error_code ec;
    if (configured.empty() && !std::filesystem::exists(name, ec))
        return;
    auto store = std::make_unique<HistoryStore>(name);
    if (const auto error = store->OpenHistory()) {
        historyNotice_ = ui::fromCp932(error->message);
        return;
    }
    history_ = std::move(store);
}

void MainWindow::closeHistory() {
    if (!history_)
        return;
    if (const auto error = history_->CloseHistory())
        report(ui::fromCp932(error->message));
    history_.reset();
}

HistoryLookup MainWindow::historyLookup(std::vector<std::string>* messages) {
    // While a progress window is open (batch, whole-day export, the hit-rate report, whose
    // worker thread reads the store then) no history is read here.
    if (!history_ || longRun_.progressOpen || (progress_ && progress_->isVisible()))
        return {};
    return MakeHistoryLookup(*history_, messages);
}

} // namespace zv::app
