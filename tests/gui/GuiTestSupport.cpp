#include "GuiTestSupport.h"

#include "sample/SampleDay.h"
#include "support/SmallRace.h"
#include "ui/QtText.h"

#include <QCoreApplication>
#include <QFile>

namespace zv::test {

GuiHome::GuiHome() = default;

bool GuiHome::writeDay(Day day) {
    const std::string folder = QFile::encodeName(home_.path()).toStdString();
    switch (day) {
    case Day::None:
        return true;
    case Day::Sample: {
        std::string error;
        return WriteSampleDay(folder, 7, error);
    }
    case Day::SmallRace:
    case Day::SmallNoOdds:
        writeRaceDayFiles(smallRaceDay(2), folder, day == Day::SmallRace);
        return true;
    }
    return false;
}

app::StartupOptions GuiHome::options() const {
    app::StartupOptions o = app::parseStartupOptions({QStringLiteral("--home"), home_.path()},
                                                     QCoreApplication::applicationFilePath(), {});
    o.settingsFile = store_.filePath(QStringLiteral("zv.ini"));
    o.optionFile = store_.filePath(QStringLiteral("MrZV.ini"));
    return o;
}

std::unique_ptr<app::MainWindow> GuiHome::openWindow(Day day, int* beeps) {
    if (!writeDay(day))
        return nullptr;
    auto window = std::make_unique<app::MainWindow>(options());
    window->report = [this](const QString& message) { reports << message; };
    window->prompts.tell = [this](QWidget*, const QString& message) { told << message; };
    if (beeps)
        window->beep = [beeps] { ++*beeps; };
    window->show();
    QCoreApplication::processEvents();
    return window;
}

} // namespace zv::test
