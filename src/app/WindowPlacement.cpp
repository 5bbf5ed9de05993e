#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zv::app {

QPoint KeptOnScreen(QPoint position, int width, const QRect& available) {
    const int grab = std::clamp(width, 1, kGrabWidth);
    const int x = std::clamp(position.x(), available.left() - width + grab,
                             std::max(available.left(), available.right() + 1 - grab));
    const int y = std::clamp(position.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - kTitleBarHeight));
    return {x, y};
}

QPoint PrimaryScreenCentre() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {512, 384};
    const QRect area = primary->geometry();
    return area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
}

namespace {

// The screen under a window's title bar, else the one nearest to it: a monitor unplugged since
// the window was closed leaves the window on one that is still there.
const QScreen* ScreenOfTitleBar(QPoint titleBar) {
    const QScreen* screen = QGuiApplication::screenAt(titleBar);
    if (screen)
        return screen;
    int nearest = -1;
    for (const QScreen* candidate : QGuiApplication::screens()) {
        const QRect area = candidate->availableGeometry();
        const QPoint inside(std::clamp(titleBar.x(), area.left(), area.right()),
                            std::clamp(titleBar.y(), area.top(), area.bottom()));
        const int distance = (inside - titleBar).manhattanLength();
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            screen = candidate;
        }
    }
    return screen;
}

} // namespace

void RestoreWindowPosition(QWidget& window, const SettingsStore& settings, WindowPositionKeys keys,
                           QPoint centre) {
    const QSize size = window.size();
    QPoint position(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    if (settings.contains(keys.left) && settings.contains(keys.top))
        position = {settings.readInt(keys.left, 0), settings.readInt(keys.top, 0)};
    const QPoint titleBar = position + QPoint(std::min(size.width() / 2, kGrabWidth), 4);
    if (const QScreen* screen = ScreenOfTitleBar(titleBar))
        position = KeptOnScreen(position, size.width(), screen->availableGeometry());
    window.move(position);
}

void SaveWindowPosition(QPoint position, SettingsStore& settings, WindowPositionKeys keys) {
    // A title bar above or below its screen is never kept: the window would come back where it
    // cannot be grabbed on a desktop that does not move it itself. The left edge is kept as it
    // was (restoring keeps enough of the width on the screen, knowing the width).
    if (const QScreen* screen = ScreenOfTitleBar(position + QPoint(kGrabWidth / 2, 4))) {
        const QRect area = screen->availableGeometry();
        position.setY(std::clamp(position.y(), area.top(),
                                 std::max(area.top(), area.bottom() + 1 - kTitleBarHeight)));
    }
    settings.writeInt(keys.left, position.x());
    settings.writeInt(keys.top, position.y());
}

} // namespace zv::app
