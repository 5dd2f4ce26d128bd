#include "Player.h"

#include "PlayerPanel.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/common/VbNumber.h"
#include "core/names/SongNames.h"
#include "core/player/NowPlaying.h"
#include "core/player/PanelMath.h"
#include "core/player/PlayOrder.h"
#include "core/player/Playlist.h"
#include "core/player/SongPlayer.h"
#include "core/player/VolumeSetting.h"
#include "core/shell/AppContext.h"
#include "core/tasks/BackgroundTask.h"
#include "core/tasks/PacedBatches.h"
#include "core/workset/AddablePaths.h"
#include "core/workset/WorkingSet.h"
#include "platform/Desktop.h"
#include "ui/album/OpenFolders.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/viewer/PictureArea.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace lyalbum::ui {

namespace {

using player::SongMode;
using player::Transport;

constexpr int kTimer2Interval = 500;

} // namespace

Player::Player(const PlayerParts& parts, const tasks::TickerFactory& makeTicker, QObject* parent)
    : QObject(parent), panel_(parts.panel), list_(parts.list), area_(parts.area),
      worksetView_(parts.worksetView), set_(parts.set), context_(parts.context), prompts_(parts.prompts),
      desktop_(parts.desktop), songPlayer_(parts.songPlayer), state_(parts.state),
      infoPanels_(parts.infoPanels), tips_(parts.tips), busy_(parts.busy), importing_(this) {
    timer2_ = makeTicker(kTimer2Interval);
    timer2_->onTick = [this] { tick(); };

    connect(&panel_, &PlayerPanel::commandClicked, this, &Player::command);
    connect(&panel_, &PlayerPanel::randomClicked, this, &Player::toggleRandom);
    connect(&panel_, &PlayerPanel::loopClicked, this, &Player::toggleLoop);
    connect(&panel_, &PlayerPanel::oneKeyReleased, this, &Player::importOneKeyPlaylist);
    connect(&panel_, &PlayerPanel::songNameClicked, this, &Player::showPlayingSongInList);
    connect(&panel_, &PlayerPanel::seekRequested, this, &Player::seek);
    connect(&panel_, &PlayerPanel::volumeChosen, this, &Player::setVolume);
    connect(&area_, &PictureArea::playLineDoubleClicked, this, &Player::playLineDoubleClicked);
    // The working set keeps the current song's number through moves and removals; the state and
    // the name's count follow it.
    const auto followRow = [this] {
        state_.setRow(set_.currentSongRow());
        if (state_.musicPlaying())
            refreshSongCount();
    };
    connect(&set_, &workset::WorkingSet::itemMoved, this, followRow);
    connect(&set_, &workset::WorkingSet::lastItemRemoved, this,
            [this] { state_.setRow(set_.currentSongRow()); });
    connect(&set_, &workset::WorkingSet::cleared, this, [this] { state_.setRow(set_.currentSongRow()); });
}

Player::~Player() = default;

void Player::drawFirstState() {
    shell::SettingsFile& settings = context_.settings();
    panel_.setTimes(QString(), QString());
    panel_.setCommandLabel(1, QString(), QStringLiteral("停止"));
    panel_.setCommandLabel(2, QString(), QStringLiteral("上一曲"));
    panel_.setCommandLabel(3, QString(), QStringLiteral("下一曲"));
    panel_.setCommandLabel(4, QString(), QStringLiteral("打开mp3听听歌..."));
    // lblCmd(5)'s face is the desktop lyrics' own (drawn with the lyrics switches).
    panel_.setCommandLabel(
        6, settings.read(u"歌词窗口", u"Dis") == u"+" ? QStringLiteral("+") : QStringLiteral("-"),
        QStringLiteral("显示歌词"));
    panel_.setSongNameLeft(panel_.progressLeft());
    // The volume is the program's own and survives restarts.
    const int volume = player::storedVolume(settings);
    songPlayer_.setVolume(volume);
    panel_.showVolume(volume);
    state_.setTransport(Transport::Stopped);
    state_.setSingleLoop(false);
    refreshRandomLabel();
}

void Player::refreshRandomLabel() {
    state_.setRandomMode(player::isRandomMode(context_.settings()));
}

void Player::command(int index) {
    switch (index) {
    case 0:
        playPause();
        break;
    case 1:
        stop();
        break;
    case 2:
        previous();
        break;
    case 3:
        next();
        break;
    case 4:
        openPlaylist();
        break;
    default:
        break;
    }
}

void Player::playPause() {
    if (!desktop_.hasAudioOutput()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("您的电脑没有安装声卡哦～～"));
        return;
    }
    if (!state_.hasSong())
        return;
    switch (state_.transport()) {
    case Transport::Playing:
        songPlayer_.pause();
        state_.setTransport(Transport::Paused);
        Q_EMIT songPaused();
        showSongOn(false);
        break;
    case Transport::Paused:
        songPlayer_.resume();
        state_.setTransport(Transport::Playing);
        Q_EMIT songResumed();
        showSongOn(false);
        break;
    case Transport::Stopped:
        if (list_.currentRow() + 1 == state_.row())
            startCurrentSong();
        else
            openRow(list_.currentRow());
        break;
    }
}

void Player::play() {
    if (state_.transport() != Transport::Playing)
        playPause();
}

void Player::pause() {
    if (state_.transport() == Transport::Playing)
        playPause();
}

void Player::openRow(int row) {
    const int n = row + 1;
    if (n >= 1 && n <= set_.count() && set_.kind(n) == workset::ItemKind::Music)
        playRow(row);
    else
        Q_EMIT openItemRequested(row); // another kind of row opens as itself
}

void Player::startCurrentSong() {
    if (const std::optional<QString> failure = playSong()) {
        songFailed(*failure);
        return;
    }
    failedInARow_ = 0;
    state_.setTransport(Transport::Playing);
    showSongOn(true);
}

void Player::songFailed(const QString& reason) {
    // The player stays consistently stopped, says why, and goes on as at the end of a track at the
    // next tick, until every song of the list failed once.
    state_.setMusicPlaying(false);
    state_.setTransport(Transport::Stopped);
    panel_.setPlaying(false, 0);
    pendingTip_ =
        QStringLiteral("  ") + QFileInfo(state_.song().path).fileName() + QStringLiteral("：") + reason;
    if (!autoAdvancing_)
        showPendingTip();
    int songs = 0;
    for (int n = 1; n <= set_.count(); ++n)
        songs += set_.kind(n) == workset::ItemKind::Music;
    advanceAfterFailure_ = ++failedInARow_ < songs;
    if (advanceAfterFailure_) {
        timer2_->start();
    } else {
        failedInARow_ = 0;
        timer2_->stop();
    }
}

void Player::showPendingTip() {
    if (pendingTip_.isEmpty())
        return;
    tips_.showFloatTip(QStringLiteral("无法播放"), pendingTip_, QString());
    // A window not shown yet (a song of the command line) takes it at the next tick.
    if (tips_.floatTipShown())
        pendingTip_.clear();
}

void Player::showSongOn(bool startedNow) {
    showSongName();
    panel_.setTotalToolTip(QStringLiteral("total time ") + player::secondsToClock(lengthSeconds()));
    panel_.setPlaying(state_.musicPlaying(), lengthSeconds());
    Q_EMIT songShown();
    timer2_->start();
    // The music panel in view must not go on inviting a double-click to play.
    if (startedNow && area_.playLineShown() && player::isSongRow(list_.currentRowText()))
        infoPanels_.showMusicPanel(70);
}

std::optional<QString> Player::playSong() {
    const player::SongSource& song = state_.song();
    if (song.isAlbumMember()) {
        // Albums are not held open: the bytes are read again when they are not at hand.
        if (state_.albumSongBytes().isEmpty()) {
            if (!QFileInfo::exists(song.albumPath))
                return QStringLiteral("找不到它所在的相册文件");
            const Result<QByteArray> bytes =
                album::readMember(song.albumPath, song.ordinal, context_.keyring().key(song.albumPath));
            if (!bytes)
                return QStringLiteral("相册中的这首歌读不出来");
            state_.setAlbumSongBytes(bytes.value());
        }
        songPlayer_.playBytes(state_.albumSongBytes());
    } else if (!songPlayer_.playFile(song.path)) {
        return QStringLiteral("找不到这个文件");
    }
    if (songPlayer_.mode() == SongMode::NotReady)
        return QStringLiteral("不是能播放的歌曲文件，或文件已损坏");
    state_.setMusicPlaying(true);
    state_.setSongName(
        player::songNameCaption(state_.row(), list_.rowCount(), song.path, context_.runStamp()));
    Q_EMIT songStarted();
    return std::nullopt;
}

void Player::stop() {
    panel_.setSongNameLeft(5);
    songPlayer_.stop();
    state_.setMusicPlaying(false);
    panel_.setPlaying(false, 0);
    if (player::isSongRow(list_.currentRowText()))
        infoPanels_.showMusicPanel(70);
    state_.setTransport(Transport::Stopped);
    timer2_->stop();
    panel_.hideSongName();
    panel_.setTimes(QString(), QString());
    state_.setTimes(0, state_.lengthMs());
    panel_.setProgressLeft(player::kProgressLeftMin);
    Q_EMIT songStopped();
}

void Player::previous() {
    step(false);
}

void Player::next() {
    step(true);
}

void Player::step(bool forward) {
    const QStringList rows = rowTexts();
    int row = -1;
    if (state_.randomMode()) {
        row = player::randomSongRow(rows, 0, static_cast<int>(rows.size()) - 1, *QRandomGenerator::global());
    } else {
        const int r = state_.row() - 1;
        row = forward ? player::nextSongRow(rows, r) : player::previousSongRow(rows, r);
    }
    if (row >= 0)
        playRow(row);
    // Compared as written (a lower-case extension), as the list's own test does.
    if (const QString text = list_.currentRowText();
        player::isSongRow(text) && text.endsWith(names::songExtension(text)))
        infoPanels_.showMusicPanel(70);
}

void Player::playRow(int row) {
    const int n = row + 1;
    if (n < 1 || n > set_.count() || set_.kind(n) != workset::ItemKind::Music)
        return;
    if (!desktop_.hasAudioOutput()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("您的电脑没有安装声卡哦～～"));
        return;
    }
    if (state_.musicPlaying() || state_.transport() != Transport::Stopped)
        stop();
    player::SongSource source;
    player::SongTag tag;
    QByteArray albumBytes;
    if (set_.isAlbumMember(n)) {
        const std::optional<workset::AlbumReference> reference = set_.albumReference(n);
        if (!reference)
            return;
        // The name a played member always had: it is shown as the member's name, and nothing of
        // that name is ever written.
        source.path =
            names::albumSongPath(context_.folders().settings(), set_.itemName(n), context_.runStamp());
        source.albumPath = reference->albumPath;
        source.ordinal = reference->ordinal;
        if (QFileInfo::exists(source.albumPath)) {
            if (const Result<QByteArray> bytes = album::readMember(source.albumPath, source.ordinal,
                                                                   context_.keyring().key(source.albumPath)))
                albumBytes = bytes.value();
        }
        tag = player::readSongBytes(albumBytes, set_.itemName(n)).tag;
    } else {
        source.path = set_.filePath(n);
        tag = player::readSongTag(source.path);
    }
    state_.setSong(source, tag);
    state_.setAlbumSongBytes(std::move(albumBytes));
    set_.setCurrentSongRow(n);
    state_.setRow(n);
    startCurrentSong();
}

void Player::startNewSongs(int firstNewRow) {
    const int count = set_.count();
    if (count <= firstNewRow)
        return;
    const QStringList rows = rowTexts();
    int row = -1;
    if (state_.randomMode()) {
        row = player::randomSongRow(rows, firstNewRow, count - 1, *QRandomGenerator::global());
    } else {
        for (int r = firstNewRow; r < count && row < 0; ++r) {
            if (player::isSongRow(rows[r]))
                row = r;
        }
    }
    if (row >= 0)
        playRow(row);
    refreshSongCount();
}

void Player::refreshSongCount() {
    if (state_.songName().isEmpty())
        return;
    state_.setSongName(player::songNameCaption(set_.currentSongRow(), set_.count(), state_.song().path,
                                               context_.runStamp()));
}

void Player::showSongName() {
    state_.setSongName(
        player::songNameCaption(state_.row(), list_.rowCount(), state_.song().path, context_.runStamp()));
    panel_.showSongName(state_.songName());
}

void Player::tick() {
    if (advanceAfterFailure_) {
        advanceAfterFailure_ = false;
        autoAdvancing_ = true;
        step(true); // a song that cannot be played is not looped
        autoAdvancing_ = false;
        showPendingTip();
        return;
    }
    if (!state_.musicPlaying())
        return;
    const qint64 position = player::wholeSeconds(player::secondsText(songPlayer_.positionMs()));
    const qint64 length = lengthSeconds();
    state_.setTimes(songPlayer_.positionMs(), songPlayer_.lengthMs());
    panel_.setLengthSeconds(length);
    if (!panel_.draggingProgress()) {
        panel_.setTimes(player::secondsToClock(position), u'/' + player::secondsToClock(length));
        panel_.setProgressLeft(player::progressThumbLeft(position, length));
    }
    if (songPlayer_.mode() == SongMode::Stopped) {
        autoAdvancing_ = true;
        stop();
        if (state_.singleLoop())
            startCurrentSong(); // the song that just ended, whatever row is selected
        else
            next();
        if (area_.playLineShown())
            infoPanels_.showMusicPanel(70);
    }
    autoAdvancing_ = false;
    showPendingTip();
    panel_.setProgressToolTip(panel_.elapsedText() + panel_.totalText());
    panel_.stepMarquee();
    if (state_.musicPlaying())
        Q_EMIT ticked();
}

qint64 Player::lengthSeconds() const {
    return player::wholeSeconds(player::secondsText(songPlayer_.lengthMs()));
}

void Player::seek(qint64 ms) {
    if (!state_.musicPlaying())
        return;
    songPlayer_.seek(ms);
    state_.setTimes(ms, state_.lengthMs());
    Q_EMIT songSeeked(ms);
}

qint64 Player::positionMs() const {
    return state_.musicPlaying() ? songPlayer_.positionMs() : 0;
}

int Player::outputVolume() const {
    return songPlayer_.volume();
}

void Player::setOutputVolume(int percent) {
    songPlayer_.setVolume(percent);
    panel_.showVolume(percent);
    Q_EMIT volumeChanged(songPlayer_.volume());
}

void Player::setVolume(int percent) {
    songPlayer_.setVolume(percent);
    player::storeVolume(context_.settings(), percent);
    Q_EMIT volumeChanged(songPlayer_.volume());
}

void Player::chooseVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    panel_.showVolume(percent);
    setVolume(percent);
}

void Player::playLineDoubleClicked() {
    if (state_.transport() == Transport::Stopped)
        playPause();
}

void Player::showPlayingSongInList() {
    const QString row = QStringLiteral("(音乐)") + state_.title();
    const workset::ListClickSuppression quiet(set_);
    for (int r = 0; r < list_.rowCount(); ++r) {
        if (list_.rowText(r) == row) {
            list_.setCurrentRow(r);
            break;
        }
    }
}

QStringList Player::rowTexts() const {
    QStringList rows;
    rows.reserve(set_.count());
    for (int n = 1; n <= set_.count(); ++n)
        rows << set_.item(n).rowText;
    return rows;
}

// --- Playlists and modes --------------------------------------------------------------------------

void Player::savePlaylistThroughDialog() {
    FileDialogRequest request;
    request.title = QStringLiteral("保存文件的路径及文件名...");
    request.startFolder = context_.folders().settings();
    request.filters = {{QStringLiteral("岚影本地音乐清单文件"), QStringLiteral("*.lylst")}};
    const QString chosen = prompts_.saveFile(request);
    if (chosen.isEmpty())
        return;
    const QString path = player::playlistFileFor(chosen);
    const player::SaveOutcome outcome = player::savePlaylist(set_, path);
    if (outcome != player::SaveOutcome::Failed && QFileInfo::exists(path))
        prompts_.message(PromptIcon::Information, QStringLiteral("保存清单成功！！\r\n") + path);
    else
        prompts_.message(PromptIcon::Critical, QStringLiteral("没有保存，下次再试！"));
}

void Player::saveOneKeyPlaylist() {
    player::savePlaylist(set_, player::oneKeyPlaylistPath(context_.folders().settings()));
}

void Player::importOneKeyPlaylist() {
    if (busy_.isBusy())
        return; // another long command (an import, a make) has the working set
    const QString path = player::oneKeyPlaylistPath(context_.folders().settings());
    if (!QFileInfo::exists(path)) {
        prompts_.message(PromptIcon::Information,
                         QStringLiteral("您使用音乐相册的过程中没有播放过任何音乐。\r\n"
                                        "播放清单在本软件音乐播放过程中自动保存。"));
        return;
    }
    const int k = set_.count();
    importPlaylist(path, [this, k](int added) {
        if (added > 0)
            openImported(k, player::isRandomMode(context_.settings()));
    });
}

void Player::openPlaylist() {
    if (busy_.isBusy())
        return;
    const int k = set_.count();
    std::optional<FileDialogRequest> request =
        openFileRequest(QStringLiteral("lylst"), context_.folders().settings());
    // Lists of other players come along too, shown from the start.
    request->filters.append(
        {QStringLiteral("所有播放清单(*.lylst;*.m3u;*.m3u8)"), QStringLiteral("*.lylst;*.m3u;*.m3u8")});
    request->selectedFilter = 1;
    QStringList chosen;
    {
        const BusyGuard busy(busy_);
        chosen = prompts_.openFiles(*request);
    }
    if (chosen.isEmpty())
        return;
    importPlaylist(chosen.constFirst(), [this, k](int added) {
        if (added <= 0)
            return;
        openImported(k, false);
        prompts_.message(PromptIcon::Information, QStringLiteral("导入清单中的【") + QString::number(added) +
                                                      QStringLiteral("】个MP3音乐"));
    });
}

void Player::openImported(int firstNewRow, bool random) {
    int row = firstNewRow;
    if (random) {
        row = player::randomSongRow(rowTexts(), firstNewRow, set_.count() - 1, *QRandomGenerator::global());
        if (row < 0)
            return;
    }
    worksetView_.selectItem(row + 1);
    openRow(row);
}

bool Player::importPlaylist(const QString& path, std::function<void(int added)> then) {
    if (importing_.busy())
        return false;
    // The list is read on a worker (a list may name 100,000 songs, each looked for on disk); its
    // lines join the working set here in paced batches, so the window paints and the song plays
    // meanwhile. Toolbar, list clicks and drops wait until the last line.
    struct Importing {
        Importing(BusyState& state, workset::WorkingSet& items)
            : guard(state), quiet(items), batch(items.settings()) {}
        const BusyGuard guard;
        const workset::ListClickSuppression quiet;
        // Every line writes its records: one write of the settings file for the whole list.
        const shell::SettingsFile::Batch batch;
    };
    auto importing = std::make_shared<std::optional<Importing>>();
    importing->emplace(busy_, set_);
    const int before = set_.count();
    // What the list held besides the songs taken, told once the last line is in.
    auto read = std::make_shared<player::PlaylistRead>();
    return importing_.run(
        [this, path, read, room = set_.roomLeft()](tasks::TaskControl& control) {
            tasks::PacedBatches<player::PlaylistEntry> lines(
                control, [this](const player::PlaylistEntry& entry) {
                    worksetView_.addPlaylistLine(entry.folder, entry.name);
                });
            *read = player::readPlaylist(path, room);
            for (player::PlaylistEntry& entry : read->songs) {
                if (control.stopRequested())
                    return;
                lines.add(std::move(entry));
            }
            lines.send();
        },
        [this, importing, before, read, then = std::move(then)] {
            importing->reset();
            const int added = set_.count() - before;
            if (then)
                then(added);
            tellSkippedLines(*read, added);
        });
}

void Player::tellSkippedLines(const player::PlaylistRead& read, int added) {
    QStringList parts;
    if (read.cutShort)
        parts << workset::itemLimitMessage(set_.capacity(), added);
    if (read.skipped > 0)
        parts << QStringLiteral("清单中有%1行不是歌曲，已跳过。").arg(read.skipped);
    if (!read.lineBreakPaths.isEmpty())
        parts << workset::lineBreakMessage(read.lineBreakPaths);
    if (!parts.isEmpty())
        prompts_.message(PromptIcon::Information, parts.join(QStringLiteral("\n\n")));
}

bool Player::importing() const {
    return importing_.busy();
}

void Player::settleImport() {
    importing_.wait();
}

void Player::toggleRandom() {
    const bool random = !state_.randomMode();
    player::setRandomMode(context_.settings(), random);
    state_.setRandomMode(random);
}

void Player::toggleLoop() {
    state_.setSingleLoop(!state_.singleLoop());
}

// --- Clearing, renaming, the music panel ------------------------------------------------------------

void Player::clear() {
    state_.setSingleLoop(false);
    set_.setCurrentSongRow(0);
    songPlayer_.close();
    state_.clearSong();
    stop();
}

void Player::followRenamedSong(const QString& oldPath, const QString& newPath) {
    if (!state_.hasSong() || state_.song().path != oldPath)
        return;
    player::SongSource source = state_.song();
    source.path = newPath;
    state_.setSong(source, source.isAlbumMember() ? state_.tag() : player::readSongTag(newPath));
    showSongName();
    if (!state_.musicPlaying())
        panel_.hideSongName();
}

std::optional<player::SongDetails> Player::songOfItem(int n, unsigned parts) const {
    if (n < 1 || n > set_.count())
        return player::SongDetails{};
    const bool current = n == set_.currentSongRow() && state_.hasSong();
    player::SongDetails song;
    if (current && parts == player::TagOnly) {
        song.tag = state_.tag();
    } else if (!set_.isAlbumMember(n)) {
        song = player::readSong(set_.filePath(n), parts);
    } else if (current && !state_.albumSongBytes().isEmpty()) {
        song = player::readSongBytes(state_.albumSongBytes(), set_.itemName(n), parts);
    } else {
        return std::nullopt;
    }
    // The song playing keeps the tag it was started with, as the player's title shows it.
    if (current)
        song.tag = state_.tag();
    return song;
}

} // namespace lyalbum::ui
