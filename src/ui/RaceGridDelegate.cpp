#include "ui/RaceGridDelegate.h"

#include "ui/GridFont.h"
#include "ui/RaceGridModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace zv::ui {
namespace {

const QColor kLayoffBorder(0xC0, 0xC0, 0xC0);
const QColor kSelectionFrame(0x31, 0x6A, 0xC5);

// The lines the model read from the cell's markup, once per cell of the race shown: painting, size
// hints and mouse moves after the first never read markup (nor convert text) again.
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
    : QStyledItemDelegate(parent), font_(cellFont()), boldFont_(boldCellFont()),
      ascent_(QFontMetricsF(font_).ascent()) {}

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
        painter->setPen(run.colour.isValid() ? run.colour : foreground);
        const CellRun::Shaped& shaped = shape(run);
        for (const QGlyphRun& glyphs : shaped.glyphs)
            painter->drawGlyphRun(piece.origin, glyphs);
        if (!shaped.underline.empty())
            drawUnderline(painter, piece.origin, run, shaped);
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

const RaceGridDelegate::Glyphs& RaceGridDelegate::glyphsOf(QChar c, bool bold) const {
    const quint32 key = static_cast<quint32>(c.unicode()) << 1 | (bold ? 1u : 0u);
    std::unique_ptr<std::array<int, 256>>& page = glyphPages_[key >> 8];
    if (!page) {
        page = std::make_unique<std::array<int, 256>>();
        page->fill(-1);
    }
    int& slot = (*page)[key & 0xFF];
    if (slot >= 0)
        return glyphs_[static_cast<size_t>(slot)];
    QTextLayout layout(QString(c), bold ? boldFont_ : font_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Glyphs glyphs;
    glyphs.advance = line.horizontalAdvance();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        qsizetype font = fonts_.indexOf(run.rawFont());
        if (font < 0) {
            font = fonts_.size();
            fonts_.append(run.rawFont());
        }
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            // The layout puts the base line at the line's ascent; drawText's point is the base
            // line.
            glyphs.glyphs.push_back({static_cast<int>(font), indexes[i],
                                     QPointF(positions[i].x(), positions[i].y() - line.ascent())});
        }
    }
    slot = static_cast<int>(glyphs_.size());
    return glyphs_.emplace_back(std::move(glyphs));
}

const CellRun::Shaped& RaceGridDelegate::shape(const CellRun& run) const {
    if (run.shaped)
        return *run.shaped;
    // One glyph run per character cost the painter's set-up for every character; the glyphs and
    // their places are the same drawn together.
    CellRun::Shaped shaped;
    QList<quint32> indexes;
    QList<QPointF> positions;
    int font = -1;
    auto close = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun glyphs;
        glyphs.setRawFont(fonts_.at(font));
        glyphs.setGlyphIndexes(indexes);
        glyphs.setPositions(positions);
        shaped.glyphs.append(glyphs);
        indexes = {};
        positions = {};
    };
    const bool link = !run.href.isEmpty();
    for (qsizetype i = 0; i < run.text.size(); ++i) {
        // Each character on its own column: the font's rounding must not shift later columns.
        const double x =
            kCellColumnWidth * (run.columns[static_cast<size_t>(i)] - run.columns.front());
        const Glyphs& glyphs = glyphsOf(run.text.at(i), run.bold);
        for (const Glyph& glyph : glyphs.glyphs) {
            if (glyph.font != font) {
                close();
                font = glyph.font;
            }
            if (indexes.isEmpty()) {
                indexes.reserve(run.text.size() - i);
                positions.reserve(run.text.size() - i);
            }
            indexes.append(glyph.index);
            positions.append(QPointF(glyph.position.x() + x, glyph.position.y()));
        }
        if (!link)
            continue;
        // Underlined text has its line along each character's advance; pieces that meet are one.
        if (!shaped.underline.empty() && shaped.underline.back().second == x)
            shaped.underline.back().second = x + glyphs.advance;
        else
            shaped.underline.emplace_back(x, x + glyphs.advance);
    }
    close();
    run.shaped = std::move(shaped);
    return *run.shaped;
}

void RaceGridDelegate::drawUnderline(QPainter* painter, const QPointF& at, const CellRun& run,
                                     const CellRun::Shaped& shaped) const {
    // Where and how thick the painter underlines text of this font: the font's underline
    // position rounded down into the descent, a flat-capped line from pixel to pixel.
    const QFontMetricsF metrics(run.bold ? boldFont_ : font_);
    const double position = metrics.underlinePos();
    double offset = std::ceil(position) + 0.5;
    if (position <= metrics.descent())
        offset = std::min(offset, metrics.descent() - 0.5);
    QPen pen = painter->pen();
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(metrics.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    const double y = at.y() + offset;
    for (const auto& [from, to] : shaped.underline)
        painter->drawLine(QLineF(std::floor(at.x() + from), y, std::floor(at.x() + to), y));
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
