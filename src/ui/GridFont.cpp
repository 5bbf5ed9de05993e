/*
 * Builds the QFont values that the grid and panels draw with. cellFont gives a monospace face
 * chosen from a fallback list. boldCellFont and proportionalFont switch to a face with a real bold
 * weight only when hasBoldFace finds one installed. makeSharp turns smoothing off for both cell
 * fonts. Each bold check runs once per process through a function-local static, so a font
 * installed while the program runs is not seen.
 */
#include "ui/GridFont.h"

#include <QFontDatabase>

namespace zv::ui {
namespace {

const QString kBoldMonospaceFamily = QStringLiteral("Noto Sans Mono CJK JP");
const QString kBoldProportionalFamily = QStringLiteral("Noto Sans CJK JP");

void makeSharp(QFont& font) {
    // Half-width letters get 6 pixels: smoothed, the stems of "m" run into one blob. Drawn
    // sharp on the pixel grid, as the gothic faces' bitmaps draw at this size, they stay apart.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
}

} // namespace

// Returns false when the family is absent. Otherwise it walks the family's styles and returns true
// at the first style whose weight reaches QFont::Bold; when every style is lighter, the result is
// false.
bool hasBoldFace(const QString& family) {
    if (!QFontDatabase::hasFamily(family))
        return false;
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::Bold)
            return true;
    return false;
}

QFont cellFont(int pixelSize) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setFamilies(QStringList()
                     << QStringLiteral("IPAGothic") << QStringLiteral("IPAゴシック")
                     << QStringLiteral("Noto Sans Mono CJK JP") << QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    makeSharp(font);
    return font;
}

QFont boldCellFont(int pixelSize) {
    static const bool available = hasBoldFace(kBoldMonospaceFamily);
    // With no bold face installed, bold cell text falls back to the regular cell font, sharpness
    // included, and is never thickened artificially.
    if (!available)
        return cellFont(pixelSize);
    QFont font(kBoldMonospaceFamily);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    makeSharp(font);
    return font;
}

QFont proportionalFont(int pixelSize, bool bold) {
    static const bool boldAvailable = hasBoldFace(kBoldProportionalFamily);
    QFont font(QStringLiteral("IPAPGothic"));
    // Only a bold request with an installed bold face changes the family. Bold requested without
    // such a face takes the regular fallback list at normal weight.
    if (bold && boldAvailable) {
        font.setFamily(kBoldProportionalFamily);
        font.setWeight(QFont::Bold);
    } else {
        font.setFamilies(QStringList()
                         << QStringLiteral("IPAPGothic") << QStringLiteral("IPA Pゴシック")
                         << QStringLiteral("IPAGothic") << QStringLiteral("Noto Sans CJK JP"));
    }
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace zv::ui
