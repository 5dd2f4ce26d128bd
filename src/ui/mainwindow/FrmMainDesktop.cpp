// The window and the desktop around it: the player's keys, keeping the screen and the computer
// awake, and the player published over MPRIS. The desktop reaches the same commands the panels
// run; nothing here draws.

#include "FrmMain.h"

#include "WindowKeys.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "playback/Playback.h"
#include "ui/common/PictureControls.h"
#include "ui/desktop/KeepAwake.h"
#include "ui/desktop/Mpris.h"
#include "ui/player/PlayerKeys.h"
#include "ui/sleep/SleepMode.h"
#include "ui/viewer/FrmQuanPin.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QDBusConnection>
#include <QFileInfo>

#include <memory>

namespace lyalbum::ui {

namespace {

// The item that is this file on disk (an album member never is); 0 when none.
int itemOfFile(const workset::WorkingSet& set, const QString& path) {
    // canonicalFilePath resolves links and "." or ".." parts and is empty for a file that does not
    // exist, so two spellings of one file compare equal and a missing file matches nothing.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return 0;
    // Items are numbered 1 to count() inclusive, which leaves 0 free to mean none; with three
    // items, a match on the second returns 2.
    for (int n = 1; n <= set.count(); ++n) {
        // isAlbumMember is tested first, so a member's filePath is never canonicalised or
        // compared.
        if (!set.isAlbumMember(n) && QFileInfo(set.filePath(n)).canonicalFilePath() == wanted)
            return n;
    }
    return 0;
}

} // namespace

// Each call creates another PlayerKeys and KeepAwake and repeats every connection below, so it
// belongs to one point of the window's setup.
void FrmMain::connectDesktop() {
    // The row is read through the lambda at each key press, so the keys act on the row current
    // then, not at connection time.
    new PlayerKeys(
        *playback_, [this] { return listPanel_->currentRow(); }, *this);
    installWindowKeys(*this, commandKeys());
    // A bare Alt goes through popUpMainMenu, like F10 and the Menu key, so it also does nothing
    // while an album is written.
    installBareAltKey(*this, [this] { popUpMainMenu(); });
    connect(viewer_, &Viewer::playPauseKeyPressed, this,
            [this] { playback_->togglePlaying(listPanel_->currentRow()); });

    // Each connection below reports only its own Reason with the current state, so slideshow, full
    // screen, music and sleep mode reach keepAwake_ independently.
    keepAwake_ = new KeepAwake(desktop_, this);
    connect(viewer_, &Viewer::slideshowToggled, keepAwake_,
            [this](bool running) { keepAwake_->set(KeepAwake::Reason::Slideshow, running); });
    connect(viewer_, &Viewer::fullScreenShown, keepAwake_,
            [this](bool shown) { keepAwake_->set(KeepAwake::Reason::FullScreen, shown); });
    connect(nowPlaying_, &player::NowPlaying::transportChanged, keepAwake_,
            [this](player::Transport transport) {
                // Only Playing sets the Music reason; every other transport clears it.
                keepAwake_->set(KeepAwake::Reason::Music, transport == player::Transport::Playing);
            });
    connect(sleepMode_, &SleepMode::labelChanged, keepAwake_,
            [this] { keepAwake_->set(KeepAwake::Reason::SleepMode, sleepMode_->isSet()); });
}

void FrmMain::popUpMainMenu() {
    if (!busy_.isBusy())
        menu_.m_Main->popup(PicBack->mapToGlobal(QPoint(0, PicBack->height())));
}

std::vector<WindowKey> FrmMain::commandKeys() {
    // zone(n) returns a new closure holding n by value, so each key keeps its own zone and acts as
    // a press on that toolbar zone.
    const auto zone = [this](int which) { return [this, which] { pressToolbarZone(which); }; };
    const auto mainMenu = [this] { popUpMainMenu(); };
    const auto removeSelected = [this] {
        // Delete does nothing while busy or when currentRow() is below 0.
        if (!busy_.isBusy() && listPanel_->currentRow() >= 0)
            worksetView_->removeItem(listPanel_->currentRow());
    };
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    return {
        {key(Qt::CTRL | Qt::Key_O), zone(ZoneOpenAlbum)},
        {key(Qt::CTRL | Qt::Key_N), zone(ZoneAddFiles)},
        {QKeySequence(Qt::Key_Insert), zone(ZoneAddFiles)},
        {key(Qt::CTRL | Qt::Key_S), zone(ZoneMakeAlbum)},
        {key(Qt::CTRL | Qt::Key_E), zone(ZoneExtractAll)},
        {key(Qt::CTRL | Qt::SHIFT | Qt::Key_E), zone(ZoneExtractSelected)},
        {QKeySequence(Qt::Key_F5), zone(ZoneSlideshow)},
        {QKeySequence(Qt::Key_F1), zone(ZoneHelp)},
        {QKeySequence(Qt::Key_Delete), removeSelected},
        {QKeySequence(Qt::Key_F10), mainMenu},
        {QKeySequence(Qt::Key_Menu), mainMenu},
        {key(Qt::CTRL | Qt::Key_Q), [this] { exitProgram(); }},
    };
}

// A second call returns true once published. When publish fails, the unique_ptr deletes the object
// and mpris_ stays null, so a later call can try again.
bool FrmMain::publishOnBus(const QDBusConnection& bus) {
    if (mpris_)
        return true;
    const auto raise = [this] {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        // Qualified because inside its own initializer the name raise finds this local lambda, not
        // the member.
        QWidget::raise();
        activateWindow();
    };
    // A song file the desktop asks for joins the list, as a dropped one does, unless it is in the
    // list already; it plays and is shown as a click on its row shows it.
    const auto playFile = [this](const QString& path) {
        if (busy_.isBusy() || exiting_)
            return;
        // A file already in the list is played where it is; the list does not grow.
        int n = itemOfFile(workingSet_, path);
        if (n == 0) {
            const int before = workingSet_.count();
            worksetView_->addPath(path);
            // addPath may refuse the file; with the count unchanged, nothing plays.
            if (workingSet_.count() == before)
                return;
            // The new item is appended, so with 5 items before it is item 6.
            n = before + 1;
        }
        // playRow takes a 0-based row and showItem a 1-based item number, hence n - 1 and n.
        playback_->playRow(n - 1);
        worksetView_->showItem(n);
    };
    auto mpris = std::make_unique<Mpris>(MprisParts{*playback_, *nowPlaying_, context_.keyring(),
                                                    [this] { return listPanel_->currentRow(); }, raise,
                                                    [this] { endProgram(); }, playFile});
    if (!mpris->publish(bus))
        return false;
    // The window takes ownership through the Qt parent before the unique_ptr lets go.
    mpris->setParent(this);
    mpris_ = mpris.release();
    const FrmQuanPin* fullScreen = viewer_->fullScreenWindow();
    // The full-screen state is copied once here; the connection below keeps it current afterwards.
    mpris_->setFullscreen(fullScreen && fullScreen->isVisible());
    connect(viewer_, &Viewer::fullScreenShown, mpris_, &Mpris::setFullscreen);
    return true;
}

} // namespace lyalbum::ui
