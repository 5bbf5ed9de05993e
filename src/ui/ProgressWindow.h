#pragma once
// ProgressWindow: shown while a long run walks every race of the day; a gauge and an abort button.

#include <QDialog>
#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv::ui {

// The main window's state shared with the progress window and the long runs.
struct LongRunState {
    std::atomic<bool> cancel =
        false;                 // set by the abort button, read by the worker before each race
    bool progressOpen = false; // no history is queried while the progress window is open
};

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(LongRunState& state, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    void setProgress(int percent);
    int progress() const;

signals:
    // The window is going: the main window shows itself again.
    void destroyedProgress();
    // The abort button was pressed (a run on another thread stops through this, not the flag).
    void aborted();

public slots:
    void abort();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    LongRunState& state_;
    QLabel* message_;
    QProgressBar* gauge_;
    QPushButton* abortButton_;
};

} // namespace zv::ui
