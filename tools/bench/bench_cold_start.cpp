// Cold start as the program does it: the application object, the start-up screen (the about
// window, shown and painted at once), the main window shown on the sample day, until race 0 is
// in the grid and painted. Prints each step's time since main() and exits at once, so a
// whole-process timing of this program is process start to the grid painted.
// --no-startup-screen leaves the start-up screen out, which tells what it adds.
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "ui/AboutWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool startupScreen = !(argc > 1 && std::strcmp(argv[1], "--no-startup-screen") == 0);
    QApplication app(argc, argv);
    const double appMade = since();

    zv::ui::AboutWindow* splash = nullptr;
    if (startupScreen) {
        splash = new zv::ui::AboutWindow;
        splash->show();
        splash->repaint();
        QApplication::processEvents();
    }
    const double splashPainted = since();

    QTemporaryDir settings;
    zv::app::StartupOptions options =
        zv::app::parseStartupOptions({QStringLiteral("--home"), QStringLiteral(ZV_SAMPLES_DIR)},
                                     QApplication::applicationFilePath(), {});
    options.settingsFile = settings.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();
    zv::app::MainWindow window(options);
    window.prompts.report = [](QWidget*, const QString&) {};
    const double windowMade = since();
    window.show(); // the first show loads the day and shows race 0
    window.activateWindow();
    QApplication::processEvents(); // the paint of the window with its grid
    const double painted = since();
    if (window.currentRace() != 0) {
        std::fprintf(stderr, "bench_cold_start: race 0 was not shown\n");
        return 1;
    }
    std::printf("application %.1f ms, start-up screen painted %.1f ms, main window made %.1f ms, "
                "race 0 painted %.1f ms (since main)\n",
                appMade, splashPainted, windowMade, painted);
    std::fflush(stdout);
    delete splash;
    std::_Exit(0); // the time to tear down is not part of a start
}
