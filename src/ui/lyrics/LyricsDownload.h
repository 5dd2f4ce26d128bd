#pragma once
// Downloading lyrics for the song playing: on the user's "下载歌词", and in automatic mode
// ("自动下载缺少的歌词") once per song and run when the lookup found none. Timed lyrics go into
// the lyrics library under the name the lookup finds and are followed at once; lyrics without
// times are shown as text for this play only. A song of an album with a password is never sent.
// What happened is told in a floating tip, never in a message box.

#include "core/common/Result.h"
#include "core/lyrics/LrclibAnswer.h"
#include "core/lyrics/LyricsService.h"
#include "core/player/NowPlaying.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace lyalbum::shell {
class AppContext;
}

namespace lyalbum::ui {

class FloatTips;
class LyricsController;

struct LyricsDownloadParts {
    player::NowPlaying& state;
    LyricsController& lyrics;
    shell::AppContext& context;
    FloatTips& tips;
};

class LyricsDownload : public QObject {
    Q_OBJECT
public:
    explicit LyricsDownload(const LyricsDownloadParts& parts, lyrics::LyricsServiceOptions options = {},
                            QObject* parent = nullptr);
    ~LyricsDownload() override;

    // "下载歌词" is offered: a song plays and it may be sent.
    bool canDownload();
    // "下载歌词": asks the service for the song playing, now.
    void downloadNow();
    bool downloading() const { return service_.busy(); }

    // "自动下载缺少的歌词" as stored, and the user's change of it (stored at once).
    bool automatic() const;
    void setAutomatic(bool on);
    // The player's tick, after the lyrics' own: in automatic mode a song without lyrics whose
    // length is known is asked for, once per song in this run. A song that carries lyrics without
    // times has lyrics: it is not asked for.
    void ticked();

Q_SIGNALS:
    // A download ended and what it brought was applied.
    void answered();

private:
    void start(bool automaticMode);
    void apply(const player::SongSource& song, const QString& file,
               const Result<lyrics::LyricsAnswer>& answer, bool automaticMode);
    void applyTimed(bool sameSong, const QString& file, const QString& lrc);
    bool maySend(const player::SongSource& song);
    bool asked(const player::SongSource& song) const;
    void tell(const QString& text);

    player::NowPlaying& state_;
    LyricsController& lyrics_;
    shell::AppContext& context_;
    FloatTips& tips_;
    lyrics::LyricsService service_;
    // The songs asked for in this run.
    std::vector<player::SongSource> asked_;
    // An automatic download failed and said so: the next failures stay silent (offline, every song
    // would tell the same) until a download gets through or the user asks by hand.
    bool automaticFailureTold_ = false;
    // Whether the last album song looked at may be sent (reading its album's list once).
    std::optional<std::pair<player::SongSource, bool>> albumVerdict_;
};

} // namespace lyalbum::ui
