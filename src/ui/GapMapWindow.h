#pragma once
// GapMapWindow: the win GAP horses of the day from its GAP data file, grouped by venue and race.
// A race link shows that race in the main window, a horse link also opens the horse detail
// window; the export button writes the buy-ticket file of the listed horses through a writer the
// caller supplies (the button stays disabled without one).

#include "export/GapMap.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace zv::ui {

class HtmlCellTable;
class ImageButton;

class GapMapWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 456;

    explicit GapMapWindow(QWidget* parent = nullptr);

    // LoadGapFile: fills the window from the GAP data file at `path` for the day of `dateText`
    // (CP932). A file that cannot be read leaves the list empty and is reported.
    void loadGapFile(const QString& path, const std::string& dateText);
    const GapMap& gapMap() const { return map_; }
    HtmlCellTable* grid() const { return grid_; }
    ImageButton* exportButton() const { return exportButton_; }
    QLabel* logo() const { return logo_; }

    // Writes the buy-ticket file of the listed horses (win and place) for the day YYYYMMDD;
    // when not set, the export button is disabled.
    void setTicketWriter(std::function<void(const std::string& yyyymmdd)> writer);

    // The application's general error report; replaceable for the tests.
    std::function<void(const QString&)> report;

signals:
    void raceLinkClicked(int race);
    void horseLinkClicked(int race, int horseNumber);
    void closing(const QPoint& position);
    // The product logo was clicked (the main window opens the product's page).
    void logoClicked();

public slots:
    // A link of the grid: a race link shows its race, a horse link its race and horse detail.
    void anchorClicked(int row, int column, const QString& target);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the columns and the window to the loaded rows.
    void fitToRows();

    GapMap map_;
    QLabel* logo_;
    ImageButton* exportButton_;
    HtmlCellTable* grid_;
    std::function<void(const std::string&)> ticketWriter_;
};

} // namespace zv::ui
