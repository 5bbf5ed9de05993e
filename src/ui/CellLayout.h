#pragma once
// The small HTML subset of race grid cells (<BR>, <P ALIGN>, <FONT COLOR>, <B>, <A HREF>), read
// straight from the CP932 bytes so that every character keeps its byte width: a single-byte
// character takes one column, a double-byte character two. Painting and link hit-testing share
// the same layout, so a click lands exactly where the link was drawn.

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::ui {

struct CellRun {
    QString text;
    std::vector<int> columns; // starting column of each QChar of `text`, relative to its line
    int width = 0;            // columns taken by the run
    QColor colour;            // invalid: the cell's foreground colour
    bool bold = false;
    QString href; // empty: no link
    // The run as the grid draws it, placed from the start of its base line: filled by the
    // painter the first time the run is drawn and kept with the run from then on.
    struct Shaped {
        QList<QGlyphRun> glyphs;
        // The link underline: pieces along the base line, each from x to x + advance.
        std::vector<std::pair<double, double>> underline;
    };
    mutable std::optional<Shaped> shaped;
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
