#pragma once
// A thin model over the core's race view: one row per entry in the order the core's sort gave,
// the cell texts and colours exactly as the core built them. Nothing is formatted here. Each
// cell's markup is read once, the first time the cell is painted or asked for, and kept while
// the race is shown: rows scrolled out of sight are not read until they come into view.

#include "ui/CellLayout.h"
#include "view/RaceView.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <vector>

namespace zv::ui {

class RaceGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Qt::DisplayRole is the cell's plain text (its lines joined by "\n", markup left out), for
    // copying, screen readers and tests; the markup itself has its own role.
    enum Role {
        CellHtmlRole = Qt::UserRole + 1, // QByteArray: the CP932 cell markup as the core built it
        LayoffBorderRole,                // bool: the 2 px silver border on the right
        HorseNumberRole,                 // int
    };

    explicit RaceGridModel(QObject* parent = nullptr);

    // Shows `view` with its rows in `order` (horse numbers).
    void setRaceView(std::shared_ptr<const RaceView> view, const std::vector<int>& order);
    // Reorders the rows of the shown race.
    void setRowOrder(const std::vector<int>& order);
    void clear();

    const RaceView* raceView() const { return view_.get(); }
    const std::vector<int>& rowOrder() const { return order_; }
    // The core's row shown at `row`.
    const GridRow* gridRow(int row) const;
    // The lines of the cell at `index`, read from its markup on the first call for the cell (a
    // cell that cannot be read has none).
    const std::vector<CellLine>& cellLines(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using ParsedRow = std::array<std::optional<std::vector<CellLine>>, kGridColumnCount>;

    std::shared_ptr<const RaceView> view_;
    mutable std::vector<ParsedRow> parsed_; // parallel to view_->rows; empty: not read yet
    std::vector<int> order_;
    std::vector<std::size_t> rows_; // shown row → index into view_->rows

    void rebuildRows();
};

} // namespace zv::ui
