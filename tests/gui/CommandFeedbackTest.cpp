// What the main window tells the user after a command, on real widgets (offscreen) and real
// files: every export names its file and what it wrote in the status bar, a sort shows the head
// of the new order, ファイル → 終了 (Ctrl+Q) closes the window, and a system reason reaches a
// message in the user's language.

#include "GuiTestSupport.h"
#include "app/MainWindow.h"
#include "dataset/Cp932.h"
#include "ui/GapMapWindow.h"
#include "ui/ImageButton.h"
#include "ui/PicksDetailWindow.h"
#include "ui/RaceGridView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

using namespace zv;

namespace {

// The lines of a file the program wrote (each ends in CR LF).
int linesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count("\r\n"));
}

} // namespace

class CommandFeedbackTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyExportSaysWhatItWrote();
    void sortShowsTheHeadOfTheNewOrder();
    void quitClosesTheWindow();
    void systemReasonsReachTheMessageUndamaged();

private:
    std::unique_ptr<test::GuiHome> home_;
    QTemporaryDir out_;
    QString outFile(const QString& name) const { return QDir(out_.path()).filePath(name); }
};

void CommandFeedbackTest::init() {
    home_ = std::make_unique<test::GuiHome>();
    QVERIFY(home_->valid());
    QVERIFY(out_.isValid());
}

void CommandFeedbackTest::everyExportSaysWhatItWrote() {
    auto w = home_->openWindow(test::Day::Sample);
    QVERIFY(w);
    const int races = w->raceDay().raceCount;
    QVERIFY(races > 1);
    QString target;
    w->prompts.saveFile = [&target](QWidget*, const ui::FileRequest&) { return target; };
    const auto status = [&w] { return w->statusBar()->currentMessage(); };

    // The shown race's buy-ticket file: its lines.
    target = outFile(QStringLiteral("race.kmi"));
    w->findChild<QAction*>(QStringLiteral("LXG1"))->trigger();
    QVERIFY(linesIn(target) > 0);
    QCOMPARE(status(), QStringLiteral("%1 に %2 行を書き込みました。")
                           .arg(QDir::toNativeSeparators(target))
                           .arg(linesIn(target)));

    // The whole-day files: the races and the lines.
    for (const char* item : {"LX4I1", "popCSV"}) {
        target = outFile(QString::fromLatin1(item) + QStringLiteral(".txt"));
        w->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        QVERIFY(test::longRunsEnd(*w));
        QVERIFY2(linesIn(target) >= races, item);
        QCOMPARE(status(), QStringLiteral("%1 に %2 レース分、%3 行を書き込みました。")
                               .arg(QDir::toNativeSeparators(target))
                               .arg(races)
                               .arg(linesIn(target)));
    }

    // The picks detail's saved text.
    w->openPicksDetail();
    ui::PicksDetailWindow* detail = w->picksDetailWindow();
    target = outFile(QStringLiteral("picks.txt"));
    QVERIFY(detail->save(target));
    QVERIFY(linesIn(target) > 0);
    QCOMPARE(status(), QStringLiteral("%1 に買い目の詳細 %2 行を書き込みました。")
                           .arg(QDir::toNativeSeparators(target))
                           .arg(linesIn(target)));

    // The newsletter pages: how many files, the first and the last.
    const QString pages = outFile(QStringLiteral("pages"));
    QVERIFY(QDir().mkpath(pages));
    QCOMPARE(w->writeNewsletter(pages), QString());
    const int written = static_cast<int>(QDir(pages).entryList(QDir::Files).size());
    QVERIFY(written > 1);
    QVERIFY2(status().startsWith(QStringLiteral("%1 にメルマガ用HTML %2 ファイル(a1.html … ")
                                     .arg(QDir::toNativeSeparators(pages))
                                     .arg(written)),
             qPrintable(status()));

    // The GAP horses' tickets: the horses written and the file's lines.
    {
        QFile gap(w->gapFilePath());
        QVERIFY(QDir().mkpath(QFileInfo(gap).path()));
        QVERIFY(gap.open(QIODevice::WriteOnly));
        const std::string bytes = toCp932("中山, 1R 未勝利, 3 ホシノカゼ,0\r\n"
                                          ",,7 ハナノカゼ,1\r\n");
        gap.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    w->showGapHorseMap();
    target = outFile(QStringLiteral("gap.kmi"));
    QTest::mouseClick(w->gapMapWindow()->exportButton(), Qt::LeftButton);
    QVERIFY(linesIn(target) > 0);
    QCOMPARE(status(), QStringLiteral("%1 にGAP馬 2 頭分、%2 行を書き込みました。")
                           .arg(QDir::toNativeSeparators(target))
                           .arg(linesIn(target)));
    QCOMPARE(home_->reports, QStringList());
}

void CommandFeedbackTest::sortShowsTheHeadOfTheNewOrder() {
    auto w = home_->openWindow(test::Day::Sample);
    QVERIFY(w);
    // The race with the most runners, in a window too low for all of them.
    int race = 0, most = 0;
    for (int r = 0; r < w->raceDay().raceCount; ++r)
        if (w->ShowRace(r) && w->grid()->raceModel()->rowCount() > most)
            race = r, most = w->grid()->raceModel()->rowCount();
    QVERIFY(w->ShowRace(race));
    w->resize(app::MainWindow::kMaximumWidth, 420);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ui::RaceGridView* grid = w->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the grid must scroll for this test");
    // Each click sorts by another column (indices and ranks): the top row is in sight again. A
    // click that sorted nothing would leave the grid scrolled down.
    QHeaderView* header = grid->horizontalHeader();
    for (int column : {6, 7, 8, 9, 10}) {
        if (header->sectionSize(column) == 0)
            continue;
        QVERIFY(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                header->viewport()->width());
        bar->setValue(bar->maximum());
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
        QCOMPARE(bar->value(), 0);
    }
}

void CommandFeedbackTest::quitClosesTheWindow() {
    auto w = home_->openWindow(test::Day::Sample);
    QVERIFY(w);
    QAction* quit = w->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(quit);
    QVERIFY(w->findChild<QMenu*>(QStringLiteral("F1"))->actions().contains(quit));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!w->isVisible());
}

// The window under a Japanese UTF-8 locale: the reason a file cannot be made is the system's
// Japanese text, converted once into the message, never its UTF-8 bytes read as CP932.
void CommandFeedbackTest::systemReasonsReachTheMessageUndamaged() {
    auto w = home_->openWindow(test::Day::Sample);
    QVERIFY(w);
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    QVERIFY2(std::setlocale(LC_ALL, "ja_JP.UTF-8"), "scripts/setup makes ja_JP.UTF-8");
    const QString target = outFile(QStringLiteral("missing/day.csv"));
    w->prompts.saveFile = [&target](QWidget*, const ui::FileRequest&) { return target; };
    w->findChild<QAction*>(QStringLiteral("popCSV"))->trigger();
    const bool ended = test::longRunsEnd(*w);
    w->findChild<QAction*>(QStringLiteral("LXG1"))->trigger();
    std::setlocale(LC_ALL, previous.constData());
    QVERIFY(ended);
    const QString expected =
        QStringLiteral("ファイルを作成できません: %1(そのようなファイルやディレクトリはありません)")
            .arg(target);
    QCOMPARE(home_->reports, (QStringList{expected, expected}));
}

QTEST_MAIN(CommandFeedbackTest)
#include "CommandFeedbackTest.moc"
