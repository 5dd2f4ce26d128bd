/*
 * Tests the lyrics window FrmLrc against a settings file in a temporary directory, with manual
 * tickers in place of its timers so each test advances time by hand. Every test builds a fresh
 * window through the fixture's make(), sets colours, lines or stored values, and then checks one
 * of four things: what the window draws (grabbed and counted pixel by pixel through halves() and
 * near()), where it stands and what it writes under the 歌词窗口 section, how mouse input moves it or
 * raises its signals, or how often and where it repaints (counted by PaintCounter's event filter).
 * Stored places are compared as pixels multiplied by 15.
 */
#include "ManualTicker.h"
#include "support/QtPrinters.h"

#include "core/shell/SettingsFile.h"
#include "ui/common/Twips.h"
#include "ui/lyrics/FrmLrc.h"
#include "ui/lyrics/InputBand.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using ui::FrmLrc;

namespace {

// Sums the absolute differences of the red, green and blue channels and ignores alpha, so blended
// edge pixels still count as near when close enough: with the default 90, (0,160,0) against
// (10,130,20) differs by 10+30+20 = 60 and counts as near.
bool near(QColor a, QColor b, int tolerance = 90) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
           tolerance;
}

// Counts the paint events of some widgets and the area they were asked to paint.
class PaintCounter : public QObject {
public:
    // Watches each widget given from now on; paints that happened before construction are not
    // counted. The widgets are not owned.
    explicit PaintCounter(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    // QHash::value gives 0 for a widget never seen, so an unpainted widget reads 0 paints, 0
    // pieces and an empty region.
    int paints(const QObject* widget) const { return paints_.value(widget); }
    // The most pieces one paint event of the widget was cut into.
    int mostPieces(const QObject* widget) const { return pieces_.value(widget); }
    QRegion painted(const QObject* widget) const { return painted_.value(widget); }
    // Clears all three maps together, so the counts that follow cover only the events after the
    // call.
    void reset() {
        paints_.clear();
        painted_.clear();
        pieces_.clear();
    }

protected:
    // Returning false lets every event, paint included, go on to the widget, so watching changes
    // nothing about what is drawn.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_[watched];
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            painted_[watched] += region;
            // Keeps the largest rectangle count any single paint event had: a region of 3
            // rectangles followed by one of 40 leaves 40.
            pieces_[watched] = std::max(pieces_.value(watched), region.rectCount());
        }
        return false;
    }

private:
    // All three maps are keyed by the watched object's address and filled only by eventFilter.
    QHash<const QObject*, int> paints_;
    QHash<const QObject*, QRegion> painted_;
    QHash<const QObject*, int> pieces_;
};

// Each test gets its own temporary directory and settings file, so places and colours stored by
// one test are never read by another.
class FrmLrcTest : public ::testing::Test {
protected:
    // Without a valid directory the settings file path below would point nowhere, so the test
    // stops at once.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The window takes the fixture's settings file and the manual tickers; tests reach its timers
    // with tasks::manual(window->Timer1() / Timer2()) and move them with tick().
    std::unique_ptr<FrmLrc> make(FrmLrc::Transparency transparency = FrmLrc::Transparency::Translucent) {
        return std::make_unique<FrmLrc>(settings_, tasks::manualTickers(), transparency);
    }
    // Reads and writes the same section the window uses, so a test can preset a value before
    // make() or check what the window stored.
    QString read(const char16_t* key) const { return settings_.read(u"歌词窗口", key); }
    void write(const char16_t* key, const QString& value) { settings_.write(u"歌词窗口", key, value); }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }
    // The window's height minus this label's height is the gap set by the size index: 20 at index
    // 0, 1 at index 19.
    static int lineHeight(FrmLrc& window) { return window.findChild<QLabel*>("lblLrc")->height(); }

    // Counts the letter pixels of the line's upper and lower halves by their colour.
    struct Halves {
        // key counts pixels exactly equal to FrmLrc::kKeyColour; the other four count letter
        // pixels by half and colour.
        int upperInColour1 = 0, upperInColour2 = 0, lowerInColour2 = 0, lowerInColour1 = 0, key = 0;
    };
    // Scans only the rows of the line label, 0 to h-1, across the whole grab width. Upper is y <
    // h/2, so with h = 41 rows 0 to 19 are upper and 20 to 40 lower. Colour1 is tested first, so a
    // pixel near both colours counts as colour1.
    static Halves halves(FrmLrc& window, const QImage& grab, const QRegion& shown) {
        Halves counts;
        const int h = lineHeight(window);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                const QColor c = grab.pixelColor(x, y);
                // Pixels cut away by the shape or with alpha below 250 (background and
                // anti-aliased edges) are not letter pixels.
                if (!shown.contains(QPoint(x, y)) || c.alpha() < 250)
                    continue;
                // An exact key-colour pixel is counted apart and never tested against the two text
                // colours.
                if (c.rgb() == FrmLrc::kKeyColour.rgb()) {
                    ++counts.key;
                    continue;
                }
                const bool upper = y < h / 2;
                if (near(c, window.colour1()))
                    ++(upper ? counts.upperInColour1 : counts.lowerInColour1);
                else if (near(c, window.colour2()))
                    ++(upper ? counts.upperInColour2 : counts.lowerInColour2);
            }
        }
        return counts;
    }

    QTemporaryDir dir_;
    shell::SettingsFile settings_{dir_.filePath("LYalbum.ini")};
};

} // namespace

// Runs the same checks for both transparency modes. The colours differ by 160+230 = 390, far above
// the 90 tolerance, so no pixel can count as both.
TEST_F(FrmLrcTest, TwoColoursSplitAtHalfHeightAroundSeeThroughBackground) {
    for (const auto transparency : {FrmLrc::Transparency::Translucent, FrmLrc::Transparency::ShapeMask}) {
        const bool masked = transparency == FrmLrc::Transparency::ShapeMask;
        auto window = make(transparency);
        window->setColour1(QColor(0, 160, 0));
        window->setColour2(QColor(0, 0, 230));
        window->showLine(QStringLiteral("岚影岚影HHHH"));
        window->show(); // a hidden window draws its line when it shows
        // Converting to ARGB32 makes pixelColor's alpha comparable between the two modes.
        const QImage grab = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Set LYALBUM_GRAB_DIR to keep the grabs as PNG files for looking at, one per mode.
        if (!qEnvironmentVariableIsEmpty("LYALBUM_GRAB_DIR"))
            grab.save(qEnvironmentVariable("LYALBUM_GRAB_DIR") +
                      (masked ? "/frmlrc-mask.png" : "/frmlrc-translucent.png"));
        // With a shape mask the desktop shows only the shape; a translucent window shows the whole
        // grab, and see-through is judged by alpha instead.
        const QRegion shown = masked ? window->shape() : QRegion(grab.rect());
        const Halves counts = halves(*window, grab, shown);
        // More than 30 pixels of each colour in its own half and none in the other: colour1 above
        // the half-height line, colour2 below it.
        EXPECT_GT(counts.upperInColour1, 30) << masked;
        EXPECT_GT(counts.lowerInColour2, 30) << masked;
        EXPECT_EQ(counts.upperInColour2, 0) << masked;
        EXPECT_EQ(counts.lowerInColour1, 0) << masked;
        if (!masked) {
            // In mask mode key-colour pixels may remain where the shape cuts them away; a
            // translucent window must not paint any.
            EXPECT_EQ(counts.key, 0) << "no key colour where nothing cuts it away";
        }

        // What is not a letter or a dot is not shown: transparent, or cut away by the shape.
        int seeThrough = 0;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                seeThrough += masked ? !shown.contains(QPoint(x, y)) : grab.pixelColor(x, y).alpha() == 0;
        // More than half of all pixels are see-through, so the background between the letters is
        // not drawn.
        EXPECT_GT(seeThrough, grab.width() * grab.height() / 2) << masked;
        if (masked) {
            EXPECT_TRUE(window->rect().contains(window->shape().boundingRect()));
            // The top-right pixel is outside the shape, so the mask follows the letters rather
            // than covering the window.
            EXPECT_FALSE(window->shape().contains(QPoint(window->width() - 1, 0)));
        } else {
            // A translucent window relies on alpha and sets no shape at all.
            EXPECT_TRUE(window->shape().isEmpty());
        }
    }
}

TEST_F(FrmLrcTest, AFramelessToolWindowOnTop) {
    auto window = make();
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // WindowType_Mask isolates the type bits, so the type must be exactly Qt::Tool, not just any
    // type sharing Tool's bits.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "a tool window has no taskbar entry";
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    // The shape-mask window paints an opaque background and is cut instead, so it does not ask for
    // translucency.
    EXPECT_FALSE(make(FrmLrc::Transparency::ShapeMask)->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(FrmLrcTest, ColoursComeFromTheSettingsOrAreStoredAndTheKeyColourIsNeverText) {
    {
        // This window lives in its own scope, so it is destroyed before Color1 is rewritten and
        // the second window reads the new value. With nothing stored, the defaults are written
        // back as 255 (red) and 16711935 (magenta).
        auto window = make();
        EXPECT_EQ(window->colour1(), QColor(255, 0, 0));
        EXPECT_EQ(window->colour2(), QColor(255, 0, 255));
        EXPECT_EQ(read(u"Color1"), QStringLiteral("255"));
        EXPECT_EQ(read(u"Color2"), QStringLiteral("16711935"));
    }
    write(u"Color1", QString::number(65280)); // green
    auto window = make();
    EXPECT_EQ(window->colour1(), QColor(0, 255, 0));
    // Asking for the key colour as a text colour does not take it as given; the test checks only
    // that the colours end up different from it.
    window->setColour1(FrmLrc::kKeyColour);
    window->setColour2(FrmLrc::kKeyColour);
    EXPECT_NE(window->colour1(), FrmLrc::kKeyColour);
    EXPECT_NE(window->colour2(), FrmLrc::kKeyColour);
    EXPECT_EQ(ui::rgbText(ui::colourOfValue(255)), QStringLiteral("RGB(255,0,0)"));
}

TEST_F(FrmLrcTest, PlaceIsRememberedAndKeptInMemory) {
    auto window = make();
    window->prepareForSong(QStringLiteral("song.mp3"));
    // With nothing stored, prepareForSong writes a centre at half the screen width in stored units
    // (1920 pixels give 14400) and a top of 1250.
    EXPECT_EQ(read(u"Center"), QString::number(screen().width() * 15 / 2));
    EXPECT_EQ(read(u"Top"), QStringLiteral("1250"));
    EXPECT_EQ(window->y(), ui::twipsToPixels(1250));
    EXPECT_NEAR(window->x() + window->width() / 2.0, screen().width() / 2.0, 1);
    // With the default size index the window is the line's height plus 20 - kDefaultSizeIndex.
    EXPECT_EQ(window->height(), lineHeight(*window) + (20 - FrmLrc::kDefaultSizeIndex));

    // A line of another length stays centred on the same point.
    window->showLine(QStringLiteral("a much longer line than the song name was"));
    // The width follows the line, while the centre stays where it was stored, so the left edge
    // moves.
    EXPECT_NEAR(window->x() + window->width() / 2.0, screen().width() / 2.0, 1);

    // While playing, the place is not read back from the file at every line.
    shell::SettingsFile other(settings_.path());
    other.write(u"歌词窗口", u"Top", u"3000");
    window->showLine(QStringLiteral("next"));
    EXPECT_EQ(window->y(), ui::twipsToPixels(1250));

    // Top 0 means near the top of the screen: 550 twips.
    write(u"Top", QStringLiteral("0"));
    window->prepareForSong(QStringLiteral("song.mp3"));
    EXPECT_EQ(window->y(), ui::twipsToPixels(550));
}

// Center 300000 and Top -90000 are 20000 and -6000 pixels, off any screen; the window is moved
// inside the available area and the corrected top is stored back.
TEST_F(FrmLrcTest, APlaceOffEveryScreenIsBroughtBack) {
    write(u"Center", QStringLiteral("300000"));
    write(u"Top", QStringLiteral("-90000"));
    auto window = make();
    window->prepareForSong(QStringLiteral("song.mp3"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
    EXPECT_EQ(read(u"Top"), QString::number(window->y() * 15));
}

// Each value is either not a number or out of any usable range, so every one falls back to its
// default and the defaults are written back.
TEST_F(FrmLrcTest, CorruptNumbersCountAsMissing) {
    write(u"Center", QStringLiteral("1e300"));
    write(u"Top", QStringLiteral("nan"));
    write(u"Color1", QStringLiteral("-99999999999999999999"));
    write(u"Color2", QStringLiteral("inf"));
    write(u"fontSize", QStringLiteral("-1e300"));
    auto window = make();
    EXPECT_EQ(window->colour1(), QColor(255, 0, 0));
    EXPECT_EQ(window->colour2(), QColor(255, 0, 255));
    EXPECT_EQ(read(u"Color1"), QStringLiteral("255"));
    EXPECT_EQ(window->height(), lineHeight(*window) + (20 - FrmLrc::kDefaultSizeIndex));
    window->prepareForSong(QStringLiteral("song.mp3"));
    EXPECT_EQ(read(u"Center"), QString::number(screen().width() * 15 / 2));
    EXPECT_EQ(read(u"Top"), QStringLiteral("1250"));
    EXPECT_EQ(window->y(), ui::twipsToPixels(1250));
    EXPECT_NEAR(window->x() + window->width() / 2.0, screen().width() / 2.0, 1);
}

// A left press and move drags the window; a right press raises switchRequested and a left double
// click raises searchRequested.
TEST_F(FrmLrcTest, DraggingStoresTheCentreAndOtherButtonsSwitchOrSearch) {
    auto window = make();
    window->prepareForSong(QStringLiteral("song.mp3"));
    QSignalSpy switches(window.get(), &FrmLrc::switchRequested);
    QSignalSpy searches(window.get(), &FrmLrc::searchRequested);
    const QPoint start = window->pos();
    // The local position stays at (5, 5) while only the global one changes, so any movement must
    // come from the global delta. On release buttons() is NoButton, as Qt reports after a release.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint global) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100));
    send(QEvent::MouseMove, Qt::LeftButton, QPoint(130, 140));
    EXPECT_EQ(window->pos(), start + QPoint(30, 40));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(130, 140));
    // Press at (100,100), move to (130,140): the delta is (30,40). The centre is stored as left
    // edge plus half width: with start (800,50) and width 300, Top is 1350 and Center 830*15 +
    // 2250 = 14700.
    EXPECT_EQ(read(u"Top"), QString::number((start.y() + 40) * 15));
    EXPECT_EQ(read(u"Center").toDouble(), (start.x() + 30) * 15 + window->width() * 15 * 0.5);
    // After the release a plain move leaves the window where it is.
    send(QEvent::MouseMove, Qt::NoButton, QPoint(300, 300));
    EXPECT_EQ(window->pos(), start + QPoint(30, 40)) << "no drag without a press";

    send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    EXPECT_EQ(switches.count(), 1);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(searches.count(), 1);
}

// On Wayland the desktop moves the window (startSystemMove) and the program cannot know where it
// stands: a drag moves nothing by hand and no place is stored, neither after a drag nor after a
// change of size, which would store the 0, 0 Wayland reports.
TEST_F(FrmLrcTest, WhereTheDesktopPlacesWindowsNoPlaceIsMovedOrStored) {
    // With setPlacedByDesktop(true) the window moves nothing itself and keeps the stored Top and
    // Center as they were after prepareForSong.
    auto window = make();
    window->setPlacedByDesktop(true);
    window->prepareForSong(QStringLiteral("song.mp3"));
    const QString top = read(u"Top");
    const QString centre = read(u"Center");
    const QPoint start = window->pos();
    auto send = [&](QEvent::Type type, QPoint global) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 100));
    send(QEvent::MouseMove, QPoint(130, 140));
    send(QEvent::MouseButtonRelease, QPoint(130, 140));
    EXPECT_EQ(window->pos(), start);
    // A new size and a reported position of 0, 0 followed by a new line must still leave both
    // stored values unchanged.
    window->chooseSizeIndex(3);
    window->move(0, 0); // what a Wayland window reports
    window->showLine(QStringLiteral("a line"));
    EXPECT_EQ(read(u"Top"), top);
    EXPECT_EQ(read(u"Center"), centre);
}

// Only the shape-mask window has an InputBand; it covers the whole line's rectangle in global
// coordinates while the window is shown, so clicks between strokes still reach the window.
TEST_F(FrmLrcTest, CutToItsLettersTheWholeLineTakesTheMouseAndTheGapsStaySeeThrough) {
    auto translucent = make();
    EXPECT_EQ(translucent->inputBand(), nullptr) << "there the whole window takes the mouse";

    auto window = make(FrmLrc::Transparency::ShapeMask);
    ui::InputBand* band = window->inputBand();
    ASSERT_NE(band, nullptr);
    window->prepareForSong(QStringLiteral("一 二"));
    EXPECT_TRUE(band->area().isEmpty()) << "nothing on the desktop while the window is hidden";
    window->show();
    // The band's area is the line label's size placed at the window's global top-left.
    const QRect line(window->geometry().topLeft(), window->findChild<QLabel*>("lblLrc")->size());
    EXPECT_EQ(band->area(), line);
    // A point of the line between the strokes: see-through, yet the band's.
    QPoint gap;
    // Walks right from the middle along the middle row to the first point outside the shape, a gap
    // between two strokes.
    for (int x = line.width() / 2; x < line.width() && gap.isNull(); ++x)
        if (!window->shape().contains(QPoint(x, line.height() / 2)))
            gap = QPoint(x, line.height() / 2);
    ASSERT_FALSE(gap.isNull());

    // A drag begun there moves the window and stores its place; the band follows.
    QSignalSpy switches(window.get(), &FrmLrc::switchRequested);
    QSignalSpy searches(window.get(), &FrmLrc::searchRequested);
    const QPoint start = window->pos();
    // gap is relative to the line, so adding the line's top-left gives the global point the band
    // receives.
    const QPoint from = line.topLeft() + gap;
    band->deliver(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The move carries no button and still drags, so the drag follows the press the band received
    // earlier, not the buttons reported on the move.
    band->deliver(QEvent::MouseMove, from + QPoint(30, 40), Qt::NoButton);
    band->deliver(QEvent::MouseButtonRelease, from + QPoint(30, 40), Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 40));
    EXPECT_EQ(read(u"Top"), QString::number((start.y() + 40) * 15));
    EXPECT_EQ(band->area(), line.translated(30, 40));
    // Two quick presses at one place search; another button switches.
    const QPoint at = from + QPoint(30, 40);
    // No search may come after the first press and release; the second pair at the same point
    // makes exactly one.
    for (int press = 0; press < 2; ++press) {
        EXPECT_EQ(searches.count(), 0);
        band->deliver(QEvent::MouseButtonPress, at, Qt::LeftButton);
        band->deliver(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    EXPECT_EQ(searches.count(), 1);
    band->deliver(QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_EQ(switches.count(), 1);

    // Hiding the window empties the band again.
    window->hide();
    EXPECT_TRUE(band->area().isEmpty());
}

// prepareForSong leaves Timer1 stopped; the test starts it and counts each tick as one second. The
// text changes every 4 ticks, so 48 ticks give 12 changes after the first text, 13 entries. Six
// texts of 4 seconds put the song caption back every 24 ticks. The first entry is still the plain
// song name; the caption set afterwards appears at the next song-name slot.
TEST_F(FrmLrcTest, HelpTextsEveryFourSecondsAndTheSongNameEveryTwentyFour) {
    auto window = make();
    window->prepareForSong(QStringLiteral("song.mp3"));
    window->setSongCaption(QStringLiteral("(3/12)song.mp3"));
    tasks::ManualTicker& help = tasks::manual(window->Timer1());
    EXPECT_FALSE(help.isActive());
    help.start();
    QStringList seen;
    for (int second = 1; second <= 48; ++second) {
        help.tick();
        if (seen.isEmpty() || seen.last() != window->text())
            seen << window->text();
    }
    const QStringList cycle{"song.mp3",
                            "同步显示歌词(后缀为 lrc )，怎么办？",
                            "把[歌词文件]与[同名歌曲]放在同一个目录中",
                            "或统一在“我的文档下”的《岚影歌词库》中",
                            "如：happySong.flac 与 happySong.lrc",
                            "这样就可以边工作，边听歌，边瞅瞅歌词啦~~",
                            "(3/12)song.mp3",
                            "同步显示歌词(后缀为 lrc )，怎么办？",
                            "把[歌词文件]与[同名歌曲]放在同一个目录中",
                            "或统一在“我的文档下”的《岚影歌词库》中",
                            "如：happySong.flac 与 happySong.lrc",
                            "这样就可以边工作，边听歌，边瞅瞅歌词啦~~",
                            "(3/12)song.mp3"};
    EXPECT_EQ(seen, cycle);
    // Showing help texts leaves the window exactly as wide as its line label.
    EXPECT_EQ(window->width(), window->findChild<QLabel*>("lblLrc")->width());
}

TEST_F(FrmLrcTest, ALineWiderThanTheScreenIsCutWithAnEllipsis) {
    // A line far wider than any screen must be cut to fit in both modes.
    const QString longLine = QStringLiteral("长").repeated(100000);
    for (const FrmLrc::Transparency transparency :
         {FrmLrc::Transparency::Translucent, FrmLrc::Transparency::ShapeMask}) {
        auto window = make(transparency);
        // A short line first, then the long one while shown, checks the window shrinks from a line
        // already drawn.
        window->showLine(QStringLiteral("前一句"));
        window->show();
        window->showLine(longLine);
        EXPECT_LE(window->width(), screen().width());
        EXPECT_GT(window->width(), screen().width() / 2);
        EXPECT_TRUE(window->text().startsWith(u"长长长")) << window->text().left(10).toStdString();
        EXPECT_TRUE(window->text().endsWith(u'…'));
        auto* line = window->findChild<QLabel*>("lblLrc");
        // The label's own text is the cut one, and its advance fits the window.
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), window->width());
        EXPECT_GE(window->x(), screen().left());
        EXPECT_LE(window->geometry().right(), screen().right());
        // The next line has its own width again.
        window->showLine(QStringLiteral("短"));
        EXPECT_EQ(window->text(), u"短");
        // The cut is not kept: a one-letter line gets a narrow window again.
        EXPECT_LT(window->width(), screen().width() / 4);
    }
}

TEST_F(FrmLrcTest, DotsWanderAndStayInTheWindow) {
    auto window = make();
    window->showLine(QStringLiteral("a line of lyrics"));
    // Timer2 moves the dots; it runs only while the window is shown.
    tasks::ManualTicker& dots = tasks::manual(window->Timer2());
    EXPECT_FALSE(dots.isActive());
    window->show();
    EXPECT_TRUE(dots.isActive());
    const auto before = window->dotPlaces();
    // A dot's place is its top-left corner, so it may reach the window's size minus one dot's
    // width.
    const int dotSize = window->findChild<QWidget*>("sp_Move")->width();
    for (int i = 0; i < 300; ++i) {
        dots.tick();
        for (const QPointF& dot : window->dotPlaces()) {
            EXPECT_GE(dot.x(), 0);
            EXPECT_LE(dot.x(), window->width() - dotSize);
            EXPECT_GE(dot.y(), 0);
            EXPECT_LE(dot.y(), window->height() - dotSize);
        }
    }
    EXPECT_NE(window->dotPlaces(), before);
}

TEST_F(FrmLrcTest, SizesFromTheListAndTheirWindowHeights) {
    // Index to point size: 0 gives 30, 12 gives 18, 19 gives 11, and 20 gives 2.
    EXPECT_EQ(ui::lyricsPointSize(0), 30);
    EXPECT_EQ(ui::lyricsPointSize(12), 18);
    EXPECT_EQ(ui::lyricsPointSize(19), 11);
    EXPECT_EQ(ui::lyricsPointSize(20), 2);
    auto window = make();
    window->showLine(QStringLiteral("歌词"));
    window->chooseSizeIndex(0);
    EXPECT_EQ(window->height() - lineHeight(*window), 20);
    EXPECT_EQ(read(u"fontSize"), QStringLiteral("0"));
    // With no top stored, choosing a size puts the window at 750 units from the top and stores
    // that place.
    EXPECT_EQ(window->y(), ui::twipsToPixels(750)) << "no top stored: the size list puts it at 750 twips";
    EXPECT_EQ(read(u"Top"), QString::number(window->y() * 15));
    window->chooseSizeIndex(19);
    // The gap below the line is 20 - index: 20 at index 0, 1 at index 19.
    EXPECT_EQ(window->height() - lineHeight(*window), 1);
    EXPECT_EQ(window->findChild<QLabel*>("lblLrc")->font().pointSize(), 11);
}

TEST_F(FrmLrcTest, ALineIsDrawnOnceAndTheDotsRepaintOnlyWhereTheyWere) {
    for (const auto transparency : {FrmLrc::Transparency::Translucent, FrmLrc::Transparency::ShapeMask}) {
        const bool masked = transparency == FrmLrc::Transparency::ShapeMask;
        auto window = make(transparency);
        window->showLine(QStringLiteral("第一行歌词 la la la"));
        window->show();
        // Waiting for exposure and the pending events keeps the first paints out of the counts
        // that follow.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        auto* upper = window->findChild<QLabel*>("lblLrc");
        auto* lower = window->findChild<QLabel*>("Label1");
        PaintCounter counter{window.get(), upper, lower};

        window->showLine(QStringLiteral("第二行歌词 la la la"));
        QCoreApplication::processEvents();
        // Neither label paints while the window repaints; the window draws the letters itself.
        EXPECT_EQ(counter.paints(upper) + counter.paints(lower), 0)
            << masked << ": the window draws the line's letters itself, once";
        EXPECT_GE(counter.paints(window.get()), 1) << masked;
        // Cut to its letters, the window is still painted in a few rectangles, not along every
        // stroke (a copy clipped to thousands of pieces is slow and fans out to other threads).
        EXPECT_LE(counter.mostPieces(window.get()), 32)
            << masked << " letters in " << window->shape().rectCount() << " pieces";

        // Showing the same text a second time must cause no paint in any of the three and leave
        // the shape as it was.
        counter.reset();
        const QRegion shape = window->shape();
        window->showLine(QStringLiteral("第二行歌词 la la la"));
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints(upper) + counter.paints(lower) + counter.paints(window.get()), 0)
            << masked << ": the same line again draws nothing";
        EXPECT_EQ(window->shape(), shape) << masked;

        // The dots wander over and under the line: only the places they leave and take are
        // painted again, never the letters.
        tasks::ManualTicker& dots = tasks::manual(window->Timer2());
        const QList<QWidget*> dotWidgets{window->findChild<QWidget*>("sp_Move"),
                                         window->findChild<QWidget*>("sp_Move2"),
                                         window->findChild<QWidget*>("sp_Move3")};
        // Before each tick places collects the dots' old rectangles, and after it their new ones;
        // the window's painted region minus both must be empty, so only the places dots left and
        // took are repainted.
        for (int tick = 0; tick < 200; ++tick) {
            QRegion places;
            for (QWidget* dot : dotWidgets)
                places += dot->geometry();
            counter.reset();
            dots.tick();
            QCoreApplication::processEvents();
            for (QWidget* dot : dotWidgets) {
                places += dot->geometry();
                if (masked) {
                    // In mask mode each dot's centre lies inside the shape, so the dots are not
                    // cut away.
                    EXPECT_TRUE(window->shape().contains(dot->geometry().center())) << tick;
                }
            }
            EXPECT_EQ(counter.paints(upper) + counter.paints(lower), 0) << masked << " tick " << tick;
            EXPECT_EQ(counter.painted(window.get()) - places, QRegion()) << masked << " tick " << tick;
        }
    }
}
