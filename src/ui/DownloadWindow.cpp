/*
 * Shows the service's offers in a checkable list, signs in and runs purchases on a background
 * worker, and mirrors the worker's progress in the widgets. SignIn and buySelected each start
 * their work through runInBackground and keep its future in work_. The worker reaches the widgets
 * only through channel_: it posts widget changes in order, and it asks and waits where the run
 * depends on an answer. cancel_, cancelMutex_ and cancelled_ are shared between threads: giveUp
 * sets the flag and wakes waitUnlessGivenUp, which the retry sleeps use. downloading_ locks the
 * list, the OK button and closing while a purchase runs, showDownloadOutcome releases them, and
 * done stores the save folder and ends the session whenever the dialog finishes.
 */
#include "ui/DownloadWindow.h"

#include "download/DownloadList.h"
#include "ui/GridFont.h"
#include "ui/QtText.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>

namespace zv::ui {
namespace {

// The column order matches both the header labels and the item texts built in FillList. PathColumn
// holds the base URL and stays hidden.
enum Column { FileNameColumn, KindColumn, PriceColumn, PathColumn };

// The list's key presses run the same rule as its clicks.
class OfferList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Called after each key press the list handles, so that keyboard changes of the check marks
    // reach state_.rows and the OK button.
    std::function<void()> keyPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The base class runs first, so the check state has already changed by the time keyPressed
        // reads it.
        QTreeWidget::keyPressEvent(event);
        if (keyPressed)
            keyPressed();
    }
};

} // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar and no other window buttons.
// The size is fixed further down.
DownloadWindow::DownloadWindow(DownloadContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      context_(context), memberLabel_(new QLabel(this)), saveFolderEdit_(new QLineEdit(this)),
      folderButton_(new QToolButton(this)), instructionLabel_(new QLabel(this)),
      offerList_(new OfferList(this)), fileLabel_(new QLabel(this)), bytesLabel_(new QLabel(this)),
      progressBar_(new QProgressBar(this)), okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("キャンセル(&C)"), this)) {
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("VXDデータのダウンロード"));
    setFont(proportionalFont(12));

    memberLabel_->setObjectName(QStringLiteral("lblMember"));
    memberLabel_->setStyleSheet(QStringLiteral("color: #1A3C66;"));
    memberLabel_->setFont(proportionalFont(12, true));
    saveFolderEdit_->setObjectName(QStringLiteral("txtDir"));
    folderButton_->setObjectName(QStringLiteral("btnDir"));
    folderButton_->setText(QStringLiteral("..."));
    folderButton_->setToolTip(QStringLiteral("保存先のフォルダを指定"));
    instructionLabel_->setObjectName(QStringLiteral("lblList"));
    fileLabel_->setObjectName(QStringLiteral("lblDownFile"));
    bytesLabel_->setObjectName(QStringLiteral("lblBytes"));
    bytesLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressBar_->setObjectName(QStringLiteral("Gauge1"));
    // The range is 0 to 100 because the value comes from ProgressPercent as a percentage.
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setDefault(true);
    // OK stays off until updateOkButton finds that CanBuy holds for the checked rows and the
    // folder.
    okButton_->setEnabled(false);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));

    offerList_->setObjectName(QStringLiteral("sListView1"));
    offerList_->setColumnCount(4);
    offerList_->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("種別"),
                                 QStringLiteral("価格(税込)"), QStringLiteral("パス")});
    offerList_->setRootIsDecorated(false);
    offerList_->setUniformRowHeights(true);
    offerList_->setSelectionMode(QAbstractItemView::SingleSelection);
    offerList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    offerList_->setSortingEnabled(false);
    offerList_->header()->setSectionsClickable(false);
    offerList_->header()->setStretchLastSection(false);
    offerList_->headerItem()->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    offerList_->setColumnWidth(FileNameColumn, 126);
    offerList_->setColumnWidth(KindColumn, 200);
    offerList_->setColumnWidth(PriceColumn, 80);
    offerList_->setColumnHidden(PathColumn, true);
    // The cast holds because offerList_ was constructed as an OfferList in the initialiser list.
    static_cast<OfferList*>(offerList_)->keyPressed = [this] { updateOkButton(); };
    // Clicking a check box changes the item, so mouse changes reach updateOkButton through this
    // signal. Key presses go through keyPressed.
    connect(offerList_, &QTreeWidget::itemChanged, this, &DownloadWindow::updateOkButton);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("保存先："), this));
    folderRow->addWidget(saveFolderEdit_, 1);
    folderRow->addWidget(folderButton_);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(fileLabel_, 1);
    progressRow->addWidget(bytesLabel_);

    // The buttons keep their own slots: OK may start a long run without closing the window.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(okButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(memberLabel_);
    layout->addLayout(folderRow);
    layout->addWidget(instructionLabel_);
    layout->addWidget(offerList_, 1);
    layout->addLayout(progressRow);
    layout->addWidget(progressBar_);
    layout->addWidget(buttons);
    // While hidden, the bar and the byte label keep their space, so the layout does not shift when
    // the first file shows the bar.
    for (QWidget* keepsPlace :
         {static_cast<QWidget*>(progressBar_), static_cast<QWidget*>(bytesLabel_)}) {
        QSizePolicy keep = keepsPlace->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        keepsPlace->setSizePolicy(keep);
    }
    progressBar_->hide();

    connect(okButton_, &QPushButton::clicked, this, &DownloadWindow::buySelected);
    // Cancel goes through reject, which only gives up the transfer while a purchase runs.
    connect(cancelButton_, &QPushButton::clicked, this, &DownloadWindow::reject);
    connect(folderButton_, &QToolButton::clicked, this, &DownloadWindow::chooseSaveFolder);

    setFixedSize(460, 360);
    centreOn(this, owner);
    // The stored folder is used when the context can read one. Otherwise the default is derived
    // from the program folder by DefaultSaveFolder.
    saveFolderEdit_->setText(context_.readSaveFolder ? context_.readSaveFolder()
                                                     : fromPathBytes(DefaultSaveFolder(
                                                           toPathBytes(context_.programFolder))));
}

// A window destroyed unseen (a failed sign-in) was never closed: it stores nothing. Its work may
// still run: given up, and with nothing of it reaching this thread any more (a question waiting
// gets its fallback), it no longer waits for this thread, so this thread can wait for it.
DownloadWindow::~DownloadWindow() {
    // The order matters. The give-up ends retry sleeps and answers questions with No. Closing the
    // channel stops posted tasks from touching widgets that are about to be destroyed. Only then
    // is it safe to block until the worker returns.
    giveUp();
    channel_.close();
    work_.waitForFinished();
}

int DownloadWindow::rowCount() const {
    return offerList_->topLevelItemCount();
}

// row must lie in 0..rowCount()-1. Changing the check state emits itemChanged, which runs
// updateOkButton.
void DownloadWindow::setRowChecked(int row, bool checked) {
    offerList_->topLevelItem(row)->setCheckState(FileNameColumn,
                                                 checked ? Qt::Checked : Qt::Unchecked);
}

// "C:\VXD" becomes "C:\VXD/", while "C:\VXD\" and "C:/VXD/" are returned unchanged.
QString DownloadWindow::saveFolder() const {
    QString folder = saveFolderEdit_->text();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

void DownloadWindow::FillList(const std::vector<Offer>& offers) {
    // state_ keeps the text as typed. The file listing below is given the form that ends in a
    // separator.
    state_.saveFolder = toPathBytes(saveFolderEdit_->text());
    // zv::FillList drops the offers whose files the save folder already holds, judged by the
    // collected names, and gives the rows and the instruction text.
    const DownloadList list = zv::FillList(offers, CollectFileNames(toPathBytes(saveFolder())));
    state_.rows = list.rows;
    // The blocker keeps clear and setCheckState from emitting itemChanged, and so running
    // updateOkButton, for each item as it is built.
    const QSignalBlocker quiet(offerList_);
    offerList_->clear();
    // Widget row i is built from state_.rows[i]. updateOkButton and rowRemoved rely on that index
    // match.
    for (const DownloadRow& offer : state_.rows) {
        auto* row =
            new QTreeWidgetItem(offerList_, {fromCp932(offer.fileName), fromCp932(offer.kindText),
                                             fromCp932(offer.priceText), fromCp932(offer.baseUrl)});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(FileNameColumn, offer.checked ? Qt::Checked : Qt::Unchecked);
        row->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    instructionLabel_->setText(fromCp932(list.instruction));
}

void DownloadWindow::updateOkButton() {
    // During a purchase the rows belong to the run, so nothing is copied into them.
    if (downloading_)
        return;
    // Copies each widget check mark into state_.rows by index. It stops at the shorter of the two
    // counts.
    for (int i = 0; i < rowCount() && i < static_cast<int>(state_.rows.size()); ++i)
        state_.rows[static_cast<size_t>(i)].checked =
            offerList_->topLevelItem(i)->checkState(FileNameColumn) == Qt::Checked;
    // CanBuy decides from the rows and the folder text as typed.
    okButton_->setEnabled(CanBuy(state_.rows, toPathBytes(saveFolderEdit_->text())));
}

void DownloadWindow::chooseSaveFolder() {
    // The dialog opens at the typed folder only if that folder exists.
    const QString start =
        QFileInfo(saveFolderEdit_->text()).isDir() ? saveFolderEdit_->text() : QString();
    const QString chosen = context_.prompts.chooseFolder(
        this, QStringLiteral("VXDデータの保存先フォルダを指定してください"), start);
    // An empty result means the dialog was cancelled, and the typed folder stays. On Windows,
    // "C:/data" is shown as "C:\data".
    if (!chosen.isEmpty())
        saveFolderEdit_->setText(QDir::toNativeSeparators(chosen));
}

void DownloadWindow::setButtonsEnabled(bool enabled) {
    okButton_->setEnabled(enabled);
    cancelButton_->setEnabled(enabled);
}

void DownloadWindow::showTransfer(qint64 count) {
    const QLocale locale;
    // When ProgressPercent gives no percent, only the count is shown. With a total of 2000 and a
    // count of 500, the bar shows 25 and the label reads "500 / 2,000 バイト" in a locale that groups
    // digits with commas.
    if (const std::optional<int> percent = ProgressPercent(count, transferTotal_)) {
        progressBar_->setValue(*percent);
        bytesLabel_->setText(QStringLiteral("%1 / %2 バイト")
                                 .arg(locale.toString(count), locale.toString(transferTotal_)));
    } else {
        bytesLabel_->setText(QStringLiteral("%1 バイト").arg(locale.toString(count)));
    }
}

ServiceConnection DownloadWindow::connection() const {
    // Built on this thread when a worker lambda is created, so the worker owns a copy and never
    // reads context_.
    ServiceConnection connection;
    connection.programFolder = toPathBytes(context_.programFolder);
    // The host is trimmed of surrounding spaces.
    connection.configHost = context_.configHost.trimmed().toStdString();
    connection.configHttps = context_.configHttps;
    connection.optionFile = toPathBytes(context_.optionFile);
    connection.trustedHosts = SplitHostList(context_.trustedHosts.toStdString());
    connection.http.caFile = toPathBytes(context_.caFile);
    // Proxy fields are filled only when the context has proxy settings. Otherwise they keep
    // ServiceConnection's defaults.
    if (context_.proxy) {
        connection.http.proxy.address = toCp932(context_.proxy->address);
        connection.http.proxy.port = context_.proxy->port;
        connection.http.proxy.userId = toCp932(context_.proxy->userId);
        connection.http.proxy.password = toCp932(context_.proxy->password);
    }
    return connection;
}

TransferProgress DownloadWindow::transferProgress() {
    // Called on the transfer's thread: the gauge is set on this one, without waiting for it.
    TransferProgress progress;
    // begin posts the total before the first count, so showTransfer has the total when it computes
    // the percentage.
    progress.begin = [this](std::int32_t total) {
        channel_.post([this, total] {
            transferTotal_ = total;
            showTransfer(0);
        });
    };
    progress.work = [this](std::int64_t count) {
        channel_.post([this, count] { showTransfer(count); });
    };
    progress.end = [this] {
        channel_.post([this] {
            progressBar_->setValue(0);
            bytesLabel_->clear();
        });
    };
    // The cancel check reads the atomic flag directly. It needs no trip to this thread.
    progress.cancelled = [this] { return cancel_.load(); };
    return progress;
}

void DownloadWindow::giveUp() {
    {
        // The flag is set under the mutex. This way a waiter that has just checked the predicate
        // and is about to sleep cannot miss the notify_all that follows.
        const std::lock_guard lock(cancelMutex_);
        cancel_ = true;
    }
    cancelled_.notify_all();
}

void DownloadWindow::waitUnlessGivenUp(int milliseconds) const {
    std::unique_lock lock(cancelMutex_);
    // Returns after the given time, or as soon as cancel_ is set, including when it was already
    // set before the call.
    cancelled_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [this] { return cancel_.load(); });
}

void DownloadWindow::SignIn(const QString& provider, const QString& userId,
                            const QString& password) {
    // Clears any give-up from an earlier run, so it cannot end this sign-in.
    cancel_ = false;
    // Never a different password: a character CP932 cannot hold would go out as "?".
    if (const auto problem = PasswordProblem(password.toStdString())) {
        // The refusal is queued, so signInFinished is emitted after SignIn returns, as it is on
        // the background path.
        QMetaObject::invokeMethod(
            this,
            [this, message = *problem] {
                showSignInOutcome(Error{ErrorCode::InvalidData, message});
            },
            Qt::QueuedConnection);
        return;
    }
    // The connection, the progress callbacks and the CP932 texts are all made here on this thread
    // and captured by value.
    auto work = [this, service = connection(), progress = transferProgress(),
                 providerText = toCp932(provider), user = toCp932(userId),
                 pass = toCp932(password)] {
        SignInCallbacks callbacks;
        callbacks.sleep = [this](int milliseconds) { waitUnlessGivenUp(milliseconds); };
        // Points at the lambda's own captured progress, which lives as long as the work runs.
        callbacks.progress = &progress;
        return zv::SignIn(service, providerText, user, pass, callbacks);
    };
    work_ = runInBackground(this, std::move(work),
                            [this](Result<Login> login) { showSignInOutcome(std::move(login)); });
}

void DownloadWindow::showSignInOutcome(Result<Login> login) {
    // A failure is told only when the user did not give up. In both cases signInFinished(false)
    // follows.
    if (!login) {
        // A sign-in the user gave up needs no message.
        if (!cancel_)
            context_.prompts.tell(this, fromCp932(login.error().message));
        emit signInFinished(false);
        return;
    }
    // A login that succeeded after a give-up is dropped: the list is not filled.
    if (cancel_) {
        emit signInFinished(false);
        return;
    }
    // Offers refused for their price: the user learns why they are not in the list.
    std::string notices;
    // The notices are joined with CRLF: "A" and "B" give "A\r\nB".
    for (const auto& notice : login->notices)
        notices += (notices.empty() ? "" : "\r\n") + notice;
    if (!notices.empty())
        context_.prompts.tell(this, fromCp932(notices));
    showSignedIn(std::move(login).value());
    emit signInFinished(true);
}

void DownloadWindow::showSignedIn(Login login) {
    // The login is kept in state_ because the download run later reads it from there.
    state_.login = std::move(login);
    memberLabel_->setText(fromCp932(state_.login.memberLabel));
    FillList(state_.login.offers);
}

void DownloadWindow::buySelected() {
    // A second click during a run does nothing.
    if (downloading_)
        return;
    // From here until the run is over the rows belong to it: another click, a check mark or a
    // close must not reach them while the worker reads and removes them.
    downloading_ = true;
    okButton_->setEnabled(false);
    offerList_->setEnabled(false);
    // The run takes the folder as typed at this moment.
    state_.saveFolder = toPathBytes(saveFolderEdit_->text());
    // Cleared so that an archive from an earlier run is never imported by this one.
    archiveToImport_.clear();
    cancel_ = false;
    auto work = [this, service = connection(), callbacks = downloadCallbacks(),
                 progress = transferProgress()] {
        DownloadCallbacks withProgress = callbacks;
        withProgress.progress = &progress;
        // The worker works on state_ itself, not on a copy. That is why the widgets leave the rows
        // alone until showDownloadOutcome.
        return RunDownload(state_, service, withProgress);
    };
    work_ = runInBackground(this, std::move(work),
                            [this](const DownloadResult& result) { showDownloadOutcome(result); });
}

DownloadCallbacks DownloadWindow::downloadCallbacks() {
    // Called on the run's thread. What changes widgets is posted, in order, so the rows are
    // removed here in the order the run removes them from its own; questions and messages are
    // waited for, as the run goes on from their answer.
    DownloadCallbacks callbacks;
    // Returns false at once after a give-up. Otherwise it waits for the user's answer, and false
    // is the fallback once the channel is closed.
    callbacks.confirm = [this](const std::string& question) {
        // A give-up, or the window going, answers the questions of the run with No.
        return !cancel_ &&
               channel_.ask(
                   [this, question] {
                       return context_.prompts.confirm(this, fromCp932(question),
                                                       QMessageBox::Yes | QMessageBox::No);
                   },
                   false);
    };
    // Waits until the message has been dismissed, so the run does not go on underneath it.
    callbacks.inform = [this](const std::string& message) {
        if (!cancel_)
            channel_.ask(
                [this, message] {
                    context_.prompts.tell(this, fromCp932(message));
                    return true;
                },
                false);
    };
    callbacks.sleep = [this](int milliseconds) { waitUnlessGivenUp(milliseconds); };
    callbacks.runningChanged = [this](bool running) {
        // The cancel button stays: while a file is coming it gives the transfer up.
        channel_.post([this, running] { okButton_->setEnabled(!running); });
    };
    callbacks.fileStarted = [this](const std::string&, const std::string& label) {
        channel_.post([this, label] {
            progressBar_->show();
            progressBar_->setValue(0);
            fileLabel_->setText(fromCp932(label));
            // Repainting at once keeps the list current while files are removed one after another.
            offerList_->repaint();
        });
    };
    callbacks.rowRemoved = [this](size_t row) {
        // Each removal is applied in posting order, so the widget index follows the run's removal
        // from state_.rows. take detaches the item, and delete frees it.
        channel_.post([this, row] { delete offerList_->takeTopLevelItem(static_cast<int>(row)); });
    };
    // The last step of a finished run; the import itself waits for the end of the run.
    callbacks.importArchive = [this](const std::string& path) {
        // Only the path is recorded here. showDownloadOutcome imports it once the run is over.
        channel_.post([this, path] { archiveToImport_ = fromPathBytes(path); });
    };
    return callbacks;
}

void DownloadWindow::showDownloadOutcome(const DownloadResult& result) {
    // Cleared first, so that the updateOkButton below, closing and reject act normally again.
    downloading_ = false;
    offerList_->setEnabled(true);
    fileLabel_->clear();
    bytesLabel_->clear();
    switch (result.outcome) {
    case DownloadOutcome::Finished:
        // Hiding a modal window ends its exec: nothing but the end of the window may follow the
        // hide, so the import runs here, after the run, rather than from it.
        if (!archiveToImport_.isEmpty()) {
            hide();
            if (context_.importArchive)
                context_.importArchive(archiveToImport_);
        }
        // Accepting goes through done, so the save folder is stored and the session ended.
        accept();
        emit downloadFinished();
        return;
    case DownloadOutcome::FolderNotCreated:
    case DownloadOutcome::LocalFileError:
        context_.prompts.report(this, fromCp932(result.error));
        break;
    default:
        break;
    }
    // Both buttons come back first, then updateOkButton turns OK off again when CanBuy does not
    // hold.
    setButtonsEnabled(true);
    updateOkButton();
    emit downloadFinished();
}

void DownloadWindow::endSession() {
    // The folder is stored as typed, without the separator that saveFolder adds.
    if (context_.writeSaveFolder)
        context_.writeSaveFolder(saveFolderEdit_->text());
    EndDownloadSession(toPathBytes(context_.programFolder));
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
    // While a purchase runs, the window stays open. It closes only once the run reports, through
    // showDownloadOutcome.
    if (downloading_) {
        // The window has no way out while a file is coming but the give-up of the transfer.
        giveUp();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DownloadWindow::reject() {
    // Escape and Cancel behave the same as closing: during a purchase they only give up.
    if (downloading_) {
        giveUp();
        return;
    }
    QDialog::reject();
}

void DownloadWindow::done(int result) {
    // done runs for accept and for reject, so each way the dialog finishes stores the folder and
    // ends the session.
    endSession();
    QDialog::done(result);
}

} // namespace zv::ui
