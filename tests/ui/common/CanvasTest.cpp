// The persistent picture box: what clear, print and stretched drawing leave in its picture.

#include "ui/common/Canvas.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

const QColor kBack(255, 180, 255);
const QColor kFore(20, 20, 120);

bool isBack(QRgb pixel) {
    return QColor(pixel) == kBack;
}

// The bounding box of every pixel that is not the back colour.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!isBack(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.resize(120, 80);
        canvas.setBackColor(kBack);
        canvas.setForeColor(kFore);
        QFont font = canvas.printFont();
        font.setPixelSize(14);
        canvas.setPrintFont(font);
        canvas.clear();
    }
    Canvas canvas;
};

TEST_F(CanvasTest, ClearFillsWithTheBackColourAndRestoresThePicture) {
    canvas.setPrintPosition({30, 40});
    canvas.printText("文字");
    canvas.clear();
    EXPECT_EQ(canvas.image().size(), QSize(120, 80));
    EXPECT_TRUE(inkBox(canvas.image()).isNull());
    EXPECT_EQ(canvas.printPosition(), QPointF(0, 0));

    // A picture set on the canvas stays under the drawing: clear shows it again at the top left.
    QImage picture(10, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    canvas.setPicture(picture);
    canvas.printText("文字");
    canvas.clear();
    EXPECT_EQ(inkBox(canvas.image()), QRect(0, 0, 10, 6));
    EXPECT_EQ(QColor(canvas.image().pixel(5, 3)), QColor(Qt::green));
}

TEST_F(CanvasTest, PrintsAtThePrintPositionAndMovesToTheNextLine) {
    const QSizeF line = canvas.textSize("相册");
    ASSERT_GT(line.width(), 0);
    ASSERT_GT(line.height(), 0);

    canvas.setPrintPosition({30, 20});
    canvas.printText("相册");
    const QRect ink = inkBox(canvas.image());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 30);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LE(ink.right(), 30 + line.width() + 1);
    EXPECT_LE(ink.bottom(), 20 + line.height());
    EXPECT_EQ(canvas.printPosition(), QPointF(0, 20 + line.height()));

    // The next print starts at the left edge, one line further down; a line break moves twice.
    canvas.printText("音乐\n歌词");
    EXPECT_EQ(canvas.printPosition(), QPointF(0, 20 + 3 * line.height()));
    const QRect all = inkBox(canvas.image());
    EXPECT_LT(all.left(), 30);
    EXPECT_GT(all.bottom(), 20 + 2 * line.height());
    EXPECT_DOUBLE_EQ(canvas.textSize("音乐\n歌词").height(), 2 * line.height());
}

TEST_F(CanvasTest, PrintUsesTheForeColour) {
    QFont big = canvas.printFont();
    big.setPixelSize(40);
    canvas.setPrintFont(big);
    canvas.printText("■");
    const QImage& image = canvas.image();
    int fore = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            fore += QColor(image.pixel(x, y)) == kFore;
    EXPECT_GT(fore, 20);
}

TEST_F(CanvasTest, DrawsAPictureStretchedOverTheTargetOnly) {
    // Four quadrants of distinct colours, stretched to a rectangle of another shape.
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 255, 0));
    source.setPixel(0, 1, qRgb(0, 0, 255));
    source.setPixel(1, 1, qRgb(255, 255, 0));
    canvas.drawImage(source, QRectF(20, 10, 80, 40));
    const QImage& image = canvas.image();

    EXPECT_EQ(inkBox(image), QRect(20, 10, 80, 40));
    // Well inside each quadrant the colour is the source pixel's (smoothing only blends near
    // the middle lines).
    const struct {
        QPoint at;
        QRgb colour;
    } probes[] = {{{25, 13}, qRgb(255, 0, 0)},
                  {{95, 13}, qRgb(0, 255, 0)},
                  {{25, 47}, qRgb(0, 0, 255)},
                  {{95, 47}, qRgb(255, 255, 0)}};
    for (const auto& probe : probes)
        EXPECT_EQ(QColor(image.pixel(probe.at)), QColor(probe.colour)) << probe.at.x() << "," << probe.at.y();

    // No target: the whole canvas.
    QImage white(3, 3, QImage::Format_RGB32);
    white.fill(Qt::white);
    canvas.drawImage(white);
    EXPECT_EQ(QColor(canvas.image().pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(canvas.image().pixel(119, 79)), QColor(Qt::white));
}

TEST_F(CanvasTest, KeepsItsDrawingWhenResized) {
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    canvas.drawImage(red, QRectF(0, 0, 10, 10));
    canvas.resize(200, 100); // not shown: no resize event yet, the drawing follows all the same
    const QImage& image = canvas.image();
    EXPECT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::red));
    EXPECT_TRUE(isBack(image.pixel(150, 90)));
}

TEST_F(CanvasTest, ReportsClicksWithTheirPosition) {
    canvas.show();
    QSignalSpy clicked(&canvas, &Canvas::clicked);
    QSignalSpy doubled(&canvas, &Canvas::doubleClicked);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(12, 34));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), QPoint(12, 34));
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(5, 6));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toPoint(), QPoint(5, 6));
}

} // namespace
} // namespace lyalbum::ui
