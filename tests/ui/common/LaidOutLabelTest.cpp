// A label that keeps its text laid out looks exactly as the label would draw it.
#include "ui/common/LaidOutLabel.h"

#include "ui/common/PlainText.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lyalbum;

namespace {

// Converting both grabs to one RGB32 format makes == compare pixels, not formats.
QImage drawn(QLabel& label) {
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// All 5 × 3 × 5 × 6 = 450 combinations of pixel size, height, alignment and text, each drawn by a
// plain label and by a kept one.
TEST(LaidOutLabel, LooksAsTheLabelWouldDrawIt) {
    const QString texts[] = {
        QStringLiteral("(1/3)晴天.mp3"),  QStringLiteral("* 故事的小黄花 从出生那年就飘着 *"),
        QStringLiteral("01:11"),          QStringLiteral("<b>x</b> & ygjpq"),
        QStringLiteral("שלום עולם"),      // right to left: left to the label
        QStringLiteral("第一行\n第二行"), // two lines: left to the label
    };
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                        Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignTop,
                                        Qt::AlignLeft | Qt::AlignBottom};
    for (const int pixels : {8, 9, 10, 13, 18}) {
        for (const int height : {12, 17, 31}) {
            for (const Qt::Alignment alignment : alignments) {
                for (const QString& text : texts) {
                    QFont font(QStringLiteral("黑体"));
                    font.setPixelSize(pixels);
                    QLabel plain;
                    QLabel kept;
                    for (QLabel* label : {&plain, &kept}) {
                        label->setFont(font);
                        label->setAlignment(alignment);
                        label->resize(150, height);
                        ui::setPlainText(*label, text);
                    }
                    // Only kept gets keepLaidOut; plain, set up identically otherwise, is the
                    // reference.
                    ui::keepLaidOut(kept);
                    // Grabbed twice, so a repeated paint must match the reference as well as the
                    // first paint does.
                    for (int paint = 0; paint < 2; ++paint)
                        ASSERT_EQ(drawn(kept), drawn(plain))
                            << text.toStdString() << " " << pixels << "px in " << height << " aligned "
                            << alignment << " #" << paint;
                }
            }
        }
    }
}
