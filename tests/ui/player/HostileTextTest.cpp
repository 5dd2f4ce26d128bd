// Names, notes and lyric lines that look like HTML, through every place of the window that shows
// text from outside: each shows the text as written, and nothing reads the file an <img> names.
// The file is a FIFO that a watcher releases at once, so a window that reads it fails the test
// instead of hanging.

#include "PlayerFixture.h"

#include "core/album/GbkText.h"
#include "ui/album/FrmChgName.h"
#include "ui/album/FrmPsd.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/PlayerLyrics.h"
#include "ui/shell/FrmJD.h"
#include "ui/viewer/FrmQuanPin.h"
#include "ui/viewer/PictureArea.h"
#include "ui/workset/ReorderButtons.h"

#include <QHelpEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

constexpr char kFifo[] = "hostile-fifo";

// Each hostile text, and what Qt's rich-text rendering leaves of it (the mark a rendered copy
// shows without its tags).
struct Hostile {
    const char16_t* text;
    const char16_t* renderedMark;
};
constexpr Hostile kHostile[] = {
    {u"<img src=\"hostile-fifo\">图一", u"图一"}, {u"<b>粗二", u"粗二"}, // no "/": it names files too
};

// Counts every open of the FIFO for reading and lets the reader go on at once (it reads an empty
// file).
class FifoWatch {
public:
    explicit FifoWatch(const QString& path) : path_(QFile::encodeName(path)) {
        ok_ = ::mkfifo(path_.constData(), 0600) == 0;
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++reads_;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    bool ok() const { return ok_; }
    int reads() const { return reads_; }

private:
    QByteArray path_;
    bool ok_ = false;
    std::atomic<int> reads_{0};
    std::jthread thread_;
};

// A document that never loads what it names, for reading what a rich text shows.
class NoResources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString renderedHtml(const QString& html) {
    NoResources document;
    document.setHtml(html);
    return document.toPlainText();
}

bool isRich(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// What a label shows: its text, or what Qt renders of it as rich text.
QString shownText(const QLabel& label) {
    return isRich(label) ? renderedHtml(label.text()) : label.text();
}

// What a tooltip shows: Qt renders it as rich text when it looks like some.
QString shownToolTip(const QString& tip) {
    return Qt::mightBeRichText(tip) ? renderedHtml(tip) : tip;
}

QString widgetName(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

class HostileText : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The desktop window always shows, so that its line is seen.
        settings().write(u"歌词窗口", u"显示控制", u"2A");
        // An <img> names the FIFO relative to where the program runs.
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(folder());
        startPlayer();
    }
    void TearDown() override {
        QToolTip::hideText();
        PlayerTest::TearDown();
        QDir::setCurrent(previousFolder_);
    }

    ui::LyricsController& lyrics() { return controller<ui::LyricsController>(*window_); }
    ui::DesktopLyrics& desktop() { return controller<ui::DesktopLyrics>(*window_); }
    tasks::ManualTicker& timer3() { return static_cast<tasks::ManualTicker&>(lyrics().Timer3()); }
    tasks::ManualTicker& timer4() {
        return static_cast<tasks::ManualTicker&>(controller<ui::PlayerLyrics>(*window_).Timer4());
    }
    void hear(qint64 ms) {
        songPlayer_.advance(ms - songPlayer_.positionMs());
        timer3().tick();
    }

    // Every window painted and every tooltip shown, as the user would see them: no label holding a
    // hostile text takes it for rich text, and every tooltip holding one shows it as written.
    void sweep(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                top->grab();
        }
        // Showing a tooltip makes and drops widgets: the list is taken first and each checked.
        QList<QPointer<QWidget>> widgets;
        for (QWidget* widget : QApplication::allWidgets())
            widgets << widget;
        for (const QPointer<QWidget>& widget : widgets) {
            if (!widget || widget->inherits("QTipLabel"))
                continue;
            for (const Hostile& hostile : kHostile) {
                const QString literal = QString::fromUtf16(hostile.text);
                const QString mark = QString::fromUtf16(hostile.renderedMark);
                const QString prefix = literal.left(literal.indexOf(mark) + 1);
                if (const auto* label = qobject_cast<QLabel*>(widget.data());
                    label && label->text().contains(mark)) {
                    EXPECT_FALSE(isRich(*label)) << widgetName(label).toStdString() << " shows \""
                                                 << shownText(*label).toStdString() << '"';
                }
                const QString tip = widget->toolTip();
                if (tip.contains(mark)) {
                    EXPECT_TRUE(shownToolTip(tip).contains(prefix))
                        << widgetName(widget).toStdString() << "'s tooltip shows \""
                        << shownToolTip(tip).toStdString() << '"';
                }
            }
            if (!widget->toolTip().isEmpty()) {
                QToolTip::showText(widget->mapToGlobal(QPoint(1, 1)), widget->toolTip(), widget);
                QToolTip::hideText();
            }
        }
    }

    // Whether some label under root shows literal (as a part of its text).
    static bool someLabelShows(const QWidget& root, const QString& literal) {
        const QList<QLabel*> labels = root.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return shownText(*label).contains(literal); });
    }

    QString previousFolder_;
};

} // namespace

TEST_F(HostileText, NamesNotesTagsAndLyricLinesShowAsWrittenEverywhere) {
    FifoWatch fifo(folder() + QString::fromLatin1(kFifo));
    ASSERT_TRUE(fifo.ok());
    for (const Hostile& hostile : kHostile) {
        const QString text = QString::fromUtf16(hostile.text);
        SCOPED_TRACE(text.toStdString());
        window_->CSH();
        // A song with lyrics beside it, a photo, another file, and an album of them whose notes
        // hold the text too.
        writeFile(text + u".lrc", "[00:01.00]" + text.toUtf8() + "\r\n[00:03.00]二" + text.toUtf8() + "\r\n");
        // Its ID3v1 tag names it and its singer so too.
        const QByteArray gbk = album::toGbk(text).value();
        const QString mp3 =
            song(text + u".mp3", "frames" + ("TAG" + gbk.leftJustified(30, '\0')) +
                                     gbk.leftJustified(30, '\0') + QByteArray(64, '\0') + char(17));
        const QString photo = writePhoto(text + u".jpg", QSize(40, 30));
        const QString other = writeFile(text + u".txt", "x");
        const QString album = makeAlbum(text + u".alb", {photo, mp3});
        controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
        controller<ui::WorksetView>(*window_).settleAlbum();
        add({photo, other, mp3});
        ASSERT_EQ(set().count(), 5);

        // The album's thumbnails name their members.
        const QList<ui::Canvas*> boxes = controls<ui::Canvas>(*window_, "PicSltA");
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const ui::Canvas* box) {
            return shownToolTip(box->toolTip()) == text + u".jpg";
        }));
        // A photo, in the window and full screen; the reorder buttons name the row.
        select(3);
        picture();
        for (auto* button : controls<QWidget>(*window_, "CmdUpDown")) {
            QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(button, &help);
            EXPECT_TRUE(shownToolTip(button->toolTip()).contains(text)) << button->toolTip().toStdString();
        }
        viewer().showFullScreen();
        ASSERT_NE(viewer().fullScreenWindow(), nullptr);
        EXPECT_EQ(shownText(*viewer().fullScreenWindow()->lblName), text + u".jpg");
        sweep(QStringLiteral("full screen"));
        viewer().leaveFullScreen();
        select(4);
        select(2); // the album's song, its panel
        select(5);
        QStringList panelLines;
        for (const ui::PrintedLine& line : window_->shownPanel().lines)
            panelLines << line.text;
        EXPECT_TRUE(panelLines.contains(u"歌手：" + text)) << panelLines.join(u'|').toStdString();

        // The song plays: its name, path, search tooltip, lyric lines, the desktop window.
        doubleClick(5);
        hear(1500);
        timer4().tick();
        EXPECT_TRUE(shownText(*label("lblName")).contains(text));
        EXPECT_TRUE(shownToolTip(label("lblName")->toolTip()).contains(text));
        EXPECT_TRUE(shownText(*label("lblMp3Name")).endsWith(text + u".mp3"));
        EXPECT_EQ(shownToolTip(label("lblFindLrc")->toolTip()), u"在网上找《" + text + u"》歌词");
        EXPECT_EQ(shownText(*label("lblLRC")), text);
        QWidget* page = control<QWidget>(*window_, "PicK_ShowLRC");
        EXPECT_TRUE(someLabelShows(*page, u"二" + text));
        EXPECT_EQ(shownText(*page->findChild<QLabel*>(QStringLiteral("lblShowLrc_Top"))),
                  u"* " + text + u" *");
        EXPECT_TRUE(someLabelShows(*page, text + u".mp3")); // the page's title
        ASSERT_TRUE(desktop().window().isVisible());
        EXPECT_TRUE(someLabelShows(desktop().window(), text));
        auto* area = control<ui::PictureArea>(*window_, "PicK_ShowMe");
        EXPECT_EQ(shownToolTip(area->playLineToolTip()), u"在网上找《" + text + u"》歌词");
        Q_EMIT area->playLineHovered();
        EXPECT_TRUE(shownText(*area->findChild<QLabel*>(QStringLiteral("lbl_playMp3"))).contains(text));
        sweep(QStringLiteral("playing"));

        // A song that cannot be played is told in a tip naming it.
        songPlayer_.undecodable << mp3;
        doubleClick(5);
        ASSERT_NE(window_->floatTip(), nullptr);
        EXPECT_TRUE(someLabelShows(*window_->floatTip(), text + u".mp3"));
        sweep(QStringLiteral("tip"));

        // The rename dialog, the password prompt and the progress window.
        ui::ChgNameSetup setup;
        setup.number = 1;
        setup.name = text + u".jpg";
        setup.note = text;
        setup.albumMember = true;
        setup.albumPath = album;
        ui::FrmChgName rename(setup, prompts_, window_.get());
        rename.show();
        EXPECT_TRUE(someLabelShows(rename, text + u".jpg"));
        EXPECT_TRUE(someLabelShows(rename, text));
        ui::FrmPsd password(
            text, [](const album::SecureBytes&) { return ui::PasswordCheck::Wrong; }, prompts_,
            context_->folders(), desktop_, window_.get());
        password.show();
        EXPECT_TRUE(someLabelShows(password, text));
        ui::FrmJD progress(window_.get());
        progress.setCaption(text);
        progress.setJobName(text);
        progress.show();
        EXPECT_TRUE(someLabelShows(progress, text));
        sweep(QStringLiteral("dialogs"));
    }
    EXPECT_EQ(fifo.reads(), 0) << "a label or tooltip read the file an <img> names";
}
