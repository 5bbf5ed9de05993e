// Showing a race in the main window: the core's race view, the grid model reset and the first
// paint of the window, on the bundled sample day's largest race (target: under 30 ms); and
// switching horses in the horse detail window.
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dataset/RaceDay.h"
#include "ui/HorseDetailWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

int largestRace(const zv::RaceDay& day) {
    int best = 0;
    size_t most = 0;
    for (int r = 0; r < day.raceCount; ++r)
        if (auto lines = zv::RunnerLines(day, r); lines && lines->entryLines.size() > most) {
            most = lines->entryLines.size();
            best = r;
        }
    return best;
}

void BM_ShowRace(benchmark::State& state) {
    QTemporaryDir settings;
    zv::app::StartupOptions options =
        zv::app::parseStartupOptions({QStringLiteral("--home"), QStringLiteral(ZV_SAMPLES_DIR)},
                                     QApplication::applicationFilePath(), {});
    options.settingsFile = settings.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();
    zv::app::MainWindow window(options);
    window.prompts.report = [](QWidget*, const QString&) {};
    window.show();
    QApplication::processEvents();
    const int race = largestRace(window.raceDay());
    // Alternate with another race so every iteration really shows the race anew.
    const int other = race == 0 ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.ShowRace(other);
        QApplication::processEvents();
        state.ResumeTiming();
        window.ShowRace(race);
        benchmark::DoNotOptimize(window.grab());
    }
    state.SetLabel("race " + std::to_string(race));
}
BENCHMARK(BM_ShowRace)->Unit(benchmark::kMillisecond);

// Stepping the horse detail window to the next horse of the largest race: the core's detail
// texts and the repaint of the window (target: well under 16 ms, one frame).
void BM_SwitchHorse(benchmark::State& state) {
    QTemporaryDir settings;
    zv::app::StartupOptions options =
        zv::app::parseStartupOptions({QStringLiteral("--home"), QStringLiteral(ZV_SAMPLES_DIR)},
                                     QApplication::applicationFilePath(), {});
    options.settingsFile = settings.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();
    zv::app::MainWindow window(options);
    window.prompts.report = [](QWidget*, const QString&) {};
    window.show();
    QApplication::processEvents();
    window.ShowRace(largestRace(window.raceDay()));
    window.openHorseDetail(1);
    zv::ui::HorseDetailWindow* detail = window.horseDetailWindow();
    QApplication::processEvents();
    const int horses = detail->horseList()->count();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % horses;
        detail->showHorse(next);
        benchmark::DoNotOptimize(detail->grab());
    }
}
BENCHMARK(BM_SwitchHorse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
