#pragma once
// DevelopmentChartWindow: the development map of the race on screen. The plane (running style
// bands across, the ZV index up; the core places the runners) is painted by us with QPainter: it
// is a fixed picture plus at most eighteen squares, so one painting routine serves the screen and
// the printer alike, where a chart library would add a dependency and a second layout to keep
// equal.

#include "view/RaceView.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace zv::ui {

class DevelopmentChart;

class DevelopmentChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit DevelopmentChartWindow(QWidget* parent = nullptr);

    // ShowChart: refills the legend and the plane from the race on screen.
    void showChart(std::shared_ptr<const RaceView> view, const QString& titleLine1,
                   const QString& titleLine2);
    bool showPattern() const;
    void setShowPattern(bool on);

    // The legend row i: its square's colour (invalid while hidden) and its name text.
    QColor legendColour(int row) const;
    QString legendName(int row) const;
    bool legendRowVisible(int row) const;

    // The runners the plane shows: horse number, centre in the chart's coordinates, colour.
    struct PlacedRunner {
        int horseNumber = 0;
        QPointF centre;
        QColor colour;
    };
    QList<PlacedRunner> placedRunners() const;

    // Prints the sheet (titles, chart, legend) on `printer`; false when painting failed.
    bool printTo(QPrinter* printer);

    // The print command's dialogs; replaceable for the tests.
    std::function<void(QPrinter*)> runPrint;

public slots:
    void printChart();
    void patternToggled();

signals:
    // The window is closing: its position and the pattern setting are to be kept.
    void closing(const QPoint& position, bool showPattern);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<const RaceView> view_;
    QString title1_, title2_;
    DevelopmentChart* chart_;
    QWidget* panel_;
    std::array<QLabel*, 18> squares_{};
    std::array<QLabel*, 18> names_{};
    std::array<QColor, 18> colours_{};
    QCheckBox* patternCheck_;
    QPushButton* printButton_;
    QPushButton* closeButton_;
};

} // namespace zv::ui
