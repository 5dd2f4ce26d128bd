/*
 * Maps the Windows font names the program uses onto installed free fonts, and shrinks point sizes
 * when a large logical DPI would otherwise make text bigger than the layouts allow.
 */
#include "Fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace lyalbum::ui {

void installFontSubstitutions() {
    // The first family that is installed wins; the others keep Chinese text readable elsewhere.
    const QStringList hei{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Source Han Sans SC")};
    const QStringList kai{QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                          QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(kHeiti, hei);
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), kai);
    QFont::insertSubstitutions(QStringLiteral("楷体"), kai);
}

QFont heitiFont(qreal pointSize) {
    QFont font(kHeiti);
    setDesignPointSize(font, pointSize);
    return font;
}

QFont heitiPixelFont(int pixels, bool bold) {
    QFont font(kHeiti);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

qreal designTextScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Example: 120 dpi gives 0.8, so a 7.5-point caption is set at 6 points; 96 or 97 dpi gives 1.
    return dpi > 97.0 ? 96.0 / dpi : 1.0;
}

void setDesignPointSize(QFont& font, qreal pointSize) {
    font.setPointSizeF(pointSize * designTextScale());
}

void keepDefaultFontToTheLayouts() {
    const qreal scale = designTextScale();
    if (scale == 1.0)
        return;
    QFont font = QGuiApplication::font();
    // A default font sized in pixels reports no point size and is left alone.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
        QGuiApplication::setFont(font);
    }
}

} // namespace lyalbum::ui
