#include "ui/GapMapWindow.h"

#include "app/Commands.h"
#include "ui/GridFont.h"
#include "ui/HtmlCellTable.h"
#include "ui/ImageButton.h"
#include "ui/Pictures.h"
#include "ui/QtText.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace zv::ui {
namespace {

constexpr int kBannerHeight = 60;
const QColor kWorkspace(0x80, 0x80, 0x80); // the application-workspace colour

QPixmap exportPicture(ButtonFace face) {
    QPixmap pixmap(200, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor top = face == ButtonFace::Hover     ? QColor(0xFF, 0xD7, 0x7A)
                       : face == ButtonFace::Pressed ? QColor(0xC9, 0x8A, 0x1E)
                                                     : QColor(0xF5, 0xB9, 0x42);
    QLinearGradient gradient(0, 0, 0, 40);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, top.darker(130));
    p.setBrush(gradient);
    p.setPen(QPen(QColor(0x6B, 0x45, 0x00), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 199, 39), 6, 6);
    p.setPen(QColor(0x2B, 0x1A, 0x00));
    p.setFont(proportionalFont(12, true));
    p.drawText(QRectF(0, 0, 200, 40), Qt::AlignCenter,
               QStringLiteral("単勝・複勝の買い目ファイルを出力"));
    return pixmap;
}

} // namespace

GapMapWindow::GapMapWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), logo_(new QLabel(this)),
      ImgBtn1(new ImageButton(exportPicture(ButtonFace::Normal), exportPicture(ButtonFace::Hover),
                              exportPicture(ButtonFace::Pressed), this)),
      raceGrid_(new HtmlCellTable(0, 3, this)) {
    setObjectName(QStringLiteral("frmGAP"));
    setWindowTitle(QStringLiteral("単勝ＧＡＰホースMAP"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(12));
    report = [this](const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Mr.ZV"), message);
    };

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("pnlBanner"));
    banner->setFixedHeight(kBannerHeight);
    banner->setStyleSheet(QStringLiteral("#pnlBanner { background: qlineargradient(x1:0, y1:0, "
                                         "x2:0, y2:1, stop:0 #2A4E7C, stop:1 #0F2340); }"));
    logo_->setParent(banner);
    logo_->setObjectName(QStringLiteral("imgLogo"));
    logo_->setPixmap(bandLogo().scaledToHeight(kBannerHeight - 6, Qt::SmoothTransformation));
    logo_->setToolTip(QString::fromUtf8(app::kLogoTip));
    logo_->setCursor(Qt::PointingHandCursor);
    logo_->installEventFilter(this);
    ImgBtn1->setParent(banner);
    ImgBtn1->setObjectName(QStringLiteral("ImgBtn1"));
    ImgBtn1->setHoverEnabled(true);
    ImgBtn1->setToolTip(QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)"));
    ImgBtn1->setEnabled(false);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(4, 3, 6, 3);
    bannerLayout->addWidget(logo_);
    bannerLayout->addStretch(1);
    bannerLayout->addWidget(ImgBtn1);
    connect(ImgBtn1, &QAbstractButton::clicked, this, [this] {
        if (ticketWriter_)
            ticketWriter_(map_.yyyymmdd);
    });

    raceGrid_->setObjectName(QStringLiteral("Grid1"));
    raceGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("開催場"), QStringLiteral("レース名"), QStringLiteral("馬　名")});
    raceGrid_->verticalHeader()->hide();
    raceGrid_->setColumnWidth(0, 60);
    raceGrid_->setColumnWidth(1, 200);
    raceGrid_->setColumnWidth(2, 180);
    raceGrid_->horizontalHeader()->setFixedHeight(18);
    raceGrid_->verticalHeader()->setDefaultSectionSize(18);
    raceGrid_->setStyleSheet(QStringLiteral("QTableWidget { background: #808080; }"));
    connect(raceGrid_, &HtmlCellTable::linkClicked, this, &GapMapWindow::anchorClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addWidget(raceGrid_, 1);
    setFixedWidth(kWidth);
}

void GapMapWindow::setTicketWriter(std::function<void(const std::string&)> writer) {
    ticketWriter_ = std::move(writer);
    ImgBtn1->setEnabled(static_cast<bool>(ticketWriter_));
    ImgBtn1->setToolTip(ticketWriter_
                            ? QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)")
                            : QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)"
                                             " — この機能はまだ使えません"));
}

void GapMapWindow::loadGapFile(const QString& path, const std::string& dateText) {
    QFile file(path);
    std::string bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("GAPデータファイルを開けません: %1\n%2")
                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    } else {
        bytes = file.readAll().toStdString();
    }
    map_ = BuildGapMap(bytes, dateText);
    setWindowTitle(fromCp932(map_.caption));
    raceGrid_->clearCells();
    raceGrid_->setRowCount(static_cast<int>(map_.rows.size()));
    for (int r = 0; r < raceGrid_->rowCount(); ++r) {
        const GapMapRow& row = map_.rows[static_cast<size_t>(r)];
        for (int c = 0; c < 3; ++c) {
            const std::string& text = row.cells[static_cast<size_t>(c)];
            // Column 0 is centred; a cell with any text is black on white.
            const std::string shown =
                c == 0 && !text.empty() ? "<P ALIGN=\"center\">" + text + "</P>" : text;
            raceGrid_->setCellHtml(r, c, shown, QColor(Qt::black),
                                   text.empty() ? kWorkspace : QColor(Qt::white));
        }
        if (row.venueBorder)
            raceGrid_->setTopBorder(r, true);
    }
    setFixedHeight(map_.windowHeight);
    if (raceGrid_->rowCount() > 0)
        raceGrid_->setCurrentCell(0, 0);
    if (const std::string notice = GapMalformedNotice(map_.malformedLines); !notice.empty())
        report(fromCp932(notice));
}

void GapMapWindow::anchorClicked(int row, int column, const QString& target) {
    Q_UNUSED(row);
    const std::optional<GapLink> link = GapLinkTarget(column, toCp932(target));
    if (!link)
        return;
    if (link->horseNumber)
        emit horseLinkClicked(link->race, *link->horseNumber);
    else
        emit raceLinkClicked(link->race);
}

void GapMapWindow::closeEvent(QCloseEvent* event) {
    emit closing(pos());
    event->accept();
}

bool GapMapWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo_ && event->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(app::kProductWebPage)));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv::ui
