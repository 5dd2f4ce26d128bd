/*
 * Holds the player's shared state in plain members, each written through a setter that stores the
 * value with assign and emits that member's signal only when the stored value differs. Paired
 * values (source and tag, position and length, heard-line index and text) are compared together
 * and signalled once with both. Moving to another album member drops the cached album bytes.
 * clearSong resets the transport, times, song, row, name and lyrics fields through those same
 * setters, so listeners hear only what actually changed.
 */
#include "NowPlaying.h"

namespace lyalbum::player {

namespace {

// Sets a member and reports whether it changed.
template <typename T> bool assign(T& member, const T& value) {
    // T needs operator==; SongSource gets a defaulted one, so every field of a source is compared.
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

NowPlaying::NowPlaying(QObject* parent) : QObject(parent) {}

QString NowPlaying::title() const {
    // With no ')' indexOf gives -1 and mid(0) keeps the whole name; "(3/12)song.mp3" has ')' at 5,
    // so mid(6) gives "song.mp3".
    return songName_.mid(songName_.indexOf(u')') + 1);
}

void NowPlaying::setTransport(Transport transport) {
    if (assign(transport_, transport))
        Q_EMIT transportChanged(transport);
}

void NowPlaying::setMusicPlaying(bool playing) {
    if (assign(musicPlaying_, playing))
        Q_EMIT musicPlayingChanged(playing);
}

void NowPlaying::setSong(const SongSource& source, const SongTag& tag) {
    // This runs before assign so song_ still holds the old source; the bytes belong to one album
    // and ordinal, and any other pair drops them.
    if (source.albumPath != song_.albumPath || source.ordinal != song_.ordinal)
        albumSongBytes_.clear();
    bool changed = assign(song_, source);
    // assign comes first so the tag is always stored; writing "changed || assign(...)" would skip
    // it once the source had changed.
    changed = assign(tag_, tag) || changed;
    if (changed)
        Q_EMIT songChanged();
}

void NowPlaying::setRow(int row) {
    if (assign(row_, row))
        Q_EMIT rowChanged(row);
}

void NowPlaying::setSongName(const QString& name) {
    if (assign(songName_, name))
        Q_EMIT songNameChanged(name);
}

void NowPlaying::setTimes(qint64 positionMs, qint64 lengthMs) {
    bool changed = assign(positionMs_, positionMs);
    changed = assign(lengthMs_, lengthMs) || changed;
    if (changed)
        Q_EMIT timesChanged(positionMs, lengthMs);
}

void NowPlaying::setRandomMode(bool on) {
    if (assign(random_, on))
        Q_EMIT randomModeChanged(on);
}

void NowPlaying::setSingleLoop(bool on) {
    if (assign(singleLoop_, on))
        Q_EMIT singleLoopChanged(on);
}

// Each setter signals on its own, so listeners may see the transport stopped before the song is
// cleared.
void NowPlaying::clearSong() {
    setTransport(Transport::Stopped);
    setMusicPlaying(false);
    setTimes(0, 0);
    setSong({}, {});
    setRow(0);
    setSongName(QString());
    setLyricsSearch(QString());
    setHeardLine(-1, QString());
    setLyricsText(QString());
}

void NowPlaying::setLyricsSearch(const QString& tooltip) {
    if (assign(lyricsSearch_, tooltip))
        Q_EMIT lyricsSearchChanged(tooltip);
}

void NowPlaying::setHeardLine(int index, const QString& text) {
    bool changed = assign(heardLineIndex_, index);
    changed = assign(heardLine_, text) || changed;
    if (changed)
        Q_EMIT heardLineChanged(index, text);
}

void NowPlaying::setLyricsText(const QString& text) {
    if (assign(lyricsText_, text))
        Q_EMIT lyricsTextChanged();
}

// Stopped breaks out of the switch and shares the fallback text with any value outside the enum.
QString transportToolTip(Transport transport) {
    switch (transport) {
    case Transport::Playing:
        return QStringLiteral("暂停");
    case Transport::Paused:
        return QStringLiteral("继续播放");
    case Transport::Stopped:
        break;
    }
    return QStringLiteral("播放");
}

} // namespace lyalbum::player
