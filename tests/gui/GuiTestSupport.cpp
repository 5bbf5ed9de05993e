/*
 * Builds the fixtures the GUI tests share and the checks they run on laid-out widgets. GuiHome
 * writes a chosen day into its temporary program folder, derives startup options that point both
 * ini files into its second temporary folder, and opens a main window whose report, tell and beep
 * prompts are redirected into its own lists and a counter. longRunsEnd polls the window until its
 * long run is idle. clippedTexts and cutTexts compare what each heading, cell, label and button
 * needs with the room it gets, returning one line per text that does not fit, so an empty list
 * means every text is whole.
 */
#include "GuiTestSupport.h"

#include "sample/SampleDay.h"
#include "support/SmallRace.h"
#include "ui/QtText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace zv::test {

GuiHome::GuiHome() = default;

// Turns the chosen Day into files in the program folder, passed as the file system's encoded
// bytes. Returns false only when the sample writer fails or when day holds a value outside the
// enum, which falls through the switch; the sample writer's error text is dropped, so a failure
// shows only as false.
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
        // Both small days write two races; the flag is true only for Day::SmallRace, and that flag
        // is the sole difference between the two cases here.
        writeRaceDayFiles(smallRaceDay(2), folder, day == Day::SmallRace);
        return true;
    }
    return false;
}

// Parses a command line of just --home and the folder, as if the test binary had been started that
// way, then overrides both ini paths so that whatever the window saves lands in the per-test store
// folder, which is removed with this object.
app::StartupOptions GuiHome::options() const {
    app::StartupOptions o = app::parseStartupOptions({QStringLiteral("--home"), home_.path()},
                                                     QCoreApplication::applicationFilePath(), {});
    o.settingsFile = store_.filePath(QStringLiteral("zv.ini"));
    o.optionFile = store_.filePath(QStringLiteral("MrZV.ini"));
    return o;
}

// Writes the day first and builds no window when that fails. The prompt lambdas capture this, so
// the GuiHome must outlive the window; beeps is captured as a pointer and must outlive it too.
// When beeps is null, the window's own beep prompt is left as it was.
std::unique_ptr<app::MainWindow> GuiHome::openWindow(Day day, int* beeps) {
    if (!writeDay(day))
        return nullptr;
    auto window = std::make_unique<app::MainWindow>(options());
    window->prompts.report = [this](QWidget*, const QString& message) { reports << message; };
    window->prompts.tell = [this](QWidget*, const QString& message) { told << message; };
    if (beeps)
        window->prompts.beep = [beeps] { ++*beeps; };
    window->show();
    // Lets the show and its first layout events run before the test touches the window.
    QCoreApplication::processEvents();
    return window;
}

bool longRunsEnd(app::MainWindow& window) {
    // qWaitFor keeps the event loop running while it polls, so the run's queued results reach the
    // window; 60000 ms is the one-minute limit.
    return QTest::qWaitFor([&] { return !window.longRuns()->busy(); }, 60000);
}

// For each visible, nonzero-width column, compares the header's size hint and then each cell's
// delegate width hint with the section's current size; a heading is checked only while the header
// itself is shown. Example: a section 80 px wide whose delegate wants 96 gives "row 2, column 4:
// text (96 > 80)".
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
            // The 20-pixel height is nominal; only the width of the returned hint is compared.
            option.rect = QRect(0, 0, width, 20);
            // Asks the delegate the view uses for this very index, so column- or row-specific
            // delegates are measured as they draw.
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

namespace {

// The part of `widget` that it and its parents up to `window` show, in `window`'s coordinates.
QRect shownPart(const QWidget* widget, const QWidget* window) {
    // Starts from the widget's own rectangle in window coordinates, then intersects it with each
    // ancestor below the window and finally with the window's rect; an empty result means some
    // ancestor hides it entirely. Example: a 200 px label at x=10 inside a 150 px parent at x=0
    // spans 10..209, cut to 10..149, so 140 px are shown.
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown & window->rect();
}

// Prefers the object name; an unnamed widget falls back to its class name, so a line reads like
// "QLabel 'text'".
QString describe(const QWidget* widget, const QString& text) {
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    return QStringLiteral("%1 '%2'").arg(name, text);
}

} // namespace

// Measures each label visible to window with a non-empty text in one of three ways, places that
// size where the label's alignment puts it, and compares the result both with the padded contents
// and with what the ancestors show. Width is checked first, so a text cut both ways is reported
// once, as too wide. Buttons are checked by width only.
QStringList cutTexts(const QWidget* window) {
    QStringList cut;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QRect contents = label->contentsRect();
        const int margin = label->margin();
        QSize text;
        // A wrapped label's width is its contents width by construction, so only its height can
        // overflow; heightForWidth includes the margins and the frame, which are subtracted back
        // out here.
        if (label->wordWrap()) {
            text = QSize(contents.width(), label->heightForWidth(label->width()) - 2 * margin -
                                               (label->height() - contents.height()));
        } else if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            text = document.size().toSize();
            text.setWidth(static_cast<int>(std::ceil(document.idealWidth())));
        } else {
            // Plain text is measured with tabs expanded; embedded line breaks add lines to the
            // height.
            text = label->fontMetrics()
                       .boundingRect(QRect(), Qt::TextExpandTabs, label->text())
                       .size();
            // The line's ascent and descent are the glyphs' room; the leading below is not.
            text.setHeight(text.height() - label->fontMetrics().leading());
        }
        // Where the text is drawn, as the label aligns it in its contents.
        const QRect room = contents.adjusted(margin, margin, -margin, -margin);
        // alignedRect puts a text-sized box into the room by the label's alignment and layout
        // direction; translating it by the label's window position puts it in the same coordinates
        // as shownPart.
        const QRect drawn =
            QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, room)
                .translated(label->mapTo(window, QPoint(0, 0)));
        const QRect shown = shownPart(label, window);
        const QString plain = label->text().simplified();
        // Text wider than the room, or drawn past either side of what the ancestors show, counts
        // as cut, and the limit reported is the smaller of the two widths. Example: text 178 wide,
        // room 200, shown 150 gives "178 > 150 px wide".
        if (text.width() > room.width() || drawn.left() < shown.left() ||
            drawn.right() > shown.right())
            cut << describe(label, plain) + QStringLiteral(": %1 > %2 px wide")
                                                .arg(text.width())
                                                .arg(std::min(room.width(), shown.width()));
        else if (text.height() > room.height() || drawn.top() < shown.top() ||
                 drawn.bottom() > shown.bottom())
            cut << describe(label, plain) + QStringLiteral(": %1 > %2 px high")
                                                .arg(text.height())
                                                .arg(std::min(room.height(), shown.height()));
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        // minimumSizeHint covers the button's text plus its style's padding; ancestors that hide
        // part of the button shrink the shown width it is held against.
        const int wanted = button->minimumSizeHint().width();
        const int shown = shownPart(button, window).width();
        if (wanted > shown)
            cut << describe(button, button->text()) +
                       QStringLiteral(": %1 > %2 px wide").arg(wanted).arg(shown);
    }
    return cut;
}

} // namespace zv::test
