// What the player panel draws while a song plays: the passing song name looks as a label draws it.
#include "ui/player/PlayerPanel.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lyalbum;

// Each caption, one of them holding markup characters and letters with descenders, is shown and
// the marquee is stepped three times; at every step the panel's name label must match, pixel for
// pixel, a fresh plain-text QLabel given the same font, palette, text and size.
TEST(PlayerPanelPaint, TheSongNameLooksAsItsLabelWouldDrawIt) {
    ui::PlayerPanel panel;
    panel.show();
    auto* name = panel.findChild<QLabel*>(QStringLiteral("lblName"));
    ASSERT_NE(name, nullptr);
    for (const QString& caption :
         {QStringLiteral("(1/3)晴天.mp3"), QStringLiteral("(12/40)Yesterday Once More.mp3"),
          QStringLiteral("(2/2)岚影 & <b>x</b> ygjpq.flac")}) {
        panel.showSongName(caption);
        for (int step = 0; step < 3; ++step) {
            QLabel plain;
            plain.setFont(name->font());
            plain.setPalette(name->palette());
            // With PlainText, the "<b>x</b>" of the third caption shows its angle brackets, so
            // rendering it as rich text would break the match.
            plain.setTextFormat(Qt::PlainText);
            plain.setText(name->text());
            plain.resize(name->size());
            EXPECT_EQ(name->grab().toImage().convertToFormat(QImage::Format_RGB32),
                      plain.grab().toImage().convertToFormat(QImage::Format_RGB32))
                << caption.toStdString() << " " << step;
            panel.stepMarquee();
        }
    }
}
