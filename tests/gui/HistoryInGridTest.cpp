// The main window and the history database: the race-day batch of one day writes what the
// program said about each horse, and the next day's grid shows it on line 3 of those past runs.
#include "GuiTestSupport.h"
#include "dataset/RaceDay.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "sample/SampleDay.h"
#include "ui/RaceGridModel.h"
#include "ui/RaceGridView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

using namespace zv;

class HistoryInGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void batchDayShowsOnTheNextDaysPastRuns();

private:
    QTemporaryDir lock_;
};

void HistoryInGridTest::initTestCase() {
    // Every process of a database shares one lock folder; the test keeps its own.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock_.path()));
}

void HistoryInGridTest::batchDayShowsOnTheNextDaysPastRuns() {
    // Day one: the sample day, its history database made and filled by the window's batch.
    test::GuiHome first;
    const std::string firstFolder = QFile::encodeName(first.homePath()).toStdString() + "/";
    std::string error;
    QVERIFY(WriteSampleDay(firstFolder, 7, error));
    std::filesystem::create_directories(firstFolder + "Data");
    QVERIFY(!CreateHistoryDatabase(EmbeddedHistoryPath(firstFolder)).has_value());
    {
        auto w = first.openWindow(test::Day::None);
        QVERIFY(w);
        std::optional<bool> written;
        w->runDayBatch(w->gapFilePath(), [&](bool done) { written = done; });
        QVERIFY(QTest::qWaitFor([&] { return written.has_value(); }, 120000));
        QVERIFY(*written);
        w->close();
    }
    QVERIFY(first.reports.isEmpty());

    // Day two shares half its runners with day one and takes over its database.
    test::GuiHome next;
    const std::string nextFolder = QFile::encodeName(next.homePath()).toStdString() + "/";
    QVERIFY(WriteSampleDay(nextFolder, 7, error, true));
    std::filesystem::create_directories(nextFolder + "Data");
    std::filesystem::copy_file(EmbeddedHistoryPath(firstFolder), nextFolder + "Data/ZV.FDB");
    auto w = next.openWindow(test::Day::None);
    QVERIFY(w);
    // Some past run of the day's horses is the first day's race: its third line holds the
    // rating and odds in parentheses with their ranks ("位"). Without history it is blank.
    int withHistory = 0;
    for (int race = 0; race < w->raceDay().raceCount; ++race) {
        if (!w->ShowRace(race))
            continue;
        ui::RaceGridModel* model = w->grid()->raceModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString latest = model->index(row, 5).data(Qt::DisplayRole).toString();
            const QStringList lines = latest.split(QLatin1Char('\n'));
            if (lines.size() >= 3 && lines[2].contains(QStringLiteral("位")))
                ++withHistory;
        }
    }
    QVERIFY2(withHistory > 10, qPrintable(QString::number(withHistory)));
    QVERIFY(next.reports.isEmpty());
}

QTEST_MAIN(HistoryInGridTest)
#include "HistoryInGridTest.moc"
