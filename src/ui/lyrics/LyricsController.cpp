#include "LyricsController.h"

#include "LyricsPage.h"

#include "core/album/AlbumReader.h"
#include "core/lyrics/AlbumLyrics.h"
#include "core/lyrics/LrclibAnswer.h"
#include "core/lyrics/WebSearch.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/workset/ItemText.h"
#include "platform/Desktop.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace lyalbum::ui {
namespace {

constexpr char16_t kSection[] = u"歌词窗口";

} // namespace

LyricsController::LyricsController(LyricsParts parts, QObject* parent)
    : QObject(parent), page_(parts.page), context_(parts.context), prompts_(parts.prompts),
      desktop_(parts.desktop), heardPosition_(std::move(parts.heardPosition)), state_(parts.state),
      follower_(parts.tickers(kFollowIntervalMs)) {
    follower_->onTick = [this] { follow(); };
    // The switch is read once at start-up and kept; a click writes it through.
    page_.setFolded(context_.settings().read(kSection, u"Dis") == u"+");
}

LyricsController::~LyricsController() = default;

bool LyricsController::following() const {
    return follower_->isActive();
}

QImage LyricsController::background() const {
    const QString path = context_.folders().settings() + QStringLiteral("LYXC_background.jpg");
    return QFileInfo::exists(path) ? pictures::readJpegNamed(path) : QImage();
}

void LyricsController::setLyrics(lyrics::LrcList list) {
    list_ = std::move(list);
    // The lines as the desktop's player controls show them. A line with many tags would repeat its
    // text once per tag: the text stays bounded.
    constexpr qsizetype kMaxLyricsText = 64 * 1024;
    QString text;
    for (int i = 0; i < list_.size() && text.size() < kMaxLyricsText; ++i) {
        if (!text.isEmpty())
            text += u'\n';
        text += list_.text(i).left(kMaxLyricsText - text.size());
    }
    state_.setLyricsText(text);
}

void LyricsController::loadLyrics(lyrics::LrcList list, const QString& title) {
    Q_EMIT lyricsLoaded();
    setLyrics(std::move(list));
    page_.setSong(list_, title, background());
    page_.showLyricsPage(1);
    // A song without lyrics folded the page for itself only: this one follows the user's switch.
    if (foldedForSong_) {
        foldedForSong_ = false;
        Q_EMIT panelLyricsSwitched(!page_.folded());
    }
    // Found while paused (the repeated lookup), the lyrics wait for the song to go on.
    if (state_.transport() != player::Transport::Paused)
        follower_->start();
    follow();
}

bool LyricsController::lookUpLyrics(const QString& songPath, const QString& title, bool fromPlay) {
    if (const std::optional<QString> file =
            lyrics::lookUpLyrics(songPath, context_.folders().lyricsLibrary())) {
        loadLyrics(lyrics::loadLrcFile(*file), title);
        return true;
    }
    const player::EmbeddedLyrics& carried = carriedLyrics(
        songPath, fromPlay, [&songPath] { return player::readSong(songPath, player::WithLyrics).lyrics; });
    return showCarriedLyrics(carried, title, fromPlay);
}

const player::EmbeddedLyrics&
LyricsController::carriedLyrics(const QString& songKey, bool fromPlay,
                                const std::function<player::EmbeddedLyrics()>& read) {
    if (fromPlay || !carried_ || carried_->songKey != songKey)
        carried_ = CarriedLyrics{songKey, read()};
    return carried_->lyrics;
}

bool LyricsController::showCarriedLyrics(const player::EmbeddedLyrics& carried, const QString& title,
                                         bool fromPlay) {
    if (carried.kind == player::LyricsKind::Timed) {
        if (lyrics::LrcList list = lyrics::LrcList::fromText(carried.text); !list.isEmpty()) {
            loadLyrics(std::move(list), title);
            return true;
        }
    }
    if (!fromPlay)
        return false; // a plain text shown at the start stays; nothing new to show
    if (carried.kind == player::LyricsKind::None) {
        showNoLyrics();
        return false;
    }
    // Plain lyrics cannot be followed: the page shows them as a lyrics file's text.
    showUntimedLyrics(carried.text);
    return false;
}

bool LyricsController::lookUpAlbumLyrics(const QString& albumPath, int songOrdinal, const QString& title,
                                         bool fromPlay, const QByteArray& songBytes) {
    if (!fromPlay && albumSongPlace_ && albumSongPlace_->albumPath == albumPath &&
        albumSongPlace_->ordinal == songOrdinal && !albumSongPlace_->place.inAlbum) {
        const QString& file = albumSongPlace_->place.libraryFile;
        if (!QFileInfo(file).isFile())
            return carried_ && showCarriedLyrics(carried_->lyrics, title, false);
        loadLyrics(lyrics::loadLrcFile(file), title);
        return true;
    }
    const Result<std::optional<lyrics::AlbumSongLyrics>> found = lyrics::albumSongLyrics(
        albumPath, songOrdinal, context_.keyring().key(albumPath), context_.folders().lyricsLibrary());
    if (found && found->has_value()) {
        loadLyrics(found.value()->list, title);
        return true;
    }
    const bool known =
        albumSongPlace_ && albumSongPlace_->albumPath == albumPath && albumSongPlace_->ordinal == songOrdinal;
    if (fromPlay || !known) {
        albumSongPlace_.reset();
        if (const Result<lyrics::AlbumLyricsPlace> place =
                lyrics::albumLyricsPlace(albumPath, songOrdinal, context_.keyring().key(albumPath),
                                         context_.folders().lyricsLibrary()))
            albumSongPlace_ = AlbumSongPlace{albumPath, songOrdinal, place.value()};
    }
    // The member is read in memory; nothing of it is written, also for a password album.
    const player::EmbeddedLyrics& carried =
        carriedLyrics(workset::albumMemberKey(albumPath, songOrdinal), fromPlay, [&] {
            if (!songBytes.isEmpty())
                return player::readSongBytes(songBytes, title, player::WithLyrics).lyrics;
            const Result<QByteArray> bytes =
                album::readMember(albumPath, songOrdinal, context_.keyring().key(albumPath));
            return bytes ? player::readSongBytes(bytes.value(), title, player::WithLyrics).lyrics
                         : player::EmbeddedLyrics{};
        });
    return showCarriedLyrics(carried, title, fromPlay);
}

lyrics::WatchResult LyricsController::watch(const lyrics::WatchedSong& song, const QString& title) {
    lyrics::WatchResult result =
        lyrics::watchLyrics(song, context_.runStamp(), context_.folders().lyricsLibrary());
    // Lyrics followed stay, also while the song is paused and its follower rests.
    if (result.lyricsFile && list_.isEmpty())
        loadLyrics(lyrics::loadLrcFile(*result.lyricsFile), title);
    return result;
}

void LyricsController::showUntimedLyrics(const QString& text) {
    follower_->stop();
    setLyrics({});
    state_.setHeardLine(-1, QString());
    // The page's own title is cleared with the last song: no name or "none" over the first line.
    page_.showUntimedLyrics(lyrics::untimedLyricsLines(text), background());
    Q_EMIT lyricsUntimed();
    // The page was folded for a song without lyrics: now it has some to show.
    foldedForSong_ = false;
    Q_EMIT panelLyricsSwitched(!page_.folded());
}

bool LyricsController::carriesPlainLyrics(const player::SongSource& song) const {
    const QString key =
        song.isAlbumMember() ? workset::albumMemberKey(song.albumPath, song.ordinal) : song.path;
    return carried_ && carried_->songKey == key && carried_->lyrics.kind == player::LyricsKind::Plain;
}

void LyricsController::showNoLyrics() {
    follower_->stop();
    setLyrics({});
    page_.showNoLyrics();
    Q_EMIT lyricsMissing();
    state_.setHeardLine(-1, QString());
    // The page folds for this song only: the picture area comes back, the switch shows "+", and
    // the user's own choice in the settings stays for the next song.
    foldedForSong_ = true;
    Q_EMIT panelLyricsSwitched(false);
}

void LyricsController::pause() {
    follower_->stop();
}

void LyricsController::resume() {
    if (!list_.isEmpty()) {
        follower_->start();
        follow();
    }
}

void LyricsController::stop() {
    follower_->stop();
    setLyrics({});
    const bool pageWasShown = !page_.isHidden();
    page_.clearSong();
    state_.setHeardLine(-1, QString());
    // Without the page, what is selected (or the music panel) is in view again.
    if (pageWasShown || foldedForSong_) {
        foldedForSong_ = false;
        Q_EMIT panelLyricsSwitched(false);
    }
}

void LyricsController::seekTo(qint64 positionMs) {
    if (list_.isEmpty())
        return;
    page_.showLyricsPage(lyrics::findLrcLine(list_, positionMs));
    markHeardLine(positionMs);
    waitForNextLine(positionMs);
}

void LyricsController::follow() {
    if (list_.isEmpty() || !heardPosition_)
        return;
    const qint64 positionMs = heardPosition_();
    markHeardLine(positionMs);
    waitForNextLine(positionMs);
}

void LyricsController::waitForNextLine(qint64 positionMs) {
    // The follower wakes when the heard line can change, not 50 times a second: a song with lyrics
    // costs little more than one without. Pause, resume and seeks come through here or stop it.
    const std::optional<qint64> next = lyrics::nextLineTimeMs(list_, positionMs);
    const qint64 wait = next ? *next - positionMs + 1 : kLongestFollowWaitMs;
    follower_->setInterval(
        static_cast<int>(std::clamp<qint64>(wait, kShortestFollowWaitMs, kLongestFollowWaitMs)));
}

void LyricsController::markHeardLine(qint64 positionMs) {
    const std::optional<int> heard = lyrics::heardLine(list_, positionMs);
    page_.markLine(heard);
    state_.setHeardLine(heard.value_or(-1), heard ? list_.text(*heard).toString() : QString());
}

void LyricsController::showPlayingLyrics() {
    if (list_.isEmpty())
        return;
    page_.showLyricsPage(1);
    follow();
}

void LyricsController::redrawPage() {
    if (list_.isEmpty()) {
        page_.redrawText(); // lyrics without times, when the page shows some
        return;
    }
    page_.showLyricsPage(page_.pageAnchor());
    follow();
}

SwitchFace LyricsController::panelLyricsSwitch() const {
    return page_.folded() || foldedForSong_ ? SwitchFace{QStringLiteral("+"), QStringLiteral("显示歌词")}
                                            : SwitchFace{QStringLiteral("-"), QStringLiteral("隐藏歌词")};
}

bool LyricsController::panelLyricsShown() const {
    return !page_.folded() && !foldedForSong_;
}

SwitchFace LyricsController::togglePanelLyrics() {
    const bool fold = !(page_.folded() || foldedForSong_);
    foldedForSong_ = false;
    foldedForSlideshow_ = false;
    page_.setFolded(fold);
    page_.setVisible(!fold);
    const SwitchFace face = panelLyricsSwitch();
    context_.settings().write(kSection, u"Dis", face.caption);
    Q_EMIT panelLyricsSwitched(!fold);
    return face;
}

void LyricsController::setSlideshowRunning(bool running) {
    if (running) {
        if (!panelLyricsShown())
            return;
        foldedForSlideshow_ = true;
        page_.setFolded(true);
        page_.setVisible(false);
        Q_EMIT panelLyricsSwitched(false);
        return;
    }
    if (!std::exchange(foldedForSlideshow_, false))
        return;
    page_.setFolded(false);
    // A song without lyrics that came meanwhile keeps the page folded for itself.
    const bool show = !foldedForSong_ && page_.hasContent();
    if (show) {
        page_.show();
        page_.raise();
    }
    Q_EMIT panelLyricsSwitched(show);
}

void LyricsController::copyLyrics(bool withTimes) {
    if (list_.isEmpty()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("暂没有这首歌的歌词！"),
                         QStringLiteral("提示"));
        return;
    }
    QGuiApplication::clipboard()->setText(lyrics::lyricsClipboardText(list_, withTimes));
    prompts_.message(PromptIcon::Information,
                     QStringLiteral("歌词已被复制到剪切板，你可以粘贴至你需要的地方了！"),
                     QStringLiteral("复制成功"));
}

void LyricsController::searchWeb(const QString& tooltip) {
    if (tooltip.isEmpty())
        return;
    const std::optional<QString> text = lyrics::searchTextOfTooltip(tooltip);
    const QString site = context_.settings().read(kSection, lyrics::kSearchSiteKey);
    if (!text || !desktop_.openUrl(lyrics::searchAddress(site, *text)))
        prompts_.message(PromptIcon::Critical, lyrics::browserFailedMessage());
}

} // namespace lyalbum::ui
