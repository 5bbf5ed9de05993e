#pragma once
// Fonts of the race grid and the picks panel. Past-run cells are laid out in columns of bytes, so
// the cell font must be a monospace Japanese face whose double-byte characters are exactly two
// columns wide; the renderer places every character on its column itself.

#include <QFont>
#include <QStringList>

namespace zv::ui {

// Monospace Japanese face for grid cells (IPAGothic), `pixelSize` pixels.
QFont cellFont(int pixelSize = 12);

// Proportional Japanese face for headers, title lines and the picks panel (IPAPGothic).
QFont proportionalFont(int pixelSize = 12, bool bold = false);

// Width in pixels of one byte column of the cell font (a double-byte character takes two).
inline constexpr double kCellColumnWidth = 6.0;
// Height of one text line of a grid cell.
inline constexpr int kCellLineHeight = 13;

} // namespace zv::ui
