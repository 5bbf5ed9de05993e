#include "ui/RaceGridView.h"

#include "ui/GridFont.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>

namespace zv::ui {
namespace {

// The titles are measured once, as the header measures them for its first show, and their size
// kept: the table asked again after every race shown and every sort indicator set, and each time
// the header measured every title through the style sheet, though titles, font and style stay as
// they are while the window lives (a change of font or style measures them again).
class GridHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

    QSize sizeHint() const override {
        if (!measured_.isValid())
            measured_ = QHeaderView::sizeHint();
        return measured_;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measured_ = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QSize measured_;
};

// The style option a scroll bar paints itself with (the bar's own, protected, initialiser).
struct ScrollBarOption : QScrollBar {
    using QScrollBar::initStyleOption;
};

// What a scroll bar's picture depends on when no pointer is on it.
QByteArray barState(const QScrollBar* bar, const QStyleOptionSlider& option) {
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out << option.rect << option.minimum << option.maximum << option.sliderPosition
        << option.sliderValue << option.singleStep << option.pageStep
        << static_cast<int>(option.orientation) << option.upsideDown
        << static_cast<int>(option.state) << static_cast<int>(option.direction)
        << option.palette.cacheKey()
        << static_cast<qint64>(reinterpret_cast<quintptr>(bar->style()))
        << bar->devicePixelRatioF();
    return state;
}

} // namespace

RaceGridView::RaceGridView(QWidget* parent)
    : QTableView(parent), model_(new RaceGridModel(this)), delegate_(new RaceGridDelegate(this)) {
    setObjectName(QStringLiteral("Grid1"));
    auto* gridHeader = new GridHeader(Qt::Horizontal, this);
    gridHeader->setSectionsClickable(true);
    setHorizontalHeader(gridHeader);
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
    // The grid stays on (cells keep their one-pixel gap) but the table draws no lines: a line
    // through the painter's stroker costs a blend per pixel, and the grid spans the whole view on
    // every paint. paintEvent fills the same pixels with one rectangle per line.
    setShowGrid(true);
    setGridStyle(Qt::NoPen);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #B8B8B8; background: white; }"
                                 "QHeaderView::section { background: qlineargradient(x1:0, y1:0, "
                                 "x2:0, y2:1, stop:0 #FDFDFD, stop:1 #D9DEE6); color: #1A2733; "
                                 "border: 0px; border-right: 1px solid #A9B2BE; border-bottom: "
                                 "1px solid #8A95A3; padding: 0px; }"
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
    if (event->type() == QEvent::Paint &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()))
        return paintScrollBar(static_cast<QScrollBar*>(watched));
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

// A race shown anew repaints the scroll bars though they mostly look as they did: the style
// draws their gradients and frames row by row (handing tall fills to a thread pool and waiting
// for it), which cost more than the rest of the window's frame. A bar no pointer is on is drawn
// once per look and then copied; hovered or pressed, it paints itself.
bool RaceGridView::paintScrollBar(QScrollBar* bar) {
    if (bar->underMouse() || bar->isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    QStyleOptionSlider option;
    (bar->*&ScrollBarOption::initStyleOption)(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    std::vector<BarPicture>& kept = barPictures_[bar->orientation() == Qt::Horizontal ? 0 : 1];
    QByteArray state = barState(bar, option);
    auto found = std::find_if(kept.begin(), kept.end(),
                              [&](const BarPicture& picture) { return picture.state == state; });
    if (found == kept.end()) {
        const qreal ratio = bar->devicePixelRatioF();
        QPixmap picture(bar->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
        painter.end();
        constexpr size_t kKept = 8;
        if (kept.size() == kKept)
            kept.pop_back();
        kept.insert(kept.begin(), {std::move(picture), std::move(state)});
    } else if (found != kept.begin()) {
        std::rotate(kept.begin(), found, found + 1);
    }
    QPainter painter(bar);
    painter.drawPixmap(0, 0, kept.front().picture);
    return true;
}

QString RaceGridView::linkUnder(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    return delegate_->linkAt(index, visualRect(index), QPointF(pos));
}

void RaceGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    paintGridLines(event->region());
}

// The lines where the table itself would draw them: under each row and right of each column,
// within each dirty rectangle and no further than the last row and column.
void RaceGridView::paintGridLines(const QRegion& region) {
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            const int x =
                columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
            painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), colour);
        }
    }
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
