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

void RestoreWindowPosition(QWidget& window, const SettingsStore& settings, WindowPositionKeys keys,
                           QPoint centre) {
    const QSize size = window.size();
    QPoint position(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    if (settings.contains(keys.left) && settings.contains(keys.top))
        position = {settings.readInt(keys.left, 0), settings.readInt(keys.top, 0)};
    // The screen under the title bar, else the one nearest to it: a monitor unplugged since the
    // window was closed leaves the window on one that is still there.
    const QPoint titleBar = position + QPoint(std::min(size.width() / 2, kGrabWidth), 4);
    const QScreen* screen = QGuiApplication::screenAt(titleBar);
    if (!screen) {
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
    }
    if (screen)
        position = KeptOnScreen(position, size.width(), screen->availableGeometry());
    window.move(position);
}

void SaveWindowPosition(QPoint position, SettingsStore& settings, WindowPositionKeys keys) {
    settings.writeInt(keys.left, position.x());
    settings.writeInt(keys.top, position.y());
}

} // namespace zv::app
