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
std::string configuredOption(const QString& optionFile, const char* name) {
    if (optionFile.isEmpty())
        return {};
    QSettings ini(optionFile, QSettings::IniFormat);
    const QString value = ini.value(QStringLiteral("Option/") + QLatin1String(name)).toString();
    // A password is taken as written: blanks around it may be part of it.
    return (std::string_view(name) == "HistoryPassword" ? value : value.trimmed()).toStdString();
}

} // namespace

void MainWindow::openHistory() {
    const std::string configured = configuredOption(options_.optionFile, "HistoryDatabase");
    const std::string name =
        HistoryDatabaseName(QFile::encodeName(options_.programFolder).toStdString(), configured);
    // Without a database of its own the program simply runs without history: a folder that
    // never had one (`zv-cli init-history` makes it) is not an error worth a box at every start.
    std::error_code ec;
    if (configured.empty() && !std::filesystem::exists(name, ec))
        return;
    // A server's login; the embedded file needs none.
    HistoryCredentials credentials{configuredOption(options_.optionFile, "HistoryUser"),
                                   configuredOption(options_.optionFile, "HistoryPassword")};
    auto store = std::make_unique<HistoryStore>(name, std::move(credentials));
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
    if (!history_ || longRuns_->state().progressOpen)
        return {};
    return MakeHistoryLookup(*history_, messages);
}

} // namespace zv::app
