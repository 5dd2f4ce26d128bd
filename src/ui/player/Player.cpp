/*
 * Binds the player panel and the picture area's play line to Playback, and turns what Playback
 * reports into what the user sees. Panel signals either go straight to Playback slots or pass
 * through command and playPause, which add the list's selected row. Playback's signals update the
 * panel, the music panel and the floating tips, reading the song's name, length and state from
 * NowPlaying.
 */
#include "Player.h"

#include "PlayerPanel.h"

#include "core/names/SongNames.h"
#include "core/player/NowPlaying.h"
#include "core/player/PanelMath.h"
#include "core/player/PlayOrder.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "playback/Playback.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/viewer/PictureArea.h"
#include "ui/workset/ListPanel.h"

namespace lyalbum::ui {

Player::Player(const PlayerParts& parts, QObject* parent)
    : QObject(parent), panel_(parts.panel), list_(parts.list), area_(parts.area),
      worksetView_(parts.worksetView), set_(parts.set), context_(parts.context), prompts_(parts.prompts),
      playback_(parts.playback), state_(parts.state), infoPanels_(parts.infoPanels), tips_(parts.tips),
      busy_(parts.busy), importing_(this) {
    connectPanel();
    connectPlayback();
}

Player::~Player() = default;

void Player::connectPanel() {
    connect(&panel_, &PlayerPanel::commandClicked, this, &Player::command);
    connect(&panel_, &PlayerPanel::randomClicked, &playback_, &playback::Playback::toggleRandom);
    connect(&panel_, &PlayerPanel::loopClicked, &playback_, &playback::Playback::toggleLoop);
    connect(&panel_, &PlayerPanel::oneKeyReleased, this, &Player::importOneKeyPlaylist);
    connect(&panel_, &PlayerPanel::songNameClicked, this, &Player::showPlayingSongInList);
    connect(&panel_, &PlayerPanel::seekRequested, &playback_, &playback::Playback::seek);
    // Any volumeChanged that arrives while chooseVolume runs leaves the thumb alone, because the
    // panel has already placed it where the user put it.
    connect(&panel_, &PlayerPanel::volumeChosen, this, [this](int percent) {
        choosingVolume_ = true;
        playback_.chooseVolume(percent);
        choosingVolume_ = false;
    });
    connect(&area_, &PictureArea::playLineDoubleClicked, this, [this] {
        // A double-click on the play line only starts a stopped player. While a song is playing or
        // paused it does nothing.
        if (state_.transport() == player::Transport::Stopped)
            playPause();
    });
}

void Player::connectPlayback() {
    using playback::Playback;
    connect(&playback_, &Playback::noSoundOutput, this, [this] {
        // Not waited for: the desktop's Play and media keys come back at once, and while it stands
        // their further calls show no second box.
        prompts_.notice(PromptIcon::Exclamation, QStringLiteral("您的电脑没有安装声卡哦～～"));
    });
    connect(&playback_, &Playback::songShown, this, &Player::showSong);
    connect(&playback_, &Playback::songStopped, this, &Player::songStopped);
    // Next and previous: the music panel of a song row shows the song now playing.
    connect(&playback_, &Playback::stepped, this, [this] {
        // Compared as written (a lower-case extension), as the list's own test does.
        if (const QString text = list_.currentRowText();
            player::isSongRow(text) && text.endsWith(names::songExtension(text)))
            infoPanels_.showMusicPanel(70);
    });
    connect(&playback_, &Playback::trackEnded, this, [this] {
        if (area_.playLineShown())
            infoPanels_.showMusicPanel(70);
    });
    connect(&playback_, &Playback::songCouldNotPlay, this, [this](const QString& notice) {
        // Kept until a shown tip takes it. showPendingTip retries it at each tick.
        pendingTip_ = notice;
        showPendingTip();
    });
    connect(&playback_, &Playback::ticked, this, [this] {
        showPendingTip();
        // The total text already begins with '/', so the tooltip reads elapsed/total.
        panel_.setProgressToolTip(panel_.elapsedText() + panel_.totalText());
        panel_.stepMarquee();
    });
    connect(&playback_, &Playback::volumeChanged, this, [this](int percent) {
        if (!choosingVolume_)
            panel_.showVolume(percent);
    });
}

// Must run before restoreSettings, which may redraw the volume and the markers over these first
// labels.
void Player::drawFirstState() {
    panel_.setTimes(QString(), QString());
    panel_.setCommandLabel(1, QString(), QStringLiteral("停止"));
    panel_.setCommandLabel(2, QString(), QStringLiteral("上一曲"));
    panel_.setCommandLabel(3, QString(), QStringLiteral("下一曲"));
    panel_.setCommandLabel(4, QString(), QStringLiteral("打开mp3听听歌..."));
    // lblCmd(5)'s face is the desktop lyrics' own (drawn with the lyrics switches).
    panel_.setCommandLabel(
        6, context_.settings().read(u"歌词窗口", u"Dis") == u"+" ? QStringLiteral("+") : QStringLiteral("-"),
        QStringLiteral("显示歌词"));
    // The song name starts at the progress thumb's left.
    panel_.setSongNameLeft(panel_.progressLeft());
    playback_.restoreSettings();
}

// Indexes 5 and 6, the lyrics switches, are clicked too but are ignored here, like any other
// index.
void Player::command(int index) {
    switch (index) {
    case 0:
        playPause();
        break;
    case 1:
        playback_.stop();
        break;
    case 2:
        playback_.previous();
        break;
    case 3:
        playback_.next();
        break;
    case 4:
        openPlaylist();
        break;
    default:
        break;
    }
}

void Player::playPause() {
    playback_.playPause(list_.currentRow());
}

void Player::showSong(bool startedNow) {
    // The length is turned into whole seconds once, and the same value feeds both the tooltip and
    // the panel's seek range.
    const qint64 lengthSeconds = player::wholeSecondsOf(state_.lengthMs());
    panel_.showSongName(state_.songName());
    panel_.setTotalToolTip(QStringLiteral("total time ") + player::secondsToClock(lengthSeconds));
    panel_.setPlaying(state_.musicPlaying(), lengthSeconds);
    // The music panel in view must not go on inviting a double-click to play.
    if (startedNow && area_.playLineShown() && player::isSongRow(list_.currentRowText()))
        infoPanels_.showMusicPanel(70);
}

void Player::songStopped() {
    // The name is moved back to x = 5 before it is hidden, so its next showing starts from there.
    panel_.setSongNameLeft(5);
    if (player::isSongRow(list_.currentRowText()))
        infoPanels_.showMusicPanel(70);
    panel_.hideSongName();
}

// Tries to show the tip; the tip is cleared only once it is actually shown.
void Player::showPendingTip() {
    if (pendingTip_.isEmpty())
        return;
    tips_.showFloatTip(QStringLiteral("无法播放"), pendingTip_, QString());
    // A window not shown yet (a song of the command line) takes it at the next tick.
    if (tips_.floatTipShown())
        pendingTip_.clear();
}

void Player::showPlayingSongInList() {
    // Rows of songs read "(音乐)" followed by the title. The first row that matches becomes current;
    // if no row matches, nothing changes.
    const QString row = QStringLiteral("(音乐)") + state_.title();
    // Held for the whole search, so that the row change happens under the working set's click
    // suppression.
    const workset::ListClickSuppression quiet(set_);
    for (int r = 0; r < list_.rowCount(); ++r) {
        if (list_.rowText(r) == row) {
            list_.setCurrentRow(r);
            break;
        }
    }
}

} // namespace lyalbum::ui
