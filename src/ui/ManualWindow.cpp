/*
 * Shows local HTML manual pages in a QTextBrowser inside a main window, with a fixed tool bar of
 * back, forward, contents and open-in-browser actions. showPage records the page as the home URL,
 * loads it and brings the window forward. The contents action returns to that URL. The back and
 * forward actions follow the browser's history signals for their enabled state.
 */
#include "ui/ManualWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace zv::ui {

ManualWindow::ManualWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window), browser_(new QTextBrowser(this)),
      backAction_(new QAction(QStringLiteral("戻る"), this)),
      forwardAction_(new QAction(QStringLiteral("進む"), this)),
      homeAction_(new QAction(QStringLiteral("目次"), this)),
      browserAction_(new QAction(QStringLiteral("ブラウザで開く"), this)) {
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Mr.ZV ヘルプ"));
    browser_->setObjectName(QStringLiteral("manualBrowser"));
    // Pages of the manual open here; the web pages it names go to the desktop's browser.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("manualToolBar"));
    bar->setMovable(false);
    backAction_->setObjectName(QStringLiteral("manualBack"));
    backAction_->setShortcut(QKeySequence::Back);
    forwardAction_->setObjectName(QStringLiteral("manualForward"));
    forwardAction_->setShortcut(QKeySequence::Forward);
    homeAction_->setObjectName(QStringLiteral("manualHome"));
    browserAction_->setObjectName(QStringLiteral("manualInBrowser"));
    bar->addAction(backAction_);
    bar->addAction(forwardAction_);
    bar->addAction(homeAction_);
    bar->addSeparator();
    bar->addAction(browserAction_);
    addToolBar(bar);
    // Both start disabled because the browser has no history until a page is loaded; the
    // backwardAvailable and forwardAvailable connections below keep them in step after that.
    backAction_->setEnabled(false);
    forwardAction_->setEnabled(false);
    connect(backAction_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forwardAction_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(homeAction_, &QAction::triggered, this, [this] { browser_->setSource(home_); });
    connect(browserAction_, &QAction::triggered, this, &ManualWindow::openInBrowser);
    connect(browser_, &QTextBrowser::backwardAvailable, backAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardAction_, &QAction::setEnabled);

    // A reading size that fits any screen the program runs on.
    QSize size(900, 720);
    // Capped at nine tenths of the primary screen's free area. With 1280 x 760 free, the cap is
    // 1152 x 684, so the window becomes 900 x 684. Without a primary screen the 900 x 720 default
    // stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

void ManualWindow::showPage(const QString& page) {
    // home_ is set before setSource so the contents action returns to this page, not to one shown
    // by an earlier call.
    home_ = QUrl::fromLocalFile(page);
    browser_->setSource(home_);
    show();
    raise();
    activateWindow();
}

void ManualWindow::openInBrowser() {
    // Hands over whatever page the browser shows now, which after following links may differ from
    // home_.
    QDesktopServices::openUrl(browser_->source());
}

} // namespace zv::ui
