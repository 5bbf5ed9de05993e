// Stepping through every race of the bundled sample day with Ctrl+N (race 0: Ctrl+B from race
// 1), as a user does: each step
// is the key press, the race shown and the window painted (the event loop run until idle).
// Prints each race's time (the fastest of five passes: wall clock, and the process's CPU time,
// which other processes on a busy machine do not inflate) and the slowest race; a step must
// stay within one frame at 60 Hz (16.7 ms) so that holding Ctrl+N never drops a frame.
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dataset/RaceDay.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString home =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZV_SAMPLES_DIR);
    QTemporaryDir settings;
    zv::app::StartupOptions options = zv::app::parseStartupOptions(
        {QStringLiteral("--home"), home}, QApplication::applicationFilePath(), {});
    options.settingsFile = settings.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();
    zv::app::MainWindow window(options);
    window.prompts.report = [](QWidget*, const QString&) {};
    window.show();
    QApplication::processEvents();
    const int races = window.raceDay().raceCount;
    if (races < 2) {
        std::fprintf(stderr, "bench_step_races: the day in %s has fewer than two races\n",
                     qPrintable(home));
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    constexpr int kPasses = 5;
    std::vector<double> best(static_cast<size_t>(races), 1e9);
    std::vector<double> bestCpu(static_cast<size_t>(races), 1e9);
    // One step: the key, then the event loop until the race is shown and painted.
    auto step = [&](Qt::Key key, int expected) {
        const auto start = Clock::now();
        const double cpuStart = cpuMs();
        QTest::keyClick(&window, key, Qt::ControlModifier);
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpu = cpuMs() - cpuStart;
        if (window.currentRace() != expected) {
            std::fprintf(stderr, "bench_step_races: the key showed race %d, not %d\n",
                         window.currentRace(), expected);
            std::exit(1);
        }
        best[static_cast<size_t>(expected)] = std::min(best[static_cast<size_t>(expected)], ms);
        bestCpu[static_cast<size_t>(expected)] =
            std::min(bestCpu[static_cast<size_t>(expected)], cpu);
    };
    for (int pass = 0; pass < kPasses; ++pass) {
        window.ShowRace(0);
        QApplication::processEvents();
        for (int r = 1; r < races; ++r)
            step(Qt::Key_N, r);
        // Race 0 is reached the other way: Ctrl+B from race 1.
        window.ShowRace(1);
        QApplication::processEvents();
        step(Qt::Key_B, 0);
    }
    for (int r = 0; r < races; ++r)
        std::printf("race %2d  %6.2f ms  cpu %6.2f ms\n", r, best[static_cast<size_t>(r)],
                    bestCpu[static_cast<size_t>(r)]);
    auto report = [](const char* what, const std::vector<double>& times) {
        const auto slowest = std::max_element(times.begin(), times.end());
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s: slowest race %d, %.2f ms; median %.2f ms\n", what,
                    static_cast<int>(slowest - times.begin()), *slowest, sorted[sorted.size() / 2]);
    };
    report("wall", best);
    report("cpu ", bestCpu);
    std::printf("a frame at 60 Hz: 16.67 ms\n");
    return 0;
}
