#pragma once
// LoginWindow: the user authentication with the data service through one of its two providers.
// The login data are stored (the password in the keyring, or enciphered) before the login is
// tried; a successful sign-in closes the window (accepted), handing its download window over.

#include "ui/DownloadContext.h"
#include "ui/DownloadWindow.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::ui {

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(DownloadContext& context, QWidget* owner);
    ~LoginWindow() override;

    // True while a sign-in is under way (the cancel button then gives it up).
    bool signingIn() const { return signingIn_; }
    // The download window of the sign-in under way or done; null otherwise.
    DownloadWindow* downloadWindow() const { return download_; }
    // After an accepted window: the signed-in download window, for the caller to show.
    std::unique_ptr<DownloadWindow> takeDownloadWindow();

public slots:
    void signIn();
    void editProxy();
    void cancelRequested();

signals:
    // A sign-in has started; the download window exists (tests answer its questions from here).
    void signInStarted(zv::ui::DownloadWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    DownloadContext& context_;
    bool signingIn_ = false;
    QPointer<DownloadWindow> download_;
    QComboBox* providerCombo_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    QLabel* messageLabel_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* proxyButton_;

    void updateOkButton();
    void finishSignIn(bool signedIn);
};

} // namespace zv::ui
