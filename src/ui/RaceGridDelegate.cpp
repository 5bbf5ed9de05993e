#include "ui/RaceGridDelegate.h"

#include "ui/GridFont.h"
#include "ui/RaceGridModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace zv::ui {
namespace {

const QColor kLayoffBorder(0xC0, 0xC0, 0xC0);
const QColor kSelectionFrame(0x31, 0x6A, 0xC5);

// The lines the model read from the cell's markup when the race was set: painting, size hints
// and mouse moves never read markup (nor convert text) again.
// Other tables (the horse detail and GAP windows) hold few cells and keep only the markup under
// the same role: theirs is read when needed, into `storage`.
const std::vector<CellLine>& linesOf(const QModelIndex& index, std::vector<CellLine>& storage) {
    if (const auto* model = qobject_cast<const RaceGridModel*>(index.model()))
        return model->cellLines(index);
    const QByteArray html = index.data(RaceGridModel::CellHtmlRole).toByteArray();
    try {
        storage =
            parseCellHtml(std::string_view(html.constData(), static_cast<size_t>(html.size())));
    } catch (...) {
        storage.clear(); // a cell that cannot be read is drawn empty, never an exception in paint
    }
    return storage;
}

} // namespace

RaceGridDelegate::RaceGridDelegate(QObject* parent)
    : QStyledItemDelegate(parent), font_(cellFont()), boldFont_(cellFont()),
      ascent_(QFontMetricsF(font_).ascent()) {
    boldFont_.setBold(true);
}

void RaceGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->save();
    const QRectF cell = option.rect;
    const QColor background = index.data(Qt::BackgroundRole).value<QColor>();
    painter->fillRect(option.rect, background.isValid() ? background : QColor(Qt::white));
    const QColor foreground = index.data(Qt::ForegroundRole).value<QColor>();

    std::vector<CellLine> storage;
    const std::vector<CellLine>& lines = linesOf(index, storage);
    const auto placed = placeCell(lines, cell, kCellColumnWidth, kCellLineHeight, ascent_);
    painter->setClipRect(option.rect);
    for (const PlacedRun& piece : placed) {
        const CellRun& run = *piece.run;
        // A link (the horse name, one a row) is drawn as text: a glyph run drawn alone gets no
        // underline from the painter.
        const bool link = !run.href.isEmpty();
        if (link) {
            QFont font = run.bold ? boldFont_ : font_;
            font.setUnderline(true);
            painter->setFont(font);
        }
        painter->setPen(run.colour.isValid() ? run.colour : foreground);
        // Each character on its own column: the font's rounding must not shift later columns.
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const QPointF at(piece.origin.x() +
                                 kCellColumnWidth *
                                     (run.columns[static_cast<size_t>(i)] - run.columns.front()),
                             piece.origin.y());
            if (link) {
                painter->drawText(at, QString(run.text.at(i)));
                continue;
            }
            for (const QGlyphRun& glyphs : glyphsOf(run.text.at(i), run.bold))
                painter->drawGlyphRun(at, glyphs);
        }
    }

    if (index.data(RaceGridModel::LayoffBorderRole).toBool()) {
        const QRect edge(option.rect.right() - 1, option.rect.top(), 2, option.rect.height());
        painter->fillRect(edge, kLayoffBorder);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(kSelectionFrame, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

const QList<QGlyphRun>& RaceGridDelegate::glyphsOf(QChar c, bool bold) const {
    const quint32 key = static_cast<quint32>(c.unicode()) << 1 | (bold ? 1u : 0u);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end())
        return *found;
    QTextLayout layout(QString(c), bold ? boldFont_ : font_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    // The layout puts the base line at the line's ascent; drawText's point is the base line.
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p.ry() -= line.ascent();
        run.setPositions(positions);
    }
    return *glyphs_.insert(key, runs);
}

QSize RaceGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    Q_UNUSED(option);
    std::vector<CellLine> storage;
    const std::vector<CellLine>& lines = linesOf(index, storage);
    int width = 0;
    for (const CellLine& line : lines)
        width = std::max(width, line.width);
    return QSize(static_cast<int>(width * kCellColumnWidth) + 2,
                 static_cast<int>(lines.size()) * kCellLineHeight);
}

QString RaceGridDelegate::linkAt(const QModelIndex& index, const QRect& rect,
                                 const QPointF& point) const {
    std::vector<CellLine> storage;
    const std::vector<CellLine>& lines = linesOf(index, storage);
    const auto placed = placeCell(lines, rect, kCellColumnWidth, kCellLineHeight, ascent_);
    return zv::ui::linkAt(placed, point);
}

} // namespace zv::ui
