// The main window over a damaged day: a race that cannot be shown never leaves another race's
// grid under its header. The grid goes empty and the status bar says why; the next race that can
// be shown brings everything back.
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "sample/SampleDay.h"
#include "ui/QtText.h"
#include "ui/RaceGridModel.h"
#include "ui/RaceGridView.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;
using namespace zv::app;

// A single slot drives a real MainWindow over a day in which one header record carries an
// impossible date.
class RaceThatCannotBeShownTest : public QObject {
    Q_OBJECT
private slots:
    void gridIsClearedAndTheStatusBarSaysWhy();
};

// The test steps through a race that shows, the broken race, and the next race that shows.
void RaceThatCannotBeShownTest::gridIsClearedAndTheStatusBarSaysWhy() {
    // The data set goes in one temporary folder and the settings file in another, so nothing is
    // read from or written outside them.
    QTemporaryDir home, store;
    std::string error;
    // The sample day is generated into home, which gives a full data set to damage afterwards.
    QVERIFY(WriteSampleDay(ui::toCp932(home.path()), 7, error));
    RaceDay day;
    QVERIFY(LoadDataSet(day, ui::toCp932(home.path()))->loaded);
    // More than five races are needed, so that races 4, 5 and 6 all exist.
    QVERIFY(day.raceCount > 5);
    // Race 5's date is no date; the races around it are whole.
    std::string headers;
    // The header file is rebuilt from the loaded header lines, changing only race 5's date field.
    for (int r = 0; r < day.raceCount; ++r) {
        // HeaderRecord positions are 1-based, while std::string::replace counts from 0, hence the
        // pos - 1 below.
        std::string line(day.headerLines[static_cast<size_t>(r)]);
        // "20061332" has month 13 and day 32, so the date check must reject it.
        if (r == 5)
            line.replace(HeaderRecord::raceDate.pos - 1, HeaderRecord::raceDate.len, "20061332");
        // Each line is written back with a CRLF ending.
        headers += line + "\r\n";
    }
    // Truncating replaces the whole header file, so the window loads the damaged version.
    QFile file(home.filePath(QString::fromLatin1(kHeaderFileName)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(headers.data(), static_cast<qint64>(headers.size()));
    file.close();

    // The options come from the same parser the program uses, with --home pointing at the
    // temporary data set.
    StartupOptions options = parseStartupOptions({QStringLiteral("--home"), home.path()},
                                                 QCoreApplication::applicationFilePath(), {});
    options.settingsFile = store.filePath(QStringLiteral("zv.ini"));
    // Clearing the option file path means no option file is read.
    options.optionFile.clear();
    MainWindow window(options);
    QStringList reports;
    // Instead of showing a dialog, each report message is collected here so the test can inspect
    // it.
    window.prompts.report = [&reports](QWidget*, const QString& message) { reports << message; };
    window.show();
    // Processing events lets the window finish its first layout and show its first race before the
    // checks start.
    QCoreApplication::processEvents();
    // lblTitle1 is the label that carries the race's first title line.
    auto* title = window.findChild<QLabel*>(QStringLiteral("lblTitle1"));
    QVERIFY(title);
    ui::RaceGridModel* model = window.grid()->raceModel();

    // Race 4 has to show rows first, so that an empty grid after race 5 proves the grid was
    // cleared rather than never filled.
    QVERIFY(window.ShowRace(4));
    QVERIFY(model->rowCount() > 0);
    // ShowRace returns false for the damaged race.
    QVERIFY(!window.ShowRace(5));
    // The title still moves on to race 5 even though the race fails, so the header names the race
    // that could not be shown.
    QCOMPARE(title->text(), ui::fromCp932(day.headers[5].titleLine1));
    // The grid is empty and the model holds no view, so none of race 4's rows remain under race
    // 5's title.
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->raceView() == nullptr);
    QCOMPARE(reports.size(), 1);
    // The report quotes the bad date in the form year/month/day.
    QVERIFY(reports[0].startsWith(QStringLiteral("'2006/13/32' is not a valid date (")));
    // The status bar shows a fixed prefix followed by the same reason that was reported.
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("このレースは表示できません: ") + reports[0]);

    // Race 6 shows normally again: the title, the view's race index and its rows all belong to
    // race 6.
    QVERIFY(window.ShowRace(6));
    QCOMPARE(title->text(), ui::fromCp932(day.headers[6].titleLine1));
    QCOMPARE(model->raceView()->raceIndex, 6);
    QVERIFY(model->rowCount() > 0);
    // A successful showing clears the status message left by race 5.
    QCOMPARE(window.statusBar()->currentMessage(), QString());
}

QTEST_MAIN(RaceThatCannotBeShownTest)
#include "RaceThatCannotBeShownTest.moc"
