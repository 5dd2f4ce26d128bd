#pragma once
// Readable gtest failure messages for Qt types.

#include <QCryptographicHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(QStringView text, std::ostream* out) {
    PrintTo(text.toString(), out);
}

// Size, format, pixel ratio, a digest of the pixels and the four corners and the centre: enough to
// see how two pictures differ without dumping their bytes.
inline void PrintTo(const QImage& image, std::ostream* out) {
    if (image.isNull()) {
        *out << "null QImage";
        return;
    }
    QCryptographicHash digest(QCryptographicHash::Md5);
    for (int y = 0; y < image.height(); ++y)
        digest.addData(QByteArrayView(image.constScanLine(y), image.bytesPerLine()));
    *out << "QImage " << image.width() << "x" << image.height() << " format " << int(image.format())
         << " dpr " << image.devicePixelRatio() << " md5 " << digest.result().toHex().left(12).toStdString()
         << " pixels";
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const auto& [x, y] :
         {std::pair{0, 0}, {right, 0}, {right / 2, bottom / 2}, {0, bottom}, {right, bottom}})
        *out << " (" << x << "," << y << ")=#" << QString::number(image.pixel(x, y), 16).toStdString();
}

namespace lyalbum::test {

// Equal pictures, or where they first differ and in how many pixels.
inline ::testing::AssertionResult samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return ::testing::AssertionFailure()
               << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
    int differing = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1,%2) #%3 vs #%4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixel(x, y), 8, 16, QChar(u'0'))
                            .arg(b.pixel(x, y), 8, 16, QChar(u'0'));
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, first at " << first.toStdString();
}

} // namespace lyalbum::test
