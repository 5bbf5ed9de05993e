#pragma once
// DownloadWindow: the data files the service offers and the save folder does not hold yet, with
// their prices; the checked ones are bought after a confirmation of the total, downloaded one by
// one from the bottom row up with retries, logged in the purchase log, and the newest archive is
// handed to the import.

#include "download/DownloadRun.h"
#include "ui/BackgroundTask.h"
#include "ui/DownloadContext.h"

#include <QDialog>
#include <QFuture>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zv::ui {

class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    DownloadWindow(DownloadContext& context, QWidget* owner);
    // Gives up the work under way and waits for it: its worker may still be running.
    ~DownloadWindow() override;

    // Starts fetching the service configuration, checking the login and filling the list;
    // signInFinished tells the outcome.
    void SignIn(const QString& provider, const QString& userId, const QString& password);
    // Takes the login of a successful sign-in: its label and its offers.
    void showSignedIn(Login login);
    // Builds the list rows from the offers, leaving out what the save folder already holds.
    void FillList(const std::vector<Offer>& offers);
    // Gives up the sign-in or the transfer under way (its worker may be waiting on it).
    void giveUp();

    // The rows: file name, kind, price column, base URL, checked.
    int rowCount() const;
    void setRowChecked(int row, bool checked);

public slots:
    // Starts the purchase of the checked rows; downloadFinished tells when it is over.
    void buySelected();
    void chooseSaveFolder();
    void updateOkButton();

signals:
    // The sign-in is over: true with the list filled, false after the user was told why (or
    // after a give-up, which needs no message).
    void signInFinished(bool signedIn);
    // A purchase is over and its outcome shown (a finished one has closed the window).
    void downloadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    DownloadContext& context_;
    // Login, rows and save folder as the core's download run works on them.
    DownloadSession state_;
    int transferTotal_ = 0;
    // The archive a finished run hands to the import.
    QString archiveToImport_;
    bool downloading_ = false;
    std::atomic<bool> cancel_{false};
    // The waits between retries end at a give-up.
    mutable std::mutex cancelMutex_;
    mutable std::condition_variable cancelled_;
    // The sign-in or purchase on the pool, and its way to the widgets.
    WindowThreadChannel channel_;
    QFuture<void> work_;

    QLabel* memberLabel_;
    QLineEdit* saveFolderEdit_;
    QToolButton* folderButton_;
    QLabel* instructionLabel_;
    QTreeWidget* offerList_;
    QLabel* fileLabel_;
    QLabel* bytesLabel_;
    QProgressBar* progressBar_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    QString saveFolder() const;
    void endSession();
    void setButtonsEnabled(bool enabled);
    void showTransfer(qint64 count);
    void showSignInOutcome(Result<Login> login);
    void showDownloadOutcome(const DownloadResult& result);
    ServiceConnection connection() const;
    TransferProgress transferProgress();
    DownloadCallbacks downloadCallbacks();
    void waitUnlessGivenUp(int milliseconds) const;
};

} // namespace zv::ui
