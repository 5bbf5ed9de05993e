/*
 * Shows the development map as a 550-square chart beside a 180-wide legend panel that has a
 * pattern check box and print and close buttons. showChart keeps the race view and titles, asks
 * the core for colours, legend names and runner points, and fills the legend rows and the chart's
 * fields. The static paintPlane draws the plane into any rectangle, so paintEvent and printTo
 * produce the same picture at different sizes. Toggling the check box, by a click or a
 * right-button press routed through eventFilter, reruns showChart with the saved view. showChart
 * reads the new check state into the chart. Closing emits the position and pattern setting before
 * the window deletes itself.
 */
#include "ui/DevelopmentChartWindow.h"

#include "ui/GridFont.h"
#include "ui/PrintSupport.h"
#include "ui/QtText.h"
#include "view/ChartLegend.h"
#include "view/DevelopmentChart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv::ui {

// chart_: the plane, both axes 0 to 11: running style bands across, the ZV index up.
class DevelopmentChart : public QWidget {
public:
    // The fixed 550×550 size, together with the panel's fixed 180 width, gives the window its
    // fixed 730×550 size.
    explicit DevelopmentChart(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Chart1"));
        setFixedSize(550, 550);
    }
    // points and colours are filled by showChart; colours is indexed by horse number minus one.
    std::vector<ChartPoint> points;
    std::vector<Colour> colours;
    bool textMarks = false;

    // The part of `area` that the axes' 0 to 11 span.
    static QRectF plotArea(const QRectF& area) {
        // The margins are 7% of the width on the left and bottom and 60% of that on the top and
        // right. Example: a 550 area gives a plot from (38.5, 23.1) to (526.9, 511.5).
        const double margin = area.width() * 0.07;
        return area.adjusted(margin, margin * 0.6, -margin * 0.6, -margin);
    }
    // A point of the plane in `area`'s coordinates.
    static QPointF at(const QRectF& area, double x, double y) {
        const QRectF plot = plotArea(area);
        // y grows upward: 0 is the plot's bottom edge and 11 its top.
        return QPointF(plot.left() + plot.width() * x / 11.0,
                       plot.bottom() - plot.height() * y / 11.0);
    }

    static void paintPlane(QPainter& p, const QRectF& area, const std::vector<ChartPoint>& points,
                           const std::vector<Colour>& colours, bool textMarks) {
        // save and restore hand the caller's painter back unchanged, which matters when printTo
        // goes on drawing with it.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(area, Qt::white);
        const auto to = [&area](double x, double y) { return at(area, x, y); };
        const double top = 10.5, bottom = 0.5;
        // The style bands, tinted with their style's colour and captioned under the plane.
        QFont captionFont = proportionalFont(static_cast<int>(area.height() / 34), true);
        for (const ChartBand& band : ChartStyleBands()) {
            // Bands span y from 0.5 to 10.5; their captions sit in the strip between 0.5 and 0
            // below them.
            const QRectF rect(to(band.from, top), to(band.to, bottom));
            QColor tint = QColor::fromRgb(band.colour);
            // An alpha of 28 out of 255 keeps the tint faint enough for the marks to stand out.
            tint.setAlpha(28);
            p.fillRect(rect, tint);
            p.setFont(captionFont);
            p.setPen(QColor::fromRgb(band.colour));
            p.drawText(QRectF(to(band.from, bottom), to(band.to, 0)), Qt::AlignCenter,
                       fromCp932(band.caption));
        }
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        for (const ChartBand& band : ChartStyleBands())
            p.drawLine(to(band.from, bottom), to(band.from, top));
        // Each band has a divider on its left edge; this adds the right edge of the last band.
        p.drawLine(to(ChartStyleBands().back().to, bottom), to(ChartStyleBands().back().to, top));
        // The ZV index marks: a line across and the index at the left.
        p.setFont(proportionalFont(static_cast<int>(area.height() / 40)));
        const QSizeF labelSize(area.width() / 16, area.height() / 34);
        for (const ChartTick& tick : ChartIndexTicks()) {
            // Index lines run from x 1 to 11; the number is centred at x 0.5 in the left margin.
            p.drawLine(to(1, tick.y), to(11, tick.y));
            const QPointF centre = to(0.5, tick.y);
            p.drawText(
                QRectF(centre - QPointF(labelSize.width() / 2, labelSize.height() / 2), labelSize),
                Qt::AlignCenter, QString::number(tick.zvIndex));
        }
        p.setFont(captionFont);
        p.setPen(Qt::black);
        // The axis titles fall outside 0 to 11: one above the plot, from y 11.1 down to 10.5, and
        // one below it, from about y −0.05 to −0.85.
        p.drawText(QRectF(to(0, 11.1), to(11, top)), Qt::AlignCenter, QStringLiteral("↑ ZV指数"));
        p.drawText(QRectF(to(0, -0.05), to(11, -0.85)), Qt::AlignCenter,
                   QStringLiteral("脚質 →（帯の中で 左：距離短縮、右：距離延長）"));

        // Mark and font sizes are fractions of the area, so the printed plane scales like the
        // screen one. Example: a 550 area gives squares 13.75 wide.
        const double side = area.width() / 40;
        QFont markFont = proportionalFont(static_cast<int>(area.height() / 42), true);
        for (const ChartPoint& point : points) {
            const auto i = static_cast<size_t>(point.horseNumber - 1);
            // A horse number outside the colour list, including 0, whose index wraps to a huge
            // size_t, is drawn black.
            const QColor colour = i < colours.size() ? QColor::fromRgb(colours[i]) : Qt::black;
            const QPointF centre = to(point.x, point.y);
            if (textMarks) {
                p.setFont(markFont);
                const QString text = fromCp932(point.markText);
                // The text box is 4 wider and 2 taller than the text, and is filled almost opaque
                // white so the bands and lines behind do not cross the text.
                QRectF mark(QPointF(), QSizeF(p.fontMetrics().horizontalAdvance(text) + 4,
                                              p.fontMetrics().height() + 2));
                mark.moveCenter(centre);
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
                p.setBrush(QColor(0xFF, 0xFF, 0xFF, 220));
                p.drawRect(mark);
                p.setPen(Qt::black);
                p.drawText(mark, Qt::AlignCenter, text);
            } else {
                // A white outline, and a grey one around it so that a white runner shows on
                // the light bands too.
                const QRectF square(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(square.adjusted(-1, -1, 1, 1));
                p.setPen(QPen(Qt::white, 1));
                p.setBrush(colour);
                p.drawRect(square);
            }
        }
        p.restore();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintPlane(p, rect(), points, colours, textMarks);
    }
};

DevelopmentChartWindow::DevelopmentChartWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      chart_(new DevelopmentChart(this)), panel_(new QWidget(this)),
      patternCheck_(new QCheckBox(QStringLiteral("展開パターンで表示(&P)"), panel_)),
      printButton_(new QPushButton(QStringLiteral("印刷(&P)"), panel_)),
      closeButton_(new QPushButton(QStringLiteral("閉じる(&C)"), panel_)) {
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("展開マップ"));
    // The window is deleted after it closes; closeEvent emits closing first, so listeners still
    // get its position.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(12));
    // The default print path previews and prints through printTo; tests can replace runPrint.
    runPrint = [this](QPrinter* printer) {
        previewAndPrint(printer, this, [this](QPrinter* p) { printTo(p); });
    };

    panel_->setObjectName(QStringLiteral("spSkinPanel1"));
    panel_->setFixedWidth(180);
    panel_->setAutoFillBackground(true);
    panel_->setStyleSheet(QStringLiteral("#spSkinPanel1 { background: qlineargradient(x1:0, y1:0, "
                                         "x2:0, y2:1, stop:0 #2A4E7C, stop:1 #0F2340); }"
                                         "QLabel, QCheckBox { color: #FFFFFF; }"));
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setSpacing(2);
    // Every row is created hidden; showChart shows only as many rows as there are legend names.
    for (int i = 0; i < kLegendRows; ++i) {
        auto* row = new QHBoxLayout;
        auto* square = new QLabel(QStringLiteral("■"), panel_);
        square->setObjectName(QStringLiteral("lblColour%1").arg(i));
        square->setFont(cellFont(14));
        auto* name = new QLabel(panel_);
        name->setObjectName(QStringLiteral("lblBamei%1").arg(i));
        name->setFont(cellFont(12));
        square->hide();
        name->hide();
        row->addWidget(square);
        row->addWidget(name, 1);
        panelLayout->addLayout(row);
        squares_[static_cast<size_t>(i)] = square;
        names_[static_cast<size_t>(i)] = name;
    }
    panelLayout->addStretch(1);
    patternCheck_->setObjectName(QStringLiteral("radPattern"));
    panelLayout->addWidget(patternCheck_);
    auto* note = new QLabel(QStringLiteral("※右クリックでも切り替え可"), panel_);
    note->setObjectName(QStringLiteral("lblNote"));
    panelLayout->addWidget(note);
    printButton_->setObjectName(QStringLiteral("btnPrint"));
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    closeButton_->setDefault(true);
    panelLayout->addWidget(printButton_);
    panelLayout->addWidget(closeButton_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chart_);
    layout->addWidget(panel_);
    // 550 + 180 matches the chart and panel side by side, because the layout has no margins or
    // spacing.
    setFixedSize(550 + 180, 550);

    connect(patternCheck_, &QCheckBox::clicked, this, &DevelopmentChartWindow::patternToggled);
    connect(printButton_, &QPushButton::clicked, this, &DevelopmentChartWindow::printChart);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    // A right-button press on the chart, the panel or the check box toggles the check box.
    chart_->installEventFilter(this);
    panel_->installEventFilter(this);
    patternCheck_->installEventFilter(this);
}

void DevelopmentChartWindow::showChart(std::shared_ptr<const RaceView> view,
                                       const QString& titleLine1, const QString& titleLine2) {
    view_ = std::move(view);
    title1_ = titleLine1;
    title2_ = titleLine2;
    // Clearing all rows first means legendColour returns invalid and legendRowVisible returns
    // false for every row this race does not use.
    for (size_t i = 0; i < squares_.size(); ++i) {
        squares_[i]->hide();
        names_[i]->hide();
        colours_[i] = QColor();
    }
    chart_->points.clear();
    chart_->colours.clear();
    if (view_) {
        const RaceEvaluation& ev = view_->evaluation;
        const std::vector<Colour> colours = RunnerColours(static_cast<int>(ev.entries.size()));
        const std::vector<std::string> names = LegendNames(ev);
        chart_->points = ChartPoints(ev);
        chart_->colours = colours;
        // Rows stop at the smaller of the names count and 18; the visible rows are always the
        // first ones.
        for (size_t i = 0; i < names.size() && i < squares_.size(); ++i) {
            colours_[i] = QColor::fromRgb(colours[i]);
            // A grey outline keeps a white square visible on the panel.
            squares_[i]->setStyleSheet(
                QStringLiteral("color: %1; background: transparent;").arg(colours_[i].name()));
            squares_[i]->show();
            names_[i]->setText(fromCp932(names[i]));
            names_[i]->show();
        }
    }
    // The chart's mark style is read from the check box here, which is how patternToggled picks up
    // the new state.
    chart_->textMarks = patternCheck_->isChecked();
    chart_->update();
}

bool DevelopmentChartWindow::showPattern() const {
    return patternCheck_->isChecked();
}

void DevelopmentChartWindow::setShowPattern(bool on) {
    patternCheck_->setChecked(on);
    // setChecked does not emit clicked, so patternToggled does not run; the chart is updated
    // directly instead.
    chart_->textMarks = on;
    chart_->update();
}

QColor DevelopmentChartWindow::legendColour(int row) const {
    // row must be within 0 to 17; it is not checked.
    return colours_[static_cast<size_t>(row)];
}

QString DevelopmentChartWindow::legendName(int row) const {
    return names_[static_cast<size_t>(row)]->text();
}

QList<DevelopmentChartWindow::PlacedRunner> DevelopmentChartWindow::placedRunners() const {
    QList<PlacedRunner> placed;
    for (const ChartPoint& point : chart_->points) {
        const auto i = static_cast<size_t>(point.horseNumber - 1);
        placed.append(
            {point.horseNumber, DevelopmentChart::at(QRectF(chart_->rect()), point.x, point.y),
             i < chart_->colours.size() ? QColor::fromRgb(chart_->colours[i]) : QColor(Qt::black)});
    }
    return placed;
}

bool DevelopmentChartWindow::legendRowVisible(int row) const {
    // isHidden reflects only the explicit hide/show from showChart, so the answer is right even
    // while the window itself is not shown.
    return !names_[static_cast<size_t>(row)]->isHidden();
}

void DevelopmentChartWindow::patternToggled() {
    // Rebuilds everything from the saved view and titles, because showChart is where the check
    // state reaches the chart.
    showChart(view_, title1_, title2_);
}

void DevelopmentChartWindow::printChart() {
    QPrinter printer(QPrinter::HighResolution);
    runPrint(&printer);
}

bool DevelopmentChartWindow::printTo(QPrinter* printer) {
    QPainter p;
    if (!p.begin(printer))
        return false;
    // Millimetres as device units: whole part of mm × dots per inch ÷ 25.4.
    const double dpi = printer->resolution();
    // Example at 600 dpi: 15 mm gives 15 × 600 ÷ 25.4 = 354.33, truncated to 354.
    const auto mm = [dpi](double v) { return static_cast<int>(v * dpi / 25.4); };
    QFont font = proportionalFont(12);
    // A size in points keeps the text the same physical size at any printer resolution.
    font.setPointSizeF(10);
    const auto resetFont = [&] {
        p.setFont(font);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
    };
    resetFont();
    p.drawText(mm(15), mm(15), title1_);
    p.drawText(mm(15), mm(20), title2_);
    // The plane is a 140 mm square, from 15 to 155 mm across and from 38 to 178 mm down, below the
    // two title lines.
    DevelopmentChart::paintPlane(p, QRectF(QPoint(mm(15), mm(38)), QPoint(mm(155), mm(178))),
                                 chart_->points, chart_->colours, chart_->textMarks);
    resetFont();
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i]->isHidden())
            continue;
        // Legend lines start at 183 mm, 5 mm apart, by row index; hidden rows only come after the
        // shown ones, so no gaps appear.
        const double y = 183 + 5.0 * static_cast<double>(i);
        p.setPen(QColor(0xCC, 0xCC, 0xCC));
        // A light grey square offset 0.3 mm behind the coloured one keeps a white runner's square
        // visible on paper.
        p.drawText(mm(15.3), mm(y + 0.3), QStringLiteral("■"));
        p.setPen(colours_[i]);
        p.drawText(mm(15), mm(y), QStringLiteral("■"));
        p.setPen(Qt::black);
        p.drawText(mm(19), mm(y), names_[i]->text());
    }
    return p.end();
}

void DevelopmentChartWindow::closeEvent(QCloseEvent* event) {
    // The signal goes out before accept, so the position and pattern setting are reported while
    // the window still exists.
    emit closing(pos(), patternCheck_->isChecked());
    event->accept();
}

bool DevelopmentChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // click() toggles the box and emits clicked, which runs patternToggled; returning true
        // stops the watched widget from handling the press itself. Left presses pass through.
        patternCheck_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv::ui
