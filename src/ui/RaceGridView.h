#pragma once
// The race grid (object name Grid1). Headers sort only through the controller (the view never
// sorts itself); a click on a horse name link is reported with the link target, the horse number.

#include "ui/RaceGridDelegate.h"
#include "ui/RaceGridModel.h"

#include <QPixmap>
#include <QTableView>
#include <array>
#include <optional>
#include <vector>

namespace zv::ui {

class RaceGridView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 18;
    static constexpr int kRowHeight = 41;
    static constexpr int kHeaderHintDuration = 8000;

    explicit RaceGridView(QWidget* parent = nullptr);

    RaceGridModel* raceModel() const { return model_; }
    RaceGridDelegate* cellDelegate() const { return delegate_; }

    // Puts the header's sort indicator on `column` (none: no column shows it).
    void setSortIndicatorColumn(std::optional<GridColumn> column, Qt::SortOrder order);

signals:
    void headerClicked(int column);
    void linkClicked(int horseNumber);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RaceGridModel* model_;
    RaceGridDelegate* delegate_;
    int indicatorColumn_ = -1;
    Qt::SortOrder indicatorOrder_ = Qt::AscendingOrder;

    QString linkUnder(const QPoint& pos) const;
    void paintGridLines(const QRegion& region);
    bool paintScrollBar(QScrollBar* bar);

    // A scroll bar's picture and what it shows; the last few kept for each bar, the latest
    // first (races of different sizes give the bars different looks).
    struct BarPicture {
        QPixmap picture;
        QByteArray state;
    };
    std::array<std::vector<BarPicture>, 2> barPictures_; // horizontal, vertical
};

} // namespace zv::ui
