#include "ui/OptionWindow.h"

#include "ui/GridFont.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zv::ui {

void centreOn(QWidget* dialog, const QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    const QSize own = dialog->frameGeometry().size();
    dialog->move(frame.left() + frame.width() / 2 - own.width() / 2,
                 frame.top() + frame.height() / 2 - own.height() / 2);
}

OptionWindow::OptionWindow(ProxyFields& current, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      current_(current), addressEdit_(new QLineEdit(this)), portEdit_(new QSpinBox(this)),
      userIdEdit_(new QLineEdit(this)), passwordEdit_(new QLineEdit(this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("キャンセル(&C)"), this)) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
    setFont(proportionalFont(12));

    auto* note = new QLabel(QStringLiteral("プロキシサーバーの設定をしてください。"
                                           "(正常に接続できていれば設定する必要はありません)"),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    addressEdit_->setObjectName(QStringLiteral("txtAdress"));
    portEdit_->setObjectName(QStringLiteral("txtPort"));
    portEdit_->setRange(0, 65535);
    portEdit_->setSingleStep(1);
    portEdit_->setAlignment(Qt::AlignRight);
    userIdEdit_->setObjectName(QStringLiteral("txtID"));
    passwordEdit_->setObjectName(QStringLiteral("txtPass"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    okButton_->setObjectName(QStringLiteral("spSkinButton1"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));

    auto* server = new QHBoxLayout;
    server->addWidget(new QLabel(QStringLiteral("アドレス："), this));
    server->addWidget(addressEdit_, 1);
    server->addSpacing(8);
    server->addWidget(new QLabel(QStringLiteral("ポート："), this));
    server->addWidget(portEdit_);

    auto* group = new QGroupBox(QStringLiteral("認証(必要な場合のみ)"), this);
    group->setObjectName(QStringLiteral("grpAuth"));
    auto* credentials = new QFormLayout(group);
    credentials->addRow(QStringLiteral("ID："), userIdEdit_);
    credentials->addRow(QStringLiteral("パスワード："), passwordEdit_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(okButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(note);
    layout->addLayout(server);
    layout->addWidget(group);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &OptionWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionWindow::reject);

    addressEdit_->setText(current_.address);
    portEdit_->setValue(current_.port);
    userIdEdit_->setText(current_.userId);
    passwordEdit_->setText(current_.password);

    setFixedSize(400, sizeHint().height());
    centreOn(this, owner);
}

void OptionWindow::accept() {
    // Stored exactly as typed: surrounding blanks are the request's business.
    current_.address = addressEdit_->text();
    current_.port = portEdit_->value();
    current_.userId = userIdEdit_->text();
    current_.password = passwordEdit_->text();
    QDialog::accept();
}

} // namespace zv::ui
