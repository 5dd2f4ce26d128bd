// The slideshow over many large photos (bench/slideshow.sh): the main window, offscreen, adds the
// photos through the dialog path and steps the slideshow through every one of them. It prints the
// resident size after adding, after the first ten photos and at the end, and the time of showing one
// photo against a full decode of the same photo in the same run.
//
// Usage: slideshow_bench PHOTO...
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/LinuxDesktop.h"
#include "playback/ProgramPlayer.h"
#include "ui/common/Canvas.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/WorksetView.h"

#include "ManualTicker.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// VmRSS of this process in KiB.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Messages would stop the run: they are printed instead.
class PrintingPrompts : public lyalbum::ui::Prompts {
public:
    void message(lyalbum::ui::PromptIcon, const QString& text, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList photos = app.arguments().mid(1);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "usage: slideshow_bench PHOTO...\n");
        return 1;
    }
    using namespace lyalbum;
    ui::installFontSubstitutions();
    shell::AppContext context(
        shell::Folders::forDocuments(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        QDateTime::currentDateTime());
    if (!context.prepareDisk()) {
        std::fprintf(stderr, "slideshow_bench: cannot make the program's folders\n");
        return 1;
    }
    PrintingPrompts prompts;
    platform::LinuxDesktop desktop;
    playback::ProgramPlayer songPlayer;
    ui::FrmMain window(context, prompts, desktop, songPlayer, tasks::manualTickers());
    window.load({});
    window.show();
    QCoreApplication::processEvents();
    // A picture area of 800 × 600, as on a common screen.
    const QSize grow = QSize(800, 600) - window.findChild<ui::Canvas*>(QStringLiteral("PicK_ShowMe"))->size();
    window.resize(window.size() + grow);
    QCoreApplication::processEvents();

    (*window.findChild<ui::WorksetView*>()).addChosenFiles(photos);
    QCoreApplication::processEvents();
    const long afterAdding = residentKiB();

    ui::Viewer& viewer = (*window.findChild<ui::Viewer*>());
    tasks::ManualTicker& timer = tasks::manual(viewer.Timer1());
    viewer.toggleSlideshow();

    // The first steps also draw the pending thumbnails (up to ten a step); once they are all drawn a
    // step is the display of one photo. The last ten steps come after the photo before has been on
    // screen for a second, as someone looks at it (the next one is decoded ahead meanwhile); each is
    // timed against a full decode of the same photo right after it, so that both see the same load
    // on the machine.
    long afterTen = 0;
    QElapsedTimer clock;
    qint64 stepNs = 0;
    qint64 decodeNs = 0;
    int timed = 0;
    const int steps = static_cast<int>(photos.size());
    const int firstTimed = std::max(steps / 2, steps - 10);
    for (int i = 0; i < steps; ++i) {
        if (i >= firstTimed)
            QThread::msleep(1000);
        clock.start();
        timer.tick();
        QCoreApplication::processEvents();
        // A photo not decoded ahead arrives from a worker: the step ends when it is drawn.
        while (viewer.awaitingShownPhoto())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 step = clock.nsecsElapsed();
        if (i == 9)
            afterTen = residentKiB();
        if (i < firstTimed)
            continue;
        const int shown = window.findChild<QListWidget*>(QStringLiteral("List_LST"))->currentRow();
        clock.start();
        QImageReader reader(photos.value(shown));
        reader.setAutoTransform(true);
        if (reader.read().isNull())
            std::fprintf(stderr, "cannot decode %s\n", qPrintable(photos.value(shown)));
        decodeNs += clock.nsecsElapsed();
        stepNs += step;
        ++timed;
    }
    const long atEnd = residentKiB();
    const int lastShown = window.findChild<QListWidget*>(QStringLiteral("List_LST"))->currentRow() + 1;
    const QSize area = window.findChild<ui::Canvas*>(QStringLiteral("PicK_ShowMe"))->size();

    std::printf("photos %d, last shown item %d, picture area %dx%d\n", steps, lastShown, area.width(),
                area.height());
    std::printf(
        "resident KiB: after adding %ld, after 10 photos %ld, after %d photos %ld (growth after the first "
        "ten %+ld KiB)\n",
        afterAdding, afterTen, steps, atEnd, atEnd - afterTen);
    if (timed > 0)
        std::printf("showing one photo (the last %d steps) %.1f ms, full decode %.1f ms, ratio %.2f\n", timed,
                    stepNs / 1e6 / timed, decodeNs / 1e6 / timed, double(stepNs) / double(decodeNs));
    return 0;
}
