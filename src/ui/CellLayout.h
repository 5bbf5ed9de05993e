#pragma once
// The small HTML subset of race grid cells (<BR>, <P ALIGN>, <FONT COLOR>, <B>, <A HREF>), read
// straight from the CP932 bytes so that every character keeps its byte width: a single-byte
// character takes one column, a double-byte character two. Painting and link hit-testing share
// the same layout, so a click lands exactly where the link was drawn.

#include <QColor>
#include <QRectF>
#include <QString>
#include <string_view>
#include <vector>

namespace zv::ui {

struct CellRun {
    QString text;
    std::vector<int> columns; // starting column of each QChar of `text`, relative to its line
    int width = 0;            // columns taken by the run
    QColor colour;            // invalid: the cell's foreground colour
    bool bold = false;
    QString href; // empty: no link
};

struct CellLine {
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<CellRun> runs;
    int width = 0; // columns of the whole line
};

// Parses a cell. Blanks are kept as they are: past-run cells are padded with them.
std::vector<CellLine> parseCellHtml(std::string_view cp932);

// One drawn piece: a run placed in a cell rectangle.
struct PlacedRun {
    const CellRun* run = nullptr;
    QPointF origin; // left end of the base line
    QRectF bounds;  // the box of the run, for hit-testing
};

// Places the lines vertically centred in `cell`, each aligned by its paragraph.
std::vector<PlacedRun> placeCell(const std::vector<CellLine>& lines, const QRectF& cell,
                                 double columnWidth, int lineHeight, double ascent);

// The link target under `point`, or an empty text.
QString linkAt(const std::vector<PlacedRun>& placed, const QPointF& point);

} // namespace zv::ui
