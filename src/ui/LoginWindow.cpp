#include "ui/LoginWindow.h"

#include "ui/DownloadWindow.h"
#include "ui/GridFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv::ui {

LoginWindow::LoginWindow(DownloadContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      context_(context), cmbProvider(new QComboBox(this)), txtID(new QLineEdit(this)),
      txtPass(new QLineEdit(this)),
      lblMes(new QLabel(QStringLiteral("認証中です。しばらくお待ちください..."), this)),
      btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル(&C)"), this)),
      btnProxy(new QPushButton(QStringLiteral("プロキシサーバーの設定"), this)) {
    setObjectName(QStringLiteral("frmNinsyo"));
    setWindowTitle(QStringLiteral("ユーザー認証"));
    setFont(proportionalFont(12));

    cmbProvider->setObjectName(QStringLiteral("cmbProvider"));
    cmbProvider->addItems({QStringLiteral("BIGLOBE"), QStringLiteral("@nifty")});
    txtID->setObjectName(QStringLiteral("txtID"));
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    lblMes->setObjectName(QStringLiteral("lblMes"));
    lblMes->setStyleSheet(QStringLiteral("color: #B00000;"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnProxy->setObjectName(QStringLiteral("btnProxy"));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight);
    fields->addRow(QStringLiteral("プロバイダ："), cmbProvider);
    fields->addRow(QStringLiteral("ID："), txtID);
    fields->addRow(QStringLiteral("PASS："), txtPass);

    auto* note = new QLabel(QStringLiteral("セキュリティソフトをお使いの方でうまくダウンロードが"
                                           "できない場合はセキュリティソフトを切って、"
                                           "再度お試しください。"),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* proxyPanel = new QFrame(this);
    proxyPanel->setObjectName(QStringLiteral("pnlProxy"));
    proxyPanel->setFrameShape(QFrame::StyledPanel);
    auto* proxyLayout = new QVBoxLayout(proxyPanel);
    auto* proxyNote = new QLabel(QStringLiteral("プロキシサーバーを使用している場合、下のボタンを"
                                                "押して設定を行ってください。(正常に接続できていれ"
                                                "ば設定する必要はありません)"),
                                 proxyPanel);
    proxyNote->setObjectName(QStringLiteral("lblProxy"));
    proxyNote->setWordWrap(true);
    btnProxy->setParent(proxyPanel);
    proxyLayout->addWidget(proxyNote);
    proxyLayout->addWidget(btnProxy, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(fields);
    layout->addWidget(lblMes);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->addWidget(proxyPanel);
    lblMes->setVisible(false);
    // The hidden message keeps its place, so the window does not jump when it shows.
    QSizePolicy keep = lblMes->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblMes->setSizePolicy(keep);

    connect(cmbProvider, &QComboBox::currentIndexChanged, this, &LoginWindow::updateOkButton);
    connect(txtID, &QLineEdit::textChanged, this, &LoginWindow::updateOkButton);
    connect(txtPass, &QLineEdit::textChanged, this, &LoginWindow::updateOkButton);
    connect(btnOK, &QPushButton::clicked, this, &LoginWindow::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &LoginWindow::btnCancelClick);
    connect(btnProxy, &QPushButton::clicked, this, &LoginWindow::btnProxyClick);

    setFixedSize(360, sizeHint().height());
    centreOn(this, owner);

    QString error;
    const StoredLogin stored = context_.readLogin ? context_.readLogin(&error) : StoredLogin{};
    cmbProvider->setCurrentIndex(stored.provider >= 0 && stored.provider < 2 ? stored.provider
                                                                             : -1);
    txtID->setText(stored.userId);
    txtPass->setText(stored.password);
    updateOkButton();
    if (!error.isEmpty() && context_.report)
        context_.report(error);
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::updateOkButton() {
    btnOK->setEnabled(!signingIn_ && !cmbProvider->currentText().isEmpty() &&
                      !txtID->text().isEmpty() && !txtPass->text().isEmpty());
}

void LoginWindow::btnOKClick() {
    if (signingIn_ || !btnOK->isEnabled())
        return;
    lblMes->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lblMes->repaint();
    QCoreApplication::processEvents();

    // The login data are stored before the login is tried.
    if (context_.writeLogin)
        context_.writeLogin({cmbProvider->currentIndex(), txtID->text(), txtPass->text()});

    signingIn_ = true;
    updateOkButton();
    btnProxy->setEnabled(false);
    download_ = new DownloadWindow(context_, parentWidget());
    emit signInStarted(download_);
    const bool signedIn =
        download_->SignIn(cmbProvider->currentText(), txtID->text(), txtPass->text());
    signingIn_ = false;
    btnProxy->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!signedIn) {
        lblMes->hide();
        delete download_;
        updateOkButton();
        return;
    }
    hide();
    emit downloadWindowOpening(download_);
    download_->exec();
    delete download_;
    accept();
}

void LoginWindow::btnProxyClick() {
    if (!context_.proxy)
        return;
    OptionWindow options(*context_.proxy, parentWidget() ? parentWidget() : this);
    options.exec();
}

void LoginWindow::btnCancelClick() {
    // During a sign-in the button gives it up; the window stays for another try.
    if (signingIn_) {
        if (download_)
            download_->giveUp();
        return;
    }
    QDialog::reject();
}

void LoginWindow::reject() {
    btnCancelClick();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    if (signingIn_) {
        if (download_)
            download_->giveUp();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace zv::ui
