/*
 * Shows a day's GAP horse map as a three-column table under a banner with a logo and an export
 * button. loadGapFile reads the file's bytes, BuildGapMap turns them into map_, and the caption,
 * the cells and the window size all follow map_. Links clicked in cells go through GapLinkTarget
 * and come out as race or horse signals. Releasing the mouse on the logo emits logoClicked, and
 * the export button passes map_.yyyymmdd to the writer given by setTicketWriter. report shows
 * messages, by default as a warning box.
 */
#include "ui/GapMapWindow.h"

#include "dataset/SystemText.h"
#include "ui/GridFont.h"
#include "ui/HtmlCellTable.h"
#include "ui/ImageButton.h"
#include "ui/Pictures.h"
#include "ui/QtText.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>
#include <cerrno>
#include <cstdio>

namespace zv::ui {
namespace {

// The banner's height. The logo is scaled to fit inside it.
constexpr int kBannerHeight = 60;
// The columns' widths when every text fits them: venue, race, horse.
constexpr std::array<int, 3> kColumnWidths{60, 200, 180};
// Blank pixels on either side of a cell's text.
constexpr int kCellMargin = 6;
// The frame a desktop draws above a window, kept free on the screen.
constexpr int kTitleBarHeight = 40;
// Cells without text are drawn in this grey, the same colour as the grid background.
const QColor kWorkspace(0x80, 0x80, 0x80); // the application-workspace colour

// Draws one of the export button's three faces at 200x40. The gradient runs from the face's colour
// to that colour 130% darker, and the half-pixel offset keeps the 1-pixel border sharp.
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
      exportButton_(new ImageButton(exportPicture(ButtonFace::Normal),
                                    exportPicture(ButtonFace::Hover),
                                    exportPicture(ButtonFace::Pressed), this)),
      grid_(new HtmlCellTable(0, 3, this)) {
    setObjectName(QStringLiteral("frmGAP"));
    setWindowTitle(QStringLiteral("単勝ＧＡＰホースMAP"));
    // The window deletes itself on close, so closeEvent reports its position before it goes.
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
    // 60 - 6 = 54 pixels high, which matches the 3-pixel top and bottom margins of the banner
    // layout.
    logo_->setPixmap(bandLogo().scaledToHeight(kBannerHeight - 6, Qt::SmoothTransformation));
    logo_->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a mouse release on the logo into logoClicked.
    logo_->installEventFilter(this);
    exportButton_->setParent(banner);
    exportButton_->setObjectName(QStringLiteral("ImgBtn1"));
    exportButton_->setHoverEnabled(true);
    exportButton_->setToolTip(
        QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)"));
    // The button stays off until setTicketWriter supplies a writer.
    exportButton_->setEnabled(false);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(4, 3, 6, 3);
    bannerLayout->addWidget(logo_);
    bannerLayout->addStretch(1);
    bannerLayout->addWidget(exportButton_);
    // The writer is checked again, since the button could still send a click while no writer is
    // set.
    connect(exportButton_, &QAbstractButton::clicked, this, [this] {
        if (ticketWriter_)
            ticketWriter_(map_.yyyymmdd);
    });

    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("開催場"), QStringLiteral("レース名"), QStringLiteral("馬　名")});
    grid_->verticalHeader()->hide();
    // These widths are the starting point. fitToRows may widen the columns once data is loaded.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, kColumnWidths[static_cast<size_t>(c)]);
    grid_->horizontalHeader()->setFixedHeight(18);
    grid_->verticalHeader()->setDefaultSectionSize(18);
    grid_->setStyleSheet(QStringLiteral("QTableWidget { background: #808080; }"));
    connect(grid_, &HtmlCellTable::linkClicked, this, &GapMapWindow::anchorClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addWidget(grid_, 1);
    setFixedWidth(kWidth);
}

void GapMapWindow::setTicketWriter(std::function<void(const std::string&)> writer) {
    ticketWriter_ = std::move(writer);
    // An empty function turns the button off, and the tooltip then adds that the feature cannot be
    // used yet.
    exportButton_->setEnabled(static_cast<bool>(ticketWriter_));
    exportButton_->setToolTip(
        ticketWriter_ ? QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)")
                      : QStringLiteral("単勝GAPホースの買い目ファイルを一括出力(単勝・複勝)"
                                       " — この機能はまだ使えません"));
}

void GapMapWindow::loadGapFile(const QString& path, const std::string& dateText) {
    std::string bytes;
    // Read with the C library, whose error number gives the system's reason in the user's
    // language and encoding.
    if (std::FILE* file = std::fopen(toPathBytes(path).c_str(), "rb"); !file) {
        report(QStringLiteral("GAPデータファイルを開けません: %1\n%2")
                   .arg(QDir::toNativeSeparators(path), fromCp932(SystemReason(errno))));
    } else {
        char piece[65536];
        // Reads in 64 KiB pieces until fread returns 0, at end of file or on a read error.
        for (size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;)
            bytes.append(piece, n);
        std::fclose(file);
    }
    map_ = BuildGapMap(bytes, dateText);
    setWindowTitle(fromCp932(map_.caption));
    grid_->clearCells();
    // One grid row is made for each map row. venueBorder must have at least as many entries as
    // there are rows.
    grid_->setRowCount(static_cast<int>(map_.rows.size()));
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const GapMapRow& row = map_.rows[static_cast<size_t>(r)];
        const std::string* cells[] = {&row.venue, &row.race, &row.horse};
        for (int c = 0; c < 3; ++c) {
            const std::string& text = *cells[c];
            // Column 0 is centred; a cell with any text is black on white.
            const std::string shown =
                c == 0 && !text.empty() ? "<P ALIGN=\"center\">" + text + "</P>" : text;
            grid_->setCellHtml(r, c, shown, QColor(Qt::black),
                               text.empty() ? kWorkspace : QColor(Qt::white));
        }
        if (map_.venueBorder[static_cast<size_t>(r)])
            grid_->setTopBorder(r, true);
    }
    fitToRows();
    // The first cell is selected only when there is at least one row.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
    if (const std::string notice = GapMalformedNotice(map_.malformedLines); !notice.empty())
        report(fromCp932(notice));
}

void GapMapWindow::fitToRows() {
    // Every venue, race and horse name whole: a column follows its longest cell and its heading,
    // never narrower than the map always was; the window takes their sum, with room for the
    // scroll bar.
    int width = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_->columnCount(); ++c) {
        grid_->resizeColumnToContents(c);
        const int column =
            std::max(kColumnWidths[static_cast<size_t>(c)], grid_->columnWidth(c) + kCellMargin);
        grid_->setColumnWidth(c, column);
        width += column;
    }
    // A day of many GAP horses scrolls instead of running off the screen.
    int height = map_.windowHeight;
    // The window's own screen is used, or the primary screen when it has none. With 1040 pixels
    // available, the height is capped at 1000.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() - kTitleBarHeight);
    // The window is never narrower than kWidth.
    setFixedSize(std::max(kWidth, width), height);
}

void GapMapWindow::anchorClicked(int row, int column, const QString& target) {
    Q_UNUSED(row);
    // GapLinkTarget reads the target in CP932 together with its column. When it gives no link, the
    // click is ignored.
    const std::optional<GapLink> link = GapLinkTarget(column, toCp932(target));
    if (!link)
        return;
    if (link->horseNumber)
        emit horseLinkClicked(link->race, *link->horseNumber);
    else
        emit raceLinkClicked(link->race);
}

void GapMapWindow::closeEvent(QCloseEvent* event) {
    // The position is sent before accepting, because WA_DeleteOnClose then deletes the window.
    emit closing(pos());
    event->accept();
}

bool GapMapWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo_ && event->type() == QEvent::MouseButtonRelease) {
        emit logoClicked();
        // Returning true consumes the release, so the label does not handle it further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv::ui
