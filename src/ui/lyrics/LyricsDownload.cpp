/*
 * Fetches lyrics for the playing song from a lyrics service, either when the user asks
 * (downloadNow) or from the periodic ticked(), and turns the answer into library files and shown
 * lyrics. start checks that the song plays and may be sent, records it in asked_ so the automatic
 * path asks once per song, finds its library file, and hands a query to service_. The service's
 * callback runs apply and then emits answered. apply changes the shown lyrics or tells the user
 * anything only while the same song still plays; timed lyrics go through applyTimed, which writes
 * the file and loads it.
 */
#include "LyricsDownload.h"

#include "LyricsController.h"

#include "core/lyrics/DownloadedLyrics.h"
#include "core/lyrics/LrcList.h"
#include "core/lyrics/LyricsQuery.h"
#include "core/shell/AppContext.h"
#include "ui/common/WindowServices.h"

#include <QFileInfo>

#include <algorithm>

namespace lyalbum::ui {
namespace {

constexpr char16_t kSection[] = u"歌词窗口";
const QString kTipTitle = QStringLiteral("下载歌词");

} // namespace

LyricsDownload::LyricsDownload(const LyricsDownloadParts& parts, lyrics::LyricsServiceOptions options,
                               QObject* parent)
    : QObject(parent), state_(parts.state), lyrics_(parts.lyrics), context_(parts.context), tips_(parts.tips),
      service_(std::move(options)) {}

LyricsDownload::~LyricsDownload() = default;

// A song on disk is judged on each call. An album member is refused while its album has a key;
// otherwise the verdict for one member is kept in albumVerdict_ until another song is asked about.
bool LyricsDownload::maySend(const player::SongSource& song) {
    if (!song.isAlbumMember())
        return lyrics::songMayBeSent(song, context_.keyring());
    // The keyring is asked every time: a password given to the album meanwhile lands there.
    if (context_.keyring().key(song.albumPath))
        return false;
    if (!albumVerdict_ || albumVerdict_->first != song)
        albumVerdict_.emplace(song, lyrics::songMayBeSent(song, context_.keyring()));
    return albumVerdict_->second;
}

bool LyricsDownload::asked(const player::SongSource& song) const {
    return std::find(asked_.begin(), asked_.end(), song) != asked_.end();
}

bool LyricsDownload::canDownload() {
    return state_.musicPlaying() && state_.hasSong() && maySend(state_.song());
}

void LyricsDownload::downloadNow() {
    // Clearing the flag lets a later automatic failure be told again after the user asks by hand.
    automaticFailureTold_ = false;
    start(false);
}

bool LyricsDownload::automatic() const {
    return context_.settings().read(kSection, lyrics::kAutoDownloadKey) == u"Y";
}

void LyricsDownload::setAutomatic(bool on) {
    context_.settings().write(kSection, lyrics::kAutoDownloadKey, on ? u"Y" : u"N");
}

void LyricsDownload::ticked() {
    // The setting is read last: a song that has lyrics asks nothing of the settings file.
    if (!state_.musicPlaying() || !state_.hasSong() || !lyrics_.lyrics().isEmpty() || !automatic())
        return;
    // The length is part of the question: a song whose scan has not ended waits a tick or two.
    if (state_.lengthMs() <= 0 || service_.busy() || asked(state_.song()))
        return;
    // The song's own plain lyrics are already shown as text, so the automatic path asks nothing
    // for it.
    if (lyrics_.carriesPlainLyrics(state_.song()))
        return;
    if (!maySend(state_.song()))
        return;
    start(true);
}

void LyricsDownload::start(bool automaticMode) {
    const player::SongSource song = state_.song();
    // Manual mode tells why nothing happens; automatic mode stays silent at each early return.
    if (!state_.musicPlaying() || song.isEmpty()) {
        if (!automaticMode)
            tell(QStringLiteral("没有正在播放的歌曲。"));
        return;
    }
    if (!maySend(song)) {
        if (!automaticMode)
            tell(QStringLiteral("加密相册中的歌曲不会发送到歌词服务。"));
        return;
    }
    // The song is recorded before the file checks, so a tick does not ask again for a song whose
    // file exists or cannot be named.
    if (!asked(song))
        asked_.push_back(song);
    const Result<QString> file = lyrics::downloadedLyricsFile(song, context_.folders().lyricsLibrary());
    if (!file) {
        if (!automaticMode)
            tell(file.error().message);
        return;
    }
    // An existing library file is found by the lookup, so no request is sent.
    if (QFileInfo::exists(file.value())) {
        if (!automaticMode)
            tell(QStringLiteral("岚影歌词库中已有这首歌的歌词文件。"));
        return;
    }
    if (!automaticMode)
        tell(QStringLiteral("正在下载歌词..."));
    service_.fetch(context_.settings().read(kSection, lyrics::kLyricsServiceKey),
                   lyrics::lyricsQueryFor(state_),
                   [this, song, path = file.value(), automaticMode](Result<lyrics::LyricsAnswer> answer) {
                       apply(song, path, answer, automaticMode);
                       Q_EMIT answered();
                   });
}

void LyricsDownload::apply(const player::SongSource& song, const QString& file,
                           const Result<lyrics::LyricsAnswer>& answer, bool automaticMode) {
    // An answer for a song that has ended still fills the library, but says nothing.
    const bool sameSong = state_.musicPlaying() && state_.song() == song;
    if (!answer) {
        // In automatic mode only the first failure since the last success or manual download is
        // told: two failed automatic tries give one tip.
        if (sameSong && !(automaticMode && automaticFailureTold_)) {
            tell(QStringLiteral("没能下载歌词：") + answer.error().message);
            if (automaticMode)
                automaticFailureTold_ = true;
        }
        return;
    }
    automaticFailureTold_ = false;
    switch (answer->kind) {
    case lyrics::LyricsAnswerKind::None:
        if (sameSong)
            tell(QStringLiteral("歌词服务中没有找到这首歌的歌词。"));
        return;
    case lyrics::LyricsAnswerKind::Instrumental:
        if (sameSong)
            tell(QStringLiteral("纯音乐，没有歌词"));
        return;
    case lyrics::LyricsAnswerKind::Untimed:
        // Without times they cannot be followed: shown for this play, never written.
        if (sameSong && lyrics_.lyrics().isEmpty()) {
            lyrics_.showUntimedLyrics(answer->text);
            tell(QStringLiteral("只找到不带时间的歌词，本次播放以文本显示。"));
        }
        return;
    case lyrics::LyricsAnswerKind::Timed:
        applyTimed(sameSong, file, answer->text);
        return;
    }
}

void LyricsDownload::applyTimed(bool sameSong, const QString& file, const QString& lrc) {
    switch (lyrics::saveDownloadedLyrics(file, lrc)) {
    case lyrics::SaveOutcome::Written:
        if (sameSong) {
            lyrics_.loadLyrics(lyrics::loadLrcFile(file), state_.title());
            tell(QStringLiteral("歌词已下载到岚影歌词库。"));
        }
        return;
    case lyrics::SaveOutcome::AlreadyThere:
        // Saved meanwhile by the user or another program: that file stays as it is.
        if (sameSong) {
            // The file already there is loaded only when no lyrics are shown, so lyrics being
            // followed stay.
            if (lyrics_.lyrics().isEmpty())
                lyrics_.loadLyrics(lyrics::loadLrcFile(file), state_.title());
            tell(QStringLiteral("岚影歌词库中已有这首歌的歌词文件，没有覆盖。"));
        }
        return;
    case lyrics::SaveOutcome::Failed:
        if (sameSong) {
            // When the file cannot be saved, the answer text is parsed in memory and shown for
            // this play only.
            lyrics_.loadLyrics(lyrics::LrcList::fromText(lrc), state_.title());
            tell(QStringLiteral("歌词无法写入岚影歌词库，只在本次播放显示。"));
        }
        return;
    }
}

void LyricsDownload::tell(const QString& text) {
    tips_.showFloatTip(kTipTitle, QStringLiteral("  ") + text, QString());
}

} // namespace lyalbum::ui
