/*
 * Publishes the player on the session bus through the MPRIS media-player interfaces. Two adaptors,
 * served through one virtual bus object, pass property reads and method calls to Mpris, which
 * answers from NowPlaying, Playback and the keyring. Changes in NowPlaying and Playback mark
 * property names as pending. One zero-delay timer per burst then sends a PropertiesChanged signal
 * for each interface, with the values read at that moment. Nothing is announced until publish has
 * taken a service name, and the destructor gives that name back.
 */
#include "Mpris.h"

#include "MprisAdaptors.h"
#include "MprisBusObject.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/player/NowPlaying.h"
#include "core/shell/FileAssociation.h"
#include "core/workset/ItemText.h"
#include "playback/Playback.h"
#include "ui/common/WindowServices.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lyalbum::ui {

namespace {

using player::Transport;

const QString kServiceBase = QStringLiteral("org.mpris.MediaPlayer2.lyalbum");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// An ID3v1 field the tag did not have reads "?".
QString tagText(const QString& field) {
    // Trims the field and turns the "?" placeholder into an empty string, so callers fall back to
    // other sources.
    const QString text = field.trimmed();
    return text == u"?" ? QString() : text;
}

} // namespace

const QString Mpris::kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

QStringList songMimeTypes() {
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/flac"), QStringLiteral("audio/ogg"),
            QStringLiteral("audio/opus"), QStringLiteral("audio/mp4"),  QStringLiteral("audio/x-wav")};
}

QVariantMap mprisMetadata(const TrackFacts& facts) {
    QVariantMap map;
    // The track id tells nothing of the song: a client needs it to seek, also in a private one.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(facts.trackId));
    // A private song shows only its track id and the program's title. Length, tags, path, cover
    // and lyrics are all left out.
    if (facts.privateSong) {
        map.insert(QStringLiteral("xesam:title"), kProgramTitle);
        return map;
    }
    // MPRIS lengths are in microseconds, so 245000 ms is sent as 245000000. A length of zero or
    // less is omitted.
    if (facts.lengthMs > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong{facts.lengthMs * 1000});
    if (!facts.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), facts.title);
    // xesam:artist is a list of strings, so the one artist is wrapped in a list.
    if (!facts.artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{facts.artist});
    if (!facts.album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), facts.album);
    // A fully encoded file URL, so spaces and non-ASCII characters in the path travel as percent
    // escapes.
    if (!facts.path.isEmpty())
        map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(facts.path).toString(QUrl::FullyEncoded));
    if (!facts.coverPath.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"),
                   QUrl::fromLocalFile(facts.coverPath).toString(QUrl::FullyEncoded));
    if (!facts.lyrics.isEmpty())
        map.insert(QStringLiteral("xesam:asText"), facts.lyrics);
    return map;
}

// Looks in the song's folder for a readable jpg, jpeg or png whose base name matches, ignoring
// case. The song's own base name is tried first, then cover, then folder, then front. So for
// "a.mp3" with both "Cover.PNG" and "a.jpg" present, "a.jpg" wins. Returns an empty string when
// nothing matches.
QString coverBeside(const QString& songPath) {
    const QFileInfo song(songPath);
    const QDir folder = song.dir();
    const QStringList stems = {song.completeBaseName(), QStringLiteral("cover"), QStringLiteral("folder"),
                               QStringLiteral("front")};
    const QStringList pictures =
        folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")},
                         QDir::Files | QDir::Readable);
    for (const QString& stem : stems) {
        for (const QString& name : pictures) {
            if (QFileInfo(name).completeBaseName().compare(stem, Qt::CaseInsensitive) == 0)
                return folder.filePath(name);
        }
    }
    return {};
}

// bus_ starts as an unconnected connection until publish assigns the real one. announceOf later
// finds each adaptor as a direct child of this object.
Mpris::Mpris(MprisParts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)), bus_(QString()) {
    busObject_ = new MprisBusObject({new MprisRootAdaptor(*this), new MprisPlayerAdaptor(*this)}, this);

    const player::NowPlaying& state = parts_.state;
    // A transport change alters the playback status and what play and pause can do.
    connect(&state, &player::NowPlaying::transportChanged, this, [this] {
        changed({"PlaybackStatus", "CanPlay", "CanPause"});
    });
    connect(&state, &player::NowPlaying::musicPlayingChanged, this, [this] { changed({"CanSeek"}); });
    connect(&state, &player::NowPlaying::songChanged, this, [this] {
        // Each song gets a new track id, so setPosition calls aimed at the previous song are
        // refused.
        ++track_;
        // Known once per song: whether its album has a password (the keyring may learn more later).
        const player::SongSource& song = parts_.state.song();
        passwordAlbum_ = false;
        if (song.isAlbumMember()) {
            const Result<album::AlbumIndex> index = album::readAlbumIndex(song.albumPath);
            // An album whose index cannot be read counts as password-protected, so its songs stay
            // private.
            passwordAlbum_ = !index || index->hasPassword();
        }
        changed({"Metadata", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"});
    });
    connect(&state, &player::NowPlaying::songNameChanged, this, [this] { changed({"Metadata"}); });
    connect(&state, &player::NowPlaying::timesChanged, this, [this](qint64, qint64 lengthMs) {
        // Acted on only when the length really changes, since the length feeds Metadata and
        // CanSeek while the position is read on demand.
        if (lengthMs != lengthMs_) {
            lengthMs_ = lengthMs;
            changed({"Metadata", "CanSeek"});
        }
    });
    connect(&state, &player::NowPlaying::randomModeChanged, this, [this] { changed({"Shuffle"}); });
    connect(&state, &player::NowPlaying::singleLoopChanged, this, [this] { changed({"LoopStatus"}); });
    connect(&parts_.playback, &playback::Playback::volumeChanged, this, [this] { changed({"Volume"}); });
    connect(&parts_.playback, &playback::Playback::songSeeked, this, [this](qint64 ms) {
        // The bus uses microseconds, so a seek to 30000 ms goes out as 30000000. The Qt signal
        // always fires. The D-Bus Seeked signal is sent at once, not batched with property
        // changes, and only once a service name is held.
        Q_EMIT seeked(ms * 1000);
        if (serviceName_.isEmpty())
            return;
        QDBusMessage signal =
            QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
        signal << qlonglong(ms * 1000);
        bus_.send(signal);
    });
    connect(&state, &player::NowPlaying::lyricsTextChanged, this, [this] { changed({"Metadata"}); });
}

MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris& mpris) : QObject(&mpris), mpris_(mpris) {}

QString MprisRootAdaptor::identity() const {
    return kProgramTitle;
}

QString MprisRootAdaptor::desktopEntry() const {
    return shell::kAppId;
}

Mpris::~Mpris() {
    if (serviceName_.isEmpty())
        return;
    bus_.unregisterObject(kObjectPath);
    bus_.unregisterService(serviceName_);
}

// Registers the object first, then tries the plain service name and then one carrying this process
// id. If both names fail, the object is unregistered again. A disconnected bus also returns false.
bool Mpris::publish(const QDBusConnection& bus) {
    bus_ = bus;
    if (!bus_.isConnected())
        return false;
    if (!bus_.registerVirtualObject(kObjectPath, busObject_))
        return false;
    // Another program already plays here: this one is told apart by its process.
    const QString ownName =
        kServiceBase + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    // The first name that registers is kept in serviceName_, which also turns announcements on.
    for (const QString& name : {kServiceBase, ownName}) {
        if (bus_.registerService(name)) {
            serviceName_ = name;
            return true;
        }
    }
    bus_.unregisterObject(kObjectPath);
    return false;
}

void Mpris::raise() {
    parts_.raise();
}

void Mpris::setFullscreen(bool shown) {
    // exchange returns the old value, so only a real change is announced, and on the root
    // interface.
    if (std::exchange(fullscreen_, shown) != shown)
        rootChanged({"Fullscreen"});
}

void Mpris::quit() {
    // After the answer has gone: the program ends with its bus connection.
    QTimer::singleShot(0, this, [this] { parts_.quit(); });
}

QString Mpris::playbackStatus() const {
    // Stopped also covers any transport value not listed.
    switch (parts_.state.transport()) {
    case Transport::Playing:
        return QStringLiteral("Playing");
    case Transport::Paused:
        return QStringLiteral("Paused");
    case Transport::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// Without the single loop the list goes round: after its last song comes its first.
QString Mpris::loopStatus() const {
    return parts_.state.singleLoop() ? QStringLiteral("Track") : QStringLiteral("Playlist");
}

// None, a list that stops at its end, is no mode here: it ends the single loop as Playlist does,
// and the client hears that the list goes round.
void Mpris::setLoopStatus(const QString& status) {
    // Any other value is ignored.
    if (status != u"Track" && status != u"Playlist" && status != u"None")
        return;
    // Only Track turns the single loop on; Playlist and None turn it off. The loop is toggled only
    // when its state differs.
    if ((status == u"Track") != parts_.state.singleLoop())
        parts_.playback.toggleLoop();
    // When None arrives with the loop already off, nothing toggles. LoopStatus is announced anyway
    // so the client reads Playlist back.
    if (status == u"None")
        changed({"LoopStatus"});
}

bool Mpris::shuffle() const {
    return parts_.state.randomMode();
}

void Mpris::setShuffle(bool on) {
    // Toggled only when the wanted state differs from the current one.
    if (on != parts_.state.randomMode())
        parts_.playback.toggleRandom();
}

bool Mpris::privateSong() const {
    const player::SongSource& song = parts_.state.song();
    // A song is private when its album has a password or the keyring holds a key for that album. A
    // song outside an album is never private.
    return song.isAlbumMember() && (passwordAlbum_ || parts_.keyring.key(song.albumPath) != nullptr);
}

QDBusObjectPath Mpris::trackId() const {
    // track_ grows with each song, so each song's path ends in a different number.
    return QDBusObjectPath(QStringLiteral("/org/lyalbum/lyalbum/track/") + QString::number(track_));
}

QVariantMap Mpris::metadata() const {
    const player::NowPlaying& state = parts_.state;
    // Without a song, only the MPRIS NoTrack id is sent.
    if (!state.hasSong())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                      "/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    TrackFacts facts;
    facts.trackId = trackId();
    facts.privateSong = privateSong();
    if (facts.privateSong)
        return mprisMetadata(facts);
    const player::SongSource& song = state.song();
    facts.lengthMs = state.lengthMs();
    facts.title = tagText(state.tag().title);
    // Falls back to the base name of the shown title, or of the song path when no title is shown.
    // For example "/music/Song One.mp3" becomes "Song One".
    if (facts.title.isEmpty())
        facts.title = QFileInfo(state.title().isEmpty() ? song.path : state.title()).completeBaseName();
    facts.artist = tagText(state.tag().artist);
    facts.album = tagText(state.tag().album);
    // A file URL and a cover are given only for songs outside an album.
    if (!song.isAlbumMember()) {
        facts.path = song.path;
        facts.coverPath = coverBeside(song.path);
    }
    // Lyrics are included only while music plays.
    if (state.musicPlaying())
        facts.lyrics = state.lyricsText();
    return mprisMetadata(facts);
}

double Mpris::volume() const {
    // The bus uses 0.0 to 1.0, so an output volume of 75 reads 0.75.
    return parts_.playback.outputVolume() / 100.0;
}

void Mpris::setVolume(double volume) {
    // NaN is ignored, and values outside 0 to 1 are clamped. So 1.5 sets 100 and 0.333 sets 33.
    if (std::isnan(volume))
        return;
    parts_.playback.chooseVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

qint64 Mpris::position() const {
    // Milliseconds to the microseconds the bus uses.
    return parts_.playback.positionMs() * 1000;
}

// Next, previous, play and pause are all offered whenever a song is loaded.
bool Mpris::canGoNext() const {
    return parts_.state.hasSong();
}

bool Mpris::canGoPrevious() const {
    return parts_.state.hasSong();
}

bool Mpris::canPlay() const {
    return parts_.state.hasSong();
}

bool Mpris::canPause() const {
    return parts_.state.hasSong();
}

bool Mpris::canSeek() const {
    // Seeking needs music playing and a known length above zero.
    return parts_.state.musicPlaying() && parts_.state.lengthMs() > 0;
}

void Mpris::next() {
    parts_.playback.next();
}

void Mpris::previous() {
    parts_.playback.previous();
}

void Mpris::pause() {
    parts_.playback.pause();
}

void Mpris::playPause() {
    // Play and play-pause hand the list's selected row to Playback.
    parts_.playback.togglePlaying(parts_.selectedRow());
}

void Mpris::stop() {
    parts_.playback.stop();
}

void Mpris::play() {
    parts_.playback.play(parts_.selectedRow());
}

void Mpris::seek(qint64 offsetUs) {
    if (!canSeek())
        return;
    // The offset comes in microseconds and is truncated to milliseconds. From 3000 ms, an offset
    // of -5000000 gives -2000, which seeks to 0. A target at or past the length moves on to the
    // next song instead.
    const qint64 target = parts_.playback.positionMs() + offsetUs / 1000;
    if (target >= parts_.state.lengthMs())
        parts_.playback.next(); // past the end, as the end of the track
    else
        parts_.playback.seek(std::max<qint64>(0, target));
}

void Mpris::setPosition(const QDBusObjectPath& track, qint64 positionUs) {
    // Requests naming any track other than the current one are ignored, as are positions outside 0
    // to the length.
    if (!canSeek() || track != trackId())
        return;
    const qint64 ms = positionUs / 1000;
    if (ms >= 0 && ms <= parts_.state.lengthMs())
        parts_.playback.seek(ms);
}

void Mpris::openUri(const QString& uri) {
    const QUrl url(uri);
    // Only a local file URL to an existing file that kindOf classes as music is played; anything
    // else is ignored.
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isFile() && workset::kindOf(QFileInfo(path).fileName()) == workset::ItemKind::Music)
        parts_.playFile(path);
}

void Mpris::changed(std::initializer_list<const char*> names) {
    if (serviceName_.isEmpty())
        return;
    // The first name of a burst schedules one announce for the next turn of the event loop. Later
    // names in the same turn join the sets, where duplicates count once.
    if (pending_.isEmpty() && pendingRoot_.isEmpty())
        QTimer::singleShot(0, this, &Mpris::announce);
    for (const char* name : names)
        pending_.insert(QString::fromLatin1(name));
}

void Mpris::rootChanged(std::initializer_list<const char*> names) {
    if (serviceName_.isEmpty())
        return;
    if (pending_.isEmpty() && pendingRoot_.isEmpty())
        QTimer::singleShot(0, this, &Mpris::announce);
    for (const char* name : names)
        pendingRoot_.insert(QString::fromLatin1(name));
}

namespace {

// One PropertiesChanged of an adaptor's interface: the values as they are now.
template <typename Adaptor>
void announceOf(const Mpris& mpris, const QDBusConnection& bus, const QString& interface,
                QSet<QString>& names) {
    if (names.isEmpty())
        return;
    // Names are looked up as Qt properties of the adaptor, so each pending name must match one of
    // its property names. Names that do not match are dropped. Values are read now, not when they
    // changed.
    const QMetaObject* meta = &Adaptor::staticMetaObject;
    const auto* adaptor = mpris.findChild<Adaptor*>(QString(), Qt::FindDirectChildrenOnly);
    QVariantMap values;
    for (const QString& name : std::as_const(names)) {
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        if (index >= 0)
            values.insert(name, meta->property(index).read(adaptor));
    }
    // Cleared so that the next change starts a new burst and schedules a new announce.
    names.clear();
    QDBusMessage signal =
        QDBusMessage::createSignal(Mpris::kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // Sends the interface name, the changed values, and an empty list of invalidated properties.
    signal << interface << values << QStringList();
    bus.send(signal);
}

} // namespace

void Mpris::announce() {
    // Root first, then player; each sends a signal only if it has pending names.
    announceOf<MprisRootAdaptor>(*this, bus_, kRootInterface, pendingRoot_);
    announceOf<MprisPlayerAdaptor>(*this, bus_, kPlayerInterface, pending_);
}

} // namespace lyalbum::ui
