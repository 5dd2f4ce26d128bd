#include "Fonts.h"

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
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace lyalbum::ui
