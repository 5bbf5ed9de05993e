#pragma once
// PicksDetailWindow: the picks detail window. Lists every combination of the shown race as the core
// wrote it, saves it as a CP932 text file and copies it. Closing only hides it.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QPlainTextEdit;

namespace zv::ui {

class PicksDetailWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PicksDetailWindow(QWidget* parent = nullptr);

    // Shows the detail lines and the race line in the status panel (both CP932).
    void setDetail(const std::vector<std::string>& lines, const std::string& raceLine);
    const std::vector<std::string>& lines() const { return lines_; }
    QString detailText() const;
    QString statusText() const;

    // The file name the save dialog proposes, as the core words it: the first seven bytes of
    // the race line (venue, two-digit race number and "R") and ".txt".
    QString proposedFileName() const;
    // Writes the lines to `path` in CP932 with CR LF after every line. False when it fails,
    // with the message (the file and the system's reason) in `error`.
    bool saveTo(const QString& path, QString* error = nullptr) const;
    // Saving as the command does once a file is chosen: a failure in a message box, a success
    // told through `saved`.
    bool save(const QString& path);
    // The folder the save dialog opens in (the program folder).
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }
    // The save dialog as saving shows it: its title, its filter, the proposed name in the save
    // folder, and no question about overwriting.
    std::unique_ptr<QFileDialog> makeSaveDialog();

signals:
    void shownChanged(bool shown);
    // What saving wrote (the file and its lines), for the main window's status bar.
    void saved(const QString& message);

public slots:
    void saveToFile();
    void closeDetail();
    void copySelection();
    void selectAllText();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* detailText_;
    QLabel* raceLineLabel_;
    std::vector<std::string> lines_;
    std::string raceLine_;
    QString saveFolder_;
};

} // namespace zv::ui
