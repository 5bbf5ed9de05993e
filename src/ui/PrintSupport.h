#pragma once
// Printing: a preview before the printer, a PDF file when no printer exists, and the race sheet
// (heading lines above the race grid, fit to the page width, header row on every page).

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QTableView;
class QWidget;

namespace zv::ui {

// Shows the print preview of `paint` on `printer`, from which the user prints. Without any
// printer the sheet goes straight to the PDF file `choosePdfFile` names (asked once: the print
// dialog would ask for the output file a second time), with ".pdf" added to a name typed
// without an extension. Returns the PDF file written, or an empty text (printed through the
// preview, or the user cancelled the file choice). Without `choosePdfFile`, askPdfFileName asks.
QString previewAndPrint(QPrinter* printer, QWidget* parent,
                        const std::function<void(QPrinter*)>& paint,
                        const std::function<QString()>& choosePdfFile = {});

// The save dialog of the PDF file when there is no printer: an empty text when cancelled.
QString askPdfFileName(QWidget* parent);

// `path` with ".pdf" added when its file name has no extension.
QString withPdfSuffix(const QString& path);

// Prints the heading lines at the top left, then every column of `grid` that is not hidden and
// every row, with the grid's own cell painting. A table wider than the page is scaled down, a
// narrower one keeps its size. False when the printer could not be painted on.
bool paintRaceSheet(QPrinter* printer, const QStringList& heading, const QTableView* grid);

} // namespace zv::ui
