/*
 * Wraps QTableWidget so each cell stores raw CP932 HTML under the race grid's CellHtmlRole and is
 * painted by a RaceGridDelegate subclass that can add a silver top border. setCellHtml creates
 * cells on demand. Both the hover cursor and linkClicked find links through the delegate's linkAt,
 * using the cell's visual rectangle.
 */
#include "ui/HtmlCellTable.h"

#include "ui/GridFont.h"
#include "ui/RaceGridDelegate.h"
#include "ui/RaceGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace zv::ui {
namespace {

// The top-border flag lives in the role one past HorseNumberRole; setTopBorder writes it and
// BorderedDelegate reads it.
constexpr int kTopBorderRole = RaceGridModel::HorseNumberRole + 1;
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The race grid's renderer, plus the silver top border of a row that starts a new venue.
class BorderedDelegate : public RaceGridDelegate {
public:
    using RaceGridDelegate::RaceGridDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The border is painted after the cell, so the 2 px strip lies over the cell's text and
        // background along its top edge.
        RaceGridDelegate::paint(painter, option, index);
        if (index.data(kTopBorderRole).toBool())
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 2),
                              kSilver);
    }
};

} // namespace

HtmlCellTable::HtmlCellTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent), delegate_(new BorderedDelegate(this)) {
    setItemDelegate(delegate_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    horizontalHeader()->setFont(proportionalFont(12));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setFont(proportionalFont(12));
    verticalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

void HtmlCellTable::setCellHtml(int row, int column, const std::string& cp932, QColor foreground,
                                QColor background) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    // The bytes are stored unconverted, and cellHtml returns exactly them. An invalid colour
    // stores an empty variant, which clears that role so the renderer falls back to its defaults.
    cell->setData(RaceGridModel::CellHtmlRole,
                  QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())));
    cell->setData(Qt::ForegroundRole, foreground.isValid() ? QVariant(foreground) : QVariant());
    cell->setData(Qt::BackgroundRole, background.isValid() ? QVariant(background) : QVariant());
}

std::string HtmlCellTable::cellHtml(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return {};
    return cell->data(RaceGridModel::CellHtmlRole).toByteArray().toStdString();
}

void HtmlCellTable::setTopBorder(int row, bool on) {
    for (int c = 0; c < columnCount(); ++c) {
        // Missing cells are created empty first, so every column of the row carries the flag and
        // the border spans the whole row.
        if (!item(row, c))
            setCellHtml(row, c, "");
        item(row, c)->setData(kTopBorderRole, on);
    }
}

void HtmlCellTable::clearCells() {
    // clearContents drops every item, together with its HTML, colours and top-border flag, but
    // keeps the headers and the row and column counts.
    clearContents();
}

QString HtmlCellTable::linkAt(int row, int column, const QPointF& point) const {
    const QModelIndex index = model()->index(row, column);
    // visualRect is in viewport coordinates, the same coordinates as a mouse event's position in
    // an item view.
    return delegate_->linkAt(index, visualRect(index), point);
}

void HtmlCellTable::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const bool onLink =
        index.isValid() && !linkAt(index.row(), index.column(), event->position()).isEmpty();
    viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableWidget::mouseMoveEvent(event);
}

void HtmlCellTable::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, so selection and the current cell are updated before
    // linkClicked goes out; only a left-button release on a cell with a link emits it.
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QString target = linkAt(index.row(), index.column(), event->position());
    if (!target.isEmpty())
        emit linkClicked(index.row(), index.column(), target);
}

} // namespace zv::ui
