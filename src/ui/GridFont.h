#pragma once
// Fonts of the race grid and the picks panel. Past-run cells are laid out in columns of bytes, so
// the cell font must be a monospace Japanese face whose double-byte characters are exactly two
// columns wide; the renderer places every character on its column itself.
//
// Bold text is drawn with a face that has a real bold weight (Noto Sans CJK, fonts-noto-cjk).
// The IPA faces have none: Qt would thicken their strokes itself, and at the grid's size, drawn
// without smoothing, that closes the gaps of the digits (55 reads as 66, 40 as 48). Where no face
// with a bold weight is installed, bold text keeps the regular weight (and its colour) rather
// than be thickened.

#include <QFont>
#include <QStringList>

namespace zv::ui {

// Monospace Japanese face for grid cells (IPAGothic), `pixelSize` pixels.
QFont cellFont(int pixelSize = 12);

// The bold text of grid cells (the R, O and ZV figures): a monospace face with a real bold
// weight, half-width characters one column and double-byte ones two, drawn as sharp as
// cellFont(); cellFont() itself where no such face is installed.
QFont boldCellFont(int pixelSize = 12);

// Proportional Japanese face for headers, title lines and the picks panel (IPAPGothic); bold
// with a face that has a real bold weight, else regular.
QFont proportionalFont(int pixelSize = 12, bool bold = false);

// True when `family` is installed with a style of bold weight.
bool hasBoldFace(const QString& family);

// Width in pixels of one byte column of the cell font (a double-byte character takes two).
inline constexpr double kCellColumnWidth = 6.0;
// Height of one text line of a grid cell.
inline constexpr int kCellLineHeight = 13;

} // namespace zv::ui
