/*
 * Builds the two-page options dialog and copies its fields back on OK. The constructor fills the
 * proxy page from the ProxyFields reference and the service page from the optional ServiceFields
 * pointer, then fixes the dialog's size and centres it on its owner. accept writes the proxy
 * fields as typed and the service fields trimmed into the same objects the caller passed. The
 * caller therefore sees changes only after OK and none after cancel. The service page is disabled
 * when there is no ServiceFields or no option file path.
 */
#include "ui/OptionWindow.h"

#include "ui/GridFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zv::ui {

// Does nothing without an owner. Frame geometry is used on both sides, so window borders count: an
// owner frame at (100, 50) sized 800 x 600 and a dialog frame of 460 x 300 put the dialog at (100
// + 400 - 230, 50 + 300 - 150) = (270, 200).
void centreOn(QWidget* dialog, const QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    const QSize own = dialog->frameGeometry().size();
    dialog->move(frame.left() + frame.width() / 2 - own.width() / 2,
                 frame.top() + frame.height() / 2 - own.height() / 2);
}

OptionWindow::OptionWindow(ProxyFields& current, QWidget* owner, ServiceFields* service,
                           const QString& optionFile)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      current_(current), addressEdit_(new QLineEdit(this)), portEdit_(new QSpinBox(this)),
      userIdEdit_(new QLineEdit(this)), passwordEdit_(new QLineEdit(this)), service_(service),
      serviceHostEdit_(new QLineEdit(this)), configHttpsBox_(new QCheckBox(this)),
      caFileEdit_(new QLineEdit(this)), trustedHostsEdit_(new QLineEdit(this)),
      historyDatabaseEdit_(new QLineEdit(this)), historyUserEdit_(new QLineEdit(this)),
      historyPasswordEdit_(new QLineEdit(this)),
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
    // The range is that of TCP port numbers; 0 is allowed and is also ProxyFields' default port.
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

    auto* proxyPage = new QWidget(this);
    auto* proxyLayout = new QVBoxLayout(proxyPage);
    proxyLayout->setSpacing(10);
    proxyLayout->addWidget(note);
    proxyLayout->addLayout(server);
    proxyLayout->addWidget(group);
    proxyLayout->addStretch(1);

    // The option file's page: what a user of an installed copy sets once.
    auto* servicePage = new QWidget(this);
    servicePage->setObjectName(QStringLiteral("pageService"));
    auto* serviceForm = new QFormLayout(servicePage);
    serviceHostEdit_->setObjectName(QStringLiteral("txtServiceHost"));
    serviceHostEdit_->setPlaceholderText(QStringLiteral("ホスト名:ポート"));
    configHttpsBox_->setObjectName(QStringLiteral("chkConfigHttps"));
    configHttpsBox_->setText(QStringLiteral("設定ファイルをHTTPSで取得する"));
    caFileEdit_->setObjectName(QStringLiteral("txtCaFile"));
    caFileEdit_->setPlaceholderText(QStringLiteral("システムの認証局を使う"));
    trustedHostsEdit_->setObjectName(QStringLiteral("txtTrustedHosts"));
    trustedHostsEdit_->setPlaceholderText(QStringLiteral("a.example, b.example"));
    historyDatabaseEdit_->setObjectName(QStringLiteral("txtHistoryDatabase"));
    historyDatabaseEdit_->setPlaceholderText(
        QStringLiteral("DATA/ZV.FDB（ホスト:/パスでサーバー）"));
    historyUserEdit_->setObjectName(QStringLiteral("txtHistoryUser"));
    historyPasswordEdit_->setObjectName(QStringLiteral("txtHistoryPassword"));
    historyPasswordEdit_->setEchoMode(QLineEdit::Password);
    historyPasswordEdit_->setPlaceholderText(
        QStringLiteral("変更するときだけ入力（キーリングに保存）"));
    serviceForm->addRow(QStringLiteral("データサービス："), serviceHostEdit_);
    serviceForm->addRow(QString(), configHttpsBox_);
    serviceForm->addRow(QStringLiteral("認証局ファイル："), caFileEdit_);
    serviceForm->addRow(QStringLiteral("信頼するホスト："), trustedHostsEdit_);
    serviceForm->addRow(QStringLiteral("履歴データベース："), historyDatabaseEdit_);
    serviceForm->addRow(QStringLiteral("履歴のユーザー："), historyUserEdit_);
    serviceForm->addRow(QStringLiteral("履歴のパスワード："), historyPasswordEdit_);
    auto* where = new QLabel(
        optionFile.isEmpty()
            ? QStringLiteral("オプションファイルがないため、ここでは設定できません。")
            : QStringLiteral("保存先：%1\n（履歴データベースの変更は次の起動から有効です）")
                  .arg(QDir::toNativeSeparators(optionFile)),
        servicePage);
    where->setObjectName(QStringLiteral("lblOptionFile"));
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serviceForm->addRow(where);
    // Disabled rather than hidden, so the tab still shows the option file label, which says why
    // nothing can be set when the path is empty.
    servicePage->setEnabled(service_ && !optionFile.isEmpty());

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("tabOptions"));
    pages->addTab(proxyPage, QStringLiteral("プロキシ(&X)"));
    pages->addTab(servicePage, QStringLiteral("データサービス・履歴(&D)"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(pages);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &OptionWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionWindow::reject);

    // The history password field is never filled here. Per ServiceFields, an empty value keeps the
    // stored password, so leaving the field untouched changes nothing.
    addressEdit_->setText(current_.address);
    portEdit_->setValue(current_.port);
    userIdEdit_->setText(current_.userId);
    passwordEdit_->setText(current_.password);
    // With a null service the page keeps empty fields and an unchecked box, while ServiceFields
    // defaults configHttps to true.
    if (service_) {
        serviceHostEdit_->setText(service_->serviceHost);
        configHttpsBox_->setChecked(service_->configHttps);
        caFileEdit_->setText(service_->caFile);
        trustedHostsEdit_->setText(service_->trustedHosts);
        historyDatabaseEdit_->setText(service_->historyDatabase);
        historyUserEdit_->setText(service_->historyUser);
    }

    // Sized after every field is filled, so the content's size hint decides, with a floor of 460
    // pixels in width; the fixed size keeps the user from resizing it.
    setFixedSize(std::max(460, sizeHint().width()), sizeHint().height());
    // Centring comes after setFixedSize because centreOn reads the dialog's own frame size.
    centreOn(this, owner);
}

// The ServiceFields object is replaced whole, so each OK writes every field, including an empty
// history password. Only that password is left untrimmed, so blanks typed into it are kept.
void OptionWindow::accept() {
    // Stored exactly as typed: surrounding blanks are the request's business.
    current_.address = addressEdit_->text();
    current_.port = portEdit_->value();
    current_.userId = userIdEdit_->text();
    current_.password = passwordEdit_->text();
    if (service_)
        *service_ = {serviceHostEdit_->text().trimmed(),
                     configHttpsBox_->isChecked(),
                     caFileEdit_->text().trimmed(),
                     trustedHostsEdit_->text().trimmed(),
                     historyDatabaseEdit_->text().trimmed(),
                     historyUserEdit_->text().trimmed(),
                     historyPasswordEdit_->text()};
    // The base accept runs last, so a caller reading the structs once exec returns Accepted
    // already sees the new values.
    QDialog::accept();
}

} // namespace zv::ui
