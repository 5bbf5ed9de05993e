#include "ui/RaceGridView.h"

#include "ui/GridFont.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace zv::ui {

RaceGridView::RaceGridView(QWidget* parent)
    : QTableView(parent), model_(new RaceGridModel(this)), delegate_(new RaceGridDelegate(this)) {
    setObjectName(QStringLiteral("Grid1"));
    setModel(model_);
    setItemDelegate(delegate_);
    setFont(cellFont());
    setSortingEnabled(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #B8B8B8; background: white; }"
                                 "QHeaderView::section { background: qlineargradient(x1:0, y1:0, "
                                 "x2:0, y2:1, stop:0 #FDFDFD, stop:1 #D9DEE6); color: #1A2733; "
                                 "border: 0px; border-right: 1px solid #A9B2BE; border-bottom: "
                                 "1px solid #8A95A3; padding: 0px; font-weight: bold; }"
                                 "QHeaderView::up-arrow, QHeaderView::down-arrow { width: 7px; "
                                 "height: 5px; subcontrol-origin: padding; "
                                 "subcontrol-position: bottom right; }"));

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setFont(proportionalFont(12, true));
    header->setFixedHeight(kHeaderHeight);
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // The header flips its own indicator on a click; the controller sets the real one.
        horizontalHeader()->setSortIndicator(indicatorColumn_, indicatorOrder_);
        emit headerClicked(column);
    });
}

void RaceGridView::setSortIndicatorColumn(std::optional<GridColumn> column, Qt::SortOrder order) {
    indicatorColumn_ = column ? static_cast<int>(*column) : -1;
    indicatorOrder_ = order;
    horizontalHeader()->setSortIndicator(indicatorColumn_, order);
}

bool RaceGridView::eventFilter(QObject* watched, QEvent* event) {
    QHeaderView* header = horizontalHeader();
    if (watched == header->viewport() && event->type() == QEvent::ToolTip) {
        // Header hints stay up for the program's tip time, like every other tip.
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = header->logicalIndexAt(help->pos());
        const QString hint = model_->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            const QRect section(header->sectionViewportPosition(column), 0,
                                header->sectionSize(column), header->height());
            QToolTip::showText(help->globalPos(), hint, header->viewport(), section,
                               kHeaderHintDuration);
        }
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

QString RaceGridView::linkUnder(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    return delegate_->linkAt(index, visualRect(index), QPointF(pos));
}

void RaceGridView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the context menu like the Menu key, at the current cell.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier &&
        contextMenuPolicy() == Qt::CustomContextMenu) {
        const QRect cell = visualRect(currentIndex());
        emit customContextMenuRequested(cell.isValid() ? cell.center() : QPoint(0, 0));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void RaceGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QString link = linkUnder(event->position().toPoint());
    bool ok = false;
    const int horse = link.toInt(&ok);
    if (ok)
        emit linkClicked(horse);
}

void RaceGridView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    viewport()->setCursor(linkUnder(event->position().toPoint()).isEmpty()
                              ? Qt::ArrowCursor
                              : Qt::PointingHandCursor);
}

} // namespace zv::ui
