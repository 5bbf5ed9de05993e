#include "ui/GridFont.h"

namespace zv::ui {

QFont cellFont(int pixelSize) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setFamilies(QStringList()
                     << QStringLiteral("IPAGothic") << QStringLiteral("IPAゴシック")
                     << QStringLiteral("Noto Sans Mono CJK JP") << QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    // Half-width letters get 6 pixels: smoothed, the stems of "m" run into one blob. Drawn
    // sharp on the pixel grid, as the gothic faces' bitmaps draw at this size, they stay apart.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont proportionalFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setFamilies(QStringList()
                     << QStringLiteral("IPAPGothic") << QStringLiteral("IPA Pゴシック")
                     << QStringLiteral("IPAGothic") << QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace zv::ui
