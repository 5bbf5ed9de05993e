#pragma once
// Paints race grid cells: the background and font colours the model gives, the cell's HTML text
// on byte columns, and the layoff border. It reads roles and paints; it decides nothing.

#include "ui/CellLayout.h"

#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QStyledItemDelegate>
#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace zv::ui {

class RaceGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RaceGridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The link target drawn at `point` of the cell `index` shown in `rect`.
    QString linkAt(const QModelIndex& index, const QRect& rect, const QPointF& point) const;

private:
    // One character as drawText shapes it alone (with the font's fallbacks): its glyphs placed on
    // the base line at x = 0, each with the index of its font in fonts_, and its advance.
    struct Glyph {
        int font;
        quint32 index;
        QPointF position;
    };
    struct Glyphs {
        std::vector<Glyph> glyphs;
        double advance = 0;
    };
    const Glyphs& glyphsOf(QChar c, bool bold) const;
    // A whole run, each character on its column from the run's start; characters in a row drawn
    // from one font share one glyph run. Kept in the run after the first call.
    const CellRun::Shaped& shape(const CellRun& run) const;
    // The link underline as drawText draws it, for the run's origin `at`.
    void drawUnderline(QPainter* painter, const QPointF& at, const CellRun& run,
                       const CellRun::Shaped& shaped) const;

    QFont font_;
    QFont boldFont_;
    double ascent_;
    // Shaped once per character and weight, then drawn from here: shaping every character of
    // every cell anew was most of the cost of painting a race.
    mutable std::deque<Glyphs> glyphs_;
    // Where each character's glyphs are in glyphs_ (-1: not shaped yet), by UTF-16 unit and
    // weight, in pages of 256 made as the characters are met: looked up for every character of
    // every run shaped.
    mutable std::array<std::unique_ptr<std::array<int, 256>>, 512> glyphPages_;
    mutable QList<QRawFont> fonts_; // the fonts the glyphs came from, a handful
};

} // namespace zv::ui
