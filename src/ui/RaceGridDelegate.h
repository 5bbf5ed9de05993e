#pragma once
// Paints race grid cells: the background and font colours the model gives, the cell's HTML text
// on byte columns, and the layoff border. It reads roles and paints; it decides nothing.

#include "ui/CellLayout.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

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
    // The glyphs of one character as drawText shapes it alone (with the font's fallbacks), placed
    // on the base line at x = 0.
    const QList<QGlyphRun>& glyphsOf(QChar c, bool bold) const;

    QFont font_;
    QFont boldFont_;
    double ascent_;
    // Shaped once per character and weight, then drawn from here: shaping every character of
    // every cell anew was most of the cost of painting a race.
    mutable QHash<quint32, QList<QGlyphRun>> glyphs_;
};

} // namespace zv::ui
