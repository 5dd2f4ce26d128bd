// Draws the main window's pictures into resources/ui/, each at 1× and 2× ("name.png",
// "name@2x.png"). Run with the resources folder as the only argument, e.g.
//   QT_QPA_PLATFORM=offscreen ./draw_ui_pictures /path/to/resources
// Names and sizes are those of src/ui/common/Pictures.h.

#include "ui_pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace ui_pictures;

// One picture to produce: the file's base name, its size in 1× logical pixels, and a callback that
// gets a painter already scaled to that size plus the scale factor, which only the title icon's
// painter looks at.
struct Job {
    QString name;
    QSize size;
    std::function<void(QPainter&, int scale)> paint;
};

std::vector<Job> jobs() {
    // Wraps a painter that ignores the scale so it fits the Job callback, keeping the function
    // pointer and dropping the int.
    const auto plain = [](void (*f)(QPainter&)) { return [f](QPainter& p, int) { f(p); }; };
    std::vector<Job> list{
        {"toolbar", {kToolbarWidth, kToolbarHeight}, plain(paintToolbar)},
        {"toolbar_filler", {kFillerWidth, kToolbarHeight}, plain(paintToolbarFiller)},
        {"window_buttons", {59, 19}, plain(paintWindowButtons)},
        {"resize_grip", {12, 18}, plain(paintResizeGrip)},
        {"kind_music", {48, 48}, plain(paintMusicIcon)},
        {"kind_lyrics", {48, 48}, plain(paintLyricsIcon)},
        {"kind_other", {48, 48}, plain(paintOtherFileIcon)},
        {"tip_bubble", {151, 63}, plain(paintTipBubble)},
        {"about_scroll", {180, 540}, plain(paintAboutScroll)},
        {"title_icon", {19, 20}, paintTitleIcon},
        {"player_stopped", {177, 81}, [](QPainter& p, int) { paintPlayerFace(p, false); }},
        {"player_playing", {177, 81}, [](QPainter& p, int) { paintPlayerFace(p, true); }},
    };
    // Each letter gives an unselected and a selected job, e.g. 'A' gives "layout_a" and
    // "layout_a_on"; the letter is captured by value so each job keeps its own.
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        const QString base = QStringLiteral("layout_") + QChar(letter).toLower();
        list.push_back({base, {28, 17}, [letter](QPainter& p, int) { paintLayoutButton(p, letter, false); }});
        list.push_back({base + QStringLiteral("_on"), {28, 17}, [letter](QPainter& p, int) {
                            paintLayoutButton(p, letter, true);
                        }});
    }
    // The index is passed to paintMoveButton as its which, so these names must stay in its order:
    // 0 to top, 1 up, 2 down, 3 bottom.
    const char* moves[] = {"move_top", "move_up", "move_down", "move_bottom"};
    for (int i = 0; i < 4; ++i)
        list.push_back({moves[i], {45, 18}, [i](QPainter& p, int) { paintMoveButton(p, i); }});
    return list;
}

QImage render(const Job& job, int scale) {
    // The pixel size is the logical size times the scale, e.g. the 19 × 20 title icon becomes 38 ×
    // 40 at 2×; the fill clears it so unpainted areas stay transparent.
    QImage image(job.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // After this scale every painter can draw in logical pixels whatever the output size.
    p.scale(scale, scale);
    job.paint(p, scale);
    // The painter is ended before the image is converted, so the conversion sees the finished
    // drawing; the result is non-premultiplied ARGB32 for the PNG.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Returns false, after a message on stderr, when the PNG cannot be written or its header gives a
// size other than expected.
bool save(const QImage& image, const QString& path, QSize expected) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // Read back the way the program will.
    if (QImageReader(path).size() != expected) {
        std::fprintf(stderr, "%s reads back with the wrong size\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The application object comes before any drawing; the offscreen platform in the usage line
    // lets it start with no display.
    QGuiApplication app(argc, argv);
    // Exit code 2 marks a usage or folder error, 1 a picture that failed, 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_ui_pictures <resources folder>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when ui already exists, so reruns overwrite the pictures in place.
    if (!dir.exists() || !dir.mkpath(QStringLiteral("ui"))) {
        std::fprintf(stderr, "no such folder: %s\n", argv[1]);
        return 2;
    }
    dir.cd(QStringLiteral("ui"));
    bool ok = true;
    for (const Job& job : jobs()) {
        // save is called before "&& ok" so that one failure does not stop later pictures from
        // being written; each pair is checked against size and size × 2.
        ok = save(render(job, 1), dir.filePath(job.name + QStringLiteral(".png")), job.size) && ok;
        ok = save(render(job, 2), dir.filePath(job.name + QStringLiteral("@2x.png")), job.size * 2) && ok;
    }
    return ok ? 0 : 1;
}
