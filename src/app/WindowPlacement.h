#pragma once
// Where a window comes back. Each window keeps its position under its form's "Left" and "Top"
// keys; this is the one place that reads and writes them, and that keeps a restored window where
// the user can grab it: a window closed at a screen's edge, or on a screen that is gone, comes
// back with its title bar on a screen.

#include "app/Settings.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zv::app {

struct WindowPositionKeys {
    Setting left;
    Setting top;
};

inline constexpr WindowPositionKeys kMainWindowPosition{Setting::MainLeft, Setting::MainTop};
inline constexpr WindowPositionKeys kPicksDetailPosition{Setting::KaimeLeft, Setting::KaimeTop};
inline constexpr WindowPositionKeys kHorseDetailPosition{Setting::DetailLeft, Setting::DetailTop};
inline constexpr WindowPositionKeys kDevelopmentChartPosition{Setting::GraphLeft,
                                                              Setting::GraphTop};
inline constexpr WindowPositionKeys kGapMapPosition{Setting::GapLeft, Setting::GapTop};
inline constexpr WindowPositionKeys kHitRatePosition{Setting::HitRateLeft, Setting::HitRateTop};

// The height of a title bar, and how much of a window's width must stay on the screen to grab it.
inline constexpr int kTitleBarHeight = 32;
inline constexpr int kGrabWidth = 120;

// `position` (a window's frame, `width` wide) moved as little as needed to be grabbed on
// `available`: the title bar's whole height on it, and kGrabWidth of it (or the whole window when
// narrower) within its left and right edges.
QPoint KeptOnScreen(QPoint position, int width, const QRect& available);

// Moves `window` to its stored position, kept on the screen that holds it (the primary screen
// when none does); without a stored position, centres it on `centre`.
void RestoreWindowPosition(QWidget& window, const SettingsStore& settings, WindowPositionKeys keys,
                           QPoint centre);
// The centre of the primary screen, where a window without a stored position first appears.
QPoint PrimaryScreenCentre();

// Stores `position` (a window's frame); a title bar above or below the screen is stored moved
// just onto it.
void SaveWindowPosition(QPoint position, SettingsStore& settings, WindowPositionKeys keys);

} // namespace zv::app
