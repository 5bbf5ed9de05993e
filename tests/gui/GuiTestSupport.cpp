#include "GuiTestSupport.h"

#include "sample/SampleDay.h"
#include "support/SmallRace.h"
#include "ui/QtText.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTest>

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
    window->prompts.report = [this](QWidget*, const QString& message) { reports << message; };
    window->prompts.tell = [this](QWidget*, const QString& message) { told << message; };
    if (beeps)
        window->prompts.beep = [beeps] { ++*beeps; };
    window->show();
    QCoreApplication::processEvents();
    return window;
}

bool longRunsEnd(app::MainWindow& window) {
    return QTest::qWaitFor([&] { return !window.longRuns()->busy(); }, 60000);
}

QStringList clippedTexts(const QAbstractItemView* view, const QHeaderView* header) {
    QStringList clipped;
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int width = header->sectionSize(c);
        if (header->isSectionHidden(c) || width == 0)
            continue;
        if (!header->isHidden() && header->sectionSizeHint(c) > width)
            clipped << QStringLiteral("heading %1: %2 (%3 > %4)")
                           .arg(c)
                           .arg(model->headerData(c, Qt::Horizontal).toString())
                           .arg(header->sectionSizeHint(c))
                           .arg(width);
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.font = view->font();
            option.rect = QRect(0, 0, width, 20);
            const int wanted = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (wanted > width)
                clipped << QStringLiteral("row %1, column %2: %3 (%4 > %5)")
                               .arg(r)
                               .arg(c)
                               .arg(index.data().toString())
                               .arg(wanted)
                               .arg(width);
        }
    }
    return clipped;
}

} // namespace zv::test
