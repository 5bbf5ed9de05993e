// The hit-rate report window on real widgets (offscreen): Ctrl+E opens it on the program
// folder's Season folder; its run reads the season on a worker thread under the progress
// window and fills the tables and the chart with what the core's report of the same folder
// says, joined with a real embedded Firebird history store; the abort button, the choices
// kept for the next start, the failures in zv-cli's words, and printing to PDF.
// With ZV_SHOTS set to a folder, the window is saved there as PNG.

#include "ui/HitRateWindow.h"

#include "GuiTestSupport.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "history/RaceDayBatch.h"
#include "report/SeasonReport.h"
#include "sample/SampleSeason.h"
#include "ui/ProgressWindow.h"

#include <QCalendarWidget>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>

using namespace zv;
using Tab = ui::HitRateWindow::Tab;

namespace {

// The path in the file system's byte encoding, which is what the core's std::string APIs take.
std::string pathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// One decimal place, so 0.1234 becomes "12.3%"; the tables' displayed rates must match this text
// exactly.
QString percent(double rate) {
    return QString::asprintf("%.1f%%", rate * 100);
}

// The seven number columns from `first` on, against the core's row.
void expectRateCells(QTableWidget* table, int row, int first, const RateRow& rate) {
    // Reads a cell relative to first; UserRole by default, which holds the raw number behind the
    // displayed text.
    const auto at = [&](int column, int role = Qt::UserRole) {
        return table->item(row, first + column)->data(role);
    };
    // Column order: runs, wins, win rate, win interval, top-3 count, top-3 rate, top-3 interval.
    // Each interval keeps its low end in UserRole and its high end in UserRole + 1.
    QCOMPARE(at(0).toInt(), rate.runs);
    QCOMPARE(at(0, Qt::DisplayRole).toString(), QString::number(rate.runs));
    QCOMPARE(at(1).toInt(), rate.wins);
    QCOMPARE(at(2).toDouble(), rate.winRate());
    QCOMPARE(at(2, Qt::DisplayRole).toString(), percent(rate.winRate()));
    QCOMPARE(at(3).toDouble(), rate.winInterval().low);
    QCOMPARE(at(3, Qt::UserRole + 1).toDouble(), rate.winInterval().high);
    // An interval's text joins both percentages with an en dash, e.g. "8.2% – 15.0%".
    QCOMPARE(at(3, Qt::DisplayRole).toString(), percent(rate.winInterval().low) +
                                                    QStringLiteral(" – ") +
                                                    percent(rate.winInterval().high));
    QCOMPARE(at(4).toInt(), rate.top3);
    QCOMPARE(at(5).toDouble(), rate.top3Rate());
    QCOMPARE(at(5, Qt::DisplayRole).toString(), percent(rate.top3Rate()));
    QCOMPARE(at(6).toDouble(), rate.top3Interval().low);
    QCOMPARE(at(6, Qt::UserRole + 1).toDouble(), rate.top3Interval().high);
}

void expectRateTable(QTableWidget* table, const std::vector<RateRow>& rows) {
    QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < table->rowCount(); ++i) {
        const RateRow& rate = rows[static_cast<size_t>(i)];
        // Column 0 holds the row's key in UserRole; the seven numbers start at column 1.
        QCOMPARE(table->item(i, 0)->data(Qt::UserRole).toInt(), rate.key);
        expectRateCells(table, i, 1, rate);
        // Stops at the first failing row; QCOMPARE returns only from this helper, so without this
        // the loop would go on piling up failures.
        if (QTest::currentTestFailed())
            return;
    }
}

// Collects the chart's series by object name, in the chart's order; qobject_cast gives null for a
// series that is not a line series.
std::vector<QLineSeries*> seriesNamed(QChart* chart, const QString& name) {
    std::vector<QLineSeries*> found;
    for (QAbstractSeries* series : chart->series())
        if (series->objectName() == name)
            found.push_back(qobject_cast<QLineSeries*>(series));
    return found;
}

// The chart's rate line has a point per rank row at its rate, and each row an interval drawn
// from its low to its high end.
void expectChart(QChart* chart, const std::vector<RateRow>& rows, bool top3) {
    const std::vector<QLineSeries*> rates = seriesNamed(chart, QStringLiteral("seriesRate"));
    // Exactly one rate line, and one interval series per row, matched to the rows by position.
    QCOMPARE(rates.size(), size_t(1));
    const std::vector<QLineSeries*> intervals =
        seriesNamed(chart, QStringLiteral("seriesInterval"));
    QCOMPARE(rates[0]->count(), static_cast<int>(rows.size()));
    QCOMPARE(intervals.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RateRow& row = rows[i];
        const QPointF point = rates[0]->at(static_cast<int>(i));
        QCOMPARE(point.x(), double(row.key));
        // The chart plots percentages, so rates are scaled by 100; top3 selects which rate and
        // interval the chart is expected to show.
        QCOMPARE(point.y(), (top3 ? row.top3Rate() : row.winRate()) * 100);
        const RateInterval range = top3 ? row.top3Interval() : row.winInterval();
        const QList<QPointF> bar = intervals[i]->points();
        // Each interval bar has six points; only points 2 and 3, the stroke at x = key from the
        // low to the high end, are checked. Example: key 1 with interval 0.10–0.25 gives (1, 10)
        // and (1, 25).
        QCOMPARE(bar.size(), 6);
        QCOMPARE(bar[2], QPointF(row.key, range.low * 100));
        QCOMPARE(bar[3], QPointF(row.key, range.high * 100));
    }
}

// Every table and the chart against the core's report.
void expectWindowShows(ui::HitRateWindow* w, const HitRateReport& expected) {
    // Compares the counts held in the window's report, then checks that the summary text contains
    // each of them as digits.
    const HitRateReport& shown = w->shownReport();
    QCOMPARE(shown.daysRead, expected.daysRead);
    QCOMPARE(shown.runsSeen, expected.runsSeen);
    QCOMPARE(shown.runsJoined, expected.runsJoined);
    QCOMPARE(shown.runsEvaluated, expected.runsEvaluated);
    const QString summary = w->summary()->text();
    for (int number :
         {expected.daysRead, expected.runsSeen, expected.runsJoined, expected.runsEvaluated})
        QVERIFY2(summary.contains(QString::number(number)), qPrintable(summary));
    // Each count is named for what it counts: the days read, and three counts of runs (出走),
    // none of which may be called races.
    const QRegularExpression counted(QStringLiteral("([^\\s　（]+): \\d+(?![\\d/])"));
    // The pattern finds every "name: number" pair, with the name ending at whitespace, an
    // ideographic space or a full-width parenthesis, and skips numbers followed by another digit
    // or a slash, so fractions are not counted.
    int runCounts = 0;
    for (const QRegularExpressionMatch& m : counted.globalMatch(summary)) {
        const QString name = m.captured(1);
        QVERIFY2(name.endsWith(QStringLiteral("出走")) || name.endsWith(QStringLiteral("開催日")),
                 qPrintable(summary));
        runCounts += name.endsWith(QStringLiteral("出走"));
    }
    QVERIFY2(runCounts == 3, qPrintable(summary));

    // The four rank-style tables share the layout of a key column followed by seven numbers.
    expectRateTable(w->table(Tab::RatingRank), expected.byRatingRank);
    expectRateTable(w->table(Tab::OddsRank), expected.byOddsRank);
    expectRateTable(w->table(Tab::Gap), expected.byGap);
    expectRateTable(w->table(Tab::Mark), expected.byMark);
    // The checks below index the expected vectors by table row, so they are skipped once a row
    // count has failed.
    if (QTest::currentTestFailed())
        return;
    QTableWidget* marks = w->table(Tab::Mark);
    // A mark row's text only has to start with MarkLabel of its key, so text after the label is
    // allowed.
    for (int i = 0; i < marks->rowCount(); ++i)
        QVERIFY(marks->item(i, 0)->text().startsWith(
            QString::fromUtf8(MarkLabel(expected.byMark[static_cast<size_t>(i)].key))));

    QTableWidget* patterns = w->table(Tab::Pattern);
    int row = 0;
    // The pattern table lists each pattern's rating-rank rows and then its odds-rank rows, in the
    // report's order; row counts the table rows reached, and the final comparison rules out extra
    // rows at the end.
    for (const PatternRates& rates : expected.byPattern) {
        for (const std::vector<RateRow>* rows : {&rates.byRatingRank, &rates.byOddsRank}) {
            for (const RateRow& rate : *rows) {
                // Keeps item() from reading past the table before the length check at the end.
                QVERIFY(row < patterns->rowCount());
                QCOMPARE(patterns->item(row, 0)->data(Qt::UserRole).toInt(),
                         static_cast<int>(rates.pattern));
                QVERIFY(patterns->item(row, 0)->text().startsWith(
                    QString::fromUtf8(PatternName(rates.pattern))));
                QCOMPARE(patterns->item(row, 1)->text(), rows == &rates.byRatingRank
                                                             ? QStringLiteral("R順位")
                                                             : QStringLiteral("O順位"));
                QCOMPARE(patterns->item(row, 2)->data(Qt::UserRole).toInt(), rate.key);
                expectRateCells(patterns, row, 3, rate);
                if (QTest::currentTestFailed())
                    return;
                ++row;
            }
        }
    }
    QCOMPARE(patterns->rowCount(), row);

    QTableWidget* skipped = w->table(Tab::Skipped);
    // One row per skip reason in enum order, zero counts included; the reason's key is in UserRole
    // of column 0, its count in UserRole of column 1.
    QCOMPARE(skipped->rowCount(), kSkipReasonCount);
    for (int r = 0; r < kSkipReasonCount; ++r) {
        QCOMPARE(skipped->item(r, 0)->data(Qt::UserRole).toString(),
                 QString::fromLatin1(SkipReasonKey(static_cast<SkipReason>(r))));
        QCOMPARE(skipped->item(r, 1)->data(Qt::UserRole).toInt(),
                 expected.skipped[static_cast<size_t>(r)]);
    }
    QTableWidget* notices = w->table(Tab::Notices);
    // Notices appear one per row, in the core's order and with the core's text.
    QCOMPARE(notices->rowCount(), static_cast<int>(expected.notices.size()));
    for (int i = 0; i < notices->rowCount(); ++i)
        QCOMPARE(notices->item(i, 0)->text(),
                 QString::fromUtf8(expected.notices[static_cast<size_t>(i)]));

    // Every table is read-only.
    for (int t = 0; t < ui::HitRateWindow::kTableCount; ++t)
        QCOMPARE(w->table(static_cast<Tab>(t))->editTriggers(), QAbstractItemView::NoEditTriggers);
}

} // namespace

// Drives the hit-rate window through the main window's shortcut and compares what it shows with
// ReportSeason run directly on the same folders. Each test builds its own GuiHome; the lock folder
// is shared by every test of the process.
class HitRateWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tablesAndChartMatchTheCoreReport();
    void historyStoreJoinsRunsOfDaysNotRead();
    void abortStopsAfterTheDayBeingRead();
    void choicesAndPlaceAreKeptForTheNextStart();
    void foldersWithoutDaysAreReportedInTheCliWords_data();
    void foldersWithoutDaysAreReportedInTheCliWords();

private:
    // Lives as long as the test object, so the FIREBIRD_LOCK folder set in initTestCase exists
    // until the last test has ended.
    QTemporaryDir lock_;
    // Returns the window that Ctrl+E opened; null when the main window could not be made active,
    // and the callers check for it.
    static ui::HitRateWindow* openReport(app::MainWindow* main);
    // Presses 集計 and waits for the end; the progress gauge's values on the way.
    static bool runReport(ui::HitRateWindow* w, QList<int>* gauge = nullptr,
                          bool abortAfterFirstDay = false);
};

void HitRateWindowTest::initTestCase() {
    // Every process of a database shares one lock folder; the test keeps its own.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock_.path()));
}

// The shortcut reaches the main window only while it is the active window, hence the wait before
// the key press.
ui::HitRateWindow* HitRateWindowTest::openReport(app::MainWindow* main) {
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main))
        return nullptr;
    QTest::keyClick(main, Qt::Key_E, Qt::ControlModifier);
    return main->hitRateWindow();
}

bool HitRateWindowTest::runReport(ui::HitRateWindow* w, QList<int>* gauge,
                                  bool abortAfterFirstDay) {
    // The spy exists before the click, so a finish emitted during the click is caught too.
    QSignalSpy finished(w, &ui::HitRateWindow::reportFinished);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnRun")), Qt::LeftButton);
    // A finish already recorded when the click returns means the run ended without a worker, as
    // for a folder with no days; the helper counts that as failure, and such cases use their own
    // click instead.
    if (!finished.isEmpty())
        return false; // it did not start
    // The click came back while the worker reads: the window is free, the progress window up.
    ui::ProgressWindow* progress = w->progressWindow();
    // While the worker reads, the window must report that it is running and show an
    // application-modal progress window; anything else fails the run.
    if (!w->running() || !progress || !progress->isVisible() ||
        progress->windowModality() != Qt::ApplicationModal)
        return false;
    // Records every value the Gauge1 bar takes, in order.
    if (gauge)
        QObject::connect(progress->findChild<QProgressBar*>(QStringLiteral("Gauge1")),
                         &QProgressBar::valueChanged, [gauge](int value) { *gauge << value; });
    // The first gauge value above zero clicks abort, so it lands once progress has been reported;
    // any later nonzero value clicks again while the button exists, and the connection ends with
    // the button.
    if (abortAfterFirstDay) {
        QPushButton* abort = progress->findChild<QPushButton*>(QStringLiteral("btnAbort"));
        QObject::connect(progress->findChild<QProgressBar*>(QStringLiteral("Gauge1")),
                         &QProgressBar::valueChanged, abort, [abort](int value) {
                             if (value > 0)
                                 QTest::mouseClick(abort, Qt::LeftButton);
                         });
    }
    // Up to two minutes for the whole season; afterwards the window must be idle and its progress
    // window gone.
    if (!finished.wait(120000))
        return false;
    return !w->running() && !w->progressWindow();
}

// The season written here must be read by the window exactly as ReportSeason reads its listed days
// with no period and no history lookup.
void HitRateWindowTest::tablesAndChartMatchTheCoreReport() {
    test::GuiHome home;
    const QString season = home.homePath() + QStringLiteral("/Season");
    std::string error;
    QVERIFY2(WriteSampleSeason(pathBytes(season), SeasonOptions{7, 6}, error), error.c_str());
    auto main = home.openWindow(test::Day::None);
    QVERIFY(main);
    // The menu text is checked whole, including its mnemonic and the Ctrl+E shortcut after the
    // tab.
    QCOMPARE(main->findChild<QAction*>(QStringLiteral("mnuHitRate"))->text(),
             QStringLiteral("的中率レポート(&H)...\tCtrl+E"));
    ui::HitRateWindow* w = openReport(main.get());
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("frmHitRate"));
    QCOMPARE(w->windowTitle(), QStringLiteral("的中率レポート"));
    // The Season folder of the program folder, the whole period.
    QCOMPARE(QDir::cleanPath(w->folder()), QDir::cleanPath(season));
    // Null dates mean a period open at both ends.
    QVERIFY(w->fromDate().isNull() && w->toDate().isNull());

    QList<int> gauge;
    QVERIFY(runReport(w, &gauge));
    const HitRateReport expected = ReportSeason(ListSeasonDays(pathBytes(season)), {}, {});
    QCOMPARE(expected.daysRead, 6);
    QVERIFY(!expected.byRatingRank.empty() && !expected.byPattern.empty());
    expectWindowShows(w, expected);
    if (QTest::currentTestFailed())
        return;
    // The gauge moved with every day read, to the end.
    QCOMPARE(gauge.size(), 6);
    // With exactly one value per day read, the gauge must end at 100 and never go down.
    QCOMPARE(gauge.back(), 100);
    QVERIFY(std::is_sorted(gauge.begin(), gauge.end()));

    const QString shots = qEnvironmentVariable("ZV_SHOTS");
    // Screenshots are taken only when ZV_SHOTS names a folder; each tab is saved after a short
    // wait for its layout.
    for (int t = 0; t < static_cast<int>(Tab::Count) && !shots.isEmpty(); ++t) {
        w->tabs()->setCurrentIndex(t);
        QTest::qWait(50); // the chart lays itself out in posted events
        w->grab().save(shots + QStringLiteral("/hit-rate-tab%1.png").arg(t));
    }

    // The chart follows its two switches.
    w->tabs()->setCurrentIndex(static_cast<int>(Tab::Chart));
    // By default the chart shows rating ranks and win rates; index 1 of the combo switches to odds
    // ranks and the title follows, then setChartRate swaps win rate for top-3 rate over the same
    // ranks.
    expectChart(w->chart(), expected.byRatingRank, false);
    w->findChild<QComboBox*>(QStringLiteral("cmbChartRank"))->setCurrentIndex(1);
    expectChart(w->chart(), expected.byOddsRank, false);
    QCOMPARE(w->chart()->title(), QStringLiteral("O順位別の勝率と95%区間"));
    w->setChartRate(ui::HitRateWindow::Rate::Top3);
    expectChart(w->chart(), expected.byOddsRank, true);
    if (!shots.isEmpty()) {
        QTest::qWait(50);
        w->grab().save(shots + QStringLiteral("/hit-rate-chart-odds-top3.png"));
    }

    // Printed: the shown table, then the chart, each under the report's heading.
    struct PrintCase {
        Tab tab;
        QString text;
    };
    // The first case expects the text of the first rating-rank row's win-rate cell (column 3) in
    // the PDF; the second expects the chart tab's fixed text.
    const PrintCase prints[] = {
        {Tab::RatingRank, w->table(Tab::RatingRank)->item(0, 3)->text()},
        {Tab::Chart, QStringLiteral("グラフ")},
    };
    for (const PrintCase& c : prints) {
        w->tabs()->setCurrentIndex(static_cast<int>(c.tab));
        // Each case overwrites the same PDF in the store folder.
        const QString pdf = home.storeFile(QStringLiteral("report.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY(w->printTo(&printer));
        QProcess text;
        // With "-" as its output, pdftotext writes the extracted text to standard output; it has
        // to be found on the PATH.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains(QStringLiteral("的中率レポート")), qPrintable(words.left(300)));
        QVERIFY2(words.contains(c.text), qPrintable(words.left(300)));
        // Every print must carry the report's heading, the case's text and the count of runs seen.
        QVERIFY2(words.contains(QString::number(expected.runsSeen)), qPrintable(words.left(300)));
        // With ZV_SHOTS set, the PDF is also rendered to a 60-dpi PNG next to the screenshots.
        if (!shots.isEmpty())
            QProcess::execute(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-singlefile"), pdf,
                 shots + QStringLiteral("/hit-rate-print-tab%1").arg(static_cast<int>(c.tab))});
    }
    // No message was reported at any point of this test.
    QCOMPARE(home.reports, QStringList());
}

void HitRateWindowTest::historyStoreJoinsRunsOfDaysNotRead() {
    // The first three days went through the race-day batch into the history database; the
    // folder reported holds the last three only, so those runs join through the store, which
    // the report's worker thread reads while the main window holds it open.
    test::GuiHome home;
    const std::string folder = pathBytes(home.homePath()) + "/";
    const std::string season = folder + "Season";
    std::string error;
    QVERIFY2(WriteSampleSeason(season, SeasonOptions{9, 6}, error), error.c_str());
    std::filesystem::create_directories(folder + "Data");
    QVERIFY(!CreateHistoryDatabase(EmbeddedHistoryPath(folder)).has_value());
    const std::vector<SeasonDay> days = ListSeasonDays(season);
    QCOMPARE(days.size(), size_t(6));
    // The last three listed days are the only ones the window will read.
    const std::vector<SeasonDay> lastDays(days.begin() + 3, days.end());
    HitRateReport expected, alone;
    {
        HistoryStore store(EmbeddedHistoryPath(folder));
        QVERIFY(!store.OpenHistory());
        // Each of the first three days is loaded and batched into the open store; written > 0
        // shows that the store received rows for that day.
        for (size_t d = 0; d < 3; ++d) {
            RaceDay day;
            QVERIFY(LoadDataSet(day, days[d].path)->loaded);
            BatchOptions options;
            options.programFolder = days[d].path;
            QVERIFY(RunBatch(day, folder + "x.gap", &store, options).history.written > 0);
        }
        std::string failure;
        // expected joins runs through the history store; alone reads the same days without it, and
        // the store has to add more than 100 joined runs.
        expected = ReportSeason(lastDays, {}, MakeHistoryRowLookup(store, &failure));
        QCOMPARE(failure, std::string());
        alone = ReportSeason(lastDays, {}, {});
        // The store is closed before the main window opens the same database.
        QVERIFY(!store.CloseHistory());
    }
    QVERIFY(expected.runsJoined > alone.runsJoined + 100);
    // The batched days' folders are deleted, so their runs can reach the report only through the
    // store.
    for (size_t d = 0; d < 3; ++d)
        std::filesystem::remove_all(days[d].path);

    auto main = home.openWindow(test::Day::None);
    QVERIFY(main);
    ui::HitRateWindow* w = openReport(main.get());
    QVERIFY(w);
    QVERIFY(runReport(w));
    expectWindowShows(w, expected);
    QCOMPARE(home.reports, QStringList());
}

void HitRateWindowTest::abortStopsAfterTheDayBeingRead() {
    test::GuiHome home;
    const QString season = home.homePath() + QStringLiteral("/Season");
    std::string error;
    QVERIFY2(WriteSampleSeason(pathBytes(season), SeasonOptions{5, 16}, error), error.c_str());
    auto main = home.openWindow(test::Day::None);
    QVERIFY(main);
    ui::HitRateWindow* w = openReport(main.get());
    QVERIFY(w);
    QVERIFY(runReport(w, nullptr, true));
    // What was read before the abort is shown: the core's report of those days.
    const std::vector<SeasonDay> days = ListSeasonDays(pathBytes(season));
    // The number of days read comes from the window; the core, given that many leading days, must
    // produce the same report, so days are read in list order and each finished day is kept.
    const int read = w->shownReport().daysRead;
    // At least one day, but not every day.
    QVERIFY2(read >= 1 && read < static_cast<int>(days.size()), qPrintable(QString::number(read)));
    const std::vector<SeasonDay> readDays(days.begin(), days.begin() + read);
    expectWindowShows(w, ReportSeason(readDays, {}, {}));
    QVERIFY2(w->summary()->text().contains(QStringLiteral("中止しました")),
             qPrintable(w->summary()->text()));
    QCOMPARE(home.reports, QStringList());
}

void HitRateWindowTest::choicesAndPlaceAreKeptForTheNextStart() {
    test::GuiHome home;
    // The season lies outside the program folder, so the window's first folder guess cannot be it.
    const QString season = home.storeFile(QStringLiteral("Elsewhere"));
    std::string error;
    QVERIFY2(WriteSampleSeason(pathBytes(season), SeasonOptions{3, 5}, error), error.c_str());
    const std::vector<SeasonDay> days = ListSeasonDays(pathBytes(season));
    std::vector<int> dates;
    for (const SeasonDay& source : days) {
        RaceDay day;
        QVERIFY(LoadDataSet(day, source.path)->loaded);
        // Each day's date is taken from its first header as a YYYYMMDD integer, or 0 when it is
        // not numeric.
        dates.push_back(ToIntOrZero(day.headers.front().dateDigits));
    }
    // ymd / 10000 is the year, ymd / 100 % 100 the month and ymd % 100 the day.
    const auto dateOf = [](int ymd) { return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100); };
    // The period runs from the second listed day to the fourth, so days outside it are skipped as
    // OutsidePeriod, which is checked below.
    const QDate from = dateOf(dates[1]);
    const QDate to = dateOf(dates[3]);
    {
        auto main = home.openWindow(test::Day::None);
        QVERIFY(main);
        ui::HitRateWindow* w = openReport(main.get());
        QVERIFY(w);
        // Without a Season folder the program folder is the first guess.
        QCOMPARE(QDir::cleanPath(w->folder()), QDir::cleanPath(home.homePath()));
        w->setFolder(season);
        w->setPeriod(from, to);
        QVERIFY(runReport(w));
        const HitRateReport expected = ReportSeason(days, {dates[1], dates[3]}, {});
        QVERIFY(expected.skipped[static_cast<size_t>(SkipReason::OutsidePeriod)] > 0);
        expectWindowShows(w, expected);
        // Position, folder and period are to be stored when the window closes; QTRY_VERIFY waits
        // until the main window no longer holds it.
        w->move(40, 50);
        w->close();
        QTRY_VERIFY(!main->hitRateWindow());
    }
    // A second main window on the same GuiHome reads the same settings files, so folder, period
    // and position come back.
    auto again = home.openWindow(test::Day::None);
    QVERIFY(again);
    ui::HitRateWindow* w = openReport(again.get());
    QVERIFY(w);
    QCOMPARE(QDir::cleanPath(w->folder()), QDir::cleanPath(season));
    QCOMPARE(w->fromDate(), from);
    QCOMPARE(w->toDate(), to);
    QCOMPARE(w->pos(), QPoint(40, 50));
    QCOMPARE(home.reports, QStringList());

    // An open end's calendar opens on the current month, a set date's on its own.
    w->setPeriod(QDate(), to);
    // Moves the calendar to a fixed page, then sends it a show event so it can choose its own
    // page, and returns the first day of the month it shows.
    const auto calendarShown = [w](const char* name) {
        QCalendarWidget* calendar = w->findChild<QDateEdit*>(QLatin1String(name))->calendarWidget();
        calendar->setCurrentPage(2001, 1);
        QShowEvent show;
        QCoreApplication::sendEvent(calendar, &show);
        return QDate(calendar->yearShown(), calendar->monthShown(), 1);
    };
    const QDate today = QDate::currentDate();
    // Only the open end's calendar moves on show, to the current month; the set end's calendar
    // stays on the page it was given.
    QCOMPARE(calendarShown("dtpFrom"), QDate(today.year(), today.month(), 1));
    QCOMPARE(calendarShown("dtpTo"), QDate(2001, 1, 1));
}

// Two rows: an empty folder, and a folder whose single day cannot be read.
void HitRateWindowTest::foldersWithoutDaysAreReportedInTheCliWords_data() {
    QTest::addColumn<bool>("unreadableDay");
    QTest::newRow("no race day in the folder") << false;
    QTest::newRow("no day that can be read") << true;
}

void HitRateWindowTest::foldersWithoutDaysAreReportedInTheCliWords() {
    QFETCH(bool, unreadableDay);
    test::GuiHome home;
    const QString folder = home.storeFile(QStringLiteral("Empty"));
    QVERIFY(QDir().mkpath(folder));
    QString expected;
    if (unreadableDay) {
        // A day folder whose header file is not a race day.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/day01")));
        // A header file of 400 'x' bytes and a line end, which the core cannot read as a race day,
        // as the checks below confirm.
        QFile header(folder + QStringLiteral("/day01/") + QString::fromLatin1(kHeaderFileName));
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.write(QByteArray(400, 'x') + "\r\n");
        header.close();
        const HitRateReport core = ReportSeason(ListSeasonDays(pathBytes(folder)), {}, {});
        QCOMPARE(core.daysRead, 0);
        QVERIFY(!core.notices.empty());
        // The expected message is each notice on its own line, followed by the no-day-read
        // message.
        for (const std::string& notice : core.notices)
            expected += QString::fromUtf8(notice) + QLatin1Char('\n');
        expected += QString::fromUtf8(kNoSeasonDayReadMessage);
    } else {
        expected = QString::fromUtf8(NoSeasonDaysMessage(pathBytes(folder)));
    }
    auto main = home.openWindow(test::Day::None);
    QVERIFY(main);
    ui::HitRateWindow* w = openReport(main.get());
    QVERIFY(w);
    w->setFolder(folder);
    // This run ends without a worker, possibly before the click returns, so the spy is checked
    // first and waited on only if empty; runReport would count that early finish as a failure.
    QSignalSpy finished(w, &ui::HitRateWindow::reportFinished);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnRun")), Qt::LeftButton);
    QVERIFY(!finished.isEmpty() || finished.wait(60000));
    QCOMPARE(finished.size(), 1);
    // The finished signal's first argument is false for a failed run.
    QCOMPARE(finished[0][0].toBool(), false);
    // The message goes through the report prompt exactly once.
    QCOMPARE(home.reports, QStringList{expected});
    QVERIFY(!w->running() && !w->progressWindow());
    // After the failed run the tables stay empty and printing stays disabled.
    QCOMPARE(w->table(Tab::RatingRank)->rowCount(), 0);
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("btnPrint"))->isEnabled());
}

QTEST_MAIN(HitRateWindowTest)
#include "HitRateWindowTest.moc"
