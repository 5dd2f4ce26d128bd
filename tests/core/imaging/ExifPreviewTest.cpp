/*
 * Checks how the preview JPEG embedded in a photo's EXIF block is read. exifPreview must return it
 * turned upright like the full photo, with black bars trimmed, and only when its shape matches the
 * photo and it covers the needed size. Test pictures come from the shared quarters maker, which
 * paints four coloured quadrants. Orientation is judged by sampling each quadrant's centre and
 * comparing the samples with the decoded photo.
 */
#include "core/imaging/ExifPreview.h"
#include "core/imaging/PictureDecode.h"

#include "PhotoMaking.h"
#include "TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::imaging;

namespace {

// The colours at the middle of each quarter: the same for two pictures that face the same way.
QList<QRgb> quarterColours(const QImage& image) {
    // Samples at 25% and 75% of each side, so a 160x120 picture is read at (40,30) through
    // (120,90). These points are far from the quadrant edges, so scaling and slight blur there do
    // not matter.
    QList<QRgb> colours;
    for (const QPointF at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)})
        colours << image.pixel(int(at.x() * image.width()), int(at.y() * image.height()));
    return colours;
}

bool sameColours(const QList<QRgb>& a, const QList<QRgb>& b) {
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Each channel may differ by up to 40, which absorbs JPEG loss. a and b are compared index
        // by index, in the same quadrant order.
        if (std::abs(qRed(a[i]) - qRed(b[i])) > 40 || std::abs(qGreen(a[i]) - qGreen(b[i])) > 40 ||
            std::abs(qBlue(a[i]) - qBlue(b[i])) > 40)
            return false;
    }
    return true;
}

// A preview of another shape than the photo's, the rest filled with bars of the given colour.
QImage barred(QSize previewSize, QSize content, const QColor& bars) {
    QImage image(previewSize, QImage::Format_RGB32);
    image.fill(bars);
    QPainter painter(&image);
    // The content is centred, so the bars have equal width on both opposite sides.
    painter.drawImage((previewSize.width() - content.width()) / 2,
                      (previewSize.height() - content.height()) / 2,
                      test::quarters(content.width(), content.height()));
    return image;
}

} // namespace

TEST(ExifPreview, ThePreviewComesUprightAsThePhotoDoes) {
    const QByteArray photo = test::encodePicture(test::quarters(400, 300));
    const QByteArray preview = test::encodePicture(test::quarters(160, 120));
    for (const bool littleEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << orientation << (littleEndian ? " Intel" : " Motorola"));
            // Each of the eight EXIF orientations is written in both big-endian (Motorola) and
            // little-endian (Intel) byte order.
            const QByteArray jpeg = test::withExifPreview(photo, preview, orientation, littleEndian);
            const auto found = exifPreview(jpeg, QSize(90, 90));
            ASSERT_TRUE(found.has_value());
            // Orientations 5 to 8 include a quarter turn, so the 160x120 preview comes back as
            // 120x160. Its colours must match the photo that decodePicture turns upright.
            EXPECT_EQ(found->size(), orientation >= 5 ? QSize(120, 160) : QSize(160, 120));
            const auto decoded = decodePicture(jpeg);
            ASSERT_TRUE(decoded.ok());
            EXPECT_TRUE(sameColours(quarterColours(*found), quarterColours(decoded->image)));
        }
    }
}

TEST(ExifPreview, OnlyAPreviewThatShowsTheWholePhotoLargeEnoughIsUsed) {
    const QByteArray photo43 = test::encodePicture(test::quarters(400, 300));
    const QByteArray photo169 = test::encodePicture(test::quarters(480, 270));
    const QByteArray photo34 = test::encodePicture(test::quarters(300, 400));
    // Each case gives the JPEG, the smallest size the preview must cover, and the preview size
    // expected after trimming. An 80x60 preview cannot cover 97x73, and a square one does not
    // match a 4:3 photo. Grey bars count as picture, so a 160x120 preview of a 16:9 photo has the
    // wrong shape and is refused.
    const struct {
        const char* name;
        QByteArray jpeg;
        QSize needed;
        QSize expected; // empty: no preview
    } cases[] = {
        {"no EXIF block", photo43, {97, 73}, {}},
        {"EXIF without a preview", test::withExifOrientation(photo43, 1), {97, 73}, {}},
        {"a preview large enough",
         test::withExifPreview(photo43, test::encodePicture(test::quarters(160, 120))),
         {97, 73},
         {160, 120}},
        {"a preview smaller than the box needs",
         test::withExifPreview(photo43, test::encodePicture(test::quarters(80, 60))),
         {97, 73},
         {}},
        {"a preview of another shape",
         test::withExifPreview(photo43, test::encodePicture(test::quarters(160, 160))),
         {97, 73},
         {}},
        {"black bars above and below",
         test::withExifPreview(photo169, test::encodePicture(barred({160, 120}, {160, 90}, Qt::black))),
         {97, 55},
         {160, 90}},
        {"black bars at the sides",
         test::withExifPreview(photo34, test::encodePicture(barred({160, 120}, {90, 120}, Qt::black))),
         {73, 97},
         {90, 120}},
        {"grey bars are picture, not bars",
         test::withExifPreview(photo169, test::encodePicture(barred({160, 120}, {160, 90}, Qt::gray))),
         {97, 55},
         {}},
        {"a damaged preview",
         test::withExifPreview(photo43, QByteArray("\xff\xd8\xff\xe0 not a jpeg", 15)),
         {97, 73},
         {}},
        {"not a picture at all", QByteArray("just text"), {97, 73}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = exifPreview(c.jpeg, c.needed);
        ASSERT_EQ(found.has_value(), !c.expected.isEmpty());
        if (!found)
            continue;
        // Trimming black bars leaves exactly the content rectangle, 160x90 or 90x120.
        EXPECT_EQ(found->size(), c.expected);
        // What is left shows the quarters of the photo, the bars gone.
        EXPECT_TRUE(sameColours(quarterColours(*found), quarterColours(test::quarters(160, 120))));
    }
}

TEST(ExifPreview, IsReadFromAFileOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("相机照片.jpg");
    test::writeAll(path, test::withExifPreview(test::encodePicture(test::quarters(400, 300)),
                                               test::encodePicture(test::quarters(160, 120)), 6));
    // Orientation 6 is a quarter turn, so the 160x120 preview is returned as 120x160. The needed
    // 73x97 box is given in the upright shape.
    const auto found = exifPreview(path, QSize(73, 97));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), QSize(120, 160));
    // A file that cannot be read gives no preview rather than an error.
    EXPECT_FALSE(exifPreview(dir.filePath("missing.jpg"), QSize(1, 1)).has_value());
}
