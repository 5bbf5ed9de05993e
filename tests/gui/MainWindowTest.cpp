// The main window on real widgets (offscreen): start-up settings, showing a race through the
// core, sorting by header clicks, moving between races, the picks detail window, the dropped
// files rule, the about window's fade and the settings round trip.

#include "app/MainWindow.h"

#include "GuiTestSupport.h"
#include "app/Commands.h"
#include "app/Settings.h"
#include "app/SingleInstance.h"
#include "app/StartupOptions.h"
#include "app/WindowPlacement.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "support/SmallRace.h"
#include "support/TestSupport.h"
#include "ui/AboutWindow.h"
#include "ui/CellLayout.h"
#include "ui/GridFont.h"
#include "ui/ImageButton.h"
#include "ui/ManualWindow.h"
#include "ui/PicksDetailWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"
#include "view/GridColumn.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace zv;
using namespace zv::app;

namespace {

// Collects the horse numbers in the order the core's rows come, which is the unsorted baseline:
// the grid's row order in horse-number mode is compared with it, and the sort tests re-sort from
// it.
std::vector<int> horseOrder(const RaceView& view) {
    std::vector<int> order;
    for (const GridRow& row : view.rows)
        order.push_back(row.horseNumber);
    return order;
}

// QColor::fromRgb(QRgb) ignores the alpha byte and makes the colour opaque, so a core colour
// compares equal to a model colour only on red, green and blue.
QColor colourOf(Colour colour) {
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

} // namespace

// Stands in for the desktop's browser: the URLs QDesktopServices was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order the handler was called, so a comparison with a one-element list also fails
    // if a second URL was handed over.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so the name here
    // and that string must stay the same.
    void open(const QUrl& url) { urls << url; }
};

// Each test function gets a new GuiHome from init, and cleanup fails any test that leaves window
// reports unread, so tests that expect a report must clear it themselves.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptySettingsGiveCentredDefaults();
    void lowStoredHeightFallsBackToHeight2();
    void navigationWithoutDataBeeps();
    void downloadNoticeKeepsItsLines();
    void commandTableCaptionsAndVisibility();
    void developerModeShowsBulkItemOnly();
    void fileCommandsWaitForADay();
    void showRaceFillsGridFromCore();
    // QtTest runs this function once for each row that headerClicksFollowCoreSortCycle_data adds,
    // taking the row's column through QFETCH.
    void headerClicksFollowCoreSortCycle_data();
    void headerClicksFollowCoreSortCycle();
    void sortModeIsReappliedOnNextRace();
    void movingBetweenRaces();
    void picksPanelFollowsCore();
    void linkClickReportsHorse();
    void displayOptions();
    void helpOpensTheManual();
    void missingManualIsNamed();
    void heightStaysFromRaceToRace();
    void settingsRoundTrip();
    void droppedFiles_data();
    void droppedFiles();
    void startupOptions();
    void toolButtonsHoverPressAndTipTimings();
    void gapFolderThatCannotBeMadeStopsTheStart();
    void shortcutKeysAct();
    void gridContextMenuReflectsOptions();
    void dropEventImportsFirstLzh();
    void secondCopyRaisesTheFirst();
    void progressWindowFlags();
    void emptyWindowKeepsTheBandAtTheTop();
    void missingFilesAreNamedInTheStatusBar_data();
    void missingFilesAreNamedInTheStatusBar();
    void anEmptyHorsesFileIsReportedAtLoad();
    void raceMenuMarksTheShownRace();
    void shiftF10OpensTheGridMenu();
    void everyCommandIsOffered();
    void menuBarOffersEveryCommand();
    void damagedRaceIsReported();
    void tallRaceStaysOnTheScreen();
    void positionsComeBackOnTheScreen_data();
    void positionsComeBackOnTheScreen();

private:
    // Made in init and reset in cleanup, so settings, option files and day files written by one
    // test are gone before the next.
    std::unique_ptr<test::GuiHome> home_;
    // Returns a reference, so a test can clear the list in place after checking it and cleanup's
    // empty-list check still passes.
    QStringList& reports_() { return home_->reports; }
    StartupOptions options() const { return home_->options(); }
    // withData picks the sample day or no day. When beeps is given, GuiHome counts each beep
    // there, which is how the tests see refused navigation.
    std::unique_ptr<MainWindow> openWindow(bool withData, int* beeps = nullptr) {
        return home_->openWindow(withData ? test::Day::Sample : test::Day::None, beeps);
    }
    // The home folder is where the window looks for its day files and makes Gap, so this path is
    // used to block, remove or empty those files.
    QString homeFile(const QString& name) const { return QDir(home_->homePath()).filePath(name); }
};

// A failing QVERIFY here stops the test function before it runs, so no test works on a home folder
// that could not be set up.
void MainWindowTest::init() {
    home_ = std::make_unique<test::GuiHome>();
    QVERIFY(home_->valid());
}

// The comparison runs before the reset, because once home_ is destroyed its report list can no
// longer be checked.
void MainWindowTest::cleanup() {
    // A test that makes the window report something reads and clears the reports itself.
    QCOMPARE(home_->reports, QStringList());
    home_.reset();
}

// With no stored settings the window takes 690 x 700 and is centred: on a 1920 x 1080 screen, for
// example, x = 960 - 345 = 615 and y = 540 - 350 = 190.
void MainWindowTest::emptySettingsGiveCentredDefaults() {
    auto w = openWindow(false);
    QVERIFY(w->startError().isEmpty());
    QCOMPARE(w->size(), QSize(690, 700));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(w->pos(), QPoint(screen.width() / 2 - 690 / 2, screen.height() / 2 - 700 / 2));
    QVERIFY(!w->threePastRuns());
    QVERIFY(w->autoResize());
    QVERIFY(!w->userOddsMode());
    QVERIFY(!w->developerMode());
    QCOMPARE(w->sortMode(), SortMode::HorseNumber);
    // The Gap folder is made at start even when no day is loaded.
    QVERIFY(QFileInfo(homeFile(QStringLiteral("Gap"))).isDir());
    // No data set: no message, the grid stays hidden and the race menu empty.
    QVERIFY(w->grid()->isHidden());
    QVERIFY(w->findChild<QMenu*>(QStringLiteral("popMenu"))->actions().isEmpty());
    QCOMPARE(w->currentRace(), -1);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mr.ZV"));
    // The width is clamped between these two bounds whatever is stored.
    QCOMPARE(w->minimumWidth(), 503);
    QCOMPARE(w->maximumWidth(), 1191);
}

// Height 80 is refused and Height2 650 used. After a resize to 600 and close, only Height is
// written back, so Height2 keeps 650.
void MainWindowTest::lowStoredHeightFallsBackToHeight2() {
    {
        QSettings ini(home_->storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("frmMain/Height"), 80);
        ini.setValue(QStringLiteral("frmMain/Height2"), 650);
    }
    auto w = openWindow(false);
    QCOMPARE(w->height(), 650);
    w->resize(w->width(), 600);
    w->close();
    QSettings ini(home_->storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("frmMain/Height")).toInt(), 600);
    QCOMPARE(ini.value(QStringLiteral("frmMain/Height2")).toInt(), 650);
}

// Each of the three calls finds nothing to move to and beeps once, so exactly three beeps add up.
// A fourth source of beeps would break the count.
void MainWindowTest::navigationWithoutDataBeeps() {
    int beeps = 0;
    auto w = openWindow(false, &beeps);
    w->selectRace();       // select race with an empty race menu
    w->showPreviousRace(); // previous with nothing shown
    w->showNextRace();     // next with no race at all
    QCOMPARE(beeps, 3);
    // Without a shown race, the request opens nothing: the detail window stays hidden.
    w->openPicksDetail(); // no race shown: nothing opens
    QVERIFY(!w->picksDetailWindow()->isVisible());
}

void MainWindowTest::helpOpensTheManual() {
    // The manual built beside the program, shown in the program's own viewer by F1 and by the
    // help items of the menu bar and of the help pop-up: no browser is needed (none is asked),
    // and the viewer offers the desktop's browser on request.
    const QString manual = home_->options().manualFile;
    // The manual path comes from the test executable's folder, so the test needs the manual built
    // beside it. The next check fails by naming the path.
    QCOMPARE(manual, QCoreApplication::applicationDirPath() + QStringLiteral("/manual/index.html"));
    QVERIFY2(QFileInfo::exists(manual), qPrintable(manual));
    auto w = openWindow(false);
    UrlCatcher browser;
    // Until unset below, every file: URL handed to QDesktopServices lands in browser.urls instead
    // of reaching a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    // F1 reaches the window's shortcut only when the window is active, so the key click waits for
    // activation.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(!w->manualWindow());
    // Closes the viewer after each check, so each of the three routes below must show it again and
    // load the index.
    const auto viewerShowsIndex = [&] {
        ui::ManualWindow* viewer = w->manualWindow();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->browser()->source(), QUrl::fromLocalFile(manual));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Mr.ZV")));
        viewer->close();
    };
    QTest::keyClick(w.get(), Qt::Key_F1);
    viewerShowsIndex();
    w->findChild<QAction*>(QStringLiteral("mnuHelp"))->trigger();
    viewerShowsIndex();
    w->findChild<QAction*>(QStringLiteral("popHelp"))->trigger();
    viewerShowsIndex();
    // None of F1, mnuHelp or popHelp handed a URL to the desktop: the manual opens in the
    // program's own viewer.
    QVERIFY(browser.urls.isEmpty());
    // A page it links opens in the viewer; "ブラウザで開く" hands the shown page to the desktop.
    ui::ManualWindow* viewer = w->manualWindow();
    // A page other than the index is shown first, so the catcher receives the page on screen,
    // grid.html, and not the start page.
    const QUrl grid =
        QUrl::fromLocalFile(QFileInfo(manual).dir().filePath(QStringLiteral("grid.html")));
    viewer->browser()->setSource(grid);
    viewer->findChild<QAction*>(QStringLiteral("manualInBrowser"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(browser.urls, QList<QUrl>{grid});
    // Back is enabled because the viewer moved from the index to grid.html.
    QVERIFY(viewer->findChild<QAction*>(QStringLiteral("manualBack"))->isEnabled());

    // What opens is the manual: every page it links and every picture it shows is there.
    const QDir folder = QFileInfo(manual).dir();
    // Captures a relative link up to a quote or '#': href="grid.html#sort" gives grid.html. A
    // value holding ':' (http:, mailto:) never matches, and a bare "#top" captures nothing, so
    // neither is followed.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#:]+)[\"#]"));
    // pages is the queue of pages to open and checked the pages already opened, so each linked
    // page is read once.
    QStringList pages{QStringLiteral("index.html")}, checked;
    while (!pages.isEmpty()) {
        const QString page = pages.takeFirst();
        // Pages that link to each other are queued more than once; skipping the ones already read
        // lets the crawl end.
        if (checked.contains(page))
            continue;
        checked << page;
        QFile file(folder.filePath(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QStringLiteral("Mr.ZV")), qPrintable(page));
        for (const QRegularExpressionMatch& m : reference.globalMatch(html)) {
            const QString target = m.captured(1);
            QVERIFY2(QFileInfo::exists(folder.filePath(target)),
                     qPrintable(page + QStringLiteral(" → ") + target));
            // Only HTML targets are queued for reading. Pictures and other files are only checked
            // to exist.
            if (target.endsWith(QStringLiteral(".html")))
                pages << target;
        }
    }
    // The pages the help promises: getting a day, the grid, the windows, the exports, the
    // history and report, the command line and the troubles.
    QVERIFY2(checked.size() >= 8, qPrintable(checked.join(QLatin1Char(' '))));
}

// Points the help at a file in the test home, where no manual is built, so opening it fails.
void MainWindowTest::missingManualIsNamed() {
    // Without the manual, the help says which file it cannot open and what to do.
    app::StartupOptions options = home_->options();
    options.manualFile = homeFile(QStringLiteral("manual/index.html"));
    // Built directly, with its own report list, so what it reports does not reach the GuiHome list
    // that cleanup checks.
    MainWindow w(options);
    QStringList reports;
    w.prompts.report = [&reports](QWidget*, const QString& message) { reports << message; };
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    w.showHelp();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(browser.urls.isEmpty());
    QCOMPARE(reports.size(), 1);
    // The message has to begin with the path in native separators, so the user sees the file name
    // as their system writes it.
    QVERIFY2(reports.front().startsWith(QStringLiteral("ヘルプファイル %1 を開けません。")
                                            .arg(QDir::toNativeSeparators(options.manualFile))),
             qPrintable(reports.front()));
    QVERIFY2(reports.front().contains(QStringLiteral("インストール")), qPrintable(reports.front()));
}

// The notice is a modal box, so startDownload does not return until the box closes. The zero-delay
// timer runs inside the box's event loop, reads the label, then clicks Abort to end it.
void MainWindowTest::downloadNoticeKeepsItsLines() {
    auto w = openWindow(false);
    QString shown;
    int longestLine = 0;
    int labelWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        QTextDocument document;
        document.setDefaultFont(text->font());
        // Zero margin lays the text out as the label does, so idealWidth measures the same line
        // widths the label needs.
        document.setDocumentMargin(0); // as the label lays its text out
        if (Qt::mightBeRichText(text->text()))
            document.setHtml(text->text());
        else
            document.setPlainText(text->text());
        // Any \r is removed before each \n becomes \r\n, so a label already holding \r\n does not
        // end up with \r\r\n. The text then compares with the CRLF literal below.
        shown = document.toPlainText()
                    .remove(QLatin1Char('\r'))
                    .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // idealWidth is the width of the longest line when nothing wraps. It is rounded up so a
        // fractional width cannot pass the comparison by rounding down.
        longestLine = qCeil(document.idealWidth());
        labelWidth = text->contentsRect().width();
        // Abort closes the box and ends the download attempt, so startDownload returns and nothing
        // is fetched.
        box->button(QMessageBox::Abort)->click();
    });
    w->startDownload();
    QCOMPARE(shown,
             QString::fromUtf8(
                 "【ご注意】\r\n\r\n自動ダウンロード機能は定額パック(Aコース、Bコース、"
                 "Cコース)に\r\n対応しておりませんので、定額パックをご契約の方は、ブラウザを"
                 "\r\n利用してダウンロードしてください。\r\n\r\n自動ダウンロードを継続しますか？"));
    // The box is wide enough for the longest line: it is not broken a second time.
    QVERIFY2(labelWidth >= longestLine,
             qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(longestLine)));
}

// Checks each command item, key and tool button against the command tables: captions with their
// key text, visibility outside developer mode, and the order of the menus.
void MainWindowTest::commandTableCaptionsAndVisibility() {
    auto w = openWindow(false);
    struct Case {
        const char* item;
        const char* caption;
        bool visible;
    };
    const Case cases[] = {
        {"D2", "VXDデータをダウンロードして読み込む(&D)...\tCtrl+D", true},
        {"S2", "買い目の詳細ウインドウを表示(&S)\tCtrl+W", true},
        {"popHelp", "ヘルプを表示(&H)\tF1", true},
        {"popBrixel", "(開発者用)Brixel!用買い目一括ファイル(&K)...\tCtrl+K", false},
        {"BrixelK1", "(開発者用)Brixel!用買い目一括ファイル(&K)\tCtrl+K", false},
        {"popHtml", "(開発者用)メルマガ用HTMLを出力(&H)...\tCtrl+H", false},
        {"popBar1", "", false},
        {"pop3Sou", "3走前まで表示する(&H)", true},
    };
    for (const Case& c : cases) {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(c.item));
        QVERIFY2(a, c.item);
        // An empty caption means only visibility is checked, as for the unnamed-text separator
        // popBar1.
        if (*c.caption)
            QCOMPARE(a->text(), QString::fromUtf8(c.caption));
        QCOMPARE(a->isVisible(), c.visible);
    }
    // Shortcuts act while one of their items can be shown.
    QVERIFY(w->commandShortcut(CommandId::NextRace)->isEnabled());
    QVERIFY(!w->commandShortcut(CommandId::NewsletterHtml)->isEnabled());
    QVERIFY(!w->commandShortcut(CommandId::BulkBuyTicketFile)->isEnabled());
    QCOMPARE(w->commandShortcut(CommandId::PicksDetail)->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_W));
    QCOMPARE(w->commandShortcut(CommandId::HitRateReport)->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_E));
    // A key belongs to one command, however many items carry it.
    std::map<QString, CommandId> keys;
    for (const MenuItemSpec& item : menuItems()) {
        if (item.shortcut.isEmpty())
            continue;
        const auto [at, added] = keys.emplace(item.shortcut.toString(), item.command);
        QVERIFY2(added || at->second == item.command, item.name);
    }
    // Tool buttons: tips exactly, ImgBtn5 and ImgBtn6 hidden.
    for (const ToolButtonSpec& spec : toolButtons()) {
        ui::ImageButton* button = w->toolButton(spec.index);
        QCOMPARE(button->toolTip(), QString::fromUtf8(spec.tip));
        QCOMPARE(button->isHidden(), spec.hidden);
    }
    // Checked letter for letter apart from the table, spacing and brackets included, so a table
    // edit to this tip is noticed.
    QCOMPARE(w->toolButton(1)->toolTip(), QString::fromUtf8("既存のVXDデータを読み込む （Ctrl+O)"));
    // The output menu in its order (separators included).
    QStringList names;
    // Unnamed separators print as "-". A separator with a name, such as popBar1, keeps its name,
    // so its place in the menu is checked too.
    for (QAction* a : w->findChild<QMenu*>(QStringLiteral("popOutput"))->actions())
        names << (a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("-")
                                                                : a->objectName());
    QCOMPARE(names, (QStringList{"popPrint", "-", "popLX", "popGaibuShisu", "popCSV", "popBar1",
                                 "popBrixel", "popHtml"}));

    // The main menu's top-level items and the pop-ups, each with its caption and its items.
    struct MenuCase {
        const char* menu;
        const char* caption;
        QStringList items;
    };
    const MenuCase menus[] = {
        {"F1", "ファイル(&F)", {"D2", "D1", "-", "mnuExit"}},
        {"N3", "レース(&R)", {"S1", "-", "P1", "N5", "-", "pop2Sou", "pop3Sou", "popResize"}},
        {"T1",
         "ツール(&T)",
         {"mnuMap", "mnuGap", "N10", "-", "P2", "-", "LXG1", "LX4I1", "popCSV", "-", "BrixelK1",
          "mnuHtml", "-", "O1", "S2", "-", "mnuHitRate"}},
        {"H1", "ヘルプ(&H)", {"mnuHelp", "-", "H2", "-", "popVersion"}},
        {"pop3", "", {"popHelp", "-", "H2", "-", "popVersion"}},
        {"H2", "ホームページ(&H)...", {"popURL1", "popURL2"}},
    };
    // A submenu is named by its menu's objectName, so H2 appears inside H1 and pop3 by that name.
    // The listing shows nesting as well as order.
    for (const MenuCase& c : menus) {
        QMenu* m = w->findChild<QMenu*>(QString::fromLatin1(c.menu));
        QVERIFY2(m, c.menu);
        QCOMPARE(m->title(), QString::fromUtf8(c.caption));
        QStringList items;
        for (QAction* a : m->actions())
            items << (a->menu()          ? a->menu()->objectName()
                      : a->isSeparator() ? QStringLiteral("-")
                                         : a->objectName());
        QCOMPARE(items, c.items);
    }
    struct ItemCase {
        const char* item;
        const char* caption;
    };
    const ItemCase items[] = {
        {"D1", "既存のVXDデータを読み込む(&O)...\tCtrl+O"},
        {"S1", "予想レースの選択(&S)...\tCtrl+S"},
        {"P1", "前のレース(&B)\tCtrl+B"},
        {"N5", "次のレース(&N)\tCtrl+N"},
        {"mnuMap", "展開マップを表示\tCtrl+M"},
        {"N10", "人気手入力モード切替\tCtrl+R"},
        {"P2", "印刷(&P)\tCtrl+P"},
        {"LXG1", "FenrowLXシリーズ用買い目ファイルを出力(&G)...\tCtrl+G"},
        {"popLX", "FenrowLX用買い目ファイルを出力(&G)...\tCtrl+G"},
        {"LX4I1", "FenrowLX4用外部指数ファイルを出力(&I)...\tCtrl+I"},
        {"popGaibuShisu", "FenrowLX用外部指数ファイルを出力(&I)...\tCtrl+I"},
        {"popCSV", "CSVファイルの書き出し(&V)...\tCtrl+V"},
        {"O1", "オプション(&O)...\tCtrl+T"},
        {"mnuHitRate", "的中率レポート(&H)...\tCtrl+E"},
        {"mnuExit", "終了(&X)\tCtrl+Q"},
        {"popURL1", "ソフトの購入・サポート(&S)"},
        {"popURL2", "FenrowOnLine(&K)"},
        {"popVersion", "バージョン情報(&A)..."},
        {"pop2Sou", "2走前まで表示する(&T)"},
        {"popResize", "予想時にウインドウを自動リサイズ(&R)"},
    };
    for (const ItemCase& c : items) {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(c.item));
        QVERIFY2(a, c.item);
        QCOMPARE(a->text(), QString::fromUtf8(c.caption));
    }
}

// The option file is written in its own scope, so QSettings is destroyed and the value is on disk
// before the window reads it.
void MainWindowTest::developerModeShowsBulkItemOnly() {
    {
        QSettings option(home_->storeFile(QStringLiteral("MrZV.ini")), QSettings::IniFormat);
        option.setValue(QStringLiteral("Option/DeveloperMode"), 1);
    }
    // A whole-day command is enabled only while a day is loaded, so the window opens on the sample
    // day.
    auto w = openWindow(true); // a whole-day command acts on a loaded day
    QVERIFY(w->developerMode());
    // Developer mode shows popBar1 and popBrixel and nothing else: the HTML items and BrixelK1
    // stay hidden.
    QVERIFY(w->findChild<QAction*>(QStringLiteral("popBar1"))->isVisible());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("popBrixel"))->isVisible());
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("popHtml"))->isVisible());
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("mnuHtml"))->isVisible());
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("BrixelK1"))->isVisible());
    // Visible and chosen in developer mode.
    QVERIFY(w->findChild<QAction*>(QStringLiteral("popBrixel"))->isEnabled());
    QVERIFY(w->commandShortcut(CommandId::BulkBuyTicketFile)->isEnabled());
}

// The file commands act on the shown race or the loaded day: without one their items are greyed
// out, and their keys only beep, instead of offering to save an empty file.
void MainWindowTest::fileCommandsWaitForADay() {
    // Ctrl+G and Ctrl+V each beep once with no day loaded, giving two. D1 stays enabled, because
    // importing is how a day arrives.
    int beeps = 0;
    auto w = openWindow(false, &beeps);
    for (const char* name : {"LXG1", "popLX", "LX4I1", "popCSV", "P2", "popPrint"})
        QVERIFY2(!w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(w->findChild<QAction*>(QStringLiteral("D1"))->isEnabled());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(beeps, 2);

    // The same items come on once a day is loaded, so greying out depends on the day alone.
    auto withDay = openWindow(true);
    for (const char* name : {"LXG1", "popLX", "LX4I1", "popCSV", "P2", "popPrint"})
        QVERIFY2(withDay->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
}

// Rebuilds race 0 through the core and compares every cell, colour, border, title line and menu
// caption the window shows with it.
void MainWindowTest::showRaceFillsGridFromCore() {
    auto w = openWindow(true);
    QVERIFY(w);
    QCOMPARE(w->currentRace(), 0);
    QVERIFY(!w->grid()->isHidden());
    const RaceView* view = w->raceView();
    QVERIFY(view);

    // The window's view is the core's answer for race 0.
    RaceViewOptions viewOptions;
    // The core takes the program folder in CP932, so it is converted as the window converts it.
    viewOptions.programFolder = ui::toCp932(w->programFolder());
    const Result<RaceView> core = BuildRaceView(w->raceDay(), 0, viewOptions);
    QVERIFY(core.has_value());
    QCOMPARE(view->rows.size(), core->rows.size());

    const ui::RaceGridModel* model = w->grid()->raceModel();
    QCOMPARE(model->rowCount(), static_cast<int>(core->rows.size()));
    QCOMPARE(model->columnCount(), kGridColumnCount);
    // The default mode is horse-number order, so the model's order must equal the core rows as
    // they come.
    QCOMPARE(model->rowOrder(), horseOrder(*core)); // mode 1: horse-number order
    for (int r = 0; r < model->rowCount(); ++r) {
        const GridRow& row = core->rows[static_cast<size_t>(r)];
        for (int c = 0; c < kGridColumnCount; ++c) {
            const QModelIndex index = model->index(r, c);
            // The model keeps each cell's HTML as raw bytes. They must equal the core's string
            // exactly, so no text is re-encoded on the way.
            QCOMPARE(index.data(ui::RaceGridModel::CellHtmlRole).toByteArray().toStdString(),
                     row.cells[static_cast<size_t>(c)]);
        }
        // Column 0 takes the bracket's background when the row has bracket colours, and white when
        // it has none.
        const QColor bracketBackground =
            model->index(r, 0).data(Qt::BackgroundRole).value<QColor>();
        QCOMPARE(bracketBackground,
                 row.bracketColours ? colourOf(row.bracketColours->background) : QColor(Qt::white));
        // Columns 3 to 5 hold past runs i = 0 to 2. Each has its own background and layoff border
        // from the core row.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(model->index(r, 3 + i).data(Qt::BackgroundRole).value<QColor>(),
                     colourOf(row.pastRunBackground[static_cast<size_t>(i)]));
            QCOMPARE(model->index(r, 3 + i).data(ui::RaceGridModel::LayoffBorderRole).toBool(),
                     row.layoffBorder[static_cast<size_t>(i)]);
        }
        // All remaining columns apart from 4 and 5 are plain: white background and black text.
        for (int c : {1, 2, 6, 7, 8, 9, 10, 11}) {
            QCOMPARE(model->index(r, c).data(Qt::BackgroundRole).value<QColor>(),
                     QColor(Qt::white));
            QCOMPARE(model->index(r, c).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(Qt::black));
        }
    }
    // Title lines, race menu, header hints, row heights and column widths.
    const RaceHeader& header = w->raceDay().headers[0];
    QCOMPARE(w->label(QStringLiteral("lblTitle1"))->text(), ui::fromCp932(header.titleLine1));
    QCOMPARE(w->label(QStringLiteral("lblTitle2"))->text(), ui::fromCp932(header.titleLine2));
    const QList<QAction*> items = w->findChild<QMenu*>(QStringLiteral("popMenu"))->actions();
    QCOMPARE(items.size(), w->raceDay().raceCount);
    for (int r = 0; r < items.size(); ++r)
        QCOMPARE(items[r]->text(),
                 ui::fromCp932(w->raceDay().headers[static_cast<size_t>(r)].menuCaption));
    // Column 6 has a header hint and column 3 none. The hint is also checked as a real tooltip,
    // shown 5 px inside column 6. QTRY waits because tooltips appear asynchronously.
    QCOMPARE(model->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QString::fromUtf8("R指数⇒レイティングでソート"));
    QVERIFY(!model->headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QHeaderView* gridHeader = w->grid()->horizontalHeader();
    const QPoint onR(gridHeader->sectionViewportPosition(6) + 5, 5);
    QHelpEvent help(QEvent::ToolTip, onR, gridHeader->viewport()->mapToGlobal(onR));
    QApplication::sendEvent(gridHeader->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QString::fromUtf8("R指数⇒レイティングでソート"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8("馬　名"));
    // The fixed row height, header height and two column widths.
    QCOMPARE(w->grid()->rowHeight(0), 41);
    QCOMPARE(w->grid()->horizontalHeader()->height(), 18);
    QCOMPARE(w->grid()->columnWidth(2), 125);
    QCOMPARE(w->grid()->columnWidth(11), 35);
    // Pattern strip: the race's pattern on, the others off (all off without marks).
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w->patternImageOn(i), view->evaluation.marksShown &&
                                           static_cast<int>(view->evaluation.pattern) == i + 1);
}

// Columns 4 and 5 get no rows. Each row is named "column N" after its column.
void MainWindowTest::headerClicksFollowCoreSortCycle_data() {
    QTest::addColumn<int>("column");
    for (int c : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11})
        QTest::newRow(qPrintable(QStringLiteral("column %1").arg(c))) << c;
}

// For three clicks on one header, the expected mode and order come from the core's
// SortChoiceForHeader and ApplySortMode, starting from the window's mode. A click with no choice
// must leave both unchanged.
void MainWindowTest::headerClicksFollowCoreSortCycle() {
    QFETCH(int, column);
    auto w = openWindow(true);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    QHeaderView* header = grid->horizontalHeader();
    const RaceView& view = *w->raceView();
    SortMode mode = w->sortMode();
    std::vector<int> order = grid->raceModel()->rowOrder();
    for (int click = 0; click < 3; ++click) {
        // The header choice depends on the current mode, so mode is carried across clicks: a
        // second click on the same column can give another choice than the first.
        const std::optional<SortChoice> choice = SortChoiceForHeader(
            static_cast<GridColumn>(column), mode, view.evaluation.favouritesRated);
        if (choice) {
            order = ApplySortMode(view.rows, order, choice->mode, choice->direction);
            mode = choice->mode;
        }
        // Clicks the middle of the section. max(1, ...) keeps x inside a section one pixel wide.
        const QPoint at(header->sectionViewportPosition(column) +
                            std::max(1, header->sectionSize(column) / 2),
                        header->height() / 2);
        // A zero-width section cannot be hit by the mouse, so the header's click signal is emitted
        // directly.
        if (header->sectionSize(column) == 0) // column 3 hidden with two runs
            emit header->sectionClicked(column);
        else
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->sortMode(), mode);
        QCOMPARE(grid->raceModel()->rowOrder(), order);
        if (choice) {
            QCOMPARE(w->sortStatusText(), ui::fromCp932(SortModeStatusText(mode)));
            // In horse-number mode the indicator sits on column 1, whichever column was clicked.
            // In any other mode it sits on the clicked column.
            QCOMPARE(header->sortIndicatorSection(), mode == SortMode::HorseNumber ? 1 : column);
            QCOMPARE(header->sortIndicatorOrder(), choice->direction == SortDirection::Ascending
                                                       ? Qt::AscendingOrder
                                                       : Qt::DescendingOrder);
        }
    }
}

// The mode from clicking column 6 carries to the next race. The new race's order is its
// horse-number order re-sorted in that mode with ShowDirection, not the old race's order.
void MainWindowTest::sortModeIsReappliedOnNextRace() {
    auto w = openWindow(true);
    QVERIFY(w);
    // Moving needs a second race, so a one-race sample skips the test.
    if (w->raceDay().raceCount < 2)
        QSKIP("the sample day has one race");
    w->sortByHeader(6);
    const SortMode mode = w->sortMode();
    QVERIFY(mode != SortMode::HorseNumber);
    w->showNextRace();
    QCOMPARE(w->currentRace(), 1);
    QCOMPARE(w->sortMode(), mode);
    const RaceView& view = *w->raceView();
    QCOMPARE(w->grid()->raceModel()->rowOrder(),
             ApplySortMode(view.rows, horseOrder(view), mode, ShowDirection(mode)));
    QCOMPARE(w->sortStatusText(), ui::fromCp932(SortModeStatusText(mode)));
}

// Moving past either end beeps and emits no raceShown. With three races, for example, next on race
// 2 stays on 2 and previous then shows 1.
void MainWindowTest::movingBetweenRaces() {
    int beeps = 0;
    auto w = openWindow(true, &beeps);
    QVERIFY(w);
    const int count = w->raceDay().raceCount;
    QSignalSpy shown(w.get(), &MainWindow::raceShown);
    w->showPreviousRace(); // previous on race 0
    QCOMPARE(beeps, 1);
    QCOMPARE(shown.count(), 0);
    for (int r = 1; r < count; ++r) {
        w->showNextRace();
        QCOMPARE(w->currentRace(), r);
        QCOMPARE(w->label(QStringLiteral("lblTitle1"))->text(),
                 ui::fromCp932(w->raceDay().headers[static_cast<size_t>(r)].titleLine1));
    }
    w->showNextRace(); // next on the last race
    QCOMPARE(beeps, 2);
    QCOMPARE(w->currentRace(), count - 1);
    if (count > 1) {
        w->showPreviousRace();
        QCOMPARE(w->currentRace(), count - 2);
    }
    // A race menu item shows its race.
    w->findChild<QMenu*>(QStringLiteral("popMenu"))->actions().front()->trigger();
    QCOMPARE(w->currentRace(), 0);
}

// For every race, the picks labels must show the core's panel: heading, first and second lines per
// column. A column the core leaves out hides its labels.
void MainWindowTest::picksPanelFollowsCore() {
    auto w = openWindow(true);
    QVERIFY(w);
    for (int r = 0; r < w->raceDay().raceCount; ++r) {
        QVERIFY(w->ShowRace(r));
        const RaceView& view = *w->raceView();
        // The form's labels: 馬連 lblKai0-2, 3連複 lblKai5-7, 3連単 lblKai10-12.
        const std::optional<PicksPanel>& panel = view.panel;
        // trifecta is optional in the panel. A null column hides its three labels and skips the
        // text checks.
        const std::array<const PicksColumn*, 3> columns{
            panel ? &panel->quinella : nullptr, panel ? &panel->trio : nullptr,
            panel && panel->trifecta ? &*panel->trifecta : nullptr};
        for (int column = 0; column < 3; ++column) {
            const PicksColumn* texts = columns[static_cast<size_t>(column)];
            const QStringList expected =
                texts ? QStringList{ui::fromCp932(texts->heading), ui::fromCp932(texts->first),
                                    ui::fromCp932(texts->second)}
                      : QStringList{};
            for (int line = 0; line < 3; ++line) {
                QLabel* label = w->label(QStringLiteral("lblKai%1").arg(column * 5 + line));
                QVERIFY(label);
                QCOMPARE(!label->isHidden(), texts != nullptr);
                if (texts)
                    QCOMPARE(label->text(), expected[line]);
            }
        }
        QVERIFY(w->label(QStringLiteral("kai0"))->isHidden());
        // Under LongShot the trio labels sit at x 627 and 628, otherwise both at 631. Positions
        // are checked only when marks are shown.
        const int trioX = view.evaluation.pattern == Pattern::LongShot ? 627 : 631;
        if (view.evaluation.marksShown) {
            QCOMPARE(w->label(QStringLiteral("lblKai6"))->x(), trioX);
            QCOMPARE(w->label(QStringLiteral("lblKai7"))->x(),
                     view.evaluation.pattern == Pattern::LongShot ? 628 : 631);
            QCOMPARE(w->label(QStringLiteral("lblKai0"))->pos(), QPoint(480, 59));
            QCOMPARE(w->label(QStringLiteral("lblKai12"))->pos(), QPoint(782, 89));
        }
    }
}

// Finds the link in the last row's name cell with the same parse and placement the grid paints
// with. Clicking its centre must emit linkClicked once and request that row's horse.
void MainWindowTest::linkClickReportsHorse() {
    auto w = openWindow(true);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    const int row = grid->raceModel()->rowCount() - 1;
    const QModelIndex index = grid->raceModel()->index(row, 2);
    // Scrolled first, because a row below the viewport has a visualRect outside it and the click
    // would miss.
    grid->scrollTo(index);
    const QByteArray html = index.data(ui::RaceGridModel::CellHtmlRole).toByteArray();
    const auto lines = ui::parseCellHtml(std::string_view(html.constData(), html.size()));
    const auto placed = ui::placeCell(lines, grid->visualRect(index), ui::kCellColumnWidth,
                                      ui::kCellLineHeight, 10);
    // When the cell has more than one link, the last run with an href is the one clicked.
    QPoint target;
    for (const ui::PlacedRun& piece : placed)
        if (!piece.run->href.isEmpty())
            target = piece.bounds.center().toPoint();
    QVERIFY(!target.isNull());
    QSignalSpy clicked(grid, &ui::RaceGridView::linkClicked);
    QSignalSpy requested(w.get(), &app::MainWindow::horseDetailRequested);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.front().front().toInt(), grid->raceModel()->gridRow(row)->horseNumber);
}

// The size follows the day's largest field, not race 0. For 18 runners, rows = 19 and the height
// is 19 * 41 + 150 = 929; the width grows from 947 to 1175 as column 3 opens to 228.
void MainWindowTest::displayOptions() {
    auto w = openWindow(true);
    QVERIFY(w);
    // The window fits the day's largest field (18 runners here), whatever race is shown.
    int largest = 0;
    for (const RaceHeader& header : w->raceDay().headers)
        largest = std::max(largest, QString::fromStdString(header.runnerCountText).toInt());
    QCOMPARE(largest, 18);
    QVERIFY(w->grid()->raceModel()->rowCount() < largest); // race 0 is smaller
    const int rows = largest + 1;
    QCOMPARE(w->size(), QSize(947, rows * 41 + 150));
    QCOMPARE(w->grid()->columnWidth(3), 0);
    w->showThreePastRuns();
    QCOMPARE(w->size(), QSize(1175, rows * 41 + 150));
    QCOMPARE(w->grid()->columnWidth(3), 228);
    // With automatic resize off the setting changes but nothing is resized.
    w->toggleAutomaticResize();
    QVERIFY(!w->autoResize());
    w->showTwoPastRuns();
    QVERIFY(!w->threePastRuns());
    QCOMPARE(w->width(), 1175);
    QCOMPARE(w->grid()->columnWidth(3), 228);
}

// The geometry taken on race 0 must hold through every race. The last loop processes events before
// reading the scroll bar, so the layout of each race is settled.
void MainWindowTest::heightStaysFromRaceToRace() {
    // Default settings: automatic resizing on. The window is fitted once to the day and keeps
    // its size and place through every race, forwards and backwards.
    auto w = openWindow(true);
    QVERIFY(w);
    QVERIFY(w->autoResize());
    const QRect first = w->geometry();
    for (int r = 1; r < w->raceDay().raceCount; ++r) {
        w->showNextRace();
        QCOMPARE(w->currentRace(), r);
        QCOMPARE(w->geometry(), first);
    }
    for (int r = w->raceDay().raceCount - 2; r >= 0; --r) {
        w->showPreviousRace();
        QCOMPARE(w->geometry(), first);
    }
    // The largest field fits without scrolling on this screen.
    for (int r = 0; r < w->raceDay().raceCount; ++r) {
        QVERIFY(w->ShowRace(r));
        QApplication::processEvents();
        QCOMPARE(w->grid()->verticalScrollBar()->maximum(), 0);
    }
}

// The first window is closed and destroyed in its scope, which writes the settings. They are read
// back as integers, then a second window must restore them.
void MainWindowTest::settingsRoundTrip() {
    {
        auto w = openWindow(false);
        w->showThreePastRuns();
        w->toggleAutomaticResize();
        w->move(40, 50);
        w->resize(800, 640);
        w->picksDetailWindow()->move(70, 80);
        w->close();
    }
    QSettings ini(home_->storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("frmMain/Show3Sou")).toInt(), 1);
    QCOMPARE(ini.value(QStringLiteral("frmMain/AutoResize")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("frmMain/UserOddsMode")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("frmKaime/Left")).toInt(), 70);
    auto again = openWindow(false);
    QVERIFY(again->threePastRuns());
    QVERIFY(!again->autoResize());
    QCOMPARE(again->size(), QSize(800, 640));
    QCOMPARE(again->pos(), QPoint(40, 50));
    QCOMPARE(again->picksDetailWindow()->pos(), QPoint(70, 80));
}

// Only a first path with the lower-case .lzh ending is imported. The name is kept whole past 260
// characters and with characters outside CP932.
void MainWindowTest::droppedFiles_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("imported");
    QTest::newRow("lzh") << QStringList{"/d/a.lzh"} << QStringList{"/d/a.lzh"};
    QTest::newRow("upper-case extension") << QStringList{"/d/a.LZH"} << QStringList{};
    QTest::newRow("first of two is text") << QStringList{"/d/a.txt", "/d/b.lzh"} << QStringList{};
    QTest::newRow("first of two counts")
        << QStringList{"/d/a.lzh", "/d/b.txt"} << QStringList{"/d/a.lzh"};
    const QString longName =
        QStringLiteral("/d/") + QString(260, QLatin1Char('x')) + QStringLiteral(".lzh");
    QTest::newRow("long path kept whole") << QStringList{longName} << QStringList{longName};
    QTest::newRow("non-CP932 characters kept")
        << QStringList{QStringLiteral("/d/\u00e9t\u00e9.lzh")}
        << QStringList{QStringLiteral("/d/\u00e9t\u00e9.lzh")};
}

// told is cleared, so only the drop's messages count. The paths name no archive on disk, so each
// import request is refused with one message: one for an import, none for a refused drop.
void MainWindowTest::droppedFiles() {
    QFETCH(QStringList, paths);
    QFETCH(QStringList, imported);
    auto w = openWindow(false);
    home_->told.clear();
    QSignalSpy requested(w.get(), &app::MainWindow::importRequested);
    w->handleDroppedFiles(paths);
    // Waits for the import's long run to end before the signal list is read.
    QVERIFY(test::longRunsEnd(*w));
    QStringList asked;
    for (const QList<QVariant>& arguments : requested)
        asked << arguments.front().toString();
    QCOMPARE(asked, imported);
    // A path that names no archive is refused with the import's message.
    QCOMPARE(home_->told.size(), imported.size());
}

// --home takes the next argument as the folder and wins over the environment value, which wins
// over the executable's folder. Each folder ends in '/', and the remaining arguments stay as
// positional ones.
void MainWindowTest::startupOptions() {
    const QString exe = QStringLiteral("/opt/zv/MrZV");
    struct Case {
        QStringList arguments;
        QString environment;
        QString folder;
        QStringList positional;
    };
    const Case cases[] = {
        {{}, {}, QStringLiteral("/opt/zv/"), {}},
        {{}, QStringLiteral("/srv/zv"), QStringLiteral("/srv/zv/"), {}},
        {{"--home", "/h", "x.lzh"}, QStringLiteral("/srv/zv"), QStringLiteral("/h/"), {"x.lzh"}},
    };
    for (const Case& c : cases) {
        const StartupOptions o = parseStartupOptions(c.arguments, exe, c.environment);
        QCOMPARE(o.programFolder, c.folder);
        QCOMPARE(o.arguments, c.positional);
        // Here the option file is always MrZV.ini beside the executable and no machine file is
        // set, whichever home is chosen.
        QCOMPARE(o.optionFile, QStringLiteral("/opt/zv/MrZV.ini"));
        QCOMPARE(o.machineOptionFile, QString());
    }
    // Another option file named on the command line is the only one read.
    const StartupOptions named = parseStartupOptions(
        {QStringLiteral("--options"), QStringLiteral("/srv/team.ini")}, exe, {});
    QCOMPARE(named.optionFile, QStringLiteral("/srv/team.ini"));
    QCOMPARE(named.machineOptionFile, QString());
    QCOMPARE(named.arguments, QStringList());
}

// The main window is hidden as a long run would. Abort only sets cancel: the window stays open at
// 40 until closed. Closing clears progressOpen, shows the main window again, and the window is
// deleted later, hence QTRY.
void MainWindowTest::progressWindowFlags() {
    auto w = openWindow(false);
    ui::LongRunState& state = w->longRuns()->state();
    w->hide(); // a long run hides the main window while it works
    QPointer<ui::ProgressWindow> progress = w->longRuns()->progressWindow();
    // A second request returns the same window, so there is one progress window at a time.
    QCOMPARE(w->longRuns()->progressWindow(), progress.data()); // one at a time
    QVERIFY(state.progressOpen);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Mr.ZV"));
    progress->show();
    progress->setProgress(40);
    QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("btnAbort")),
                      Qt::LeftButton);
    QVERIFY(state.cancel);
    QVERIFY(progress->isVisible()); // the run, not the button, closes it
    QCOMPARE(progress->progress(), 40);
    progress->close();
    QVERIFY(!state.progressOpen);
    QTRY_VERIFY(progress.isNull());
    QVERIFY(w->isVisible()); // the main window is back
}

// Enter, press and leave each change the button's picture, and leaving returns it pixel for pixel
// to the normal one. Button 4 is next race, so a click moves to race 1.
void MainWindowTest::toolButtonsHoverPressAndTipTimings() {
    auto w = openWindow(true);
    QVERIFY(w);
    ui::ImageButton* next = w->toolButton(4);
    const QImage normal = next->grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(next, &enter);
    QVERIFY(next->isHovered());
    const QImage hover = next->grab().toImage();
    QVERIFY(hover != normal);
    next->setDown(true);
    const QImage pressed = next->grab().toImage();
    QVERIFY(pressed != hover && pressed != normal);
    next->setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(next, &leave);
    QCOMPARE(next->grab().toImage(), normal);
    // A click on the button is the command.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w->currentRace(), 1);

    QCOMPARE(next->toolTipDuration(), kToolTipDuration);
    // Setting the tooltip timings is checked through the style hints, both 250.
    installToolTipTimings();
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 250);
}

// A plain file named Gap stops the folder from being made, and the window records a start error.
void MainWindowTest::gapFolderThatCannotBeMadeStopsTheStart() {
    QFile blocker(homeFile(QStringLiteral("Gap")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    MainWindow w(options());
    QVERIFY(!w.startError().isEmpty());
}

// Ctrl+N moves to race 1, or stays on 0 with one race. Ctrl+B returns to 0, and a second Ctrl+B
// beeps once. Ctrl+W opens the picks detail window.
void MainWindowTest::shortcutKeysAct() {
    int beeps = 0;
    auto w = openWindow(true, &beeps);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->currentRace(), std::min(1, w->raceDay().raceCount - 1));
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w->currentRace(), 0);
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(beeps, 1);
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(w->picksDetailWindow()->isVisible());
}

// Asking for the grid menu refreshes its check marks from the options, so they are read after each
// request. The menu is hidden in between, so the next request opens it again.
void MainWindowTest::gridContextMenuReflectsOptions() {
    auto w = openWindow(true);
    QVERIFY(w);
    QMenu* popGrid = w->findChild<QMenu*>(QStringLiteral("popGrid"));
    // Emitting the signal directly opens the menu without a real right-click.
    emit w->grid()->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(w->findChild<QAction*>(QStringLiteral("pop2Sou"))->isChecked());
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("pop3Sou"))->isChecked());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("popResize"))->isChecked());
    popGrid->hide();
    w->findChild<QAction*>(QStringLiteral("pop3Sou"))->trigger();
    w->findChild<QAction*>(QStringLiteral("popResize"))->trigger();
    emit w->grid()->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("pop2Sou"))->isChecked());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("pop3Sou"))->isChecked());
    QVERIFY(!w->findChild<QAction*>(QStringLiteral("popResize"))->isChecked());
    popGrid->hide();
}

// Drag enter must be accepted, or no drop follows. Of two archives dropped, only the first is
// asked to import.
void MainWindowTest::dropEventImportsFirstLzh() {
    auto w = openWindow(false);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/a.lzh")),
                  QUrl::fromLocalFile(QStringLiteral("/d/b.lzh"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QSignalSpy requested(w.get(), &app::MainWindow::importRequested);
    QApplication::sendEvent(w.get(), &drop);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.front().front().toString(), QStringLiteral("/d/a.lzh"));
    QVERIFY(test::longRunsEnd(*w));
}

void MainWindowTest::secondCopyRaisesTheFirst() {
    // The name carries the process id, so parallel test runs do not share the instance.
    const QString name =
        QStringLiteral("MrZVMutex-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.becomePrimary());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    SingleInstance second(name);
    QVERIFY(!second.becomePrimary());
    // The second copy cannot become primary and asks the first to come forward. The request
    // arrives asynchronously, hence QTRY.
    QTRY_COMPARE(raised.count(), 1);
}

// Without a day the title band stays at the top with height 110, and the status bar names the
// first missing file.
void MainWindowTest::emptyWindowKeepsTheBandAtTheTop() {
    auto w = openWindow(false);
    const QWidget* band = w->findChild<QWidget*>(QStringLiteral("pnlTitle"));
    QVERIFY(band);
    QCOMPARE(band->y(), 0);
    QCOMPARE(band->height(), 110);
    QVERIFY(w->grid()->isHidden());
    QCOMPARE(w->dataStatusText(),
             QString::fromUtf8("vxd_den1.qz2 がありません。レースは表示されません。"));
}

// A missing entries or horses file hides the races. A missing odds file still shows them, without
// odds, indices and marks.
void MainWindowTest::missingFilesAreNamedInTheStatusBar_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("raceShown");
    QTest::newRow("entries") << "vxd_den2.qz2"
                             << QString::fromUtf8(
                                    "vxd_den2.qz2 がありません。レースは表示されません。")
                             << false;
    QTest::newRow("horses") << "vxd_uma.qz2"
                            << QString::fromUtf8(
                                   "vxd_uma.qz2 がありません。レースは表示されません。")
                            << false;
    QTest::newRow("odds")
        << "vxd_ods.qz2"
        << QString::fromUtf8("vxd_ods.qz2 がありません。オッズ、R・O・ZV指数と印は表示されません。")
        << true;
}

void MainWindowTest::missingFilesAreNamedInTheStatusBar() {
    QFETCH(QString, missing);
    QFETCH(QString, status);
    QFETCH(bool, raceShown);
    // The day is written, then one file removed, and the window opens with Day::None, so it loads
    // what is on disk.
    QVERIFY(home_->writeDay(test::Day::SmallRace));
    QVERIFY(QFile::remove(homeFile(missing)));
    auto w = home_->openWindow(test::Day::None);
    QCOMPARE(w->dataStatusText(), status);
    QCOMPARE(!w->grid()->isHidden(), raceShown);
    if (raceShown) {
        // Without odds there are no O indices and no marks.
        const ui::RaceGridModel* model = w->grid()->raceModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Without odds these two columns are empty text in every row.
            QCOMPARE(model->index(r, int(GridColumn::OIndex)).data().toString(), QString());
            QCOMPARE(model->index(r, int(GridColumn::Mark)).data().toString(), QString());
        }
    }
}

// The horses file is truncated to zero bytes: the race still shows, and exactly one report
// explains why. The report is cleared so cleanup passes.
void MainWindowTest::anEmptyHorsesFileIsReportedAtLoad() {
    QVERIFY(home_->writeDay(test::Day::SmallRace));
    QFile horses(homeFile(QStringLiteral("vxd_uma.qz2")));
    QVERIFY(horses.open(QIODevice::WriteOnly | QIODevice::Truncate));
    horses.close();
    home_->reports.clear();
    auto w = home_->openWindow(test::Day::None);
    // The race shows, its horses without their data, and the user is told why.
    QVERIFY(!w->grid()->isHidden());
    QCOMPARE(home_->reports,
             QStringList{QString::fromUtf8(
                 "vxd_uma.qz2 が空です。競走馬のデータ (馬名、血統、過去の成績) は表示されません。"
                 "\r\n「出馬表+競走馬」(VXD)データを読み込み直してください。")});
    home_->reports.clear();
}

// The two-race day gives two menu items. The check mark follows the shown race, whether it changed
// through next race or through an item.
void MainWindowTest::raceMenuMarksTheShownRace() {
    auto w = home_->openWindow(test::Day::SmallRace);
    QVERIFY(w);
    const QList<QAction*> items = w->findChild<QMenu*>(QStringLiteral("popMenu"))->actions();
    QCOMPARE(items.size(), 2);
    QVERIFY(items[0]->isChecked() && !items[1]->isChecked());
    w->showNextRace();
    QVERIFY(!items[0]->isChecked() && items[1]->isChecked());
    items[0]->trigger();
    QVERIFY(items[0]->isChecked() && !items[1]->isChecked());
}

void MainWindowTest::shiftF10OpensTheGridMenu() {
    auto w = home_->openWindow(test::Day::SmallRace);
    QVERIFY(w);
    QSignalSpy requested(w->grid(), &QWidget::customContextMenuRequested);
    // The key goes to the grid only while it has focus, and it must raise the same context menu
    // request a right-click does.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(requested.count(), 1);
    QVERIFY(w->findChild<QMenu*>(QStringLiteral("popGrid"))->isVisible());
    w->findChild<QMenu*>(QStringLiteral("popGrid"))->hide();
}

// The main menu is a bar on the window, and every command a tool button or pop-up offers is in
// it, so that each can be found with the mouse; F10 opens it from the keyboard.
void MainWindowTest::menuBarOffersEveryCommand() {
    // The bar must hold exactly four top menus, and every Shown item's command and every tool
    // button's command must appear somewhere inside them.
    auto w = home_->openWindow(test::Day::SmallRace);
    QVERIFY(w);
    QMenuBar* bar = w->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
    QVERIFY(bar->isVisible());
    QStringList titles;
    std::set<CommandId> inBar;
    // Recurses into submenus. An action is mapped to its command through its objectName, so an
    // item found by name only in a pop-up does not count.
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (const MenuItemSpec* item = findMenuItem(a->objectName().toLatin1().data()))
                inBar.insert(item->command);
        }
    };
    for (QAction* top : bar->actions()) {
        titles << top->text();
        collect(top->menu());
    }
    QCOMPARE(titles, (QStringList{"ファイル(&F)", "レース(&R)", "ツール(&T)", "ヘルプ(&H)"}));
    for (const MenuItemSpec& item : menuItems())
        if (item.visibility == Visibility::Shown)
            QVERIFY2(inBar.count(item.command), item.name);
    // The output and help buttons open pop-up menus instead of carrying a command, so they are
    // left out.
    for (const ToolButtonSpec& button : toolButtons())
        if (button.command != CommandId::OutputMenu && button.command != CommandId::HelpMenu)
            QVERIFY2(inBar.count(button.command), button.tip);

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // F10 activates the bar's first menu.
    QTest::keyClick(w.get(), Qt::Key_F10);
    QCOMPARE(bar->activeAction(), bar->actions().front());
}

// With a day loaded, these items, buttons and keys must all be enabled.
void MainWindowTest::everyCommandIsOffered() {
    auto w = home_->openWindow(test::Day::SmallRace);
    QVERIFY(w);
    // Every command is built now: print, the exports, options, the development and GAP maps,
    // user odds, import and download are all offered.
    for (const char* name : {"D2", "D1", "mnuMap", "N10", "P2", "popPrint", "LXG1", "popLX",
                             "LX4I1", "popGaibuShisu", "popCSV", "O1"})
        QVERIFY2(w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    for (int button : {0, 1, 5, 6, 8})
        QVERIFY(w->toolButton(button)->isEnabled());
    for (CommandId command : {CommandId::Print, CommandId::CsvFile, CommandId::Download})
        QVERIFY(w->commandShortcut(command)->isEnabled());
    // What is built stays available.
    for (const char* name : {"S1", "P1", "N5", "S2", "popHelp", "popVersion", "pop3Sou"})
        QVERIFY2(w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    for (int button : {2, 3, 4, 7, 9})
        QVERIFY(w->toolButton(button)->isEnabled());
}

void MainWindowTest::damagedRaceIsReported() {
    RaceDay day = test::smallRaceDay(2);
    test::put(day.headerLines, 1, HeaderRecord::runnerCount.pos, "?8");
    test::writeRaceDayFiles(day, QFile::encodeName(home_->homePath()).toStdString());
    auto w = home_->openWindow(test::Day::None);
    QCOMPARE(w->currentRace(), 0);
    QVERIFY(!w->ShowRace(1));
    QCOMPARE(reports_(),
             QStringList{QStringLiteral("'?8' is not a valid integer value (vxd_den1.qz2 "
                                        "line 2, race 1, runnerCount at positions "
                                        "337-338)")});
    reports_().clear();
    // Race 0 is unharmed: the damage of a later race does not reach it.
    QVERIFY(w->ShowRace(0));
    QCOMPARE(w->grid()->raceModel()->rowCount(), 8);
}

// Each row gives where the window was closed and how it must come back. back indexes the expected
// positions in the test below, in the enum's order.
void MainWindowTest::positionsComeBackOnTheScreen_data() {
    // How the window comes back: where it was closed, or kept on the screen at one edge.
    enum Back { AsClosed, AtTop, AtRight, AtBottom, AtLeft };
    QTest::addColumn<QPoint>("closedAt");
    QTest::addColumn<int>("back");
    QTest::newRow("top-left corner") << QPoint(0, 0) << int(AsClosed);
    QTest::newRow("inside the screen") << QPoint(300, 40) << int(AsClosed);
    QTest::newRow("title bar above the screen") << QPoint(200, -60) << int(AtTop);
    QTest::newRow("beyond the right edge") << QPoint(5000, 100) << int(AtRight);
    QTest::newRow("beyond the bottom edge") << QPoint(100, 5000) << int(AtBottom);
    QTest::newRow("on a screen that is gone, to the left") << QPoint(-3000, 60) << int(AtLeft);
}

// The window is closed somewhere, the program starts again: the window comes back where it was,
// or, where that would leave its title bar off the screen, moved just enough to be grabbed.
// (Run on a 1366 x 768 screen as gui_window_positions_laptop_screen.)
void MainWindowTest::positionsComeBackOnTheScreen() {
    // Closed, then reopened: each way back moves one coordinate to an edge of the available area.
    // AtRight gives x = right + 1 - kGrabWidth, leaving kGrabWidth pixels on screen; AtLeft leaves
    // the same at the left edge.
    QFETCH(QPoint, closedAt);
    QFETCH(int, back);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto w = openWindow(false);
        w->move(closedAt);
        w->close();
    }
    auto again = openWindow(false);
    const QPoint at = again->pos();
    const QPoint expected[] = {
        closedAt,
        {closedAt.x(), area.top()},
        {area.right() + 1 - kGrabWidth, closedAt.y()},
        {closedAt.x(), area.bottom() + 1 - kTitleBarHeight},
        {area.left() + kGrabWidth - again->width(), closedAt.y()},
    };
    QCOMPARE(at, expected[back]);
    // Whatever the case, the title bar ends fully inside the area vertically and at least
    // kGrabWidth wide horizontally, so it can be grabbed.
    const QRect titleBar(at, QSize(again->width(), kTitleBarHeight));
    QVERIFY(titleBar.intersected(area).width() >= kGrabWidth);
    QCOMPARE(titleBar.intersected(area).height(), kTitleBarHeight);
}

// Shows the last race with "18" runners. The frame must fit the available area: if 19 rows at
// kRowHeight plus 150 do not fit, the grid scrolls to reach row 17; otherwise the height is
// exactly that sum.
void MainWindowTest::tallRaceStaysOnTheScreen() {
    auto w = openWindow(true);
    QVERIFY(w);
    int tallest = 0;
    for (int r = 0; r < w->raceDay().raceCount; ++r)
        if (w->raceDay().headers[static_cast<size_t>(r)].runnerCountText == "18")
            tallest = r;
    QVERIFY(w->ShowRace(tallest));
    QCOMPARE(w->grid()->raceModel()->rowCount(), 18);
    const QRect available = w->screen()->availableGeometry();
    QVERIFY2(available.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
    // What does not fit scrolls: the last horse can be reached.
    const int needed = 19 * ui::RaceGridView::kRowHeight + 150;
    if (needed > available.height()) {
        QVERIFY(w->grid()->verticalScrollBar()->maximum() > 0);
        w->grid()->scrollToBottom();
        const QRect last = w->grid()->visualRect(w->grid()->raceModel()->index(17, 0));
        QVERIFY(w->grid()->viewport()->rect().contains(last));
    } else {
        QCOMPARE(w->height(), needed);
    }
}

// Builds the application object before running the slots in order, calling init and cleanup around
// each one.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
