// The main window on a history shared through a real Firebird server: the option file names the
// database and its login, and the window reads past-run history while another process (zv-cli
// batch) writes a day into the same database.
#include "GuiTestSupport.h"
#include "ServerFixture.h"
#include "history/HistoryStore.h"
#include "sample/SampleSeason.h"
#include "ui/RaceGridModel.h"
#include "ui/RaceGridView.h"

#include <QSettings>
#include <QtTest>
#include <filesystem>

using namespace zv;

class SharedHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void windowReadsWhileABatchWrites();
};

namespace {

// Past-run cells of the shown day whose third line holds a history text (a rank, "位").
int historyLines(app::MainWindow& w) {
    int lines = 0;
    for (int race = 0; race < w.raceDay().raceCount; ++race) {
        if (!w.ShowRace(race))
            continue;
        ui::RaceGridModel* model = w.grid()->raceModel();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 5; column < 10; ++column) {
                const QStringList cell = model->index(row, column)
                                             .data(Qt::DisplayRole)
                                             .toString()
                                             .split(QLatin1Char('\n'));
                if (cell.size() >= 3 && cell[2].contains(QStringLiteral("位")))
                    ++lines;
            }
    }
    return lines;
}

} // namespace

void SharedHistoryTest::windowReadsWhileABatchWrites() {
    test::FirebirdServer server;
    std::string error;
    QVERIFY2(server.start(error), error.c_str()); // no server is a failure, not a skip
    const std::string database = server.databaseName("ZV.FDB");
    const HistoryCredentials login{server.user(), server.password()};
    {
        const auto created = CreateHistoryDatabase(database, login);
        QVERIFY2(!created, created ? created->detail.c_str() : "");
    }

    test::TempDir seasonDir;
    SeasonOptions season;
    season.days = 3;
    QVERIFY(WriteSampleSeason(seasonDir.str(), season, error));
    auto batch = [&](const char* day) {
        return std::make_unique<test::ChildProcess>(
            std::vector<std::string>{ZV_CLI_PATH, "--home", seasonDir.str() + "/" + day,
                                     "--database", database, "batch"},
            server.clientEnvironment(), seasonDir.str());
    };
    const test::ProcessResult first = batch("day01")->wait();
    QVERIFY2(first.status == 0, first.err.c_str());

    // The window shows the third day; the login comes from the option file alone.
    test::GuiHome home;
    const std::filesystem::path folder = QFile::encodeName(home.homePath()).toStdString();
    std::filesystem::copy(seasonDir.path() / "day03", folder,
                          std::filesystem::copy_options::recursive);
    {
        QSettings ini(home.options().optionFile, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Option/HistoryDatabase"), QString::fromStdString(database));
        ini.setValue(QStringLiteral("Option/HistoryUser"), QString::fromStdString(login.user));
        ini.setValue(QStringLiteral("Option/HistoryPassword"),
                     QString::fromStdString(login.password));
    }
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    auto w = home.openWindow(test::Day::None);
    QVERIFY(w);
    const int withFirstDay = historyLines(*w);
    QVERIFY2(withFirstDay > 10, qPrintable(QString::number(withFirstDay)));

    // While the second day is written, the window keeps reading without a failed query.
    auto second = batch("day02");
    int passes = 0;
    do {
        QVERIFY(historyLines(*w) >= withFirstDay);
        ++passes;
    } while (!second->finished());
    const test::ProcessResult written = second->wait();
    QVERIFY2(written.status == 0, written.err.c_str());
    QVERIFY(passes > 0);
    // Committed by another process, the second day's rows show on the next display.
    const int withBothDays = historyLines(*w);
    QVERIFY2(withBothDays > withFirstDay + 10,
             qPrintable(QStringLiteral("%1 %2").arg(withFirstDay).arg(withBothDays)));
    QVERIFY2(home.reports.isEmpty(), qPrintable(home.reports.join(QLatin1Char('\n'))));
    w->close();
}

QTEST_MAIN(SharedHistoryTest)
#include "SharedHistoryTest.moc"
