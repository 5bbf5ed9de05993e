#pragma once
// ManualWindow: the user manual (local HTML pages) in the program's own viewer. The desktop's
// browser cannot be relied on: QDesktopServices::openUrl answers true as soon as xdg-open has
// started, also where no browser follows, so a failure could never be told to the user.

#include <QMainWindow>
#include <QUrl>

class QTextBrowser;
class QAction;

namespace zv::ui {

class ManualWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

    // Shows `page` (a local HTML file) and brings the window forward.
    void showPage(const QString& page);
    QTextBrowser* browser() const { return browser_; }

public slots:
    // The shown page in the desktop's browser, for those who prefer it.
    void openInBrowser();

private:
    QTextBrowser* browser_;
    QAction* backAction_;
    QAction* forwardAction_;
    QAction* homeAction_;
    QAction* browserAction_;
    QUrl home_;
};

} // namespace zv::ui
