/*
 * Sends a sheet either to a print preview or, when the system lists no printer, straight to a PDF
 * file, and paints the race sheet: heading lines scaled to the width between the side margins,
 * then the grid's visible columns with the header row repeated on each page. All layout is worked
 * out in screen pixels and scaled by the printer's resolution over 96, so on a 600 dpi printer
 * each screen pixel becomes 6.25 device pixels.
 */
#include "ui/PrintSupport.h"

#include "ui/GridFont.h"

#include <QAbstractItemDelegate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>

namespace zv::ui {
namespace {

// Sizes in screen pixels (1/96 inch), as the grid is laid out on screen.
constexpr double kScreenDpi = 96.0;
constexpr int kSideMargin = 50;
constexpr int kTopMargin = 30;
constexpr int kHeaderArea = 80;
constexpr int kHeadingFontPixels = 15;
constexpr int kHeaderRowHeight = 18;
const QColor kLine(0xA0, 0xA0, 0xA0);
const QColor kHeaderFill(0xEC, 0xE9, 0xD8);

} // namespace

QString askPdfFileName(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("プリンタがありません。PDFファイルに出力します"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // The dialog adds the extension before it asks about replacing a file, so the question is
    // about the file that is then written.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // A cancelled dialog and an accepted one without a file both give an empty text, which callers
    // take as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString withPdfSuffix(const QString& path) {
    // An empty path stays empty, so a cancel still reads as one; "race" becomes "race.pdf", while
    // "race.txt" is kept as typed.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".pdf");
}

QString previewAndPrint(QPrinter* printer, QWidget* parent,
                        const std::function<void(QPrinter*)>& paint,
                        const std::function<QString()>& choosePdfFile) {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString path =
            withPdfSuffix(choosePdfFile ? choosePdfFile() : askPdfFileName(parent));
        if (path.isEmpty())
            return {};
        // Format and file are set before painting, so paint writes the PDF file instead of
        // reaching for a printer.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        paint(printer);
        return path;
    }
    QPrintPreviewDialog preview(printer, parent);
    // The preview asks for its pages through paintRequested; the lambda holds paint by reference,
    // which stays alive because exec below blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                     [&paint](QPrinter* p) { paint(p); });
    preview.exec();
    return {};
}

bool paintRaceSheet(QPrinter* printer, const QStringList& heading, const QTableView* grid) {
    QPainter p;
    if (!p.begin(printer))
        return false;
    const double toDevice = printer->resolution() / kScreenDpi;
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const double pageWidth = page.width() / toDevice;
    const double pageHeight = page.height() / toDevice;

    const QAbstractItemModel* model = grid->model();
    std::vector<int> columns;
    double tableWidth = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
            continue;
        columns.push_back(c);
        tableWidth += grid->columnWidth(c);
    }
    const double available = pageWidth - 2 * kSideMargin;
    // Example: a 1000-pixel table on a page 794 wide leaves 694 between the margins, so fit is
    // 0.694; a 600-pixel table keeps fit 1.
    const double fit = tableWidth > available ? available / tableWidth : 1.0; // shrink only

    QFont headingFont = cellFont(kHeadingFontPixels);
    const double lineHeight = kHeadingFontPixels + 4;
    // The pick lines of a race with 3連単 picks are three 32-byte columns wide: shrunk like the
    // table when wider than the space between the margins, never drawn past them.
    const QFontMetricsF headingMetrics(headingFont, printer);
    double widestLine = 0;
    for (const QString& line : heading)
        widestLine = std::max(widestLine, headingMetrics.horizontalAdvance(line));
    const double headingFit = widestLine > available ? available / widestLine : 1.0;
    // At least the 80-pixel header area; five lines at fit 1 need 5 × 19 = 95 and push the table
    // further down.
    const double headingHeight =
        std::max<double>(kHeaderArea, lineHeight * headingFit * heading.size());
    const auto drawHeading = [&] {
        p.resetTransform();
        p.scale(toDevice, toDevice);
        p.translate(kSideMargin, kTopMargin);
        p.scale(headingFit, headingFit);
        p.setFont(headingFont);
        p.setPen(Qt::black);
        for (int i = 0; i < heading.size(); ++i)
            p.drawText(QPointF(0, lineHeight * (i + 1) - 4), heading[i]);
    };
    const auto drawHeaderRow = [&](double y) {
        double x = 0;
        QFont font = proportionalFont(12, true);
        p.setFont(font);
        for (int c : columns) {
            const QRectF cell(x, y, grid->columnWidth(c), kHeaderRowHeight);
            p.fillRect(cell, kHeaderFill);
            p.setPen(kLine);
            p.drawRect(cell);
            p.setPen(Qt::black);
            p.drawText(cell, Qt::AlignCenter,
                       model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            x += grid->columnWidth(c);
        }
    };

    // The table starts below the heading on the first page and at the top margin after it.
    double tableTop = kTopMargin + headingHeight;
    drawHeading();
    const auto startTable = [&](double top) {
        p.resetTransform();
        p.scale(toDevice, toDevice);
        p.translate(kSideMargin, top);
        p.scale(fit, fit);
        drawHeaderRow(0);
    };
    startTable(tableTop);
    double y = kHeaderRowHeight;
    // Row positions are in the table's scaled coordinates, so the space left is divided by fit; on
    // the first page it also loses the heading, on later pages only the top and bottom margins.
    const double bottom = (pageHeight - kTopMargin - tableTop) / fit;
    double pageBottom = bottom;
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    for (int r = 0; r < model->rowCount(); ++r) {
        const int height = grid->rowHeight(r);
        // The second test keeps at least one row on every page, so a row taller than the space
        // cannot ask for new pages without end.
        if (y + height > pageBottom && y > kHeaderRowHeight) {
            if (!printer->newPage())
                return false;
            tableTop = kTopMargin;
            startTable(tableTop);
            y = kHeaderRowHeight;
            pageBottom = (pageHeight - 2 * kTopMargin) / fit;
        }
        double x = 0;
        for (int c : columns) {
            QStyleOptionViewItem option;
            // The rectangle is in unscaled grid pixels; the painter's transform shrinks the
            // delegate's drawing together with the table.
            option.rect =
                QRect(static_cast<int>(x), static_cast<int>(y), grid->columnWidth(c), height);
            option.state = QStyle::State_Enabled;
            option.font = grid->font();
            const QModelIndex index = model->index(r, c);
            delegate->paint(&p, option, index);
            // Pen and brush are set again after the delegate, which may leave them changed, so the
            // frame is a grey line with no fill.
            p.setPen(kLine);
            p.setBrush(Qt::NoBrush);
            p.drawRect(option.rect);
            x += grid->columnWidth(c);
        }
        y += height;
    }
    // The result of ending the painter, so output that cannot be finished also gives false.
    return p.end();
}

} // namespace zv::ui
