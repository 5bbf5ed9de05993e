#pragma once
// HistoryConnection: the program's one connection to the history database, opened at start,
// read by every shown race, written by the race-day batch (the store serialises its users, so
// the batch's worker and the window thread can share it), closed with the main window.

#include "view/RaceView.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace zv {
class HistoryStore;
struct OptionFiles;
} // namespace zv

namespace zv::app {

class HistoryConnection {
public:
    // Opens the database the option file names (a shared one on a server), else the embedded
    // file of the program folder when there is one. Without one the program runs without
    // history; one that is there but cannot be opened leaves openNotice().
    HistoryConnection(const QString& programFolder, const OptionFiles& optionFiles);
    ~HistoryConnection();
    HistoryConnection(const HistoryConnection&) = delete;
    HistoryConnection& operator=(const HistoryConnection&) = delete;

    // Null when there is no connection.
    HistoryStore* store() const { return store_.get(); }
    // Why the database could not be opened, for the user; empty when it was, or is not there.
    const QString& openNotice() const { return notice_; }
    // The lookup a shown race reads its past runs' history lines through; its messages go to
    // `messages`. None without a connection.
    HistoryLookup lookup(std::vector<std::string>* messages) const;
    // Closes the connection; the reason when closing failed, else empty.
    QString close();

private:
    std::unique_ptr<HistoryStore> store_;
    QString notice_;
};

} // namespace zv::app
