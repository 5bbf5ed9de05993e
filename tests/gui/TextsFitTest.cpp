// Every text of the windows whole, on the screens users have: no label of the main window (its
// title band, picks panel and status bar), the horse detail, the GAP map or the dialogs is cut, at
// 1366 x 768 and at 1920 x 1080 (run twice, once on each screen of tests/gui/screens). And the
// main window on such a screen: all of it, frame included, on the screen, its title bar never
// saved above the top, the screen's width used for the picks panel in full.

#include "GuiTestSupport.h"
#include "dataset/RaceDay.h"
#include "history/RaceDayBatch.h"
#include "sample/SampleDay.h"
#include "ui/AboutWindow.h"
#include "ui/DownloadContext.h"
#include "ui/DownloadWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/GridFont.h"
#include "ui/HorseDetailWindow.h"
#include "ui/LoginWindow.h"
#include "ui/OptionWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

using namespace zv;

namespace {

enum class Shown {
    EveryRace,        // the main window on every race of the sample day
    LongPanelLines,   // every race of a day with formations of six horses, two-digit ones
    NarrowWindow,     // the same in a window kept at the two runs' width (no automatic resize)
    OddsOfAnotherDay, // the main window with the odds-mismatch notice in its status bar
    WithoutOdds,      // the main window saying that the odds file is missing
    HorseDetail,      // the horse detail of every horse of the first races
    GapMap,           // the GAP map of the sample day
    OptionWindow,     // the dialogs
    LoginWindow,
    DownloadWindow,
    ProgressWindow,
    AboutWindow,
};

QString screenName() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
}

} // namespace

class TextsFitTest : public QObject {
    Q_OBJECT
private slots:
    void textsAreWhole_data();
    void textsAreWhole();
    void mainWindowFitsTheScreen();
};

void TextsFitTest::textsAreWhole_data() {
    QTest::addColumn<int>("shown");
    QTest::newRow("main window, every race") << int(Shown::EveryRace);
    QTest::newRow("main window, formations of two-digit horses") << int(Shown::LongPanelLines);
    QTest::newRow("main window kept narrow, formations") << int(Shown::NarrowWindow);
    QTest::newRow("main window, odds of another day") << int(Shown::OddsOfAnotherDay);
    QTest::newRow("main window, no odds file") << int(Shown::WithoutOdds);
    QTest::newRow("horse detail") << int(Shown::HorseDetail);
    QTest::newRow("GAP map") << int(Shown::GapMap);
    QTest::newRow("option window") << int(Shown::OptionWindow);
    QTest::newRow("login window") << int(Shown::LoginWindow);
    QTest::newRow("download window") << int(Shown::DownloadWindow);
    QTest::newRow("progress window") << int(Shown::ProgressWindow);
    QTest::newRow("about window") << int(Shown::AboutWindow);
}

void TextsFitTest::textsAreWhole() {
    QFETCH(int, shown);
    const auto what = static_cast<Shown>(shown);
    test::GuiHome home;
    QVERIFY(home.valid());
    QStringList cut;
    const auto check = [&cut](const QWidget* window, const QString& where) {
        for (const QString& text : test::cutTexts(window))
            cut << where + QStringLiteral(": ") + text;
    };

    switch (what) {
    case Shown::EveryRace:
    case Shown::LongPanelLines:
    case Shown::NarrowWindow:
    case Shown::OddsOfAnotherDay:
    case Shown::HorseDetail:
    case Shown::GapMap: {
        QVERIFY(home.writeDay(test::Day::Sample));
        if (what == Shown::NarrowWindow) {
            QSettings stored(home.storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("frmMain/AutoResize"), 0);
            stored.setValue(QStringLiteral("frmMain/Width"), 947);
        }
        if (what == Shown::LongPanelLines || what == Shown::NarrowWindow) {
            // Seed 9: its race 22 bets 3連単 2・3着⇒12・5・7・17・14・10, wider than a column of
            // the panel's first layout (150 pixels).
            std::string error;
            QVERIFY(WriteSampleDay(ui::toCp932(home.homePath()), 9, error));
        }
        if (what == Shown::OddsOfAnotherDay) {
            // The next day's odds beside this day's card: no odds line belongs to its race.
            QTemporaryDir next;
            std::string error;
            QVERIFY(WriteSampleDay(ui::toCp932(next.path()), 7, error, true));
            const QString odds = QStringLiteral("/") + QString::fromLatin1(kOddsFileName);
            QFile::remove(home.homePath() + odds);
            QVERIFY(QFile::copy(next.path() + odds, home.homePath() + odds));
        }
        auto w = home.openWindow(test::Day::None);
        QVERIFY(w);
        const int races = what == Shown::HorseDetail ? 3 : w->raceDay().raceCount;
        if (what == Shown::OddsOfAnotherDay) {
            const auto* status = w->findChild<QLabel*>(QStringLiteral("staData"));
            QVERIFY(status->text().contains(QStringLiteral("一致しません")));
        }
        if (what == Shown::GapMap) {
            BatchOptions options;
            options.programFolder = ui::toCp932(home.homePath() + QLatin1Char('/'));
            const std::string gap =
                RunBatch(w->raceDay(), options.programFolder + "batch.gap", nullptr, options)
                    .gapBytes;
            QFile file(w->gapFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(gap.data(), static_cast<qint64>(gap.size()));
            file.close();
            w->showGapHorseMap();
            QVERIFY(w->gapMapWindow() && w->gapMapWindow()->isVisible());
            check(w->gapMapWindow(), QStringLiteral("GAP map"));
            break;
        }
        if (what == Shown::NarrowWindow)
            QCOMPARE(w->width(), 947);
        if (what == Shown::LongPanelLines || what == Shown::NarrowWindow) {
            QVERIFY(w->ShowRace(22));
            const auto* line = w->findChild<QLabel*>(QStringLiteral("lblKai12"));
            QCOMPARE(line->text(), QStringLiteral("2・3着⇒12・5・7・17・14・10"));
            QVERIFY(QFontMetrics(ui::proportionalFont(12)).horizontalAdvance(line->text()) > 150);
        }
        for (int race = 0; race < races; ++race) {
            QVERIFY(w->ShowRace(race));
            const QString where = QStringLiteral("race %1").arg(race);
            if (what != Shown::HorseDetail) {
                check(w.get(), where);
                continue;
            }
            w->openHorseDetail(1);
            ui::HorseDetailWindow* detail = w->horseDetailWindow();
            QVERIFY(detail->isVisible());
            for (int horse = 0; horse < detail->horseList()->count(); ++horse) {
                detail->horseList()->setCurrentIndex(horse);
                check(detail, where + QStringLiteral(", horse %1").arg(horse + 1));
            }
        }
        break;
    }
    case Shown::WithoutOdds: {
        auto w = home.openWindow(test::Day::SmallNoOdds);
        QVERIFY(w);
        const auto* status = w->findChild<QLabel*>(QStringLiteral("staData"));
        QVERIFY(status->text().contains(QString::fromLatin1(kOddsFileName)));
        check(w.get(), QStringLiteral("race 0"));
        break;
    }
    case Shown::AboutWindow: {
        ui::AboutWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        check(&window, QStringLiteral("about"));
        break;
    }
    case Shown::OptionWindow: {
        ui::ProxyFields proxy;
        ui::OptionWindow window(proxy, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        check(&window, QStringLiteral("options"));
        break;
    }
    case Shown::LoginWindow:
    case Shown::DownloadWindow: {
        ui::ProxyFields proxy;
        ui::DownloadContext context;
        context.programFolder = home.homePath() + QLatin1Char('/');
        context.proxy = &proxy;
        context.readLogin = [](QString*) { return ui::StoredLogin{}; };
        context.writeLogin = [](const ui::StoredLogin&) {};
        context.readSaveFolder = [&home] { return home.homePath() + QStringLiteral("/VXD"); };
        context.writeSaveFolder = [](const QString&) {};
        context.importArchive = [](const QString&) {};
        std::unique_ptr<QDialog> window;
        if (what == Shown::LoginWindow)
            window = std::make_unique<ui::LoginWindow>(context, nullptr);
        else
            window = std::make_unique<ui::DownloadWindow>(context, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        check(window.get(), window->objectName());
        break;
    }
    case Shown::ProgressWindow: {
        ui::LongRunState state;
        ui::ProgressWindow window(state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        check(&window, QStringLiteral("progress"));
        break;
    }
    }
    QVERIFY2(cut.isEmpty(),
             qPrintable(screenName() + QStringLiteral(": ") + cut.join(QStringLiteral("\n  "))));
}

// The sample day's 18-runner race on the screen: the whole frame on the screen's available area,
// as tall as the screen allows or the day needs, as wide as the grid or the widest picks panel;
// closed with its title bar above the screen, the position kept is one whose title bar is on it.
void TextsFitTest::mainWindowFitsTheScreen() {
    test::GuiHome home;
    auto w = home.openWindow(test::Day::Sample);
    QVERIFY(w);
    int tallest = -1;
    for (int r = 0; r < w->raceDay().raceCount; ++r)
        if (w->raceDay().headers[static_cast<size_t>(r)].runnerCountText == "18")
            tallest = r;
    QVERIFY(tallest >= 0);
    QVERIFY(w->ShowRace(tallest));
    const QRect available = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QString size = QStringLiteral("%1: %2,%3 %4x%5")
                             .arg(screenName())
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height());
    QVERIFY2(available.contains(frame), qPrintable(size));
    // No height left unused while rows are hidden.
    const auto* grid = w->grid();
    const bool allRows = grid->verticalScrollBar()->maximum() == 0;
    QVERIFY2(allRows || frame.height() == available.height(), qPrintable(size));
    // Every panel column whole without making its letters smaller: the panel's labels keep the
    // band's own letter size wherever the screen has the width.
    for (const QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->objectName().startsWith(QStringLiteral("lblKai")))
            continue;
        QCOMPARE(label->font().pixelSize(), 12);
    }

    w->move(200, -60);
    w->close();
    QSettings stored(home.storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
    bool known = false;
    for (const QString& key : stored.allKeys())
        if (key.endsWith(QStringLiteral("Top"))) {
            known = true;
            QVERIFY2(stored.value(key).toInt() >= available.top(),
                     qPrintable(key + QStringLiteral(" = ") + stored.value(key).toString()));
        }
    QVERIFY(known);
}

QTEST_MAIN(TextsFitTest)
#include "TextsFitTest.moc"
