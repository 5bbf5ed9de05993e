#pragma once
// Every picture of the program, painted at run time: the product logo, the title band, the
// pattern images and the tool button faces. Nothing is loaded from files.

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace zv::ui {

enum class ButtonFace { Normal, Hover, Pressed };

inline constexpr int kBandHeight = 110;
inline constexpr QSize kToolButtonSize{36, 36};
inline constexpr QSize kPatternSize{38, 46};

// The about window's picture, 410 × 180, framed in its transparent colour (its bottom-left
// pixel), which the about window cuts away.
QPixmap logoPicture();
// The colour the logo picture is framed in.
QColor logoTransparentColour();

// The small logo of the title band.
QPixmap bandLogo();
// The band behind the title, the pattern strip, the picks panel and the tool buttons.
QPixmap bandPicture(int width);

// Pattern image i (0 本命, 1 順当, 2 波乱, 3 大穴), on or off.
QPixmap patternPicture(int index, bool on);

// Face of tool button ImageButton<index> in one of its states.
QPixmap toolButtonPicture(int index, ButtonFace face);

// A small window icon.
QPixmap windowIcon();

// The program's icon for the desktop, `size` × `size`: the logo's body, horseshoe and letters on
// a square (the installed hicolor icons are made from it).
QImage applicationIcon(int size);

} // namespace zv::ui
