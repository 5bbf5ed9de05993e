// The secondary windows on real widgets (offscreen): the horse detail window from a grid link,
// the development chart's legend, the GAP map from a GAP data file with its links, the race
// sheet printed to PDF, the popularity entry round trip and the newsletter pages.
// With ZV_SHOTS set to a folder, the windows and the first PDF page are saved there as PNG.

#include "GuiTestSupport.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "eval/EvaluateRace.h"
#include "export/DayFileNames.h"
#include "export/GapMap.h"
#include "export/Newsletter.h"
#include "export/TextFile.h"
#include "history/GapFile.h"
#include "history/RaceDayBatch.h"
#include "sample/SampleDay.h"
#include "support/TestSupport.h"
#include "ui/CellLayout.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/GridFont.h"
#include "ui/HorseDetailWindow.h"
#include "ui/HtmlCellTable.h"
#include "ui/ImageButton.h"
#include "ui/PicksDetailWindow.h"
#include "ui/Pictures.h"
#include "ui/PrintSupport.h"
#include "ui/QtText.h"
#include "ui/RaceGridModel.h"
#include "ui/RaceGridView.h"
#include "view/ChartLegend.h"
#include "view/HorseDetail.h"
#include "view/UserOdds.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace zv;
using namespace zv::app;

namespace {

// Nothing is saved unless ZV_SHOTS is set. When it is, the widget's grab is written under the
// given name, and the image format follows the name's extension.
void saveShot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ZV_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name);
}

// A file that cannot be opened reads as an empty QByteArray, so a missing file fails the later
// comparisons instead of throwing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The point of the first link drawn in a cell of an HTML table.
QPoint linkPoint(ui::HtmlCellTable* table, int row, int column) {
    // The scan goes every second pixel across the cell's visual rectangle and every pixel down it.
    // It returns the first point where linkAt reports a link, or a null QPoint when none is found;
    // callers check for null before clicking.
    const QRect rect = table->visualRect(table->model()->index(row, column));
    for (int x = rect.left(); x < rect.right(); x += 2)
        for (int y = rect.top(); y < rect.bottom(); ++y)
            if (!table->linkAt(row, column, QPointF(x, y)).isEmpty())
                return QPoint(x, y);
    return {};
}

// The GAP data file of a day, written by the race-day batch.
std::string gapFileOf(const RaceDay& day, const std::string& programFolder) {
    // The batch is run on the loaded day with the output path batch.gap in the program folder and
    // nullptr as its third argument. Only the GAP bytes it returns are used; the caller decides
    // where they go.
    BatchOptions options;
    options.programFolder = programFolder;
    const BatchResult result = RunBatch(day, programFolder + "batch.gap", nullptr, options);
    return result.gapBytes;
}

} // namespace

// init() gives every slot a fresh data set and settings folder. cleanup() fails a slot that leaves
// any report in reports_, so a slot that expects a report must check it and clear the list itself.
class SecondaryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void detailWindowFromGridLinkStepsHorses();
    void chartLegendColoursByRunnerCount();
    void chartWindowFollowsTheRaceAndKeepsItsSetting();
    void chartPlacesEveryRunner();
    void gapMapFromGapFileLinksBack();
    void gapMapWithoutFileAsksAndReportsClearly();
    void printRaceToPdf();
    void printWithoutPrinterAsksOnceAndKeepsPicksInMargins();
    void gapExportNamesHorsesLeftOut();
    void horseDetailShowsEveryTextWhole();
    void userOddsRoundTrip();
    void userOddsEntryAgreesAndRestores_data();
    void userOddsEntryAgreesAndRestores();
    void badUserOddsFileKeepsDeliveredRanks();
    void newsletterPages();

private:
    // The sample day is written here; its path is the window's --home.
    std::unique_ptr<QTemporaryDir> home_;
    // The settings file zv.ini and the option file MrZV.ini are kept here.
    std::unique_ptr<QTemporaryDir> store_;
    // Messages from both report hooks installed by openWindow are gathered here.
    QStringList reports_;
    // When this is true, options() writes DeveloperMode into the option file before the window
    // reads it.
    bool developer_ = false;
    StartupOptions options() const;
    std::unique_ptr<MainWindow> openWindow();
    // The data folder in CP932 with a trailing slash is the form the core functions take as a
    // program folder.
    std::string folder() const { return ui::toCp932(home_->path() + QLatin1Char('/')); }
};

// This runs before every slot, replacing the previous slot's folders; the old QTemporaryDir
// objects delete their contents when they are replaced.
void SecondaryWindowsTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    store_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && store_->isValid());
    std::string error;
    QVERIFY(WriteSampleDay(ui::toCp932(home_->path()), 7, error));
    // The flag is reset so that a slot which turned developer mode on does not pass it to the next
    // slot.
    developer_ = false;
}

void SecondaryWindowsTest::cleanup() {
    // Any report still in the list at this point is one the slot did not expect.
    QCOMPARE(reports_, QStringList());
    reports_.clear();
}

StartupOptions SecondaryWindowsTest::options() const {
    StartupOptions o = parseStartupOptions({QStringLiteral("--home"), home_->path()},
                                           QCoreApplication::applicationFilePath(), {});
    // Both files live in the store folder, so settings saved by one window in a slot are read back
    // by the next window in the same slot.
    o.settingsFile = store_->filePath(QStringLiteral("zv.ini"));
    o.optionFile = store_->filePath(QStringLiteral("MrZV.ini"));
    // The QSettings object writes DeveloperMode when it goes out of scope at the end of this
    // block, which is before the window that uses these options is built.
    if (developer_) {
        QSettings option(o.optionFile, QSettings::IniFormat);
        option.setValue(QStringLiteral("Option/DeveloperMode"), 1);
    }
    return o;
}

std::unique_ptr<MainWindow> SecondaryWindowsTest::openWindow() {
    auto window = std::make_unique<MainWindow>(options());
    // The window's prompt reports and the horse detail window's reports both go into reports_, so
    // no message box blocks the test.
    window->prompts.report = [this](QWidget*, const QString& message) { reports_ << message; };
    window->horseDetailWindow()->report = [this](const QString& message) { reports_ << message; };
    window->show();
    // The window is shown and events are processed first, so that grabs, visual rectangles and
    // clicks see the window already laid out.
    QCoreApplication::processEvents();
    return window;
}

void SecondaryWindowsTest::detailWindowFromGridLinkStepsHorses() {
    auto w = openWindow();
    ui::RaceGridView* grid = w->grid();
    const int row = 2;
    // Column 2 of the grid holds the horse name cell with its link.
    const QModelIndex index = grid->raceModel()->index(row, 2);
    const QByteArray html = index.data(ui::RaceGridModel::CellHtmlRole).toByteArray();
    // The cell's markup is parsed and placed with the same line sizes the view uses, so the link's
    // bounds match where it is drawn.
    const auto lines = ui::parseCellHtml(std::string_view(html.constData(), html.size()));
    const auto placed = ui::placeCell(lines, grid->visualRect(index), ui::kCellColumnWidth,
                                      ui::kCellLineHeight, 10);
    QPoint target;
    // If the cell has several link pieces, the centre of the last one is clicked.
    for (const ui::PlacedRun& piece : placed)
        if (!piece.run->href.isEmpty())
            target = piece.bounds.center().toPoint();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target);

    ui::HorseDetailWindow* detail = w->horseDetailWindow();
    QVERIFY(detail->isVisible());
    QCOMPARE(detail->objectName(), QStringLiteral("frmSyosai"));
    QCOMPARE(detail->windowTitle(), QStringLiteral("詳細情報"));
    // The window's own background shows where no child covers it (the corner's margin).
    const QImage drawn = detail->grab().toImage();
    // The pixel 2 from the bottom-right corner is where the window's margin shows; its colour is
    // 0xDCE3EC.
    QCOMPARE(drawn.pixelColor(drawn.width() - 2, drawn.height() - 2), QColor(0xDC, 0xE3, 0xEC));
    const int horse = grid->raceModel()->gridRow(row)->horseNumber;
    // currentHorse is zero-based, so horse number h is entry h - 1 in the list.
    QCOMPARE(detail->currentHorse(), horse - 1);
    const RaceView& view = *w->raceView();
    QCOMPARE(detail->horseList()->count(), static_cast<int>(view.rows.size()));
    // Each list item is the horse number padded to two characters, a space, and the horse's name.
    QCOMPARE(detail->horseList()->itemText(0),
             ui::fromCp932(PadLeft("1", 2) + " " + view.evaluation.entries[0].horseName));

    // Each horse shows what the core builds for it, labels and past-run cells alike.
    for (int i : {horse - 1, 0, static_cast<int>(view.rows.size()) - 1}) {
        // The window is checked for the clicked horse, the first horse and the last horse, in that
        // order.
        detail->horseList()->setCurrentIndex(i);
        const HorseDetail expected = BuildHorseDetail(w->raceDay(), view, i);
        const auto texts = ui::horseDetailLabelTexts(expected);
        // Every one of the 39 label texts must match what BuildHorseDetail gives for that horse.
        QCOMPARE(texts.size(), size_t(39)); // every label of the profile and the record
        for (const auto& [name, text] : texts)
            QCOMPARE(detail->labelText(name), ui::fromCp932(*text));
        for (int r = 0; r < kPastRunGridRows; ++r) {
            const PastRunGridRow& expectedRow = expected.rows[static_cast<size_t>(r)];
            // Column 16 (winner or second) holds plain text that the window does not wrap.
            QCOMPARE(detail->pastRuns()->cellHtml(r, 16), expectedRow.cells[16]);
            // Column 1 is compared as a QString, so a failure message shows readable text.
            QCOMPARE(QString::fromStdString(detail->pastRuns()->cellHtml(r, 1)),
                     QString::fromStdString(expectedRow.cells[1]));
        }
    }
    // The picture shows the horse with the most runs.
    int richest = 0, most = -1;
    // The screenshot uses the horse with the most filled past-run rows. The strict > keeps the
    // earlier horse when two have the same count.
    for (int i = 0; i < static_cast<int>(view.rows.size()); ++i) {
        const HorseDetail d = BuildHorseDetail(w->raceDay(), view, i);
        const auto runs = std::count_if(d.rows.begin(), d.rows.end(),
                                        [](const PastRunGridRow& r) { return r.filled; });
        if (runs > most) {
            most = static_cast<int>(runs);
            richest = i;
        }
    }
    // Selecting that horse in the list is what redraws the window before the screenshot.
    detail->horseList()->setCurrentIndex(richest);
    saveShot(detail, QStringLiteral("horse-detail.png"));

    // Another race while the window is shown: the list is refilled on horse 1.
    QVERIFY(w->ShowRace(1));
    // While the detail window is open, showing race 1 refills its list with race 1's runners and
    // selects the first horse.
    QCOMPARE(detail->horseList()->count(), static_cast<int>(w->raceView()->rows.size()));
    QCOMPARE(detail->currentHorse(), 0);
    detail->close();
    QVERIFY(!detail->isVisible());
}

void SecondaryWindowsTest::horseDetailShowsEveryTextWhole() {
    // The widest texts a past run holds, in the last run of the day's first horse: a race name
    // of seven double-byte characters, a course with the longest going, a jockey of four, a pace
    // with both halves, four corners with the straight, a winner's margin and a name of nine.
    QFile file(home_->filePath(QString::fromLatin1(kHorseFileName)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::string bytes = file.readAll().toStdString();
    file.close();
    // Only the first line (the first horse) is rewritten; the CRLF is not part of it.
    std::string line = bytes.substr(0, bytes.find("\r\n"));
    // The record has fixed field positions, so its length must not change; this is checked after
    // all the puts.
    const size_t length = line.size();
    // Every field written here belongs to past run 0 of the record.
    const auto put = [&line](FieldPos field, const std::string& text) {
        test::put(line, PastRun::at(0, field).pos, text);
    };
    put(PastRun::venueCode, "06");
    put(PastRun::raceDate, "20241228");
    put(PastRun::raceName, ui::toCp932(QStringLiteral("アイビスサマー")));
    put(PastRun::jumpFlag, "1");
    put(PastRun::distance, "3000");
    put(PastRun::goingCode, "4");
    put(PastRun::runnerCount, "18");
    put(PastRun::popularity, "18");
    put(PastRun::finishPosition, " 1");
    put(PastRun::margin, "123");
    put(PastRun::timeMinutes, "3");
    put(PastRun::timeSeconds, "21");
    put(PastRun::timeTenths, "4");
    put(PastRun::jockeyName, ui::toCp932(QStringLiteral("ルメール")));
    put(PastRun::weightRuleCode, "02");
    put(PastRun::weightKg, "55");
    put(PastRun::weightTenths, "0");
    put(PastRun::paceCode, "0");
    put(PastRun::earlySeconds, "35");
    put(PastRun::earlyTenths, "5");
    put(PastRun::lateSeconds, "39");
    put(PastRun::lateTenths, "7");
    for (FieldPos corner : {PastRun::corner1, PastRun::corner2, PastRun::corner3, PastRun::corner4})
        put(corner, "18");
    put(PastRun::straightCode, "2");
    put(PastRun::bodyWeight, "512");
    put(PastRun::horseNumber, "18");
    put(PastRun::otherHorseName, ui::toCp932(QStringLiteral("アイウエオカキクケ")));
    // Each value exactly fills its field, so the line keeps its length and the fields after it do
    // not move.
    QCOMPARE(line.size(), length);
    // The edited line replaces the old one in place, and the rest of the file is left as it was.
    bytes.replace(0, length, line);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();

    auto w = openWindow();
    // openHorseDetail(1) opens the window on the first horse, the one whose record was edited.
    w->openHorseDetail(1);
    ui::HorseDetailWindow* detail = w->horseDetailWindow();
    ui::HtmlCellTable* runs = detail->pastRuns();
    QVERIFY(detail->isVisible());
    // Past run 0 shows in the grid's last row, and column 9 holds its jockey. The four-character
    // name appears there as written.
    QCOMPARE(runs->cellHtml(kPastRunGridRows - 1, 9), ui::toCp932(QStringLiteral("ルメール")));
    // Then every horse of every race of the day, on the screen whole.
    for (int race = 0; race < w->raceDay().raceCount; ++race) {
        // Every race is shown in turn, and the detail window follows the shown race.
        QVERIFY(w->ShowRace(race));
        for (int horse = 0; horse < detail->horseList()->count(); ++horse) {
            detail->horseList()->setCurrentIndex(horse);
            // clippedTexts lists the cells whose text does not fit its column. An empty list means
            // every text is shown in full.
            const QStringList clipped = test::clippedTexts(runs, runs->horizontalHeader());
            QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("race %1, horse %2: %3")
                                                       .arg(race)
                                                       .arg(horse + 1)
                                                       .arg(clipped.join(QStringLiteral("; ")))));
        }
    }
    // Even with the widest texts, the window's frame must fit the available screen width and stay
    // within 1366 pixels.
    QVERIFY(w->screen()->availableGeometry().width() >= detail->frameGeometry().width());
    QVERIFY(detail->frameGeometry().width() <= 1366);
}

void SecondaryWindowsTest::chartLegendColoursByRunnerCount() {
    // The view for each runner count is built by hand with names only, which is all the legend
    // needs.
    for (int n : {3, 8, 12, 18}) {
        auto view = std::make_shared<RaceView>();
        view->evaluation.entries.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            view->evaluation.entries[static_cast<size_t>(i)].horseName =
                toCp932("ウマ") + std::to_string(i + 1);
        ui::DevelopmentChartWindow window;
        window.showChart(view, QStringLiteral("title 1"), QStringLiteral("title 2"));
        // RunnerColours depends on the count, so the same index can get a different colour in a
        // different field size; the spot checks below show this for indexes 2, 5 and 13.
        const std::vector<Colour> colours = RunnerColours(n);
        // Legend rows at index n and beyond must be hidden.
        for (int i = 0; i < kLegendRows; ++i) {
            QCOMPARE(window.legendRowVisible(i), i < n);
            if (i < n) {
                QCOMPARE(window.legendColour(i), QColor::fromRgb(colours[static_cast<size_t>(i)]));
                // The name is the horse number right-aligned to width 2, a space, and the name;
                // for example, index 0 gives " 1 ウマ1".
                QCOMPARE(window.legendName(i),
                         QStringLiteral("%1 ウマ%2").arg(i + 1, 2).arg(i + 1));
            }
        }
        // Spot checks straight from the colour table.
        if (n == 3)
            QCOMPARE(window.legendColour(2), QColor(Qt::black));
        if (n == 12)
            QCOMPARE(window.legendColour(5), QColor(0xCC, 0xCC, 0x00));
        if (n == 18)
            QCOMPARE(window.legendColour(13), QColor(0xFF, 0xAA, 0x00));
    }
}

void SecondaryWindowsTest::chartWindowFollowsTheRaceAndKeepsItsSetting() {
    {
        // The first window lives in this block, so it is destroyed before the second window reads
        // the saved settings.
        auto w = openWindow();
        w->showDevelopmentMap();
        QPointer<ui::DevelopmentChartWindow> chart = w->chartWindow();
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(chart->objectName(), QStringLiteral("frmGraph"));
        const int runners = static_cast<int>(w->raceView()->rows.size());
        QVERIFY(chart->legendRowVisible(runners - 1));
        // A legend row just past the last runner is visible only when the field fills every legend
        // row.
        QCOMPARE(chart->legendRowVisible(runners), runners == kLegendRows);
        saveShot(chart, QStringLiteral("development-chart.png"));
        // Race 9 has 18 runners: the legend follows at once.
        QVERIFY(w->ShowRace(9));
        // With 18 runners, every legend row down to index 17 is visible as soon as the race is
        // shown, with no need to reopen the chart.
        QVERIFY(chart->legendRowVisible(17));
        QCOMPARE(chart->legendColour(13), QColor(0xFF, 0xAA, 0x00));
        // The chart prints its titles and legend the same way as the race sheet.
        const QString pdf = home_->filePath(QStringLiteral("chart.pdf"));
        // The chart is printed to a PDF file, and pdftotext below reads its words back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // printTo returns whether the chart was printed.
        QVERIFY(chart->printTo(&printer));
        QProcess text;
        // pdftotext writes the extracted text to standard output because of the "-" argument.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // mid(3) drops the two-character number and its space, so only the horse's name is
        // searched for in the PDF text.
        QVERIFY2(words.contains(chart->legendName(17).mid(3)), qPrintable(words.left(300)));
        QVERIFY(words.contains(QStringLiteral("ZV指数")));
        // The printed chart is converted to a PNG only when a shots folder is given.
        const QString shots = qEnvironmentVariable("ZV_SHOTS");
        if (!shots.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                               QStringLiteral("-singlefile"), pdf,
                               shots + QStringLiteral("/development-chart-print")});
        // A right click on the chart toggles the pattern box.
        QTest::mouseClick(chart->findChild<QWidget*>(QStringLiteral("Chart1")), Qt::RightButton);
        // The right click is delivered to the Chart1 plane and turns the pattern box on.
        QVERIFY(chart->showPattern());
        // The position set here is what the second window must restore.
        chart->move(40, 50);
        chart->close();
        QCoreApplication::processEvents();
        // The QPointer has become null, which shows that closing the chart deleted it; the main
        // window no longer holds a chart window either.
        QVERIFY(!chart);
        QVERIFY(!w->chartWindow());
        // The saved settings record the pattern box and the chart's position.
        w->saveSettings();
    }
    auto again = openWindow();
    again->showDevelopmentMap();
    // The new window's chart opens with the pattern box on, at the saved position.
    QVERIFY(again->chartWindow()->showPattern());
    QCOMPARE(again->chartWindow()->pos(), QPoint(40, 50));
}

void SecondaryWindowsTest::chartPlacesEveryRunner() {
    // Every runner of a race with running styles is a square of its legend colour on the plane:
    // across by its style band, up by its ZV index.
    auto w = openWindow();
    // The chart stays open while every race is shown, so each check reads the chart for the
    // current race.
    w->showDevelopmentMap();
    ui::DevelopmentChartWindow* chart = w->chartWindow();
    QVERIFY(chart && chart->isVisible());
    // Chart1 is the plane the runners are drawn on, and it is grabbed as an image.
    QWidget* plane = chart->findChild<QWidget*>(QStringLiteral("Chart1"));
    QVERIFY(plane);
    // The two running styles are compared as CP932 bytes, the same form the entries hold them in.
    const std::string front = toCp932("逃げ"), rear = toCp932("追込");
    int racesWithStyles = 0;
    for (int race = 0; race < w->raceDay().raceCount; ++race) {
        QVERIFY(w->ShowRace(race));
        const RaceEvaluation& ev = w->raceView()->evaluation;
        const auto styled = std::count_if(ev.entries.begin(), ev.entries.end(),
                                          [](const auto& e) { return !e.runningStyle.empty(); });
        // Races where no runner has a running style are skipped.
        if (styled == 0)
            continue;
        ++racesWithStyles;
        const QList<ui::DevelopmentChartWindow::PlacedRunner> placed = chart->placedRunners();
        QCOMPARE(placed.size(), static_cast<qsizetype>(ev.entries.size()));
        const QImage image = plane->grab().toImage();
        // This is the assumed size of a runner's square. For a 400-pixel-wide plane it is 400 / 40
        // + 2 = 12 pixels.
        const double side = plane->width() / 40.0 + 2;
        // seen counts the runners whose centre pixel could be checked.
        int seen = 0;
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const auto& runner = placed[i];
            const RunnerEvaluation& entry = ev.entries[static_cast<size_t>(i)];
            // Placed runners are listed in entry order, so entry i is horse number i + 1.
            QCOMPARE(runner.horseNumber, static_cast<int>(i + 1));
            QCOMPARE(runner.colour, chart->legendColour(static_cast<int>(i)));
            // Every centre must lie inside the plane.
            QVERIFY(plane->rect().contains(runner.centre.toPoint()));
            // A front-runner stands left of every deep closer; a higher index stands higher.
            for (qsizetype j = 0; j < placed.size(); ++j) {
                const RunnerEvaluation& other = ev.entries[static_cast<size_t>(j)];
                // Every front-runner must stand to the left of every deep closer.
                if (entry.runningStyle == front && other.runningStyle == rear)
                    QVERIFY(runner.centre.x() < placed[j].centre.x());
                // Screen y grows downwards, so a higher ZV index gives a smaller y.
                if (entry.zvIndex > other.zvIndex)
                    QVERIFY(runner.centre.y() < placed[j].centre.y());
            }
            // Its square is drawn there, unless a later square covers that spot.
            const bool covered =
                std::any_of(placed.begin() + i + 1, placed.end(), [&](const auto& later) {
                    // A later runner within one square's side on both axes is drawn over this
                    // spot, so this runner's centre pixel cannot be checked.
                    return std::abs(later.centre.x() - runner.centre.x()) < side &&
                           std::abs(later.centre.y() - runner.centre.y()) < side;
                });
            // A covered runner is skipped and does not count as seen.
            if (covered)
                continue;
            ++seen;
            QCOMPARE(image.pixelColor(runner.centre.toPoint()), runner.colour);
        }
        // At least half of the runners must be checked directly, so the test cannot pass when
        // nearly every square is covered.
        QVERIFY2(seen * 2 >= placed.size(), qPrintable(QStringLiteral("race %1").arg(race)));
        // As a development pattern, each runner is a text mark where its square was.
        chart->setShowPattern(true);
        // The plane is grabbed with the pattern on and then turned back off, so the next race
        // starts in square mode.
        const QImage marks = plane->grab().toImage();
        chart->setShowPattern(false);
        // Around every runner, the 12×12 patch must differ from the square picture, which shows a
        // text mark was drawn there instead.
        for (const auto& runner : placed)
            QVERIFY(marks.copy(QRect(runner.centre.toPoint() - QPoint(6, 6), QSize(12, 12))) !=
                    image.copy(QRect(runner.centre.toPoint() - QPoint(6, 6), QSize(12, 12))));
    }
    // At least ten races of the sample day must have running styles.
    QVERIFY(racesWithStyles >= 10);
    chart->setShowPattern(true);
    saveShot(chart, QStringLiteral("development-chart-pattern.png"));
}

void SecondaryWindowsTest::gapMapFromGapFileLinksBack() {
    auto w = openWindow();
    // The GAP bytes come from the program's own batch, so the map reads a file the program itself
    // would write.
    const std::string gap = gapFileOf(w->raceDay(), folder());
    QVERIFY(!gap.empty());
    // The window decides where its GAP file lives, and the file name is checked against
    // GapFileName for the day's first header.
    const QString path = w->gapFilePath();
    QCOMPARE(QFileInfo(path).fileName(),
             QString::fromStdString(GapFileName(w->raceDay().headers.front())));
    {
        // The inner block closes the file before the map reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gap.data(), static_cast<qint64>(gap.size()));
    }
    w->showGapHorseMap();
    ui::GapMapWindow* map = w->gapMapWindow();
    QVERIFY(map && map->isVisible());
    QCOMPARE(map->objectName(), QStringLiteral("frmGAP"));
    // The expected map is built by the core from the same bytes and the day's date.
    const GapMap expected = BuildGapMap(gap, w->raceDay().headers.front().dateText);
    QCOMPARE(map->windowTitle(), ui::fromCp932(expected.caption));
    // The window's height comes from the map that was built.
    QCOMPARE(map->height(), expected.windowHeight);
    // The columns hold every venue, race and horse name whole, never narrower than before.
    ui::HtmlCellTable* grid = map->grid();
    // No venue, race or horse text may be clipped, and the window may be no narrower than its
    // fixed width or the total width of its columns.
    QCOMPARE(test::clippedTexts(grid, grid->horizontalHeader()), QStringList());
    // The window's width must be at least its fixed width kWidth, whatever the length of the
    // texts.
    QVERIFY(map->width() >= ui::GapMapWindow::kWidth);
    QVERIFY(map->width() >= grid->horizontalHeader()->length());
    QCOMPARE(grid->rowCount(), static_cast<int>(expected.rows.size()));
    for (int r = 0; r < grid->rowCount(); ++r)
        QCOMPARE(QString::fromStdString(grid->cellHtml(r, 2)),
                 QString::fromStdString(expected.rows[static_cast<size_t>(r)].horse));
    // The export button writes win and place bets on the listed horses.
    QVERIFY(map->exportButton()->isEnabled());
    // The save-file hook collects the proposed name and answers with this path, so no dialog
    // opens.
    const QString tickets = home_->filePath(QStringLiteral("gap-tickets.kmi"));
    QStringList proposed;
    // Each proposed file name is recorded here so it can be checked after the click.
    w->prompts.saveFile = [&](QWidget*, const ui::FileRequest& request) {
        proposed << request.proposedName;
        return tickets;
    };
    // A click on the export button asks for a file and then writes the tickets to the answered
    // path.
    QTest::mouseClick(map->exportButton(), Qt::LeftButton);
    // The proposed name comes from GapTicketFileName for the map's date.
    QCOMPARE(proposed, QStringList{QString::fromStdString(GapTicketFileName(expected.yyyymmdd))});
    // The file holds exactly the core's ticket lines, joined.
    QCOMPARE(readAll(tickets).toStdString(),
             JoinLines(MakeGapTickets(expected.rows, w->raceDay(), expected.yyyymmdd).lines));
    saveShot(map, QStringLiteral("gap-map.png"));

    // The race link of the last row shows its race; its horse link opens the detail window.
    const int last = grid->rowCount() - 1;
    // The horse cell's link target is the text between its first pair of double quotes.
    const std::string& horseCell = expected.rows[static_cast<size_t>(last)].horse;
    const size_t targetStart = horseCell.find('"') + 1;
    // GapLinkTarget reads that target as a link in column 2 and gives the race and horse number
    // the click should lead to.
    const std::optional<GapLink> link = GapLinkTarget(
        2, horseCell.substr(targetStart, horseCell.find('"', targetStart) - targetStart));
    QVERIFY(link && link->horseNumber);
    // The grid is scrolled so the last row is on screen before its link is searched for.
    grid->scrollToBottom();
    const QPoint race = linkPoint(grid, last, 1);
    QVERIFY(!race.isNull());
    // Race 0 is shown before each click, so a change to the link's race proves the click had an
    // effect.
    QVERIFY(w->ShowRace(0));
    // Column 1 holds the race link.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, race);
    QCOMPARE(w->currentRace(), link->race);
    QVERIFY(w->ShowRace(0));
    // Column 2 holds the horse link. It shows the race and also opens the detail window on that
    // horse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, linkPoint(grid, last, 2));
    QCOMPARE(w->currentRace(), link->race);
    QVERIFY(w->horseDetailWindow()->isVisible());
    // The horse number in the link is 1-based, while currentHorse is 0-based.
    QCOMPARE(w->horseDetailWindow()->currentHorse(), *link->horseNumber - 1);

    // Opening the map again reloads it in the same window.
    w->showGapHorseMap();
    // A second request reuses the open map window instead of creating a new one.
    QCOMPARE(w->gapMapWindow(), map);
}

void SecondaryWindowsTest::gapMapWithoutFileAsksAndReportsClearly() {
    auto w = openWindow();
    QStringList questions;
    bool answer = false;
    // The prompt answers Yes only when answer is set and Yes is among the offered buttons;
    // otherwise it answers Cancel.
    w->prompts.ask = [&](QWidget*, const QString& question, QMessageBox::StandardButtons buttons) {
        questions << question;
        // A Yes/Cancel question.
        return answer && buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                            : QMessageBox::Cancel;
    };
    // The GAP file does not exist yet, so asking for the map raises the question exactly once.
    w->showGapHorseMap();
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.front().endsWith(
        QStringLiteral("日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？")));
    // When Cancel is answered, no map window is created.
    QVERIFY(!w->gapMapWindow());
    // Yes: the race-day batch makes the file and the map opens on it.
    answer = true;
    // With answer set to true, the same request now runs the batch.
    w->showGapHorseMap();
    // The program's own batch, under the progress window, makes the file the map opens.
    QVERIFY(test::longRunsEnd(*w));
    // The map opens only after the batch has finished, and the main window stays visible
    // throughout.
    QVERIFY(w->gapMapWindow());
    QVERIFY(w->isVisible());
    QVERIFY(QFileInfo::exists(w->gapFilePath()));
    // The file the batch made is read back, and the map's row count is checked against what the
    // core builds from it.
    const GapMap made =
        BuildGapMap(readAll(w->gapFilePath()).toStdString(), w->raceDay().headers.front().dateText);
    QCOMPARE(w->gapMapWindow()->grid()->rowCount(), static_cast<int>(made.rows.size()));
    QVERIFY(made.rows.size() >= 3);
    w->gapMapWindow()->close();
    QCoreApplication::processEvents();
    // The GAP file is removed so that the next request asks again and runs the stub batch below.
    QFile::remove(w->gapFilePath());
    // A file with a malformed line: the line is named, never a crash.
    w->runBatch = [](const QString& path, const std::function<void()>& then) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("broken\r\n") +
                       ui::toCp932(QStringLiteral(",,11 ウマ,0\r\n")).c_str());
        file.close();
        then();
    };
    w->showGapHorseMap();
    QVERIFY(w->gapMapWindow());
    // The malformed line still leaves two rows in the grid.
    QCOMPARE(w->gapMapWindow()->grid()->rowCount(), 2);
    QCOMPARE(reports_.size(), 1);
    QVERIFY(reports_.front().contains(QStringLiteral("1 行目")));
    // The report was expected, so it is cleared; otherwise cleanup would fail the slot.
    reports_.clear();
    // An empty file: only the header row and a height of 115.
    QFile(w->gapFilePath()).resize(0);
    // The file exists even though it is empty, so no question is asked and the map reloads from
    // it.
    w->showGapHorseMap();
    QCOMPARE(w->gapMapWindow()->grid()->rowCount(), 0);
    // With no rows, only the header row is shown, and the window is 115 pixels high.
    QCOMPARE(w->gapMapWindow()->height(), 115);
}

void SecondaryWindowsTest::printRaceToPdf() {
    auto w = openWindow();
    const QString pdf = home_->filePath(QStringLiteral("race0.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // paintRaceSheet draws the shown race, race 0, straight into the PDF printer without any
    // dialog.
    QVERIFY(w->paintRaceSheet(&printer));
    const QStringList heading = w->printHeading();
    const RaceHeader& header = w->raceDay().headers.front();
    QCOMPARE(heading.value(0), ui::fromCp932(header.titleLine1));
    QCOMPARE(heading.value(1), ui::fromCp932(header.titleLine2));

    QProcess text;
    // With -layout, pdftotext keeps the words in their printed positions and pads between them
    // with spaces.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // Spaces are removed from both sides, so the layout's padding cannot split a heading match.
    const auto squeeze = [](QString s) { return s.remove(QLatin1Char(' ')); };
    QVERIFY2(squeeze(words).contains(squeeze(heading.value(0))), qPrintable(words.left(300)));
    QVERIFY(squeeze(words).contains(squeeze(heading.value(1))));
    // The pattern label is only expected when the race shows marks.
    if (w->raceView()->evaluation.marksShown)
        QVERIFY(words.contains(QStringLiteral("パターン⇒")));

    const QString png = home_->filePath(QStringLiteral("race0-page"));
    QProcess toPng;
    // pdftoppm renders only page 1, at 60 dpi, and -singlefile makes it write just png + ".png".
    toPng.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    QVERIFY(toPng.waitForFinished(20000));
    // A null image means the page was not rendered.
    QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // The heading's band at the top holds dark text pixels.
    int dark = 0;
    // Dark pixels are counted in the top eighth of the page, where the heading is printed.
    for (int y = 0; y < page.height() / 8; ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    // More than 50 dark pixels shows that the heading was drawn.
    QVERIFY(dark > 50);
    const QString shots = qEnvironmentVariable("ZV_SHOTS");
    if (!shots.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so an older copy is removed first.
        QFile::remove(shots + QStringLiteral("/race0-print-page1.png"));
        QFile::copy(png + QStringLiteral(".png"), shots + QStringLiteral("/race0-print-page1.png"));
    }
}

void SecondaryWindowsTest::printWithoutPrinterAsksOnceAndKeepsPicksInMargins() {
    // With a printer installed the print goes through a preview, so this path cannot be tested.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed: the print goes through the preview");
    auto w = openWindow();
    // A race whose heading carries the three pick columns (馬連, 3連複, 3連単).
    int race = -1;
    // The search stops at the first race whose heading mentions 3連単 picks.
    for (int r = 0; r < w->raceDay().raceCount && race < 0; ++r)
        if (w->ShowRace(r) &&
            w->printHeading().join(QLatin1Char('\n')).contains(QStringLiteral("3連単")))
            race = r;
    // The loop leaves that race shown, so printRace prints it.
    QVERIFY2(race >= 0, "the sample day has a race with 3連単 picks");
    // The real dialog, answered with a name typed without an extension; any other dialog that
    // comes up (the print dialog asking for the output file again) is counted and closed.
    int fileDialogs = 0;
    // The class names of any other modal dialogs are recorded, so an unexpected dialog shows up in
    // the failure message.
    QStringList otherDialogs;
    // printRace runs its own modal loop. The timer keeps firing inside that loop, which is how the
    // dialog gets answered.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // A tick with no modal widget open does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++fileDialogs;
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            // Typed into the name field: selectFile() can lose the name while the dialog's
            // folder model is still loading on a busy machine.
            dialog->setDirectory(home_->path());
            // fileNameEdit is the name field of Qt's own file dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The name is typed without an extension, so the program must add .pdf itself.
            name->setText(QStringLiteral("race sheet"));
            static_cast<QDialog*>(dialog)->accept(); // the Save button
        } else {
            // Any other modal is recorded and closed, so the print cannot block.
            otherDialogs << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    // The timer polls every 20 milliseconds.
    answer.start(20);
    // printRace returns only after the dialog has been answered and the sheet written.
    w->printRace();
    answer.stop();
    // Exactly one file dialog must appear, and no other.
    QCOMPARE(fileDialogs, 1);
    QCOMPARE(otherDialogs, QStringList());
    const QString pdf = home_->filePath(QStringLiteral("race sheet.pdf"));
    QVERIFY(QFileInfo::exists(pdf));
    // No file is written under the bare name without the extension.
    QVERIFY(!QFileInfo::exists(home_->filePath(QStringLiteral("race sheet"))));
    // A name given without the dialog's help gets the extension all the same.
    struct Name {
        // The name as given to withPdfSuffix.
        const char* given;
        const char* written;
    } names[] = {{"/tmp/a/sheet", "/tmp/a/sheet.pdf"},
                 {"/tmp/a.b/sheet", "/tmp/a.b/sheet.pdf"},
                 {"/tmp/a/sheet.pdf", "/tmp/a/sheet.pdf"},
                 {"/tmp/a/sheet.PDF", "/tmp/a/sheet.PDF"},
                 {"", ""}};
    // .pdf is added when the name lacks it. A dot in a folder name ("a.b") does not count as an
    // extension, an upper-case .PDF is kept as it is, and an empty name stays empty.
    for (const Name& name : names)
        QCOMPARE(ui::withPdfSuffix(QString::fromUtf8(name.given)), QString::fromUtf8(name.written));
    // The status bar names the written file in the platform's native path form.
    QVERIFY(w->statusBar()->currentMessage().contains(QDir::toNativeSeparators(pdf)));

    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    // The printable area of the printer the command uses, less the sheet's side margins of 50
    // screen pixels (37.5 points).
    QPrinter probe(QPrinter::HighResolution);
    // A fresh PDF printer gives the same page layout the print used, in points.
    probe.setOutputFormat(QPrinter::PdfFormat);
    // paintRectPoints is the printable area inside the page margins.
    const QRectF printable = probe.pageLayout().paintRectPoints();
    // Every word must start no further left than this, allowing 1 point of slack.
    const double left = printable.left() + 37.5;
    const double right = printable.right() - 37.5;
    // Each word element from -bbox gives xMin and xMax in points, and the word itself in capture
    // 3.
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                       "yMax=\"[0-9.]+\">([^<]*)</word>"));
    int words = 0;
    QStringList trifecta;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        ++words;
        const double xMin = m.captured(1).toDouble();
        const double xMax = m.captured(2).toDouble();
        // Every word on page 1, the 3連単 picks included, must lie between the two margins within 1
        // point.
        QVERIFY2(xMin >= left - 1 && xMax <= right + 1,
                 qPrintable(QStringLiteral("%1 at %2..%3, margins %4..%5")
                                .arg(m.captured(3))
                                .arg(xMin)
                                .arg(xMax)
                                .arg(left)
                                .arg(right)));
        // The trifecta pick heading is gathered so that its presence can be checked.
        if (m.captured(3).contains(QStringLiteral("3連単")))
            trifecta << m.captured(3);
    }
    // More than 50 words shows the page was not empty.
    QVERIFY(words > 50);
    QVERIFY2(!trifecta.isEmpty(), qPrintable(html.left(2000)));
}

// Race 1 of the day moved to venue 48, whose name is four blanks: its GAP horses follow race 0's
// in the file with a blank venue cell, and must not be bet on at race 0's venue.
void SecondaryWindowsTest::gapExportNamesHorsesLeftOut() {
    // The four files are rewritten before the window opens, so it loads race 1 under venue 48.
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName, kOddsFileName}) {
        QFile file(home_->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The key now starts with 48 instead of 06, wherever it appears in the file.
        bytes.replace("0620050103022005070901", "4820050103022005070901");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    auto w = openWindow();
    // The window resolves venue 48's name to four blanks.
    QVERIFY(w->raceDay().headers[1].venueName == "    ");
    {
        QFile file(w->gapFilePath());
        // The GAP file's folder is created first, because it may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There are three GAP horses. The second line's venue cell is four blanks, and the third
        // line leaves venue and race empty, following the line above it.
        const std::string gap = toCp932("福島, 1R 未勝利, 3 ホシノカゼ,0\r\n"
                                        "    , 2R C3, 5 ツキノカゼ,1\r\n"
                                        ",,7 ハナノカゼ,1\r\n");
        file.write(gap.data(), static_cast<qint64>(gap.size()));
    }
    // The map loads the hand-written file; no question is asked, because the file exists.
    w->showGapHorseMap();
    const QString tickets = home_->filePath(QStringLiteral("gap.kmi"));
    // The hook answers the save request with a fixed path.
    w->prompts.saveFile = [&](QWidget*, const ui::FileRequest&) { return tickets; };
    QTest::mouseClick(w->gapMapWindow()->exportButton(), Qt::LeftButton);
    // Only the horse at venue 06 is written, as two ticket lines.
    QCOMPARE(readAll(tickets), QByteArray("0620050709010030000\r\n0620050709011030000\r\n"));
    // A single report counts the three GAP horses, says one was written, and names each of the two
    // left out by venue code 48, race and horse.
    QCOMPARE(reports_, QStringList{QStringLiteral(
                           "GAP馬3頭のうち1頭を書き出しました。\r\n次の2頭は買い目ファイルの場"
                           "コードがないため書き出していません: 場コード48 2R 5 ツキノカゼ、"
                           "場コード48 2R 7 ハナノカゼ")});
    // The report was expected, so it is cleared for cleanup.
    reports_.clear();
}

void SecondaryWindowsTest::userOddsRoundTrip() {
    int race = -1;
    std::vector<int> entered;
    QString section;
    {
        // The first window lives in this block, so the second one reads what it left in the
        // settings and the user odds file.
        auto w = openWindow();
        QVERIFY(!w->userOddsMode());
        // The window starts with the mode off; the toggle is the same command as Ctrl+R.
        w->toggleUserOddsMode(); // Ctrl+R
        QVERIFY(w->userOddsMode());
        race = 0;
        QVERIFY(w->raceView()->evaluation.marksShown);
        ui::RaceGridView* grid = w->grid();
        const int n = grid->raceModel()->rowCount();
        // Horse h gets rank n + 1 - h, chosen row by row from the drop-down.
        for (int row = 0; row < n; ++row) {
            // Clicking column 6 of a row opens the rank drop-down for that row.
            const QModelIndex cell = grid->raceModel()->index(row, 6);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(cell).center());
            QVERIFY(w->userOddsList()->isVisible());
            // The list holds n ranks after an entry at index 0, and entry 1 is "1位", so index k
            // picks rank k.
            QCOMPARE(w->userOddsList()->count(), n + 1);
            QCOMPARE(w->userOddsList()->itemText(1), QStringLiteral("1位"));
            const int horse = grid->raceModel()->gridRow(row)->horseNumber;
            // Emitting activated acts as if rank n + 1 - h were picked; with 8 runners, horse 1
            // gets 8 and horse 8 gets 1.
            emit w->userOddsList()->activated(n + 1 - horse);
            QVERIFY(!w->userOddsList()->isVisible());
        }
        // entered is indexed by horse number minus one, the order the stored section uses.
        for (int h = 1; h <= n; ++h)
            entered.push_back(n + 1 - h);
        const RaceHeader& header = w->raceDay().headers.front();
        section = ui::fromCp932(UserOddsSectionName(header));
        // The file is written as soon as the last row has a rank.
        const QByteArray bytes = readAll(w->userOddsFilePath());
        QCOMPARE(QFileInfo(w->userOddsFilePath()).fileName(),
                 QString::fromStdString(UserOddsFileName(header.dateText)));
        // The file holds just this race's section, written on an empty text.
        QCOMPARE(bytes.toStdString(),
                 WriteUserOddsSection("", UserOddsSectionName(header), entered));
        // The entered ranks become each row's sort rank.
        for (const GridRow& row : w->raceView()->rows)
            QCOMPARE(row.sortRow.oddsRank, n + 1 - row.horseNumber);
        // The window is closed before the block ends.
        w->close();
    }
    // After a restart the mode is on and the stored ranks are the race's odds ranks again.
    auto w = openWindow();
    // On the restart, user odds mode is on.
    QVERIFY(w->userOddsMode());
    // The expected view is the delivered race with the stored ranks applied by UserOddsEntryView.
    RaceViewOptions options;
    options.programFolder = folder();
    auto expected = BuildRaceView(w->raceDay(), race, options);
    QVERIFY(expected.has_value());
    *expected = UserOddsEntryView(w->raceDay(), *expected, entered);
    const RaceView& view = *w->raceView();
    // Cells 6, 9 and 11 are the columns the ranks change.
    for (size_t i = 0; i < entered.size(); ++i) {
        QCOMPARE(view.evaluation.entries[i].oddsRank, entered[i]);
        QCOMPARE(view.rows[i].cells[6], expected->rows[i].cells[6]);
        QCOMPARE(view.rows[i].cells[9], expected->rows[i].cells[9]);
        QCOMPARE(view.rows[i].cells[11], expected->rows[i].cells[11]);
    }
    QCOMPARE(view.evaluation.marksShown, expected->evaluation.marksShown);
    QCOMPARE(view.picks.quinella, expected->picks.quinella);
    // N10 is the menu action for the mode, and it reflects the mode's state.
    QCOMPARE(w->findChild<QAction*>(QStringLiteral("N10"))->isChecked(), true);
    // The mode off: the delivered odds ranks come back with the next showing.
    w->toggleUserOddsMode();
    // Turning the mode off takes effect at the next showing of the race.
    QVERIFY(w->ShowRace(0));
    auto delivered = BuildRaceView(w->raceDay(), 0, options);
    // With the mode off, the first horse's rank is the delivered one again.
    QCOMPARE(w->raceView()->evaluation.entries[0].oddsRank,
             delivered->evaluation.entries[0].oddsRank);
}

namespace {

// The marks in the grid, the pattern, the picks panel and the picks detail window all tell the
// shown view's one evaluation.
void checkMarksAndPicksAgree(MainWindow* w) {
    // Every check reads the same view the window holds, so a part that kept an older evaluation
    // would not match.
    const RaceView& view = *w->raceView();
    const RaceEvaluation& ev = view.evaluation;
    ui::RaceGridModel* model = w->grid()->raceModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const GridRow* row = model->gridRow(r);
        // MarkPosition gives 0 for an unmarked horse; a marked horse's position picks its mark
        // text.
        const int position = MarkPosition(ev, row->horseNumber);
        // Column 11 is empty exactly when the horse has no mark.
        QCOMPARE(row->cells[11].empty(), position == 0);
        if (position > 0)
            QVERIFY(row->cells[11].find(MarkText(position)) != std::string::npos);
    }
    // The marks count as shown when the first marked-horse slot is non-zero.
    QCOMPARE(ev.marksShown, ev.markedHorses[0] != 0);
    // Pattern image i is on only when marks are shown and the pattern's value is i + 1, so at most
    // one of the four is lit.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w->patternImageOn(i), ev.marksShown && static_cast<int>(ev.pattern) == i + 1);
    // lblKai0 heads the picks panel and shows only while marks are shown.
    QCOMPARE(!w->label(QStringLiteral("lblKai0"))->isHidden(), ev.marksShown);
    // The panel labels are compared with the view's panel whenever one exists.
    if (view.panel) {
        QCOMPARE(w->label(QStringLiteral("lblKai0"))->text(),
                 ui::fromCp932(view.panel->quinella.heading));
        QCOMPARE(w->label(QStringLiteral("lblKai7"))->text(),
                 ui::fromCp932(view.panel->trio.second));
    }
    // The picks detail window shows exactly the view's picks lines.
    QCOMPARE(w->picksDetailWindow()->lines(), view.picksDetail);
    // Finding a digit in the text shows it names horse numbers, not just headings.
    const auto hasDigit = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    };
    if (ev.marksShown) {
        // The panel and the picks window name horses, not headings alone.
        QVERIFY(hasDigit(w->label(QStringLiteral("lblKai1"))->text() +
                         w->label(QStringLiteral("lblKai2"))->text()));
        // A picks list with marks runs longer than three lines.
        QVERIFY(w->picksDetailWindow()->lines().size() > 3);
    } else {
        // Without marks there is no panel, and the picks window holds a single line saying the
        // race has no picks.
        QVERIFY(!view.panel);
        QCOMPARE(w->picksDetailWindow()->lines(),
                 std::vector<std::string>{toCp932("このレースの買い目はありません")});
    }
}

} // namespace

// The slot runs once with the odds file and once without it.
void SecondaryWindowsTest::userOddsEntryAgreesAndRestores_data() {
    QTest::addColumn<bool>("withOdds");
    // In this row the delivered race has odds and shows marks.
    QTest::newRow("race with odds") << true;
    // In this row the odds file is deleted before the window opens, so the delivered race has
    // neither odds nor marks.
    QTest::newRow("race without odds") << false;
}

void SecondaryWindowsTest::userOddsEntryAgreesAndRestores() {
    QFETCH(bool, withOdds);
    // Removing the odds file must succeed, or the row would test nothing new.
    if (!withOdds)
        QVERIFY(QFile::remove(home_->filePath(QString::fromLatin1(kOddsFileName))));
    // The picks detail window is opened first, so checkMarksAndPicksAgree can follow it through
    // every entry.
    auto w = openWindow();
    w->openPicksDetail();
    // The status label for the mode stays hidden while the mode is off.
    QLabel* status = w->findChild<QLabel*>(QStringLiteral("staUserOddsMode"));
    QVERIFY(status && status->isHidden());
    // The toggle also checks tool button 6.
    w->toggleUserOddsMode(); // Ctrl+R
    QVERIFY(w->toolButton(6)->isChecked());
    // The pictures inside their rounded corners, where nothing of the band shows through.
    const auto inner = [](const QPixmap& picture) {
        // Both images are converted to RGB32 and cropped 4 pixels on each side, so the two
        // pictures compare pixel for pixel without the rounded corners.
        return picture.toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(picture.rect().adjusted(4, 4, -4, -4));
    };
    // This is the button's picture for a given face, cropped the same way.
    const auto face = [&](ui::ButtonFace f) { return inner(ui::toolButtonPicture(6, f)); };
    // This is what button 6 actually draws on screen, cropped the same way.
    const auto drawn = [&] { return inner(w->toolButton(6)->grab()); };
    // The pressed and normal faces must differ, or the next comparison would prove nothing.
    QVERIFY(face(ui::ButtonFace::Pressed) != face(ui::ButtonFace::Normal));
    QCOMPARE(drawn(), face(ui::ButtonFace::Pressed));
    // The menu action N10 follows the button.
    QVERIFY(w->findChild<QAction*>(QStringLiteral("N10"))->isChecked());
    QVERIFY(!status->isHidden());
    QVERIFY(status->text().startsWith(QStringLiteral("人気手入力モード")));

    // The delivered view is built from the data set without any user ranks.
    RaceViewOptions options;
    options.programFolder = folder();
    const auto delivered = BuildRaceView(w->raceDay(), 0, options);
    QVERIFY(delivered.has_value());
    // Odds and marks follow the row's withOdds setting.
    QCOMPARE(delivered->evaluation.oddsAvailable, withOdds);
    QCOMPARE(delivered->evaluation.marksShown, withOdds);
    const RaceHeader& header = w->raceDay().headers.front();
    const QString path = w->userOddsFilePath();
    ui::RaceGridView* grid = w->grid();
    ui::RaceGridModel* model = grid->raceModel();
    const int n = model->rowCount();
    // entered is indexed by horse number minus one and starts at 0 for every horse.
    std::vector<int> entered(static_cast<size_t>(n), 0);
    // The chosen rank is recorded for the row's horse. Choice 0 clears the rank and is stored as
    // kClearedRank.
    const auto choose = [&](int row, int choice) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model->index(row, 6)).center());
        QVERIFY(w->userOddsList()->isVisible());
        emit w->userOddsList()->activated(choice);
        entered[static_cast<size_t>(model->gridRow(row)->horseNumber - 1)] =
            choice == 0 ? kClearedRank : choice;
    };
    // The grid shows what the entry view of the delivered race and the entered ranks is.
    const auto checkGrid = [&](const std::vector<int>& ranks) {
        // Rows are matched by horse number, so the check holds in whatever order the grid shows
        // them.
        const RaceView expected = UserOddsEntryView(w->raceDay(), *delivered, ranks);
        for (int r = 0; r < n; ++r) {
            const GridRow* row = model->gridRow(r);
            // The expected row is found by horse number, not by grid position.
            const GridRow& want = expected.rows[static_cast<size_t>(row->horseNumber - 1)];
            QCOMPARE(row->cells[6], want.cells[6]);
            QCOMPARE(row->cells[9], want.cells[9]);
            QCOMPARE(row->cells[10], want.cells[10]);
            QCOMPARE(row->cells[11], want.cells[11]);
            QCOMPARE(row->sortRow.oddsRank, want.sortRow.oddsRank);
        }
        // The evaluation's marked horses must match the entry view for the current ranks.
        QCOMPARE(w->raceView()->evaluation.markedHorses, expected.evaluation.markedHorses);
    };

    // Horse h gets rank n + 1 - h, row by row; the first row is cleared once on the way.
    for (int row = 0; row < n; ++row) {
        // Each row gets rank n + 1 - h, row by row.
        choose(row, n + 1 - model->gridRow(row)->horseNumber);
        // After the second row, the first row is cleared and entered again. Its cell empties, and
        // no file is written while any rank is missing.
        if (row == 1) {
            choose(0, 0);
            QCOMPARE(model->gridRow(0)->cells[6], std::string());
            checkGrid(entered);
            QVERIFY(!QFileInfo::exists(path));
            choose(0, n + 1 - model->gridRow(0)->horseNumber);
        }
        // The file appears only after the last row has a rank.
        const bool complete = row == n - 1;
        // Nothing is stored, nor a rank applied, before every row has one.
        QCOMPARE(QFileInfo::exists(path), complete);
        // Until every rank is in, the marks and ranks stay the delivered ones.
        if (!complete) {
            QCOMPARE(w->raceView()->evaluation.markedHorses, delivered->evaluation.markedHorses);
            QCOMPARE(w->raceView()->evaluation.entries[0].oddsRank,
                     delivered->evaluation.entries[0].oddsRank);
        }
        // After each choice the grid matches the entry view, and the marks and picks agree with
        // each other.
        checkGrid(entered);
        checkMarksAndPicksAgree(w.get());
    }
    // The file holds the full set of entered ranks.
    QCOMPARE(readAll(path).toStdString(),
             WriteUserOddsSection("", UserOddsSectionName(header), entered));
    // Each horse's odds rank is now the rank entered for it.
    for (size_t h = 0; h < entered.size(); ++h)
        QCOMPARE(w->raceView()->evaluation.entries[h].oddsRank, entered[h]);
    // The ranks, not the delivered odds, now make the marks: the public's reversed order moves
    // them, and a race without odds gets marks of its own.
    QVERIFY(w->raceView()->evaluation.marksShown);
    // With reversed ranks the marks differ from the delivered ones; a race without odds gets marks
    // only from the entered ranks.
    QVERIFY(w->raceView()->evaluation.markedHorses != delivered->evaluation.markedHorses);
    // The screenshot is taken only in the race with odds.
    if (withOdds)
        saveShot(w.get(), QStringLiteral("user-odds-mode.png"));

    // Shown again in the mode: the stored ranks come back with marks and picks.
    QVERIFY(w->ShowRace(1));
    // Race 1 and then race 0 are shown, so race 0 is built again from the stored file.
    QVERIFY(w->ShowRace(0));
    // Race 0 is shown again with the stored ranks.
    checkGrid(entered);
    // RankFromCell reads each rank back from the cell's text.
    for (int r = 0; r < n; ++r)
        QCOMPARE(RankFromCell(model->gridRow(r)->cells[6]), n + 1 - model->gridRow(r)->horseNumber);
    // Marks and picks still agree after the race is built again from the stored file.
    checkMarksAndPicksAgree(w.get());

    // Leaving the mode gives the data set's ranks and cells back at once.
    w->toggleUserOddsMode();
    // Leaving the mode unchecks button 6, restores the normal face and hides the status label.
    QVERIFY(!w->toolButton(6)->isChecked());
    QCOMPARE(drawn(), face(ui::ButtonFace::Normal));
    QVERIFY(status->isHidden());
    // All ranks at 0 give the entry view with no user ranks, which is the delivered grid.
    checkGrid(std::vector<int>(static_cast<size_t>(n), 0));
    for (int r = 0; r < n; ++r) {
        const GridRow* row = model->gridRow(r);
        QCOMPARE(row->cells[6],
                 delivered->rows[static_cast<size_t>(row->horseNumber - 1)].cells[6]);
    }
    // The picks list is the delivered one again.
    QCOMPARE(w->raceView()->picksDetail, delivered->picksDetail);
    checkMarksAndPicksAgree(w.get());
    // Leaving the mode does not change the stored file.
    QCOMPARE(readAll(path).toStdString(),
             WriteUserOddsSection("", UserOddsSectionName(header), entered));
}

// The settings turn the mode on before the window opens, so the bad file is read while the window
// starts up.
void SecondaryWindowsTest::badUserOddsFileKeepsDeliveredRanks() {
    {
        // This settings object writes its file at the end of this block, before the window opens.
        QSettings settings(store_->filePath(QStringLiteral("zv.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("frmMain/UserOddsMode"), 1);
    }
    RaceDay day;
    // The day is loaded only to get the first header's date and section name.
    QVERIFY(LoadDataSet(day, folder()).has_value());
    const RaceHeader& header = day.headers.front();
    // The file is placed under UserOdds in the data folder, named by the date.
    QDir(home_->path()).mkpath(QStringLiteral("UserOdds"));
    QFile file(home_->filePath(QStringLiteral("UserOdds/") +
                               QString::fromStdString(UserOddsFileName(header.dateText))));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only two ranks are written, fewer than the race's runners.
    const std::string bad = WriteUserOddsSection("", UserOddsSectionName(header), {1, 2});
    file.write(bad.data(), static_cast<qint64>(bad.size()));
    file.close();

    auto w = openWindow();
    // Exactly one report is made at start-up, saying the number of ranks does not match the number
    // of runners.
    QCOMPARE(reports_.size(), 1);
    QVERIFY(reports_.front().contains(QStringLiteral("人気の数が出走頭数と合いません")));
    // The expected report is cleared so that cleanup passes.
    reports_.clear();
    RaceViewOptions options;
    options.programFolder = folder();
    // Every horse keeps its delivered odds rank.
    auto delivered = BuildRaceView(w->raceDay(), 0, options);
    for (size_t i = 0; i < delivered->rows.size(); ++i)
        QCOMPARE(w->raceView()->evaluation.entries[i].oddsRank,
                 delivered->evaluation.entries[i].oddsRank);
}

void SecondaryWindowsTest::newsletterPages() {
    {
        auto w = openWindow();
        // Without developer mode, the newsletter command is disabled.
        QVERIFY(!w->commandShortcut(CommandId::NewsletterHtml)->isEnabled());
    }
    // options() reads this flag when the next window is opened.
    developer_ = true;
    auto w = openWindow();
    // With developer mode on, the newsletter command is enabled.
    QVERIFY(w->commandShortcut(CommandId::NewsletterHtml)->isEnabled());
    QTemporaryDir out;
    // An empty string returned here means no error.
    QCOMPARE(w->writeNewsletter(out.path()), QString());
    std::vector<RaceHeader> headers = w->raceDay().headers;
    // The pages are listed from the day's headers; the sample day gives at least two.
    const std::vector<NewsletterPage> pages = NewsletterPages(headers);
    QVERIFY(pages.size() >= 2);
    RaceViewOptions options;
    options.programFolder = folder();
    // Each page's file must equal the HTML the core builds from that page's race.
    for (const NewsletterPage& page : pages) {
        auto view = BuildRaceView(w->raceDay(), page.raceIndex, options);
        // Each page file is named by NewsletterFileName and must hold exactly the core's HTML.
        QCOMPARE(
            readAll(out.filePath(QString::fromStdString(NewsletterFileName(page)))).toStdString(),
            NewsletterHtml(page.shortDescription, NewsletterRows(*view)));
    }
    // Both a1.html and b1.html must exist among the written pages.
    QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("a1.html"))));
    QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("b1.html"))));
}

QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
