/*
 * Paints the program's pictures with QPainter at run time: the logo inside a key-colour frame, the
 * title band and its word mark, the four race pattern pictures in on and off states, the tool
 * button faces, and the window and application icons. transparentPixmap, paintWordMark and
 * paintGlyph are shared helpers. Only the pattern pictures go through QPixmapCache; every other
 * function draws anew on each call. Sizes come from kBandHeight, kPatternSize and kToolButtonSize.
 */
#include "ui/Pictures.h"

#include "eval/Pattern.h"
#include "ui/GridFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <array>

namespace zv::ui {
namespace {

const QColor kNavy(0x0B, 0x1F, 0x3A);
const QColor kTurf(0x0E, 0x4D, 0x32);
const QColor kGold(0xF2, 0xC1, 0x4E);

// A new QPixmap's content is undefined, so it is cleared to transparent before anything is drawn.
QPixmap transparentPixmap(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The "Mr.ZV" word mark with a horseshoe, drawn into `rect`.
void paintWordMark(QPainter& p, const QRectF& rect, double scale) {
    // Saving and restoring the painter leaves the caller's pen, brush, font and hints as they
    // were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Horseshoe
    const QRectF shoe(rect.left(), rect.top() + 4 * scale, 34 * scale, 36 * scale);
    QPainterPath horseshoe;
    horseshoe.arcMoveTo(shoe, -50);
    // Qt angles run counter-clockwise from three o'clock. The arc goes from -50 to 230 degrees, so
    // the 80-degree gap sits at the bottom and the shoe opens downward.
    horseshoe.arcTo(shoe, -50, 280);
    p.setPen(QPen(kGold, 7 * scale, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(horseshoe);
    p.setPen(QPen(kNavy, 1.6 * scale));
    // The six nails fall at -20, 24, 68, 112, 156 and 200 degrees, all inside the drawn arc.
    // arcMoveTo only locates the point on the ellipse; drawPoint marks it with the navy pen.
    for (int i = 0; i < 6; ++i) {
        QPainterPath nail;
        const double angle = -20.0 + i * 44.0;
        nail.arcMoveTo(shoe.adjusted(0, 0, 0, 0), angle);
        p.drawPoint(nail.currentPosition());
    }
    // Letters
    QFont font(QStringLiteral("DejaVu Sans"));
    // The pixel size is truncated: 30 x 1.9 gives 57.
    font.setPixelSize(static_cast<int>(30 * scale));
    font.setBold(true);
    font.setItalic(true);
    QPainterPath text;
    // addText's y is the baseline, so the letters rise above rect.top() + 34 * scale.
    text.addText(rect.left() + 42 * scale, rect.top() + 34 * scale, font, QStringLiteral("Mr.ZV"));
    QLinearGradient fill(0, rect.top() + 8 * scale, 0, rect.top() + 36 * scale);
    fill.setColorAt(0, QColor(0xFF, 0xF6, 0xD8));
    fill.setColorAt(0.55, kGold);
    fill.setColorAt(1, QColor(0xB9, 0x7A, 0x12));
    p.setPen(QPen(QColor(0x3A, 0x22, 0x00), 1.2 * scale));
    p.setBrush(fill);
    p.drawPath(text);
    QFont small = proportionalFont(static_cast<int>(10 * scale), true);
    p.setFont(small);
    p.setPen(QColor(0xC8, 0xE6, 0xD4));
    p.drawText(QPointF(rect.left() + 44 * scale, rect.top() + 48 * scale),
               QStringLiteral("競馬予想支援ソフト"));
    p.restore();
}

} // namespace

QColor logoTransparentColour() {
    return QColor(0xFF, 0x00, 0xFF);
}

QPixmap logoPicture() {
    // The 6-pixel inset on every side leaves a 398 x 168 body, with the rest of the picture in the
    // key colour.
    QPixmap pixmap(410, 180);
    pixmap.fill(logoTransparentColour());
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(6, 6, 398, 168);
    QPainterPath shape;
    shape.addRoundedRect(body, 26, 26);
    QLinearGradient bg(0, body.top(), 0, body.bottom());
    bg.setColorAt(0, QColor(0x17, 0x3F, 0x6B));
    bg.setColorAt(0.6, kNavy);
    bg.setColorAt(1, kTurf);
    p.setPen(QPen(kGold, 3));
    p.setBrush(bg);
    p.drawPath(shape);
    // Track rails
    p.setClipPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(205, 250), 260.0 - i * 18, 120.0 - i * 14);
    p.setClipping(false);
    paintWordMark(p, QRectF(70, 30, 300, 100), 1.9);
    p.end();
    // Anti-aliasing blends the edge into the frame colour; make the frame exact again.
    QImage image = pixmap.toImage();
    const QRgb key = logoTransparentColour().rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!shape.contains(QPointF(x + 0.5, y + 0.5)))
                image.setPixel(x, y, key);
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap bandLogo() {
    QPixmap pixmap = transparentPixmap(QSize(190, 54));
    QPainter p(&pixmap);
    paintWordMark(p, QRectF(6, 2, 180, 52), 1.0);
    return pixmap;
}

QPixmap bandPicture(int width) {
    // The width is kept at least 1 because a zero-width QPixmap is null and cannot be painted on;
    // fillRect then covers the whole pixmap.
    QPixmap pixmap(std::max(width, 1), kBandHeight);
    QPainter p(&pixmap);
    QLinearGradient bg(0, 0, 0, kBandHeight);
    bg.setColorAt(0, QColor(0x1A, 0x3C, 0x66));
    bg.setColorAt(0.5, kNavy);
    bg.setColorAt(1, QColor(0x08, 0x2E, 0x20));
    p.fillRect(pixmap.rect(), bg);
    p.setRenderHint(QPainter::Antialiasing);
    // Gold rule under the title lines and a soft panel behind the picks.
    p.setPen(QPen(QColor(0xF2, 0xC1, 0x4E, 150), 1));
    // At y 55.5 the 1-pixel line is centred on row 55 and lands on it without anti-aliased spill.
    p.drawLine(QPointF(0, 55.5), QPointF(width, 55.5));
    // The panel starts at x 474 and ends 6 pixels short of the right edge: a width of 800 gives
    // 474 to 794, and any width of 480 or less gives no panel width.
    const QRectF picks(474, 57, std::max(0, width - 480), 50);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(picks, 5, 5);
    p.setPen(QPen(QColor(0x8F, 0xD1, 0xA8, 36), 1));
    // Starting at -kBandHeight lets the slanted lines, each 40 pixels wide and 14 apart, also
    // cover the lower left corner.
    for (int x = -kBandHeight; x < width; x += 14)
        p.drawLine(QPointF(x, kBandHeight), QPointF(x + 40, 57));
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    // A dark line on the band's last pixel row.
    p.drawLine(QPointF(0, kBandHeight - 0.5), QPointF(width, kBandHeight - 0.5));
    return pixmap;
}

namespace {
// Declared ahead so patternPicture can call it before its definition in the unnamed namespace
// below.
QPixmap drawPatternPicture(int index, bool on);
} // namespace

// Masking with 3 maps any index onto the four patterns, so index 5 reuses index 1's picture; the
// eight keys cover every case. If Qt's cache evicts a picture, the next call redraws it.
QPixmap patternPicture(int index, bool on) {
    // Every shown race sets all four pictures: each of the eight is drawn once and kept in Qt's
    // pixmap cache (which goes with the application, unlike a static pixmap).
    const QString key = QStringLiteral("zv-pattern-%1-%2").arg(index & 3).arg(on ? 1 : 0);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    cached = drawPatternPicture(index, on);
    QPixmapCache::insert(key, cached);
    return cached;
}

namespace {

QPixmap drawPatternPicture(int index, bool on) {
    static const std::array<QColor, 4> colours{QColor(0xE0, 0x2B, 0x2B), QColor(0x1F, 0x8F, 0x3A),
                                               QColor(0xE8, 0x8A, 0x10), QColor(0x7B, 0x3F, 0xC4)};
    QPixmap pixmap = transparentPixmap(kPatternSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), kPatternSize).adjusted(1, 1, -1, -1);
    // Every off picture shares one grey base; only the pattern's name tells them apart.
    const QColor base = on ? colours[static_cast<size_t>(index & 3)] : QColor(0x3A, 0x44, 0x52);
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0, base.lighter(on ? 150 : 115));
    fill.setColorAt(1, base.darker(on ? 120 : 110));
    p.setPen(QPen(on ? QColor(0xFF, 0xF0, 0xC0) : QColor(0x55, 0x60, 0x70), on ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);
    if (on) {
        QRadialGradient glow(box.center().x(), box.top(), box.width());
        glow.setColorAt(0, QColor(255, 255, 255, 120));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        // The glow covers the box's top half, inset by 2 pixels on the top, left and right.
        p.drawRoundedRect(box.adjusted(2, 2, -2, -box.height() / 2), 4, 4);
    }
    QFont font = proportionalFont(15, true);
    p.setFont(font);
    p.setPen(on ? QColor(Qt::white) : QColor(0x7D, 0x88, 0x96));
    // Pattern values start at 1, so index 0 maps to Pattern 1. The name's first character fills
    // the top half of the box and the rest of the name the bottom half.
    const QString name = QString::fromUtf8(PatternName(static_cast<Pattern>((index & 3) + 1)));
    p.drawText(QRectF(box.left(), box.top() + 3, box.width(), box.height() / 2 - 1),
               Qt::AlignCenter, name.left(1));
    p.drawText(QRectF(box.left(), box.center().y() - 2, box.width(), box.height() / 2 - 1),
               Qt::AlignCenter, name.mid(1));
    return pixmap;
}

} // namespace

namespace {

// Glyph of tool button i in a 36 × 36 box, drawn with the current pen and brush.
void paintGlyph(QPainter& p, int index) {
    QPainterPath path;
    switch (index) {
    case 0: // download: arrow into a tray
        path.moveTo(15, 7);
        path.lineTo(21, 7);
        path.lineTo(21, 16);
        path.lineTo(26, 16);
        path.lineTo(18, 24);
        path.lineTo(10, 16);
        path.lineTo(15, 16);
        path.closeSubpath();
        p.drawPath(path);
        p.drawPolyline(
            QPolygonF({QPointF(8, 23), QPointF(8, 29), QPointF(28, 29), QPointF(28, 23)}));
        break;
    case 1: // open: folder
        path.moveTo(7, 11);
        path.lineTo(14, 11);
        path.lineTo(16, 13);
        path.lineTo(28, 13);
        path.lineTo(28, 27);
        path.lineTo(7, 27);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(7, 17), QPointF(28, 17));
        break;
    case 2: // race list
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(8, 8 + i * 6, 4, 3.5));
            p.drawLine(QPointF(15, 10 + i * 6), QPointF(28, 10 + i * 6));
        }
        break;
    case 3: // previous
        path.moveTo(24, 9);
        path.lineTo(12, 18);
        path.lineTo(24, 27);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(10, 9), QPointF(10, 27));
        break;
    case 4: // next
        path.moveTo(12, 9);
        path.lineTo(24, 18);
        path.lineTo(12, 27);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(26, 9), QPointF(26, 27));
        break;
    case 5: // development map: curve over axes
        p.drawPolyline(QPolygonF({QPointF(8, 8), QPointF(8, 28), QPointF(29, 28)}));
        path.moveTo(10, 24);
        path.cubicTo(15, 10, 20, 26, 28, 11);
        p.save();
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        break;
    case 6: // user odds: pencil
        path.moveTo(9, 27);
        path.lineTo(11, 21);
        path.lineTo(24, 8);
        path.lineTo(28, 12);
        path.lineTo(15, 25);
        path.closeSubpath();
        p.drawPath(path);
        break;
    case 7: // output: sheet with lines
        p.save();
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 7, 16, 22), 1.5, 1.5);
        p.setPen(QPen(p.pen().color(), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(13.5, 12 + i * 4), QPointF(22.5, 12 + i * 4));
        p.restore();
        break;
    case 8: // GAP horses: bars
        for (int i = 0; i < 4; ++i) {
            // Bar heights of 8, 16, 11 and 19 all stand on y 28, at x 8, 13.5, 19 and 24.5.
            const double h = std::array<double, 4>{8, 16, 11, 19}[static_cast<size_t>(i)];
            p.drawRect(QRectF(8 + i * 5.5, 28 - h, 4, h));
        }
        break;
    case 9: { // help: question mark in a circle
        p.drawEllipse(QPointF(18, 18), 11, 11);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        font.setBold(true);
        p.save();
        p.setFont(font);
        p.setPen(QColor(0x0B, 0x1F, 0x3A));
        p.drawText(QRectF(7, 7, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
        p.restore();
        break;
    }
    default:
        break;
    }
}

} // namespace

// The face chooses the box's gradient and border. The same ink serves as pen and brush, so the
// glyph's closed paths come out solid.
QPixmap toolButtonPicture(int index, ButtonFace face) {
    QPixmap pixmap = transparentPixmap(kToolButtonSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), kToolButtonSize).adjusted(1, 1, -1, -1);
    QLinearGradient fill(0, 0, 0, kToolButtonSize.height());
    switch (face) {
    case ButtonFace::Normal:
        fill.setColorAt(0, QColor(0x2C, 0x4E, 0x78));
        fill.setColorAt(1, QColor(0x14, 0x2C, 0x4C));
        p.setPen(QPen(QColor(0x5B, 0x7E, 0xA8), 1));
        break;
    case ButtonFace::Hover:
        fill.setColorAt(0, QColor(0x4A, 0x7C, 0xB5));
        fill.setColorAt(1, QColor(0x23, 0x4B, 0x7A));
        p.setPen(QPen(kGold, 1.5));
        break;
    case ButtonFace::Pressed:
        fill.setColorAt(0, QColor(0x0E, 0x1E, 0x36));
        fill.setColorAt(1, QColor(0x1F, 0x3A, 0x5E));
        p.setPen(QPen(kGold.darker(130), 1.5));
        break;
    }
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);
    // Only the glyph is shifted one pixel right and down, after the box is drawn, so a pressed
    // button's content moves while its frame stays put.
    if (face == ButtonFace::Pressed)
        p.translate(1, 1);
    const QColor ink =
        face == ButtonFace::Normal ? QColor(0xE6, 0xEE, 0xF8) : QColor(0xFF, 0xF4, 0xD0);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    paintGlyph(p, index);
    return pixmap;
}

// A 32 x 32 icon: a gold-bordered navy rounded square with "ZV" centred in it.
QPixmap windowIcon() {
    QPixmap pixmap = transparentPixmap(QSize(32, 32));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kNavy);
    p.setPen(QPen(kGold, 2));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(kGold);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("ZV"));
    return pixmap;
}

QImage applicationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 256-unit square; small sizes keep only what stays readable.
    p.scale(size / 256.0, size / 256.0);
    const QRectF body(8, 8, 240, 240);
    QLinearGradient bg(0, body.top(), 0, body.bottom());
    bg.setColorAt(0, QColor(0x17, 0x3F, 0x6B));
    bg.setColorAt(0.6, kNavy);
    bg.setColorAt(1, kTurf);
    p.setPen(QPen(kGold, size < 32 ? 16 : 10));
    p.setBrush(bg);
    p.drawRoundedRect(body, 44, 44);
    // The horseshoe and, further down, the text's outline appear only from 48 pixels up; smaller
    // icons keep the frame and the filled letters.
    if (size >= 48) {
        // The logo's horseshoe behind the letters.
        const QRectF shoe(58, 30, 140, 150);
        QPainterPath horseshoe;
        horseshoe.arcMoveTo(shoe, -50);
        horseshoe.arcTo(shoe, -50, 280);
        p.setPen(QPen(QColor(0xF2, 0xC1, 0x4E, 110), 22, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(horseshoe);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(118);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("ZV"));
    const QRectF bounds = text.boundingRect();
    // The text's bounding box is centred on (128, 142), slightly below the square's middle.
    text.translate(128 - bounds.center().x(), 142 - bounds.center().y());
    QLinearGradient fill(0, 90, 0, 190);
    fill.setColorAt(0, QColor(0xFF, 0xF6, 0xD8));
    fill.setColorAt(0.55, kGold);
    fill.setColorAt(1, QColor(0xB9, 0x7A, 0x12));
    p.setPen(size >= 48 ? QPen(QColor(0x3A, 0x22, 0x00), 4) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawPath(text);
    // The painter is ended before returning so all painting on the image is finished.
    p.end();
    return image;
}

} // namespace zv::ui
