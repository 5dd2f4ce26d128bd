#include "TitleBand.h"

#include "ui/common/Fonts.h"
#include "ui/common/Twips.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace lyalbum::ui {

namespace {

constexpr int kGradientSteps = 200;
constexpr double kTitleTop = 85;      // twips
constexpr double kTitleGap = 40;      // twips between the icon's box and the title
constexpr double kIconBoxWidth = 285; // PicIcon's width, twips
constexpr QPoint kIconAt{2, 4};

} // namespace

int titleBandHeight() {
    return static_cast<int>(std::floor(2.0 * (kGradientSteps - 2) / kTwipsPerPixel)) + 1;
}

QImage drawTitleBand(int widthPixels, const QString& title, const QFont& font, const QImage& icon,
                     qreal devicePixelRatio) {
    QFont titleFont = font;
    setDesignPointSize(titleFont, 13);
    const QFontMetricsF metrics(titleFont);
    const double titleTop = kTitleTop / kTwipsPerPixel;
    // The title may reach a little below the gradient; the image is tall enough for both.
    const int height = std::max(titleBandHeight(), static_cast<int>(std::ceil(titleTop + metrics.height())));
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage band(QSize(std::max(widthPixels, 1), height) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    band.fill(Qt::transparent);

    QPainter painter(&band);
    // Later lines paint over earlier ones that fall on the same pixel row, as on the window.
    for (int i = 0; i < kGradientSteps; i += 2) {
        const double y = 2.0 * i / kTwipsPerPixel;
        painter.fillRect(QRectF(0, std::floor(y), widthPixels, 1.0), QColor(250, i, 250));
    }

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawText(QPointF((kIconBoxWidth + kTitleGap) / kTwipsPerPixel, titleTop + metrics.ascent()),
                     title);

    if (!icon.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(icon);
        pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
        painter.drawPixmap(kIconAt, pixmap);
    }
    return band;
}

} // namespace lyalbum::ui
