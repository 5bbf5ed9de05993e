#pragma once
// DownloadWindow: the data files the service offers and the save folder does not hold yet, with
// their prices; the checked ones are bought after a confirmation of the total, downloaded one by
// one from the bottom row up with retries, logged in the purchase log, and the newest archive is
// handed to the import.

#include "download/DownloadRun.h"
#include "ui/DownloadContext.h"

#include <QDialog>
#include <atomic>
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
    ~DownloadWindow() override;

    // Fetches the service configuration, checks the login and fills the list; false (after the
    // user was told why, or after a give-up) when it did not succeed.
    bool SignIn(const QString& provider, const QString& userId, const QString& password);
    // Takes the login of a successful sign-in: its label and its offers.
    void showSignedIn(Login login);
    // Builds the list rows from the offers, leaving out what the save folder already holds.
    void FillList(const std::vector<Offer>& offers);
    // Gives up the sign-in or the transfer under way (another thread may be waiting on it).
    void giveUp() { cancel_ = true; }

    // The rows: file name, kind, price column, base URL, checked.
    int rowCount() const;
    void setRowChecked(int row, bool checked);

public slots:
    void buySelected();
    void chooseSaveFolder();
    void updateOkButton();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    DownloadContext& context_;
    // Login, rows and save folder as the core's download run works on them.
    DownloadSession state_;
    int transferTotal_ = 0;
    bool downloading_ = false;
    std::atomic<bool> cancel_{false};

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
    ServiceConnection connection() const;
    TransferProgress transferProgress();
    void waitUnlessGivenUp(int milliseconds) const;
};

} // namespace zv::ui
