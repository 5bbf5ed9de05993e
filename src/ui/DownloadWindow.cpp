#include "ui/DownloadWindow.h"

#include "download/DownloadList.h"
#include "ui/GridFont.h"
#include "ui/QtText.h"
#include "ui/Responsive.h"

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
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv::ui {
namespace {

enum Column { FileNameColumn, KindColumn, PriceColumn, PathColumn };

// The list's key presses run the same rule as its clicks.
class OfferList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> keyPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidget::keyPressEvent(event);
        if (keyPressed)
            keyPressed();
    }
};

} // namespace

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
    memberLabel_->setStyleSheet(QStringLiteral("color: #1A3C66; font-weight: bold;"));
    saveFolderEdit_->setObjectName(QStringLiteral("txtDir"));
    folderButton_->setObjectName(QStringLiteral("btnDir"));
    folderButton_->setText(QStringLiteral("..."));
    folderButton_->setToolTip(QStringLiteral("保存先のフォルダを指定"));
    instructionLabel_->setObjectName(QStringLiteral("lblList"));
    fileLabel_->setObjectName(QStringLiteral("lblDownFile"));
    bytesLabel_->setObjectName(QStringLiteral("lblBytes"));
    bytesLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressBar_->setObjectName(QStringLiteral("Gauge1"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setDefault(true);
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
    static_cast<OfferList*>(offerList_)->keyPressed = [this] { updateOkButton(); };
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
    for (QWidget* keepsPlace :
         {static_cast<QWidget*>(progressBar_), static_cast<QWidget*>(bytesLabel_)}) {
        QSizePolicy keep = keepsPlace->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        keepsPlace->setSizePolicy(keep);
    }
    progressBar_->hide();

    connect(okButton_, &QPushButton::clicked, this, &DownloadWindow::buySelected);
    connect(cancelButton_, &QPushButton::clicked, this, &DownloadWindow::reject);
    connect(folderButton_, &QToolButton::clicked, this, &DownloadWindow::chooseSaveFolder);

    setFixedSize(460, 360);
    centreOn(this, owner);
    saveFolderEdit_->setText(context_.readSaveFolder ? context_.readSaveFolder()
                                                     : fromPathBytes(DefaultSaveFolder(
                                                           toPathBytes(context_.programFolder))));
}

// A window destroyed unseen (a failed sign-in) was never closed: it stores nothing.
DownloadWindow::~DownloadWindow() = default;

int DownloadWindow::rowCount() const {
    return offerList_->topLevelItemCount();
}

void DownloadWindow::setRowChecked(int row, bool checked) {
    offerList_->topLevelItem(row)->setCheckState(FileNameColumn,
                                                 checked ? Qt::Checked : Qt::Unchecked);
}

QString DownloadWindow::saveFolder() const {
    QString folder = saveFolderEdit_->text();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

void DownloadWindow::FillList(const std::vector<Offer>& offers) {
    state_.saveFolder = toPathBytes(saveFolderEdit_->text());
    const DownloadList list = zv::FillList(offers, CollectFileNames(toPathBytes(saveFolder())));
    state_.rows = list.rows;
    const QSignalBlocker quiet(offerList_);
    offerList_->clear();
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
    if (downloading_)
        return;
    for (int i = 0; i < rowCount() && i < static_cast<int>(state_.rows.size()); ++i)
        state_.rows[static_cast<size_t>(i)].checked =
            offerList_->topLevelItem(i)->checkState(FileNameColumn) == Qt::Checked;
    okButton_->setEnabled(OkEnabled(state_.rows, toPathBytes(saveFolderEdit_->text())));
}

void DownloadWindow::chooseSaveFolder() {
    const QString start =
        QFileInfo(saveFolderEdit_->text()).isDir() ? saveFolderEdit_->text() : QString();
    const QString chosen = context_.prompts.chooseFolder(
        this, QStringLiteral("VXDデータの保存先フォルダを指定してください"), start);
    if (!chosen.isEmpty())
        saveFolderEdit_->setText(QDir::toNativeSeparators(chosen));
}

void DownloadWindow::setButtonsEnabled(bool enabled) {
    okButton_->setEnabled(enabled);
    cancelButton_->setEnabled(enabled);
}

void DownloadWindow::showTransfer(qint64 count) {
    const QLocale locale;
    if (const std::optional<int> percent = ProgressPercent(count, transferTotal_)) {
        progressBar_->setValue(*percent);
        bytesLabel_->setText(QStringLiteral("%1 / %2 バイト")
                                 .arg(locale.toString(count), locale.toString(transferTotal_)));
    } else {
        bytesLabel_->setText(QStringLiteral("%1 バイト").arg(locale.toString(count)));
    }
}

ServiceConnection DownloadWindow::connection() const {
    ServiceConnection connection;
    connection.programFolder = toPathBytes(context_.programFolder);
    connection.configHost = context_.configHost.trimmed().toStdString();
    connection.configHttps = context_.configHttps;
    connection.trustedHosts = SplitHostList(context_.trustedHosts.toStdString());
    connection.http.caFile = toPathBytes(context_.caFile);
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
    progress.begin = [this](std::int32_t total) {
        QMetaObject::invokeMethod(this, [this, total] {
            transferTotal_ = total;
            showTransfer(0);
        });
    };
    progress.work = [this](std::int64_t count) {
        QMetaObject::invokeMethod(this, [this, count] { showTransfer(count); });
    };
    progress.end = [this] {
        QMetaObject::invokeMethod(this, [this] {
            progressBar_->setValue(0);
            bytesLabel_->clear();
        });
    };
    progress.cancelled = [this] { return cancel_.load(); };
    return progress;
}

void DownloadWindow::waitUnlessGivenUp(int milliseconds) const {
    for (int waited = 0; waited < milliseconds && !cancel_; waited += 20)
        QThread::msleep(20);
}

bool DownloadWindow::SignIn(const QString& provider, const QString& userId,
                            const QString& password) {
    cancel_ = false;
    const TransferProgress progress = transferProgress();
    SignInCallbacks callbacks;
    callbacks.sleep = [this](int milliseconds) { waitUnlessGivenUp(milliseconds); };
    callbacks.progress = &progress;
    const ServiceConnection service = connection();
    const std::string providerText = toCp932(provider);
    const std::string user = toCp932(userId);
    const std::string pass = toCp932(password);
    Result<Login> login =
        whileResponsive([&] { return zv::SignIn(service, providerText, user, pass, callbacks); });
    if (!login) {
        // A sign-in the user gave up needs no message.
        if (!cancel_)
            context_.prompts.tell(this, fromCp932(login.error().message));
        return false;
    }
    if (cancel_)
        return false;
    // Offers refused for their price: the user learns why they are not in the list.
    std::string notices;
    for (const auto& notice : login->notices)
        notices += (notices.empty() ? "" : "\r\n") + notice;
    if (!notices.empty())
        context_.prompts.tell(this, fromCp932(notices));
    showSignedIn(std::move(login).value());
    return true;
}

void DownloadWindow::showSignedIn(Login login) {
    state_.login = std::move(login);
    memberLabel_->setText(fromCp932(state_.login.memberLabel));
    FillList(state_.login.offers);
}

void DownloadWindow::buySelected() {
    if (downloading_)
        return;
    // From here until the run is over the rows belong to it: another click, a check mark or a
    // close must not reach them while the worker reads and removes them.
    downloading_ = true;
    okButton_->setEnabled(false);
    offerList_->setEnabled(false);
    state_.saveFolder = toPathBytes(saveFolderEdit_->text());
    cancel_ = false;
    const TransferProgress progress = transferProgress();
    DownloadCallbacks callbacks;
    callbacks.confirm = [this](const std::string& question) {
        // A give-up answers the questions of the run with No.
        return !cancel_ && onWindowThread([&] {
            return context_.prompts.confirm(this, fromCp932(question),
                                            QMessageBox::Yes | QMessageBox::No);
        });
    };
    callbacks.inform = [this](const std::string& message) {
        if (!cancel_)
            onWindowThread([&] { context_.prompts.tell(this, fromCp932(message)); });
    };
    callbacks.sleep = [this](int milliseconds) { waitUnlessGivenUp(milliseconds); };
    callbacks.runningChanged = [this](bool running) {
        // The cancel button stays: while a file is coming it gives the transfer up.
        onWindowThread([&] { okButton_->setEnabled(!running); });
    };
    callbacks.fileStarted = [this](const std::string&, const std::string& label) {
        onWindowThread([&] {
            progressBar_->show();
            progressBar_->setValue(0);
            fileLabel_->setText(fromCp932(label));
            offerList_->repaint();
        });
    };
    callbacks.rowRemoved = [this](size_t row) {
        onWindowThread([&] { delete offerList_->takeTopLevelItem(static_cast<int>(row)); });
    };
    callbacks.importArchive = [this](const std::string& path) {
        onWindowThread([&] {
            hide();
            if (context_.importArchive)
                context_.importArchive(fromPathBytes(path));
        });
    };
    callbacks.progress = &progress;
    const ServiceConnection service = connection();
    const DownloadResult result =
        whileResponsive([&] { return RunDownload(state_, service, callbacks); });
    downloading_ = false;
    offerList_->setEnabled(true);
    fileLabel_->clear();
    bytesLabel_->clear();
    switch (result.outcome) {
    case DownloadOutcome::Finished:
        accept();
        return;
    case DownloadOutcome::FolderNotCreated:
    case DownloadOutcome::LocalFileError:
        if (context_.report)
            context_.report(fromPathBytes(result.error));
        break;
    default:
        break;
    }
    setButtonsEnabled(true);
    updateOkButton();
}

void DownloadWindow::endSession() {
    if (context_.writeSaveFolder)
        context_.writeSaveFolder(saveFolderEdit_->text());
    EndDownloadSession(toPathBytes(context_.programFolder));
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
    if (downloading_) {
        // The window has no way out while a file is coming but the give-up of the transfer.
        giveUp();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DownloadWindow::reject() {
    if (downloading_) {
        giveUp();
        return;
    }
    QDialog::reject();
}

void DownloadWindow::done(int result) {
    endSession();
    QDialog::done(result);
}

} // namespace zv::ui
