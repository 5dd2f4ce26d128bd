// Dialog titles as the X server receives them: the exit question and the edit dialog must carry
// exactly the title they were given, nothing appended that would make it run past the dialog.
//   window_titles        exit 0 when every title reached X as written

#include "ui/album/FrmChgName.h"
#include "ui/common/AppName.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/Toolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace lyalbum;

namespace {

// Runs the event loop for about ms milliseconds, in 20 ms slices with 10 ms sleeps, so X has time
// to map the windows and receive their titles before xprop reads them.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The window's _NET_WM_NAME as xprop prints it.
QString titleOnX(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    // xprop prints a line ending in the quoted title. The text between the first and last quote is
    // kept, so quotes inside the title stay. Without a quoted pair the whole trimmed line comes
    // back, and it will not match the written title.
    xprop.waitForFinished(10000);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.lastIndexOf(u'"');
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : line;
}

// The title is printed either way, and the comparison is exact: any added character counts as a
// failure.
bool check(const char* what, const QString& shown, const QString& written) {
    std::printf("%s: \"%s\"%s\n", what, qPrintable(shown), shown == written ? "" : " (not as written)");
    return shown == written;
}

// Every request gets an empty or false answer without showing anything, so the edit dialog can be
// built without real dialogs.
class NoPrompts : public ui::Prompts {
public:
    void message(ui::PromptIcon, const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::nameApplication(QStringLiteral("0"));
    ui::installFontSubstitutions();
    bool right = true;

    const QString exitTitle = ui::exitConfirmTitle(QStringLiteral("/usr/bin/lyalbum"));
    // question() below blocks in its own modal loop. This zero-delay timer fires inside that loop,
    // waits for the box to appear, checks its title, then rejects it so question() returns.
    QTimer::singleShot(0, &app, [&] {
        settle(500);
        QWidget* box = QApplication::activeModalWidget();
        // check comes before right, so the title is printed even after an earlier failure. With no
        // modal box, right becomes false.
        right = box && check("exit question", titleOnX(*box), exitTitle) && right;
        if (box)
            static_cast<QMessageBox*>(box)->reject();
    });
    ui::QtPrompts prompts;
    prompts.question(QStringLiteral("结束这一段 Happy Time？"), exitTitle);

    NoPrompts none;
    ui::ChgNameSetup setup;
    setup.number = 1;
    setup.name = QStringLiteral("a.jpg");
    ui::FrmChgName edit(setup, none);
    edit.show();
    settle(500);
    right = check("edit dialog", titleOnX(edit), edit.windowTitle()) && right;
    return right ? 0 : 1;
}
