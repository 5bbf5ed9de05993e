#pragma once
// OptionWindow: the proxy settings of the current run (address, port, user and password). They
// are held by the main window for the run only and used by every request after OK.

#include <QDialog>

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

// Places `dialog` in the middle of `owner` (integer halves of both sizes).
void centreOn(QWidget* dialog, const QWidget* owner);

class OptionWindow : public QDialog {
    Q_OBJECT
public:
    // Shows `current`; OK stores the fields into it as typed.
    OptionWindow(ProxyFields& current, QWidget* owner);

public slots:
    void accept() override;

private:
    ProxyFields& current_;
    QLineEdit* addressEdit_;
    QSpinBox* portEdit_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace zv::ui
