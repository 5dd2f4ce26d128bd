// Shows the desktop lyrics window over a plain window on a real X server and photographs the
// screen: the letters must show in their two colours, split at half height, and everything else
// the background behind, whether a compositor runs (translucent window) or not (shaped window).
// Then a line far wider than the screen: the window stays within the screen.
//   desktop_lyrics_grab translucent|mask OUT.png        exit 0 when the photograph is right

#include "core/shell/SettingsFile.h"
#include "ui/common/Fonts.h"
#include "ui/lyrics/Compositing.h"
#include "ui/lyrics/FrmLrc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace lyalbum;

namespace {

const QColor kBehind(40, 200, 200);
const QColor kColour1(200, 0, 0);
const QColor kColour2(0, 0, 200);

bool near(QColor a, QColor b, int tolerance = 60) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
           tolerance;
}

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: desktop_lyrics_grab translucent|mask OUT.png\n", stderr);
        return 2;
    }
    ui::installFontSubstitutions();
    const bool wantTranslucent = QByteArray(argv[1]) == "translucent";
    const bool compositing = ui::compositorRunning();
    if (compositing != wantTranslucent) {
        std::fprintf(stderr, "compositor running: %d, expected %d\n", compositing, wantTranslucent);
        return 1;
    }

    QWidget behind(nullptr, Qt::FramelessWindowHint);
    QPalette palette = behind.palette();
    palette.setColor(QPalette::Window, kBehind);
    behind.setPalette(palette);
    behind.setAutoFillBackground(true);
    behind.setGeometry(QGuiApplication::primaryScreen()->geometry());
    behind.show();

    QTemporaryDir dir;
    shell::SettingsFile settings(dir.filePath(QStringLiteral("LYalbum.ini")));
    ui::FrmLrc lyrics(settings, tasks::timerTickers(),
                      compositing ? ui::FrmLrc::Transparency::Translucent
                                  : ui::FrmLrc::Transparency::ShapeMask);
    lyrics.setColour1(kColour1);
    lyrics.setColour2(kColour2);
    lyrics.prepareForSong(QStringLiteral("岚影HHHH岚影"));
    lyrics.show();
    lyrics.Timer2().stop(); // the dots stand still for the photograph
    lyrics.raise();
    settle(1500);

    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QString::fromLocal8Bit(argv[2]));
    const QRect area = lyrics.geometry();
    const int half = lyrics.findChild<QLabel*>(QStringLiteral("lblLrc"))->height() / 2;
    int behindCount = 0, upper1 = 0, lower2 = 0, crossed = 0, key = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool upper = y - area.top() < half;
            behindCount += near(c, kBehind, 0);
            key += c.rgb() == ui::FrmLrc::kKeyColour.rgb();
            const bool one = near(c, kColour1);
            const bool two = !one && near(c, kColour2);
            // The dots wander below the line; the line's rows are what is split.
            const bool inLine = y - area.top() < 2 * half;
            crossed += inLine && ((one && !upper) || (two && upper));
            upper1 += one && upper;
            lower2 += two && !upper;
        }
    }
    const int total = area.width() * area.height();
    std::printf(
        "%s: window %dx%d at %d,%d; behind %d of %d, colour 1 above %d, colour 2 below %d, crossed %d, "
        "key colour %d\n",
        argv[1], area.width(), area.height(), area.x(), area.y(), behindCount, total, upper1, lower2, crossed,
        key);
    const bool right = behindCount > total / 2 && upper1 > 50 && lower2 > 50 && crossed == 0 && key == 0;

    // The dots wander a while: each shows in its colour where it stands (the shape follows them).
    lyrics.Timer2().start();
    settle(1300);
    lyrics.Timer2().stop();
    settle(800); // a busy X server may take a while to draw the last step
    const QImage wandered =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    int dotsShown = 0;
    const std::pair<const char*, QColor> dots[] = {
        {"sp_Move", QColor(255, 0, 0)}, {"sp_Move2", QColor(255, 255, 0)}, {"sp_Move3", QColor(0, 128, 128)}};
    // The dots wander at random and may meet: a dot is looked for in its middle where none painted
    // after it lies over it (one covered there whole counts as shown).
    for (std::size_t i = 0; i < std::size(dots); ++i) {
        const QRect place = lyrics.findChild<QWidget*>(QString::fromLatin1(dots[i].first))->geometry();
        QRegion own(place.adjusted(1, 1, -1, -1));
        for (std::size_t j = i + 1; j < std::size(dots); ++j)
            own -= lyrics.findChild<QWidget*>(QString::fromLatin1(dots[j].first))->geometry();
        bool seen = own.isEmpty();
        for (const QRect& part : own)
            for (int y = part.top(); y <= part.bottom() && !seen; ++y)
                for (int x = part.left(); x <= part.right() && !seen; ++x)
                    seen = near(wandered.pixelColor(lyrics.mapToGlobal(QPoint(x, y))), dots[i].second, 30);
        dotsShown += seen;
    }
    std::printf("%s: %d of 3 dots shown where they wandered\n", argv[1], dotsShown);
    const bool dotsRight = dotsShown == 3;

    // A line far wider than the screen is cut to it; a window past X's limits would end the
    // connection (and the program).
    lyrics.showLine(QString(100000, QChar(u'长')));
    settle(500);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    const bool cut = lyrics.width() <= screenWidth && lyrics.text().endsWith(u'…');
    std::printf("%s: a line of 100000 characters: window %d wide on a screen of %d\n", argv[1],
                lyrics.width(), screenWidth);
    return right && dotsRight && cut ? 0 : 1;
}
