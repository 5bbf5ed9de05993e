/*
 * A sign-in dialog that fills provider, ID and password from context_.readLogin; OK stays enabled
 * only while all three are set and no sign-in is running. signIn stores the login, creates a
 * DownloadWindow, announces it with signInStarted and starts its SignIn. The window's
 * signInFinished returns to finishSignIn: on failure it discards the window and allows another
 * try, and on success it accepts the dialog so the caller can take the window with
 * takeDownloadWindow. While a sign-in runs, Cancel, Escape and closing the window give it up
 * instead of closing the dialog.
 */
#include "ui/LoginWindow.h"

#include "ui/DownloadWindow.h"
#include "ui/GridFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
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
      context_(context), providerCombo_(new QComboBox(this)), userIdEdit_(new QLineEdit(this)),
      passwordEdit_(new QLineEdit(this)),
      messageLabel_(new QLabel(QStringLiteral("認証中です。しばらくお待ちください..."), this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("キャンセル(&C)"), this)),
      proxyButton_(new QPushButton(QStringLiteral("プロキシサーバーの設定"), this)) {
    setObjectName(QStringLiteral("frmNinsyo"));
    setWindowTitle(QStringLiteral("ユーザー認証"));
    setFont(proportionalFont(12));

    providerCombo_->setObjectName(QStringLiteral("cmbProvider"));
    // The stored provider is an index into these two items.
    providerCombo_->addItems({QStringLiteral("BIGLOBE"), QStringLiteral("@nifty")});
    userIdEdit_->setObjectName(QStringLiteral("txtID"));
    passwordEdit_->setObjectName(QStringLiteral("txtPass"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    messageLabel_->setObjectName(QStringLiteral("lblMes"));
    messageLabel_->setStyleSheet(QStringLiteral("color: #B00000;"));
    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    proxyButton_->setObjectName(QStringLiteral("btnProxy"));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight);
    fields->addRow(QStringLiteral("プロバイダ："), providerCombo_);
    fields->addRow(QStringLiteral("ID："), userIdEdit_);
    fields->addRow(QStringLiteral("PASS："), passwordEdit_);

    auto* note = new QLabel(QStringLiteral("セキュリティソフトをお使いの方でうまくダウンロードが"
                                           "できない場合はセキュリティソフトを切って、"
                                           "再度お試しください。"),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    // The buttons keep their own slots: OK may start a long run without closing the window.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(okButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);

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
    proxyButton_->setParent(proxyPanel);
    proxyLayout->addWidget(proxyNote);
    proxyLayout->addWidget(proxyButton_, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(fields);
    layout->addWidget(messageLabel_);
    layout->addWidget(note);
    layout->addWidget(buttons);
    layout->addWidget(proxyPanel);
    messageLabel_->setVisible(false);
    // The hidden message keeps its place, so the window does not jump when it shows.
    QSizePolicy keep = messageLabel_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    messageLabel_->setSizePolicy(keep);

    connect(providerCombo_, &QComboBox::currentIndexChanged, this, &LoginWindow::updateOkButton);
    connect(userIdEdit_, &QLineEdit::textChanged, this, &LoginWindow::updateOkButton);
    connect(passwordEdit_, &QLineEdit::textChanged, this, &LoginWindow::updateOkButton);
    connect(okButton_, &QPushButton::clicked, this, &LoginWindow::signIn);
    connect(cancelButton_, &QPushButton::clicked, this, &LoginWindow::cancelRequested);
    connect(proxyButton_, &QPushButton::clicked, this, &LoginWindow::editProxy);

    // The width is fixed at 360 px, and the height is what the laid-out contents ask for, with the
    // hidden message's space already counted.
    setFixedSize(360, sizeHint().height());
    centreOn(this, owner);

    QString error;
    const StoredLogin stored = context_.readLogin ? context_.readLogin(&error) : StoredLogin{};
    // Only index 0 or 1 is accepted; any other stored value, such as 2 or -1, leaves no provider
    // chosen, so OK stays disabled until one is picked.
    providerCombo_->setCurrentIndex(stored.provider >= 0 && stored.provider < 2 ? stored.provider
                                                                                : -1);
    userIdEdit_->setText(stored.userId);
    passwordEdit_->setText(stored.password);
    updateOkButton();
    // A failed read is reported only after the fields are filled with whatever was read.
    if (!error.isEmpty())
        context_.prompts.report(this, error);
}

// A sign-in under way is given up and waited for by its window.
LoginWindow::~LoginWindow() {
    // Once takeDownloadWindow has cleared download_, this deletes nothing.
    delete download_;
}

std::unique_ptr<DownloadWindow> LoginWindow::takeDownloadWindow() {
    // Ownership passes to the caller, and clearing download_ keeps the destructor from deleting
    // the window.
    std::unique_ptr<DownloadWindow> taken(download_.data());
    download_ = nullptr;
    return taken;
}

void LoginWindow::updateOkButton() {
    okButton_->setEnabled(!signingIn_ && !providerCombo_->currentText().isEmpty() &&
                          !userIdEdit_->text().isEmpty() && !passwordEdit_->text().isEmpty());
}

void LoginWindow::signIn() {
    // The enabled check also stops a direct call while a field is empty.
    if (signingIn_ || !okButton_->isEnabled())
        return;
    messageLabel_->show();
    // The wait cursor pushed here is popped only in finishSignIn, so each sign-in must end there.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shown before the login data are stored, which may wait for the keyring.
    messageLabel_->repaint();

    // The login data are stored before the login is tried.
    if (context_.writeLogin)
        context_.writeLogin(
            {providerCombo_->currentIndex(), userIdEdit_->text(), passwordEdit_->text()});

    signingIn_ = true;
    updateOkButton();
    proxyButton_->setEnabled(false);
    // The download window is parented to this dialog's parent, not to the dialog itself.
    download_ = new DownloadWindow(context_, parentWidget());
    // Connected first: whoever listens from signInStarted on hears the outcome after this window.
    connect(download_, &DownloadWindow::signInFinished, this, &LoginWindow::finishSignIn);
    // Listeners receive the window before SignIn starts, so they can connect to it first.
    emit signInStarted(download_);
    download_->SignIn(providerCombo_->currentText(), userIdEdit_->text(), passwordEdit_->text());
}

void LoginWindow::finishSignIn(bool signedIn) {
    signingIn_ = false;
    proxyButton_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // On failure the message hides, the download window is discarded and OK is re-enabled; on
    // success download_ is kept and the dialog accepts.
    if (!signedIn) {
        messageLabel_->hide();
        // Still in its own signal: it goes once that is over.
        if (download_)
            download_->deleteLater();
        download_ = nullptr;
        updateOkButton();
        return;
    }
    // The caller shows the download window, once this one is closed.
    accept();
}

void LoginWindow::editProxy() {
    if (!context_.proxy)
        return;
    // The proxy options open modally over the parent window, or over this dialog when it has no
    // parent; without context_.proxy nothing opens.
    OptionWindow options(*context_.proxy, parentWidget() ? parentWidget() : this);
    options.exec();
}

void LoginWindow::cancelRequested() {
    // During a sign-in the button gives it up; the window stays for another try.
    if (signingIn_) {
        if (download_)
            download_->giveUp();
        return;
    }
    QDialog::reject();
}

void LoginWindow::reject() {
    // Escape and every other reject go through cancelRequested, so they give up a running sign-in
    // instead of closing the dialog.
    cancelRequested();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    if (signingIn_) {
        if (download_)
            download_->giveUp();
        // Closing is refused while a sign-in runs; the attempt only asks the sign-in to give up.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace zv::ui
