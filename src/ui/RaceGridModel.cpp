/*
 * Presents the core's race rows as a table: `rows_` maps each shown row to a row of the race view,
 * found by horse number from `order_`. Cell markup is parsed into `parsed_` on first request and
 * kept there, keyed by the view's row, not the shown row, so a reorder keeps everything already
 * parsed. `setRaceView` and `clear` drop the parsed cells; `setRowOrder` only rebuilds `rows_`.
 * `data` answers colours, numbers and markup straight from the `GridRow`, and headers come from a
 * fixed table.
 */
#include "ui/RaceGridModel.h"

#include "ui/QtText.h"

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <array>

namespace zv::ui {
namespace {

// One column's title and sort hint; `headerData` tests only the hint's first character, so an
// empty string gives no tooltip.
struct Header {
    const char* text;
    const char* hint; // empty: no hint
};

// Indexed by column number, in the same order as `GridColumn`.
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

// A cell's lines without their markup, empty lines left out. Only copying, screen readers and
// tests ask for it, so it is put together when asked.
QString plainText(const std::vector<CellLine>& lines) {
    QStringList texts;
    for (const CellLine& line : lines) {
        QString text;
        for (const CellRun& run : line.runs)
            text += run.text;
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QLatin1Char('\n'));
}

QColor toQColor(Colour colour) {
    // `fromRgb` ignores the alpha byte, so every colour comes out opaque.
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

} // namespace

RaceGridModel::RaceGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void RaceGridModel::setRaceView(std::shared_ptr<const RaceView> view,
                                const std::vector<int>& order) {
    beginResetModel();
    view_ = std::move(view);
    order_ = order;
    // Every cell is marked unread and sized to the new view's rows before `rebuildRows`, so
    // `cellLines` can index `parsed_` by any row that `rows_` holds.
    parsed_.assign(view_ ? view_->rows.size() : 0, ParsedRow{});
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
    parsed_.clear();
    order_.clear();
    rows_.clear();
    endResetModel();
}

// Takes the first view row carrying each horse number in `order_`. Numbers with no row are
// skipped, so `rows_` can be shorter than `order_`. For example, order {3, 1, 9} over horses 1–3
// shows two rows.
void RaceGridModel::rebuildRows() {
    rows_.clear();
    if (!view_)
        return;
    for (const int horse : order_) {
        for (std::size_t r = 0; r < view_->rows.size(); ++r) {
            if (view_->rows[r].horseNumber == horse) {
                rows_.push_back(r);
                break;
            }
        }
    }
}

// While no view is set, `rows_` is empty, so `view_` is never dereferenced.
const GridRow* RaceGridModel::gridRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size())
               ? &view_->rows[rows_[static_cast<std::size_t>(row)]]
               : nullptr;
}

const std::vector<CellLine>& RaceGridModel::cellLines(const QModelIndex& index) const {
    static const std::vector<CellLine> kNone;
    // An index from another model, or one out of range, gets the shared empty list.
    const GridRow* row = index.model() == this ? gridRow(index.row()) : nullptr;
    if (!row || index.column() < 0 || index.column() >= kGridColumnCount)
        return kNone;
    const auto column = static_cast<std::size_t>(index.column());
    // The returned reference stays valid until `setRaceView` or `clear` replaces `parsed_`;
    // reordering does not touch it.
    std::optional<std::vector<CellLine>>& lines =
        parsed_[rows_[static_cast<std::size_t>(index.row())]][column];
    if (!lines) {
        try {
            lines = parseCellHtml(row->cells[column]);
        } catch (...) {
            lines.emplace(); // drawn empty: painting must not throw
        }
    }
    return *lines;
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
    const auto column = static_cast<GridColumn>(index.column());
    const std::string_view cell = row->cell(column);
    const std::optional<std::size_t> pastRun = PastRunSlot(column);
    switch (role) {
    case Qt::DisplayRole:
        return plainText(cellLines(index));
    case CellHtmlRole:
        return QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
    case HorseNumberRole:
        return row->horseNumber;
    case LayoffBorderRole:
        // Only past-run columns can carry the border; all others report false.
        return pastRun && row->layoffBorder[*pastRun];
    case Qt::BackgroundRole:
        // The bracket cell falls back to white when the row has no bracket colours.
        if (column == GridColumn::Bracket)
            return row->bracketColours ? toQColor(row->bracketColours->background)
                                       : toQColor(kWhite);
        if (pastRun)
            return toQColor(row->pastRunBackground[*pastRun]);
        return toQColor(kWhite);
    case Qt::ForegroundRole:
        if (column == GridColumn::Bracket && row->bracketColours)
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
