// Tooltips of text from outside: what Qt shows is the text as written, and a text Qt already takes
// for plain stays exactly as it is.

#include "ui/common/PlainText.h"

#include <QLabel>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

// A document that never loads what it names.
class NoResources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// What a tooltip shows: Qt renders it as rich text when it looks like some.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    NoResources document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainToolTip, ShowsEveryTextAsWritten) {
    const char16_t* const texts[] = {
        u"<b>x</b>.mp3",        u"<img src=\"/dev/zero\">.mp3",     u"  <i>前面有空格</i>",
        u"a&lt;b&amp;c.jpg",    // Qt takes "&lt;" for markup and would show "<"
        u"<p>两行\n第二行</p>", // the line break stays
        u"<!DOCTYPE html>",     u"<?xml version=\"1.0\"?><b>x</b>", u"tab\there  two  blanks <u>",
    };
    for (const char16_t* text : texts) {
        const QString written = QString::fromUtf16(text);
        SCOPED_TRACE(written.toStdString());
        EXPECT_EQ(shownToolTip(plainToolTip(written)), written);
    }
}

TEST(PlainToolTip, TextsQtTakesForPlainStayAsTheyAre) {
    for (const char16_t* text :
         {u"晴天.mp3", u"(40*30)a<b.jpg", u"x > y & z", u"在网上找《夜曲》歌词", u""}) {
        const QString written = QString::fromUtf16(text);
        EXPECT_EQ(plainToolTip(written), written);
    }
}

TEST(PlainText, ALabelShowsHtmlAsWritten) {
    QLabel label;
    setPlainText(label, QStringLiteral("<b>x</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), u"<b>x</b>");
}

} // namespace
} // namespace lyalbum::ui
