#include "app/HistoryConnection.h"

#include "dataset/Cp932.h"
#include "download/OptionFiles.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "keyring/HistoryPassword.h"
#include "ui/QtText.h"

#include <QFile>
#include <filesystem>

namespace zv::app {

HistoryConnection::HistoryConnection(const QString& programFolder, const OptionFiles& optionFiles) {
    // A team may share one history on a Firebird server: the option file names it
    // ("host:/path/ZV.FDB"); empty means the embedded DATA/ZV.FDB of the program folder.
    const OptionValues options = OptionValues::Read(optionFiles);
    const std::string configured = options.Value("HistoryDatabase");
    const std::string name =
        HistoryDatabaseName(QFile::encodeName(programFolder).toStdString(), configured);
    // Without a database of its own the program simply runs without history: a folder that
    // never had one (`zv-cli init-history` makes it) is not an error worth a box at every start.
    std::error_code ec;
    if (configured.empty() && !std::filesystem::exists(name, ec))
        return;
    // A server's login; the embedded file needs none. The password is the keyring's, or one
    // still written in the option file, which then moves to the keyring.
    const std::string user = options.Value("HistoryUser");
    HistoryPassword password = ResolveHistoryPassword(optionFiles, options, name, user);
    HistoryCredentials credentials{user, std::move(password.password)};
    if (!password.notice.empty())
        notice_ = QString::fromStdString(password.notice);
    auto store = std::make_unique<HistoryStore>(name, std::move(credentials));
    if (const auto error = store->OpenHistory()) {
        notice_ = (notice_.isEmpty() ? QString() : notice_ + QLatin1Char('\n')) +
                  ui::fromCp932(error->message);
        return;
    }
    store_ = std::move(store);
}

HistoryConnection::~HistoryConnection() = default;

HistoryLookup HistoryConnection::lookup(std::vector<std::string>* messages) const {
    if (!store_)
        return {};
    return MakeHistoryLookup(*store_, messages);
}

QString HistoryConnection::close() {
    if (!store_)
        return {};
    QString reason;
    if (const auto error = store_->CloseHistory())
        reason = ui::fromCp932(error->message);
    store_.reset();
    return reason;
}

} // namespace zv::app
