#include "ui/RaceGridModel.h"

#include "ui/QtText.h"

#include <QByteArray>
#include <QColor>
#include <array>

namespace zv::ui {
namespace {

struct Header {
    const char* text;
    const char* hint; // empty: no hint
};

const std::array<Header, kGridColumnCount> kHeaders{{
    {"枠", "枠番でソート"},
    {"馬", "馬番でソート"},
    {"馬　名", "斤量でソート"},
    {"3走前", ""},
    {"2走前", ""},
    {"前走", ""},
    {"R", "R指数⇒レイティングでソート"},
    {"R順位", "R順位でソート"},
    {"O", "O指数⇒オッズでソート"},
    {"O順位", "O順位でソート"},
    {"ZV", "ZV指数でソート"},
    {"印", "印でソート"},
}};

QColor toQColor(Colour colour) {
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

} // namespace

RaceGridModel::RaceGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void RaceGridModel::setRaceView(std::shared_ptr<const RaceView> view,
                                const std::vector<int>& order) {
    beginResetModel();
    view_ = std::move(view);
    order_ = order;
    rebuildRows();
    endResetModel();
}

void RaceGridModel::setRowOrder(const std::vector<int>& order) {
    beginResetModel();
    order_ = order;
    rebuildRows();
    endResetModel();
}

void RaceGridModel::clear() {
    beginResetModel();
    view_.reset();
    order_.clear();
    rows_.clear();
    endResetModel();
}

void RaceGridModel::rebuildRows() {
    rows_.clear();
    if (!view_)
        return;
    for (const int horse : order_) {
        for (const GridRow& row : view_->rows) {
            if (row.horseNumber == horse) {
                rows_.push_back(&row);
                break;
            }
        }
    }
}

const GridRow* RaceGridModel::gridRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)]
                                                            : nullptr;
}

int RaceGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RaceGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumnCount;
}

Qt::ItemFlags RaceGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant RaceGridModel::data(const QModelIndex& index, int role) const {
    const GridRow* row = gridRow(index.row());
    if (!row || index.column() < 0 || index.column() >= kGridColumnCount)
        return {};
    const int column = index.column();
    const std::string& cell = row->cells[static_cast<size_t>(column)];
    const bool pastRun = column >= 3 && column <= 5;
    switch (role) {
    case Qt::DisplayRole:
        return fromCp932(cell);
    case CellHtmlRole:
        return QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
    case HorseNumberRole:
        return row->horseNumber;
    case LayoffBorderRole:
        return pastRun && row->layoffBorder[static_cast<size_t>(column - 3)];
    case Qt::BackgroundRole:
        if (column == 0)
            return row->bracketColours ? toQColor(row->bracketColours->background)
                                       : toQColor(kWhite);
        if (pastRun)
            return toQColor(row->pastRunBackground[static_cast<size_t>(column - 3)]);
        return toQColor(kWhite);
    case Qt::ForegroundRole:
        if (column == 0 && row->bracketColours)
            return toQColor(row->bracketColours->font);
        return toQColor(kBlack);
    default:
        return {};
    }
}

QVariant RaceGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kGridColumnCount)
        return {};
    const Header& header = kHeaders[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(header.text);
    case Qt::ToolTipRole:
        return *header.hint ? QVariant(QString::fromUtf8(header.hint)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

} // namespace zv::ui
