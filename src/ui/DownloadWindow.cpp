#include "ui/DownloadWindow.h"

#include "download/DownloadList.h"
#include "ui/GridFont.h"
#include "ui/QtText.h"
#include "ui/Responsive.h"

#include <QCloseEvent>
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
      context_(context), lblMember(new QLabel(this)), txtDir(new QLineEdit(this)),
      btnDir(new QToolButton(this)), lblList(new QLabel(this)), sListView1(new OfferList(this)),
      lblDownFile(new QLabel(this)), lblBytes(new QLabel(this)), Gauge1(new QProgressBar(this)),
      btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル(&C)"), this)) {
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("VXDデータのダウンロード"));
    setFont(proportionalFont(12));

    lblMember->setObjectName(QStringLiteral("lblMember"));
    lblMember->setStyleSheet(QStringLiteral("color: #1A3C66; font-weight: bold;"));
    txtDir->setObjectName(QStringLiteral("txtDir"));
    btnDir->setObjectName(QStringLiteral("btnDir"));
    btnDir->setText(QStringLiteral("..."));
    btnDir->setToolTip(QStringLiteral("保存先のフォルダを指定"));
    lblList->setObjectName(QStringLiteral("lblList"));
    lblDownFile->setObjectName(QStringLiteral("lblDownFile"));
    lblBytes->setObjectName(QStringLiteral("lblBytes"));
    lblBytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setTextVisible(false);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    sListView1->setObjectName(QStringLiteral("sListView1"));
    sListView1->setColumnCount(4);
    sListView1->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("種別"),
                                 QStringLiteral("価格(税込)"), QStringLiteral("パス")});
    sListView1->setRootIsDecorated(false);
    sListView1->setUniformRowHeights(true);
    sListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    sListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sListView1->setSortingEnabled(false);
    sListView1->header()->setSectionsClickable(false);
    sListView1->header()->setStretchLastSection(false);
    sListView1->headerItem()->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    sListView1->setColumnWidth(FileNameColumn, 126);
    sListView1->setColumnWidth(KindColumn, 200);
    sListView1->setColumnWidth(PriceColumn, 80);
    sListView1->setColumnHidden(PathColumn, true);
    static_cast<OfferList*>(sListView1)->keyPressed = [this] { sListView1Click(); };
    connect(sListView1, &QTreeWidget::itemChanged, this, &DownloadWindow::sListView1Click);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("保存先："), this));
    folderRow->addWidget(txtDir, 1);
    folderRow->addWidget(btnDir);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(lblDownFile, 1);
    progressRow->addWidget(lblBytes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(lblMember);
    layout->addLayout(folderRow);
    layout->addWidget(lblList);
    layout->addWidget(sListView1, 1);
    layout->addLayout(progressRow);
    layout->addWidget(Gauge1);
    layout->addLayout(buttons);
    for (QWidget* keepsPlace : {static_cast<QWidget*>(Gauge1), static_cast<QWidget*>(lblBytes)}) {
        QSizePolicy keep = keepsPlace->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        keepsPlace->setSizePolicy(keep);
    }
    Gauge1->hide();

    connect(btnOK, &QPushButton::clicked, this, &DownloadWindow::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &DownloadWindow::reject);
    connect(btnDir, &QToolButton::clicked, this, &DownloadWindow::btnDirClick);

    setFixedSize(460, 360);
    centreOn(this, owner);
    txtDir->setText(context_.readSaveFolder
                        ? context_.readSaveFolder()
                        : fromPathBytes(DefaultSaveFolder(toPathBytes(context_.programFolder))));
}

// A window destroyed unseen (a failed sign-in) was never closed: it stores nothing.
DownloadWindow::~DownloadWindow() = default;

int DownloadWindow::rowCount() const {
    return sListView1->topLevelItemCount();
}

void DownloadWindow::setRowChecked(int row, bool checked) {
    sListView1->topLevelItem(row)->setCheckState(FileNameColumn,
                                                 checked ? Qt::Checked : Qt::Unchecked);
}

QString DownloadWindow::saveFolder() const {
    QString folder = txtDir->text();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

void DownloadWindow::FillList(const std::vector<Offer>& offers) {
    state_.saveFolder = toPathBytes(txtDir->text());
    const DownloadList list = zv::FillList(offers, CollectFileNames(toPathBytes(saveFolder())));
    state_.rows = list.rows;
    const QSignalBlocker quiet(sListView1);
    sListView1->clear();
    for (const DownloadRow& offer : state_.rows) {
        auto* row =
            new QTreeWidgetItem(sListView1, {fromCp932(offer.fileName), fromCp932(offer.kindText),
                                             fromCp932(offer.priceText), fromCp932(offer.baseUrl)});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(FileNameColumn, offer.checked ? Qt::Checked : Qt::Unchecked);
        row->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    lblList->setText(fromCp932(list.instruction));
}

void DownloadWindow::sListView1Click() {
    if (downloading_)
        return;
    for (int i = 0; i < rowCount() && i < static_cast<int>(state_.rows.size()); ++i)
        state_.rows[static_cast<size_t>(i)].checked =
            sListView1->topLevelItem(i)->checkState(FileNameColumn) == Qt::Checked;
    btnOK->setEnabled(OkEnabled(state_.rows, toPathBytes(txtDir->text())));
}

void DownloadWindow::btnDirClick() {
    const QString start = QFileInfo(txtDir->text()).isDir() ? txtDir->text() : QString();
    const QString chosen = context_.prompts.chooseFolder(
        this, QStringLiteral("VXDデータの保存先フォルダを指定してください"), start);
    if (!chosen.isEmpty())
        txtDir->setText(QDir::toNativeSeparators(chosen));
}

void DownloadWindow::setButtonsEnabled(bool enabled) {
    btnOK->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

void DownloadWindow::showTransfer(qint64 count) {
    const QLocale locale;
    if (const std::optional<int> percent = ProgressPercent(count, transferTotal_)) {
        Gauge1->setValue(*percent);
        lblBytes->setText(QStringLiteral("%1 / %2 バイト")
                              .arg(locale.toString(count), locale.toString(transferTotal_)));
    } else {
        lblBytes->setText(QStringLiteral("%1 バイト").arg(locale.toString(count)));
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
            Gauge1->setValue(0);
            lblBytes->clear();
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
    lblMember->setText(fromCp932(state_.login.memberLabel));
    FillList(state_.login.offers);
}

void DownloadWindow::btnOKClick() {
    if (downloading_)
        return;
    // From here until the run is over the rows belong to it: another click, a check mark or a
    // close must not reach them while the worker reads and removes them.
    downloading_ = true;
    btnOK->setEnabled(false);
    sListView1->setEnabled(false);
    state_.saveFolder = toPathBytes(txtDir->text());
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
        onWindowThread([&] { btnOK->setEnabled(!running); });
    };
    callbacks.fileStarted = [this](const std::string&, const std::string& label) {
        onWindowThread([&] {
            Gauge1->show();
            Gauge1->setValue(0);
            lblDownFile->setText(fromCp932(label));
            sListView1->repaint();
        });
    };
    callbacks.rowRemoved = [this](size_t row) {
        onWindowThread([&] { delete sListView1->takeTopLevelItem(static_cast<int>(row)); });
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
    sListView1->setEnabled(true);
    lblDownFile->clear();
    lblBytes->clear();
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
    sListView1Click();
}

void DownloadWindow::FormCloseQuery() {
    if (context_.writeSaveFolder)
        context_.writeSaveFolder(txtDir->text());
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
    FormCloseQuery();
    QDialog::done(result);
}

} // namespace zv::ui
