#pragma once
// Paints race grid cells: the background and font colours the model gives, the cell's HTML text
// on byte columns, and the layoff border. It reads roles and paints; it decides nothing.

#include "ui/CellLayout.h"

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
    QFont font_;
    QFont boldFont_;
    double ascent_;
};

} // namespace zv::ui
