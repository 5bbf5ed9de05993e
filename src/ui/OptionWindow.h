#pragma once
// OptionWindow: the proxy settings of the current run (address, port, user and password), held by
// the main window for the run only and used by every request after OK; and, on a second page,
// the data service and history database settings of the user's option file, which OK writes
// there (a user of an installed copy cannot write the file beside the executable).

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zv::ui {

struct ProxyFields {
    QString address;
    int port = 0;
    QString userId;
    QString password;
    bool operator==(const ProxyFields&) const = default;
};

// The option file's settings the window shows: the data service's address ("ServiceHost"), its
// configuration file over HTTPS ("ServiceConfigHttps"), "CaFile", "TrustedHosts", and the
// history database ("HistoryDatabase", "HistoryUser").
struct ServiceFields {
    QString serviceHost;
    bool configHttps = true;
    QString caFile;
    QString trustedHosts;
    QString historyDatabase;
    QString historyUser;
    // Typed on the page; empty: the kept password stays as it is.
    QString historyPassword;
    bool operator==(const ServiceFields&) const = default;
};

// Places `dialog` in the middle of `owner` (integer halves of both sizes).
void centreOn(QWidget* dialog, const QWidget* owner);

class OptionWindow : public QDialog {
    Q_OBJECT
public:
    // Shows `current`; OK stores the fields into it as typed. `service` is shown on the second
    // page with the option file it is kept in (`optionFile`; none: the page is disabled); OK
    // stores the page's fields into it, trimmed.
    OptionWindow(ProxyFields& current, QWidget* owner, ServiceFields* service = nullptr,
                 const QString& optionFile = {});

public slots:
    void accept() override;

private:
    ProxyFields& current_;
    QLineEdit* addressEdit_;
    QSpinBox* portEdit_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    ServiceFields* service_;
    QLineEdit* serviceHostEdit_;
    QCheckBox* configHttpsBox_;
    QLineEdit* caFileEdit_;
    QLineEdit* trustedHostsEdit_;
    QLineEdit* historyDatabaseEdit_;
    QLineEdit* historyUserEdit_;
    QLineEdit* historyPasswordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace zv::ui
