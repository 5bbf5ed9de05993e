#include "ui/DevelopmentChartWindow.h"

#include "ui/GridFont.h"
#include "ui/PrintSupport.h"
#include "ui/QtText.h"
#include "view/ChartLegend.h"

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

// chart_: the plane, both axes 0 to 11, the quarters crossing at 5.
class DevelopmentChart : public QWidget {
public:
    explicit DevelopmentChart(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Chart1"));
        setFixedSize(550, 550);
    }
    std::vector<ChartPoint> points;
    std::vector<Colour> colours;
    bool textMarks = false;

    static void paintPlane(QPainter& p, const QRectF& area, const std::vector<ChartPoint>& points,
                           const std::vector<Colour>& colours, bool textMarks) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(area, Qt::white);
        const double margin = area.width() * 0.07;
        const QRectF plot = area.adjusted(margin, margin * 0.6, -margin * 0.6, -margin);
        const auto at = [&plot](double x, double y) {
            return QPointF(plot.left() + plot.width() * x / 11.0,
                           plot.bottom() - plot.height() * y / 11.0);
        };
        const auto box = [&at](double x1, double y1, double x2, double y2) {
            return QRectF(at(x1, y2), at(x2, y1));
        };
        struct Region {
            double x1, y1, x2, y2;
            QColor fill, letter;
            const char* name;
        };
        const Region regions[] = {
            {8, 5, 10, 10, QColor(0xCC, 0xEE, 0xCC), QColor(0x00, 0x99, 0x00), "SS"},
            {5, 5, 8, 10, QColor(0xDD, 0xF7, 0xDD), QColor(0x00, 0xCC, 0x00), "S"},
            {1, 5, 5, 10, QColor(0xFF, 0xEB, 0xCC), QColor(0xFF, 0x99, 0x00), "M"},
            {5, 1, 10, 5, QColor(0xEB, 0xE0, 0xF5), QColor(0x99, 0x66, 0xCC), "D"},
            {1, 1, 5, 5, QColor(0xD8, 0xD8, 0xD8), QColor(), ""},
        };
        QFont letterFont = proportionalFont(static_cast<int>(area.height() / 9), true);
        for (const Region& r : regions) {
            const QRectF rect = box(r.x1, r.y1, r.x2, r.y2);
            p.fillRect(rect, r.fill);
            if (*r.name) {
                p.setFont(letterFont);
                p.setPen(r.letter);
                p.drawText(rect, Qt::AlignCenter, QString::fromLatin1(r.name));
            }
        }
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        for (int v = 1; v <= 10; ++v) {
            p.drawLine(at(v, 1), at(v, 10));
            p.drawLine(at(1, v), at(10, v));
        }
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(at(1, 5), at(10, 5));
        p.drawLine(at(5, 1), at(5, 10));
        // Axis numbers, sized with the area so the printed chart reads like the window.
        p.setFont(proportionalFont(static_cast<int>(area.height() / 40)));
        const QSizeF labelSize(area.width() / 27, area.height() / 34);
        const QPointF labelHalf(labelSize.width() / 2, labelSize.height() / 2);
        for (int v = 1; v <= 10; ++v) {
            p.drawText(QRectF(at(v, 0.2) - labelHalf, labelSize), Qt::AlignCenter,
                       QString::number(v));
            p.drawText(QRectF(at(0.45, v) - labelHalf, labelSize), Qt::AlignCenter,
                       QString::number(v));
        }
        p.setFont(proportionalFont(static_cast<int>(area.height() / 34), true));
        p.drawText(QRectF(at(1, 10.9), at(10, 10.2)), Qt::AlignCenter,
                   QStringLiteral("↑ 勝利ポイント"));
        p.drawText(QRectF(at(1, -0.2), at(10, -0.9)), Qt::AlignCenter,
                   QStringLiteral("回収ポイント →"));

        const double side = area.width() / 40;
        for (const ChartPoint& point : points) {
            const auto i = static_cast<size_t>(point.horseNumber - 1);
            const QColor colour = i < colours.size() ? QColor::fromRgb(colours[i]) : Qt::black;
            const QPointF centre = at(point.returnPoints, point.winPoints);
            if (textMarks) {
                p.setPen(Qt::black);
                p.drawText(QRectF(centre - QPointF(side, side), QSizeF(2 * side, 2 * side)),
                           Qt::AlignCenter, QString::number(point.horseNumber));
            } else {
                p.setPen(QPen(Qt::white, 1));
                p.setBrush(colour);
                p.drawRect(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)));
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
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(12));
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
    chart_->textMarks = patternCheck_->isChecked();
    chart_->update();
}

bool DevelopmentChartWindow::showPattern() const {
    return patternCheck_->isChecked();
}

void DevelopmentChartWindow::setShowPattern(bool on) {
    patternCheck_->setChecked(on);
    chart_->textMarks = on;
    chart_->update();
}

QColor DevelopmentChartWindow::legendColour(int row) const {
    return colours_[static_cast<size_t>(row)];
}

QString DevelopmentChartWindow::legendName(int row) const {
    return names_[static_cast<size_t>(row)]->text();
}

bool DevelopmentChartWindow::legendRowVisible(int row) const {
    return !names_[static_cast<size_t>(row)]->isHidden();
}

void DevelopmentChartWindow::patternToggled() {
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
    const auto mm = [dpi](double v) { return static_cast<int>(v * dpi / 25.4); };
    QFont font = proportionalFont(12);
    font.setPointSizeF(10);
    const auto resetFont = [&] {
        p.setFont(font);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
    };
    resetFont();
    p.drawText(mm(15), mm(15), title1_);
    p.drawText(mm(15), mm(20), title2_);
    DevelopmentChart::paintPlane(p, QRectF(QPoint(mm(15), mm(38)), QPoint(mm(155), mm(178))),
                                 chart_->points, chart_->colours, chart_->textMarks);
    resetFont();
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i]->isHidden())
            continue;
        const double y = 183 + 5.0 * static_cast<double>(i);
        p.setPen(QColor(0xCC, 0xCC, 0xCC));
        p.drawText(mm(15.3), mm(y + 0.3), QStringLiteral("■"));
        p.setPen(colours_[i]);
        p.drawText(mm(15), mm(y), QStringLiteral("■"));
        p.setPen(Qt::black);
        p.drawText(mm(19), mm(y), names_[i]->text());
    }
    return p.end();
}

void DevelopmentChartWindow::closeEvent(QCloseEvent* event) {
    emit closing(pos(), patternCheck_->isChecked());
    event->accept();
}

bool DevelopmentChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        patternCheck_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv::ui
