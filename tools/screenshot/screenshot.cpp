// screenshot --home DIR --race N --out FILE.png [--window main|kaime|about|options]
//            [--three-runs]
// Starts the main window on the data set of DIR with a fresh settings store, shows race N and
// writes the chosen window as it is drawn, without a display (offscreen platform). The options
// window needs no data set.

#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "ui/AboutWindow.h"
#include "ui/OptionWindow.h"
#include "ui/PicksDetailWindow.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {
const char* const kUsage = "usage: screenshot --home DIR --race N --out FILE.png "
                           "[--window main|kaime|about|options] [--three-runs]\n";
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);

    QString home, out, window = QStringLiteral("main");
    int race = 0;
    bool threeRuns = false;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--home") && hasValue)
            home = arguments[++i];
        else if (a == QLatin1String("--race") && hasValue)
            race = arguments[++i].toInt();
        else if (a == QLatin1String("--out") && hasValue)
            out = arguments[++i];
        else if (a == QLatin1String("--window") && hasValue)
            window = arguments[++i];
        else if (a == QLatin1String("--three-runs"))
            threeRuns = true;
        else {
            err << kUsage;
            return 2;
        }
    }
    const QStringList windows{QStringLiteral("main"), QStringLiteral("kaime"),
                              QStringLiteral("about"), QStringLiteral("options")};
    if (home.isEmpty() || out.isEmpty() || !windows.contains(window)) {
        err << kUsage;
        return 2;
    }

    QTemporaryDir settingsFolder;
    zv::app::StartupOptions options = zv::app::parseStartupOptions(
        {QStringLiteral("--home"), home}, QApplication::applicationFilePath(), {});
    options.settingsFile = settingsFolder.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();

    zv::app::MainWindow main(options);
    // No message box may wait for a click here: messages go to the error output.
    main.report = [&err](const QString& message) { err << message << '\n'; };
    if (!main.startError().isEmpty()) {
        err << main.startError() << '\n';
        return 1;
    }
    main.show();
    QApplication::processEvents();
    // The dialogs are drawn as they open over the main window, with or without a race day.
    QWidget* dialog = nullptr;
    zv::ui::ProxyFields proxy;
    if (window == QLatin1String("options"))
        dialog = new zv::ui::OptionWindow(proxy, &main);
    if (dialog) {
        dialog->show();
        QApplication::processEvents();
        if (!dialog->grab().save(out)) {
            err << "cannot write " << out << '\n';
            return 1;
        }
        return 0;
    }
    if (main.raceDay().currentRace < 0) {
        err << "no data set in " << home << '\n';
        return 1;
    }
    if (threeRuns)
        main.showThreePastRuns();
    if (race != main.raceDay().currentRace && !main.ShowRace(race)) {
        err << "race " << race << " cannot be shown\n";
        return 1;
    }
    QApplication::processEvents();

    QWidget* target = &main;
    if (window == QLatin1String("kaime")) {
        main.openPicksDetail();
        target = main.picksDetailWindow();
        QApplication::processEvents();
    }
    if (window == QLatin1String("about")) {
        // The about window is cut to its picture; draw it over white to show the cut.
        zv::ui::AboutWindow about;
        about.show();
        QApplication::processEvents();
        QPixmap shot(about.size());
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.setClipRegion(about.mask());
        about.render(&painter);
        painter.end();
        if (!shot.save(out)) {
            err << "cannot write " << out << '\n';
            return 1;
        }
        return 0;
    }
    if (!target->grab().save(out)) {
        err << "cannot write " << out << '\n';
        return 1;
    }
    return 0;
}
