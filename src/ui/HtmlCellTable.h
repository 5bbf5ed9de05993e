#pragma once
// A small table whose cells hold the grid's HTML subset, painted by the race grid's cell
// renderer (byte columns, colours, links). Used by the horse detail and GAP map windows.

#include <QTableWidget>

namespace zv::ui {

class RaceGridDelegate;

class HtmlCellTable : public QTableWidget {
    Q_OBJECT
public:
    HtmlCellTable(int rows, int columns, QWidget* parent = nullptr);

    // Puts CP932 HTML into a cell; `foreground` and `background` invalid: the defaults.
    void setCellHtml(int row, int column, const std::string& cp932, QColor foreground = {},
                     QColor background = {});
    // The cell's CP932 HTML as set.
    std::string cellHtml(int row, int column) const;
    // A top border above the row (2 px silver), as the GAP map marks a new venue.
    void setTopBorder(int row, bool on);
    void clearCells();
    // The rectangle of a cell and the link drawn at a point of it (for tests and clicks).
    QString linkAt(int row, int column, const QPointF& point) const;

signals:
    void linkClicked(int row, int column, const QString& target);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    RaceGridDelegate* delegate_;
};

} // namespace zv::ui
