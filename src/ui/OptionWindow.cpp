#include "ui/OptionWindow.h"

#include "ui/GridFont.h"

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
      current_(current), txtAdress(new QLineEdit(this)), txtPort(new QSpinBox(this)),
      txtID(new QLineEdit(this)), txtPass(new QLineEdit(this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル(&C)"), this)) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
    setFont(proportionalFont(12));

    auto* note = new QLabel(QStringLiteral("プロキシサーバーの設定をしてください。"
                                           "(正常に接続できていれば設定する必要はありません)"),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    txtAdress->setObjectName(QStringLiteral("txtAdress"));
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setRange(0, 65535);
    txtPort->setSingleStep(1);
    txtPort->setAlignment(Qt::AlignRight);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    okButton_->setObjectName(QStringLiteral("spSkinButton1"));
    okButton_->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* server = new QHBoxLayout;
    server->addWidget(new QLabel(QStringLiteral("アドレス："), this));
    server->addWidget(txtAdress, 1);
    server->addSpacing(8);
    server->addWidget(new QLabel(QStringLiteral("ポート："), this));
    server->addWidget(txtPort);

    auto* group = new QGroupBox(QStringLiteral("認証(必要な場合のみ)"), this);
    group->setObjectName(QStringLiteral("grpAuth"));
    auto* credentials = new QFormLayout(group);
    credentials->addRow(QStringLiteral("ID："), txtID);
    credentials->addRow(QStringLiteral("パスワード："), txtPass);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(note);
    layout->addLayout(server);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &OptionWindow::accept);
    connect(btnCancel, &QPushButton::clicked, this, &OptionWindow::reject);

    txtAdress->setText(current_.address);
    txtPort->setValue(current_.port);
    txtID->setText(current_.userId);
    txtPass->setText(current_.password);

    setFixedSize(400, sizeHint().height());
    centreOn(this, owner);
}

void OptionWindow::accept() {
    // Stored exactly as typed: surrounding blanks are the request's business.
    current_.address = txtAdress->text();
    current_.port = txtPort->value();
    current_.userId = txtID->text();
    current_.password = txtPass->text();
    QDialog::accept();
}

} // namespace zv::ui
