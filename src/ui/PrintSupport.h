#pragma once
// Printing: a preview before the printer, a PDF file when no printer exists, and the race sheet
// (heading lines above the race grid, fit to the page width, header row on every page).

#include <QStringList>
#include <functional>

class QPrinter;
class QTableView;
class QWidget;

namespace zv::ui {

// Shows the print preview of `paint` on `printer`, from which the user prints. Without any
// printer the user names a PDF file first and the sheet goes there; false when the user
// cancelled that choice.
bool previewAndPrint(QPrinter* printer, QWidget* parent,
                     const std::function<void(QPrinter*)>& paint);

// Prints the heading lines at the top left, then every column of `grid` that is not hidden and
// every row, with the grid's own cell painting. A table wider than the page is scaled down, a
// narrower one keeps its size. False when the printer could not be painted on.
bool paintRaceSheet(QPrinter* printer, const QStringList& heading, const QTableView* grid);

} // namespace zv::ui
