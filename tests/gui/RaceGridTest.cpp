// The race grid on real widgets (offscreen), on the hand-worked eight-runner race: every expected
// value below was worked out from the race's data by hand (support/SmallRace.h), never by the
// functions under test.

#include "GuiTestSupport.h"
#include "ui/GridFont.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"
#include "view/GridColumn.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

using namespace zv;
using zv::test::Day;

namespace {

// Walks the model's rows in their current order and returns the cell of the first row carrying the
// given horse number, so it finds a horse under any sort. If no row carries that number, the
// result is an invalid QModelIndex.
QModelIndex cellOf(const ui::RaceGridModel* model, int horse, GridColumn column) {
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->gridRow(r)->horseNumber == horse)
            return model->index(r, static_cast<int>(column));
    return {};
}

// The Colour value is read as a QRgb, so red sits in bits 16–23, green in bits 8–15 and blue in
// bits 0–7; QColor::fromRgb ignores the alpha byte.
QColor toColour(Colour colour) {
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

// The GridColumn value is used directly as the header's section index. The click lands in the
// middle of that section, in viewport coordinates, and sectionViewportPosition already allows for
// any horizontal scroll.
void clickHeader(ui::RaceGridView* grid, GridColumn column) {
    QHeaderView* header = grid->horizontalHeader();
    const int section = static_cast<int>(column);
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Each slot builds its own GuiHome and window, so no sort mode or race choice carries over from
// one slot to the next.
class RaceGridTest : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTheModelTester();
    void cellsShowPlainTextAndKeepTheirMarkup_data();
    void cellsShowPlainTextAndKeepTheirMarkup();
    void bracketColoursFromTheBracketNumber_data();
    void bracketColoursFromTheBracketNumber();
    void bracketTextIsPaintedInItsFontColour();
    void headerClicksSortAndSetTheIndicator();
    void nextRaceReappliesTheModeAndItsIndicator();
    void pastRunsArePaintedInTheCoreColours();
    void gridLinesAndHorseNameUnderlinesArePainted();
    void scrollBarsShowWhereTheGridIsScrolled();
};

void RaceGridTest::modelPassesTheModelTester() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    // The tester is attached before any reset happens, so it watches every reset below. With
    // QtTest reporting, any breach of the model contract fails this slot at once.
    QAbstractItemModelTester tester(w->grid()->raceModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The small race has eight runners, and the grid shows 12 columns.
    QCOMPARE(w->grid()->raceModel()->rowCount(), 8);
    QCOMPARE(w->grid()->raceModel()->columnCount(), 12);
    // Resets of every kind under the tester: sorts, another race, the race again.
    w->sortByHeader(static_cast<int>(GridColumn::ZvIndex));
    // Two different sort modes in a row mean two model resets back to back, while the tester is
    // still attached.
    w->sortByHeader(static_cast<int>(GridColumn::Mark));
    w->showNextRace();
    w->showPreviousRace();
    // After clear() the tester checks the model in its empty state, so no row may survive the
    // reset.
    w->grid()->raceModel()->clear();
    QCOMPARE(w->grid()->raceModel()->rowCount(), 0);
}

// Each row holds a horse number, a GridColumn stored as an int, the plain DisplayRole text and the
// cell's markup. The display text is the markup with each <BR> turned into a newline and every tag
// dropped.
void RaceGridTest::cellsShowPlainTextAndKeepTheirMarkup_data() {
    QTest::addColumn<int>("horse");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("markup");
    // The centred paragraph that opens most cells; the name cell and the empty mark cell do not
    // start with it.
    const QString c = QStringLiteral("<BR><P ALIGN=\"center\">");
    // In the small race horse 3 stands in bracket 3, so its bracket cell holds just the digit
    // inside the centred paragraph.
    QTest::newRow("bracket") << 3 << int(GridColumn::Bracket) << "3" << c + "3</P>";
    QTest::newRow("horse name") << 1 << int(GridColumn::Name)
                                << QString::fromUtf8("牡3歳\nアルファ\n56.0 武豊")
                                << QString::fromUtf8("牡3歳<BR><font color=\"#0000FF\"><A "
                                                     "HREF=\"1\">アルファ</A></font><BR>56.0 武豊");
    QTest::newRow("R index of rank 3")
        << 7 << int(GridColumn::RIndex) << "43\n(58.0)"
        << c + "<FONT COLOR=\"#FF0000\"><B>43</B></FONT><BR>(58.0)</P>";
    QTest::newRow("O index of a scratched horse")
        << 4 << int(GridColumn::OIndex) << QString::fromUtf8("26\n(取消)")
        << c + QString::fromUtf8("26<BR>(取消)</P>");
    QTest::newRow("ZV") << 1 << int(GridColumn::ZvIndex) << "110"
                        << c + "<FONT COLOR=\"#006699\"><B>110</B></FONT></P>";
    QTest::newRow("mark") << 7 << int(GridColumn::Mark) << QString::fromUtf8("▲")
                          << c + QString::fromUtf8("▲</P>");
    // Horse 8 carries no mark, so both the text and the markup are empty; an empty cell gets no
    // centred wrapper at all.
    QTest::newRow("no mark") << 8 << int(GridColumn::Mark) << ""
                             << "";
}

// Each row of the _data table opens a fresh window on the small race and looks up one cell by
// horse number.
void RaceGridTest::cellsShowPlainTextAndKeepTheirMarkup() {
    QFETCH(int, horse);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, markup);
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    const QModelIndex index =
        cellOf(w->grid()->raceModel(), horse, static_cast<GridColumn>(column));
    QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
    // CellHtmlRole returns CP932 bytes, so they are decoded before being compared with the Unicode
    // markup in the table.
    QCOMPARE(ui::fromCp932(index.data(ui::RaceGridModel::CellHtmlRole).toByteArray().toStdString()),
             markup);
}

// There are eight rows, one per bracket, each giving the expected font colour and background of
// that bracket cell.
void RaceGridTest::bracketColoursFromTheBracketNumber_data() {
    QTest::addColumn<int>("horse");
    QTest::addColumn<QColor>("font");
    QTest::addColumn<QColor>("background");
    // Horse k stands in bracket k.
    QTest::newRow("1 black on white") << 1 << QColor(Qt::black) << QColor(Qt::white);
    // The colours are written as plain RGB values so the comparison is exact; for example, bracket
    // 6's green is 0x80 in its green channel, not the 0xFF of Qt::green.
    QTest::newRow("2 white on black") << 2 << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("3 white on red") << 3 << QColor(Qt::white) << QColor(0xFF, 0, 0);
    QTest::newRow("4 white on blue") << 4 << QColor(Qt::white) << QColor(0, 0, 0xFF);
    QTest::newRow("5 black on yellow") << 5 << QColor(Qt::black) << QColor(0xFF, 0xFF, 0);
    QTest::newRow("6 white on green") << 6 << QColor(Qt::white) << QColor(0, 0x80, 0);
    QTest::newRow("7 black on orange") << 7 << QColor(Qt::black) << QColor(0xFF, 0x99, 0);
    QTest::newRow("8 black on pink") << 8 << QColor(Qt::black) << QColor(0xFF, 0x66, 0xFF);
}

// Only the bracket cell takes the bracket's colours. The horse number column serves as the check
// that the other cells stay black on white.
void RaceGridTest::bracketColoursFromTheBracketNumber() {
    QFETCH(int, horse);
    QFETCH(QColor, font);
    QFETCH(QColor, background);
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    const QModelIndex bracket = cellOf(w->grid()->raceModel(), horse, GridColumn::Bracket);
    QCOMPARE(bracket.data(Qt::ForegroundRole).value<QColor>(), font);
    QCOMPARE(bracket.data(Qt::BackgroundRole).value<QColor>(), background);
    // The other columns keep black on white, past runs aside.
    const QModelIndex number = cellOf(w->grid()->raceModel(), horse, GridColumn::HorseNumber);
    // In this race brackets 2, 3, 4 and 6 put white text on a coloured ground. Checking the same
    // horses' number cells shows that those colours do not spread past the bracket column.
    QCOMPARE(number.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(number.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

void RaceGridTest::bracketTextIsPaintedInItsFontColour() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    // The grab is taken from the painted viewport, so this checks what the delegate actually
    // draws, not just the model's roles.
    const QImage image = grid->viewport()->grab().toImage();
    // Bracket 2 is white on black: its digit must be drawn in white.
    const QRect cell = grid->visualRect(cellOf(grid->raceModel(), 2, GridColumn::Bracket));
    // The loop starts one pixel inside the left and top edges and stops before the right and
    // bottom edges, which keeps the grid lines out of the count.
    int white = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            white += image.pixelColor(x, y).lightness() > 127;
    // Three light pixels is a low bar: it only proves that some of the glyph was drawn in white,
    // whatever font is in use offscreen.
    QVERIFY2(white >= 3, qPrintable(QStringLiteral("%1 light pixels").arg(white)));
    // The pixel at (2, 2) sits inside the cell but clear of the digit, so it shows the black
    // ground.
    QCOMPARE(image.pixelColor(cell.left() + 2, cell.top() + 2), QColor(Qt::black));
}

// A click on the R header cycles through three states: R index descending, then rating descending,
// then horse number again. The status text is the only thing that tells the first two apart here,
// because both give the same order in this race.
void RaceGridTest::headerClicksSortAndSetTheIndicator() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    QHeaderView* header = grid->horizontalHeader();
    // The window opens sorted by horse number, with the indicator on section 1.
    const std::vector<int> byNumber{1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(grid->raceModel()->rowOrder(), byNumber);
    QCOMPARE(header->sortIndicatorSection(), 1);

    // R: R index descending, then rating descending, then back to horse numbers.
    clickHeader(grid, GridColumn::RIndex);
    // Horses 1 and 2 lead, and horse 3 comes last.
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{1, 2, 7, 4, 5, 6, 8, 3}));
    QCOMPARE(w->sortStatusText(), QString::fromUtf8("R指数でソート"));
    // The indicator sits on section 6, the R index column that was just clicked, and points
    // downwards.
    QCOMPARE(header->sortIndicatorSection(), 6);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(grid, GridColumn::RIndex);
    // On the second click the order is unchanged from the first in this race, so only the status
    // text shows that the sort is now by rating.
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{1, 2, 7, 4, 5, 6, 8, 3}));
    QCOMPARE(w->sortStatusText(), QString::fromUtf8("レイティングでソート"));
    clickHeader(grid, GridColumn::RIndex);
    // The third click brings back the starting order, with an ascending indicator on section 1.
    QCOMPARE(grid->raceModel()->rowOrder(), byNumber);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // O順位 ascending; ties do not occur. 印: marked horses first (◎ … ×), the rest by ZV.
    clickHeader(grid, GridColumn::OddsRank);
    // The odds-rank sort is ascending, so horse 1 is the favourite and horse 4 has the highest
    // odds rank.
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{1, 2, 5, 7, 6, 8, 3, 4}));
    QCOMPARE(header->sortIndicatorSection(), 9);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(grid, GridColumn::Mark);
    // In the mark sort, horses 1, 2, 7, 5 and 6 come first, in mark order; horses 4, 8 and 3
    // follow.
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{1, 2, 7, 5, 6, 4, 8, 3}));
    QCOMPARE(header->sortIndicatorSection(), 11);
}

// After a race change the window sorts the new race again in the last chosen mode and moves the
// header indicator to match. Whether that indicator shows depends on the mode.
void RaceGridTest::nextRaceReappliesTheModeAndItsIndicator() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    QHeaderView* header = grid->horizontalHeader();

    // O順位 was ascending when clicked; showing a race re-applies it descending.
    clickHeader(grid, GridColumn::OddsRank);
    // Race 1 is the second race of the day. Its rows come out in descending odds-rank order, even
    // though the click before it was ascending.
    w->showNextRace();
    QCOMPARE(w->currentRace(), 1);
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{4, 3, 8, 6, 7, 5, 2, 1}));
    QCOMPARE(header->sortIndicatorSection(), 9);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Rating (the second click on R) shows no indicator when a race is shown.
    clickHeader(grid, GridColumn::RIndex);
    // This is the second click on R, so the sort is now by rating; the indicator stays on section
    // 6 until a race is shown.
    clickHeader(grid, GridColumn::RIndex);
    QCOMPARE(header->sortIndicatorSection(), 6);
    // Going back to race 0 re-applies the rating sort. It gives the same order as the first R
    // click did, but now with no indicator at all (section -1), while the status text still names
    // rating.
    w->showPreviousRace();
    QCOMPARE(grid->raceModel()->rowOrder(), (std::vector<int>{1, 2, 7, 4, 5, 6, 8, 3}));
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(w->sortStatusText(), QString::fromUtf8("レイティングでソート"));
}

// The sample day is used here because its runners have past runs and layoff borders. Only the
// first six rows are checked, so that they stay on screen in the grabbed viewport.
void RaceGridTest::pastRunsArePaintedInTheCoreColours() {
    test::GuiHome home;
    auto w = home.openWindow(Day::Sample);
    QVERIFY(w);
    const RaceView* view = w->raceView();
    ui::RaceGridView* grid = w->grid();
    const QImage image = grid->viewport()->grab().toImage();
    // Each row is read through gridRow, so the expected colours follow the model's current row
    // order.
    for (int r = 0; r < grid->raceModel()->rowCount() && r < 6; ++r) {
        const GridRow* row = grid->raceModel()->gridRow(r);
        // Column 0 is the bracket column; columns 3, 4 and 5 hold the three past runs, which line
        // up with pastRunBackground[0..2].
        const QRect cell = grid->visualRect(grid->raceModel()->index(r, 0));
        // A corner pixel of the bracket cell, clear of text and grid lines.
        const QColor painted = image.pixelColor(cell.left() + 2, cell.top() + 2);
        // A row without bracket colours paints its bracket cell white.
        QCOMPARE(painted, row->bracketColours ? toColour(row->bracketColours->background)
                                              : QColor(Qt::white));
        for (int i = 0; i < 3; ++i) {
            const QRect past = grid->visualRect(grid->raceModel()->index(r, 3 + i));
            // A column narrower than 10 pixels is skipped, because the sample taken 4 pixels in
            // from its right edge could fall outside the cell.
            if (past.width() < 10)
                continue;
            // The sample point sits 4 pixels in from the right and 2 down from the top, inside the
            // cell's fill but away from its text.
            QCOMPARE(image.pixelColor(past.right() - 4, past.top() + 2),
                     toColour(row->pastRunBackground[static_cast<size_t>(i)]));
            // The rightmost pixel of the cell, at mid-height, is where the layoff border is drawn.
            const QColor edge = image.pixelColor(past.right(), past.center().y());
            // The edge is light grey (0xC0) exactly when the row flags a layoff before that run,
            // and anything else otherwise.
            QCOMPARE(edge == QColor(0xC0, 0xC0, 0xC0), row->layoffBorder[static_cast<size_t>(i)]);
        }
    }
    Q_UNUSED(view);
}

void RaceGridTest::gridLinesAndHorseNameUnderlinesArePainted() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    const QImage image = grid->viewport()->grab().toImage();
    // The grid line colour is 0xB8 grey. It is checked just past the cell's right and bottom
    // edges, because visualRect excludes the line itself.
    const QColor gridLine(0xB8, 0xB8, 0xB8);
    for (int r = 0; r < grid->raceModel()->rowCount(); ++r) {
        const QModelIndex name = grid->raceModel()->index(r, static_cast<int>(GridColumn::Name));
        const QRect cell = grid->visualRect(name);
        // The grid line right of the cell and the one under it.
        QCOMPARE(image.pixelColor(cell.right() + 1, cell.center().y()), gridLine);
        QCOMPARE(image.pixelColor(cell.center().x(), cell.bottom() + 1), gridLine);

        // The link's underline: one row of the link's colour along the whole name.
        const ui::CellRun* link = nullptr;
        // If a cell has more than one link run, the last one found is the one checked.
        for (const ui::CellLine& line : grid->raceModel()->cellLines(name))
            for (const ui::CellRun& run : line.runs)
                if (!run.href.isEmpty())
                    link = &run;
        QVERIFY(link);
        QVERIFY(link->colour.isValid());
        // Across every pixel row of the cell, this finds the longest unbroken stretch of pixels in
        // exactly the link's colour.
        int longest = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            int length = 0;
            for (int x = cell.left(); x <= cell.right(); ++x) {
                // Any pixel of another colour resets the current stretch to zero, so only a
                // continuous line counts.
                length = image.pixelColor(x, y) == link->colour ? length + 1 : 0;
                longest = std::max(longest, length);
            }
        }
        // The longest stretch must equal the link's width in cell columns times the pixel width of
        // a column. That is the full underline; a glyph stroke in the same colour never reaches
        // that length.
        QCOMPARE(longest, static_cast<int>(link->width * ui::kCellColumnWidth));
    }
}

// Scroll bars must appear when the window is smaller than the race, and their drawing must follow
// their value.
void RaceGridTest::scrollBarsShowWhereTheGridIsScrolled() {
    test::GuiHome home;
    auto w = home.openWindow(Day::Sample);
    QVERIFY(w);
    ui::RaceGridView* grid = w->grid();
    // Smaller than the race: both bars are shown.
    w->resize(500, 320);
    // The resize only takes effect after the event loop has run once, so the bars' visibility and
    // ranges are read after processing events.
    QApplication::processEvents();
    // The same checks are run on the vertical bar and on the horizontal bar.
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
        QVERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        // The bar is grabbed as an image at value 0 and again at its maximum.
        const QImage start = bar->grab().toImage();
        bar->setValue(bar->maximum());
        const QImage end = bar->grab().toImage();
        // If the handle moved, the two grabs differ.
        QVERIFY(start != end); // the handle moved
        bar->setValue(0);
        // Returning to 0 must reproduce the first grab pixel for pixel, which shows the drawing
        // depends only on the value.
        QCOMPARE(bar->grab().toImage(), start);
    }
}

QTEST_MAIN(RaceGridTest)
#include "RaceGridTest.moc"
