// MPRIS on a private session bus: a D-Bus client (and once playerctl, a real one) drives the main
// window's player, and the player, the panel and NowPlaying follow; what the player is reaches the
// client as properties and PropertiesChanged, and a song of a password album is told as the
// program's name only.
#include "ui/player/PlayerFixture.h"

#include "PrivateBus.h"

#include "ui/desktop/Mpris.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/viewer/FrmQuanPin.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QXmlStreamReader>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Names of the two MPRIS interfaces and of the standard properties interface. kRoot and kPlayer
// also choose which list ChangeRecorder appends a change to.
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// An ID3v1 tag at the end of some bytes: title, artist, album.
QByteArray withTag(const QByteArray& title, const QByteArray& artist, const QByteArray& album) {
    // leftJustified with truncation pads with NUL bytes up to size and cuts longer text, so every
    // field has exactly its fixed width.
    const auto field = [](QByteArray text, int size) { return text.leftJustified(size, '\0', true); };
    return QByteArray("song bytes ").repeated(20) + "TAG" + field(title, 30) + field(artist, 30) +
           field(album, 30) + field("2001", 4) + field({}, 30) + char(12);
}

// Records the PropertiesChanged signals of the two interfaces.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // Each PropertiesChanged for the Player interface appends its changed map in arrival order.
    // rootChanges does the same for the root interface, and any other interface is dropped.
    QList<QVariantMap> changes; // the player's
    QList<QVariantMap> rootChanges;
    // Positions carried by the Seeked signal, in microseconds as the bus sends them.
    QList<qlonglong> seeks;
    // The last value a change announced for name.
    QVariant last(const QString& name, const QString& interface = kPlayer) const {
        // The search runs newest first, so the latest announcement wins. An empty QVariant means
        // the name was never announced, and it never equals a real value in announced().
        const QList<QVariantMap>& list = interface == kPlayer ? changes : rootChanges;
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (it->contains(name))
                return it->value(name);
        }
        return {};
    }

public Q_SLOTS:
    // The list of invalidated names is ignored; only values that came with the signal are
    // recorded.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == kPlayer)
            changes.append(changed);
        else if (interface == kRoot)
            rootChanges.append(changed);
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

class Mpris : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Without a private session bus, every test here is skipped with the reason the bus gives.
        if (!bus().ready())
            GTEST_SKIP() << bus().why();
        startPlayer();
        // The window publishes on program_, while client_ is a separate connection to the same
        // bus, so every call and signal really crosses the bus.
        ASSERT_TRUE(window_->publishOnBus(program_));
        // The service name is read back because it depends on whether the plain name was free (see
        // ASecondProgramTakesANameOfItsOwn).
        service_ = window_->findChild<ui::Mpris*>()->serviceName();
        ASSERT_FALSE(service_.isEmpty());
        // Both subscriptions must hold before any test runs, since announced() and the Seeked
        // checks read only what recorder_ received.
        ASSERT_TRUE(client_.connect(service_, ui::Mpris::kObjectPath, kProperties,
                                    QStringLiteral("PropertiesChanged"), &recorder_,
                                    SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client_.connect(service_, ui::Mpris::kObjectPath, kPlayer, QStringLiteral("Seeked"),
                                    &recorder_, SLOT(seeked(qlonglong))));
    }

    static PrivateBus& bus() { return sharedPrivateBus(); }

    // A call over the bus, answered while the window's event loop runs.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service_, ui::Mpris::kObjectPath, interface, method);
        message.setArguments(arguments);
        // The call is asynchronous and waited for with qWaitFor because the window answers on this
        // same thread and needs its event loop running. The 6 s wait is longer than the 5 s call
        // timeout, so a timeout shows up as an error reply.
        QDBusPendingCall pending = client_.asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) << method.toStdString();
        const QDBusMessage reply = pending.reply();
        // Every call is expected to succeed. The wrong-type test below builds its messages itself
        // because it expects errors.
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }
    QVariant get(const QString& name, const QString& interface = kPlayer) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        // Get answers with a QDBusVariant. An error reply has no arguments and gives an invalid
        // QVariant.
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }
    void write(const QString& name, const QVariant& value, const QString& interface = kPlayer) {
        // Set needs its value as a D-Bus variant, hence the QDBusVariant wrapper.
        call(kProperties, QStringLiteral("Set"), {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }
    QVariantMap metadata() {
        const QVariant value = get(QStringLiteral("Metadata"));
        // The a{sv} arrives as a QDBusArgument, which qdbus_cast demarshals into a map.
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    // Waits until a PropertiesChanged has announced name as value.
    bool announced(const QString& name, const QVariant& value, const QString& interface = kPlayer) {
        // Returns false if no matching change arrives within 3 s.
        return QTest::qWaitFor([&] { return recorder_.last(name, interface) == value; }, 3000);
    }

    static bool hasPlayerctl() {
        // Tests that need playerctl skip when it is not on the PATH.
        return !QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty();
    }
    // playerctl run against the program; it waits for the window's answers, so the event loop runs
    // meanwhile. Its output, trimmed; a failure fails the test.
    QString playerctl(const QStringList& arguments) {
        QProcess process;
        // playerctl gets the private bus's environment, so it talks to that bus and not to the
        // desktop session.
        process.setProcessEnvironment(bus().environment());
        process.start(QStringLiteral("playerctl"),
                      QStringList{QStringLiteral("--player=lyalbum")} + arguments);
        // Polling with qWaitFor keeps the event loop running, so the window can answer the calls
        // playerctl makes while it runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitCode(), 0)
            << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // What the picture area, its captions and the title band show.
    struct Shown {
        QImage picture;
        QString title;
        QString size;
        bool playLine = false;
    };
    // showSelectedItem redraws the current selection as a click on its row does. Any difference
    // from before means the earlier display was not what a click shows.
    void expectShownAgain(const Shown& before) {
        viewer().showSelectedItem();
        const Shown again = shown();
        EXPECT_TRUE(before.picture == again.picture) << "the picture";
        EXPECT_EQ(before.title, again.title);
        EXPECT_EQ(before.size, again.size);
        EXPECT_EQ(before.playLine, again.playLine);
    }
    Shown shown() {
        return {picture(), window_->titleText(), zoomBar()->lblPicSize->text(),
                control<QLabel>(*window_, "lbl_playMp3")->isVisible()};
    }

    // Two connections with their own names on the one private bus, one for each side.
    QDBusConnection program_ = bus().connect(QStringLiteral("program"));
    QDBusConnection client_ = bus().connect(QStringLiteral("client"));
    QString service_;
    ChangeRecorder recorder_;
};

} // namespace

// The plain service name is taken when no other instance holds it.
TEST_F(Mpris, NamesItselfAsTheProgramAndItsDesktopEntry) {
    EXPECT_EQ(service_, u"org.mpris.MediaPlayer2.lyalbum");
    EXPECT_EQ(get(QStringLiteral("Identity"), kRoot).toString(), u"岚影音乐电子相册");
    EXPECT_EQ(get(QStringLiteral("DesktopEntry"), kRoot).toString(), u"org.lyalbum.lyalbum");
    EXPECT_TRUE(get(QStringLiteral("CanRaise"), kRoot).toBool());
    EXPECT_TRUE(get(QStringLiteral("CanQuit"), kRoot).toBool());
    EXPECT_EQ(get(QStringLiteral("SupportedUriSchemes"), kRoot).toStringList(), QStringList{u"file"_qs});
    EXPECT_TRUE(get(QStringLiteral("SupportedMimeTypes"), kRoot).toStringList().contains(u"audio/mpeg"_qs));
    EXPECT_EQ(get(QStringLiteral("PlaybackStatus")).toString(), u"Stopped");
    EXPECT_DOUBLE_EQ(get(QStringLiteral("Rate")).toDouble(), 1.0);
    // An empty working set has nothing to play.
    EXPECT_FALSE(get(QStringLiteral("CanPlay")).toBool()); // nothing to play yet
    EXPECT_TRUE(get(QStringLiteral("CanControl")).toBool());
}

// A second Mpris on another connection of the same bus finds the plain name taken and registers
// one ending in ".instance" and the process id. The lambdas are stubs, since only the name is
// checked.
TEST_F(Mpris, ASecondProgramTakesANameOfItsOwn) {
    QDBusConnection second = bus().connect(QStringLiteral("second program"));
    ui::Mpris other(ui::MprisParts{playback(), state(), context_->keyring(), [] { return 0; }, [] {}, [] {},
                                   [](const QString&) {}});
    ASSERT_TRUE(other.publish(second));
    EXPECT_EQ(other.serviceName(), u"org.mpris.MediaPlayer2.lyalbum.instance" +
                                       QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(client_.interface()->isServiceRegistered(other.serviceName()));
}

// call() returns only once the window has answered, so state is read right after it.
// PlaybackStatus is checked with announced(), since its signal may arrive later.
TEST_F(Mpris, TheTransportFollowsTheClientAndThePanelShowsIt) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
    doubleClick(1);
    ASSERT_TRUE(announced(QStringLiteral("PlaybackStatus"), u"Playing"_qs));
    EXPECT_TRUE(get(QStringLiteral("CanPlay")).toBool());

    call(kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(state().transport(), player::Transport::Paused);
    EXPECT_EQ(songPlayer_.pauses, 1);
    EXPECT_EQ(panel().transportState(), u"继续播放");
    EXPECT_TRUE(announced(QStringLiteral("PlaybackStatus"), u"Paused"_qs));
    // The pause and resume counters show that a second Pause or Play never reaches the song
    // player.
    call(kPlayer, QStringLiteral("Pause")); // paused already: nothing
    EXPECT_EQ(songPlayer_.resumes, 0);

    call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    EXPECT_EQ(songPlayer_.resumes, 1);
    call(kPlayer, QStringLiteral("Play")); // playing already: nothing
    EXPECT_EQ(songPlayer_.pauses, 1);

    call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(get(QStringLiteral("PlaybackStatus")).toString(), u"Paused");
    call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(get(QStringLiteral("PlaybackStatus")).toString(), u"Playing");

    call(kPlayer, QStringLiteral("Next"));
    EXPECT_EQ(lastPlayed(), folder() + u"b.mp3");
    EXPECT_EQ(state().row(), 2);
    // The panel shows the song's place among the songs, then its name.
    EXPECT_EQ(panel().songName(), u"(2/3)b.mp3");
    call(kPlayer, QStringLiteral("Previous"));
    EXPECT_EQ(lastPlayed(), folder() + u"a.mp3");

    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_EQ(state().transport(), player::Transport::Stopped);
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(panel().face(), ui::PlayerPanel::Face::Stopped);
    EXPECT_TRUE(announced(QStringLiteral("PlaybackStatus"), u"Stopped"_qs));
}

// MPRIS times are microseconds and the player's are milliseconds: after 10 000 ms of play,
// Position is 10 000 000.
TEST_F(Mpris, SeeksAndPositionsAreHeardTimesInMicroseconds) {
    songPlayer_.songLengthMs = 200'000;
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(1);
    songPlayer_.advance(10'000);
    timer2().tick();
    EXPECT_EQ(get(QStringLiteral("Position")).toLongLong(), 10'000'000);
    EXPECT_TRUE(get(QStringLiteral("CanSeek")).toBool());

    // Seek is relative: 5 000 000 µs from 10 000 ms lands at 15 000 ms, and Seeked reports 15 000
    // 000.
    call(kPlayer, QStringLiteral("Seek"), {qlonglong{5'000'000}});
    ASSERT_FALSE(songPlayer_.seeks.empty());
    EXPECT_EQ(songPlayer_.seeks.back(), 15'000);
    EXPECT_EQ(state().positionMs(), 15'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_.seeks.isEmpty(); }, 3000));
    EXPECT_EQ(recorder_.seeks.constLast(), 15'000'000);

    // -60 s from 15 s would be -45 s; the seek stops at 0.
    call(kPlayer, QStringLiteral("Seek"), {qlonglong{-60'000'000}});
    EXPECT_EQ(songPlayer_.seeks.back(), 0); // not before the start

    const QDBusObjectPath track = metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    // SetPosition is absolute and needs the current track's id: 120 000 000 µs becomes 120 000 ms.
    call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong{120'000'000}});
    EXPECT_EQ(songPlayer_.seeks.back(), 120'000);
    const std::size_t seeks = songPlayer_.seeks.size();
    // Another track's id, or a place past the end: nothing.
    call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/lyalbum/lyalbum/track/999"))),
          qlonglong{1}});
    // 300 s is past the 200 s song, so no seek is made.
    call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong{300'000'000}});
    EXPECT_EQ(songPlayer_.seeks.size(), seeks);

    // Past the end goes on to the next song, as the end of the track does.
    call(kPlayer, QStringLiteral("Seek"), {qlonglong{500'000'000}});
    // 120 s plus 500 s passes the 200 s end, so the next song plays.
    EXPECT_EQ(lastPlayed(), folder() + u"b.mp3");
}

// Volume is 0 to 1 on the bus and 0 to 100 on the player: 0.3 gives 30, 1.7 is held at 100, and 55
// is told as 0.55.
TEST_F(Mpris, VolumeModesAndTheirPanelMarkersFollowEachOther) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);

    write(QStringLiteral("Volume"), 0.3);
    EXPECT_EQ(songPlayer_.volume(), 30);
    EXPECT_EQ(panel().volumeToolTip(), u"30");
    EXPECT_EQ(settings().read(u"音乐播放", u"音量"), u"30"); // stored, as a choice on the panel
    write(QStringLiteral("Volume"), 1.7);
    EXPECT_EQ(songPlayer_.volume(), 100);
    // The panel's own thumb reaches the client.
    playback().chooseVolume(55);
    EXPECT_TRUE(announced(QStringLiteral("Volume"), 0.55));
    EXPECT_DOUBLE_EQ(get(QStringLiteral("Volume")).toDouble(), 0.55);

    // Shuffle is the random mode, stored in the settings as "Y".
    write(QStringLiteral("Shuffle"), true);
    EXPECT_TRUE(state().randomMode());
    EXPECT_EQ(settings().read(u"音乐播放", u"随机模式"), u"Y");
    EXPECT_TRUE(announced(QStringLiteral("Shuffle"), true));
    write(QStringLiteral("Shuffle"), false);
    EXPECT_FALSE(state().randomMode());

    // Playlist is told whenever single loop is off.
    EXPECT_EQ(get(QStringLiteral("LoopStatus")).toString(), u"Playlist"); // the list goes round
    write(QStringLiteral("LoopStatus"), u"Track"_qs);
    EXPECT_TRUE(state().singleLoop());
    EXPECT_TRUE(panel().loopMarkerShown());
    EXPECT_TRUE(announced(QStringLiteral("LoopStatus"), u"Track"_qs));
    write(QStringLiteral("LoopStatus"), u"Playlist"_qs);
    EXPECT_FALSE(state().singleLoop());
    EXPECT_EQ(get(QStringLiteral("LoopStatus")).toString(), u"Playlist");
    // The panel's marker click reaches the client.
    click(label("Lbl_DQXH"));
    EXPECT_TRUE(announced(QStringLiteral("LoopStatus"), u"Track"_qs));
}

TEST_F(Mpris, PlayerctlSetsTheLoopModesThePlayerHas) {
    if (!hasPlayerctl())
        GTEST_SKIP() << "playerctl is not installed";
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(1);
    // With no value, "loop" prints the current LoopStatus.
    EXPECT_EQ(playerctl({QStringLiteral("loop")}), u"Playlist");
    const struct {
        const char* asked;
        bool singleLoop;
        const char* told;
    } cases[] = {
        {"Track", true, "Track"},    {"Playlist", false, "Playlist"}, {"Track", true, "Track"},
        {"None", false, "Playlist"}, // a list that stops at its end is no mode here: the loop ends
        {"None", false, "Playlist"}, {"Track", true, "Track"},
    };
    // Each case sets the mode with playerctl, then checks the state, the panel marker, what
    // playerctl reads back and the signal the client got. "None" turns single loop off and reads
    // back as Playlist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        playerctl({QStringLiteral("loop"), QString::fromLatin1(c.asked)});
        EXPECT_EQ(state().singleLoop(), c.singleLoop);
        EXPECT_EQ(panel().loopMarkerShown(), c.singleLoop);
        EXPECT_EQ(playerctl({QStringLiteral("loop")}), QString::fromLatin1(c.told));
        EXPECT_TRUE(announced(QStringLiteral("LoopStatus"), QString::fromLatin1(c.told)));
    }
}

// The metadata comes from three sources: the ID3v1 tag, a cover image in the song's folder, and
// the lyrics file named after the song.
TEST_F(Mpris, MetadataTellsTheSongItsTagCoverAndLyrics) {
    songPlayer_.songLengthMs = 90'000;
    const QString path = song(QStringLiteral("晴天.mp3"), withTag("Sunny Day", "Jay", "Ye Hui Mei"));
    writePhoto(QStringLiteral("Cover.JPG"), {8, 8});
    writeFile(QStringLiteral("晴天.lrc"),
              QStringLiteral("[00:01.00]故事的小黄花\n[00:05.00]从出生那年就飘着\n").toUtf8());
    add({path});
    doubleClick(1);
    timer2().tick();
    // The wait is on xesam:asText, which may appear later than the rest of the metadata.
    ASSERT_TRUE(QTest::qWaitFor([&] { return metadata().contains(QStringLiteral("xesam:asText")); }, 3000));
    const QVariantMap map = metadata();
    EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(), u"Sunny Day");
    EXPECT_EQ(map.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{u"Jay"_qs});
    EXPECT_EQ(map.value(QStringLiteral("xesam:album")).toString(), u"Ye Hui Mei");
    // 90 000 ms gives 90 000 000 µs.
    EXPECT_EQ(map.value(QStringLiteral("mpris:length")).toLongLong(), 90'000'000);
    // Addresses as URIs are written: percent-encoded, nothing but ASCII.
    const QString url = map.value(QStringLiteral("xesam:url")).toString();
    // toEncoded gives percent-encoded ASCII, so decoding it as Latin-1 loses nothing.
    EXPECT_EQ(url, QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
    EXPECT_TRUE(url.endsWith(u"/%E7%85%A7%E7%89%87/%E6%99%B4%E5%A4%A9.mp3"))
        << url.toStdString(); // 照片/晴天
    // Decoding the URL gives back the same local path.
    EXPECT_EQ(QUrl(url).toLocalFile(), path);
    EXPECT_EQ(map.value(QStringLiteral("mpris:artUrl")).toString(),
              QString::fromLatin1(QUrl::fromLocalFile(folder() + u"Cover.JPG").toEncoded()));
    // The lyrics lose their timestamps, and their lines are joined with "\n".
    EXPECT_EQ(map.value(QStringLiteral("xesam:asText")).toString(), u"故事的小黄花\n从出生那年就飘着");
    EXPECT_TRUE(map.value(QStringLiteral("mpris:trackid")).canConvert<QDBusObjectPath>());

    // A song without a tag is told by its name; the client hears of the change.
    add({song(QStringLiteral("无标签.mp3"))});
    // Row 2 is the untagged song. Its title is its file name without the extension.
    doubleClick(2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QVariant changed = recorder_.last(QStringLiteral("Metadata"));
            return qdbus_cast<QVariantMap>(changed.value<QDBusArgument>())
                       .value(QStringLiteral("xesam:title")) == u"无标签"_qs;
        },
        3000));
    // Without a tag, artist and album are left out rather than sent empty.
    EXPECT_FALSE(metadata().contains(QStringLiteral("xesam:artist")));
    EXPECT_FALSE(metadata().contains(QStringLiteral("xesam:album")));
}

TEST_F(Mpris, ASongOfAPasswordAlbumIsToldOnlyAsTheProgram) {
    // The album is made with the password "pw", and loaded with the key the keyring holds for it.
    const QString album = makeAlbum(QStringLiteral("locked.alb"),
                                    {song(QStringLiteral("秘密.mp3"), withTag("Secret", "Someone", "Hidden")),
                                     writeFile(QStringLiteral("秘密.lrc"), "[00:01.00]secret words\n")},
                                    QStringLiteral("pw"));
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 2);
    doubleClick(1);
    ASSERT_EQ(state().transport(), player::Transport::Playing);
    timer2().tick();
    // The program's name, and a track id that says nothing of the song, only so that a client can
    // set the position.
    const QVariantMap map = metadata();
    // QVariantMap orders its keys, so keys() is compared in sorted order.
    EXPECT_EQ(map.keys(), (QStringList{u"mpris:trackid"_qs, u"xesam:title"_qs}));
    EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(), u"岚影音乐电子相册");
    const QDBusObjectPath track = map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    // The track id must hold neither the song's name, nor its tag title, nor the album's file
    // name, nor the percent-encoded name, in any letter case.
    for (const QString& told :
         {u"秘密"_qs, u"Secret"_qs, u"locked"_qs, QString::fromLatin1(QUrl::toPercentEncoding(u"秘密"_qs))})
        EXPECT_FALSE(track.path().contains(told, Qt::CaseInsensitive)) << track.path().toStdString();
    // The id still serves for SetPosition: 30 000 000 µs becomes 30 000 ms.
    call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong{30'000'000}});
    ASSERT_FALSE(songPlayer_.seeks.empty());
    EXPECT_EQ(songPlayer_.seeks.back(), 30'000);
    if (hasPlayerctl()) {
        // 40 s becomes 40 000 ms.
        playerctl({QStringLiteral("position"), QStringLiteral("40")}); // it sets the position by the id
        EXPECT_EQ(songPlayer_.seeks.back(), 40'000);
    }

    // The same album without a password tells its song.
    window_->CSH();
    const QString plain = makeAlbum(QStringLiteral("plain.alb"),
                                    {song(QStringLiteral("公开.mp3"), withTag("Open", "Someone", "Shown"))});
    controller<ui::WorksetView>(*window_).loadAlbum(plain, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    doubleClick(1);
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), u"Open");
    // A song inside an album has no file on disk of its own, so no URL is told.
    EXPECT_FALSE(metadata().contains(QStringLiteral("xesam:url"))); // no file of it on disk
}

// OpenUri with a file URI of a song adds it to the working set and plays it. A photo and a
// non-file URI change nothing.
TEST_F(Mpris, OpenUriAddsAndPlaysASongFileAndRaiseShowsTheWindow) {
    add({writePhoto(u"p.jpg"_qs, {64, 48})});
    select(1);
    const QString path = song(QStringLiteral("新歌.mp3"));
    call(kPlayer, QStringLiteral("OpenUri"), {QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
    EXPECT_EQ(set().count(), 2);
    EXPECT_EQ(lastPlayed(), path);
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    // It is shown as a click on its row shows it.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    const Shown opened = shown();
    EXPECT_TRUE(opened.playLine);
    expectShownAgain(opened);
    // Not a song, not a file: nothing.
    call(kPlayer, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(folder() + u"p.jpg").toString()});
    // Only the file scheme is supported, so an http URI adds nothing.
    call(kPlayer, QStringLiteral("OpenUri"), {u"http://example.invalid/a.mp3"_qs});
    EXPECT_EQ(set().count(), 2);

    window_->showMinimized();
    // Raise must also bring a minimized window back.
    call(kRoot, QStringLiteral("Raise"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->isMinimized());
}

// Quit goes through the window's exit path: the exited signal, music stopped, and the working set
// cleared.
TEST_F(Mpris, QuitEndsTheProgramThroughItsExitPath) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    QSignalSpy exited(window_.get(), &ui::FrmMain::exited);
    call(kRoot, QStringLiteral("Quit"));
    // It may end while the answer is still being taken in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exited.isEmpty(); }, 3000));
    EXPECT_TRUE(window_->isExiting());
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(set().count(), 0); // the working set was cleared on the way out
}

TEST_F(Mpris, PlayerctlDrivesThePlayer) {
    if (!hasPlayerctl())
        GTEST_SKIP() << "playerctl is not installed";
    const QString path = song(QStringLiteral("a.mp3"), withTag("Alpha", "Beta", "Gamma"));
    add({path, song(QStringLiteral("b.mp3"))});
    doubleClick(1);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), u"Playing");
    // playerctl fills these templates from the xesam title, artist and album.
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                         QStringLiteral("{{title}}|{{artist}}|{{album}}")}),
              u"Alpha|Beta|Gamma");
    playerctl({QStringLiteral("pause")});
    EXPECT_EQ(state().transport(), player::Transport::Paused);
    // A paused song shows the panel's Stopped face.
    EXPECT_EQ(panel().face(), ui::PlayerPanel::Face::Stopped);
    playerctl({QStringLiteral("play")});
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    playerctl({QStringLiteral("next")});
    EXPECT_EQ(state().row(), 2);
    // 0.4 gives 40.
    playerctl({QStringLiteral("volume"), QStringLiteral("0.4")});
    EXPECT_EQ(songPlayer_.volume(), 40);
    EXPECT_EQ(panel().volumeToolTip(), u"40");
}

// Introspect returns XML. Every property is mapped to its D-Bus type signature and access, and
// checked against the MPRIS interfaces both ways: each expected property must be there as listed,
// and no other org.mpris property may appear.
TEST_F(Mpris, PropertiesHaveTheTypesAndAccessOfTheInterfaces) {
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_FALSE(reply.arguments().isEmpty());
    QMap<QString, QString> found; // "interface.name" → "type access"
    QXmlStreamReader xml(reply.arguments().constFirst().toString());
    QString interface;
    while (!xml.atEnd()) {
        // Only start elements matter. An interface element comes before its property elements, so
        // the last interface name read is the prefix of each property.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"interface")
            interface = attributes.value(QStringLiteral("name")).toString();
        else if (xml.name() == u"property")
            found.insert(interface + u'.' + attributes.value(QStringLiteral("name")),
                         attributes.value(QStringLiteral("type")) + u' ' +
                             attributes.value(QStringLiteral("access")));
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QMap<QString, QString> expected = {
        {u"org.mpris.MediaPlayer2.CanQuit"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Fullscreen"_qs, u"b readwrite"_qs},
        {u"org.mpris.MediaPlayer2.CanSetFullscreen"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.CanRaise"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.HasTrackList"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Identity"_qs, u"s read"_qs},
        {u"org.mpris.MediaPlayer2.DesktopEntry"_qs, u"s read"_qs},
        {u"org.mpris.MediaPlayer2.SupportedUriSchemes"_qs, u"as read"_qs},
        {u"org.mpris.MediaPlayer2.SupportedMimeTypes"_qs, u"as read"_qs},
        {u"org.mpris.MediaPlayer2.Player.PlaybackStatus"_qs, u"s read"_qs},
        {u"org.mpris.MediaPlayer2.Player.LoopStatus"_qs, u"s readwrite"_qs},
        {u"org.mpris.MediaPlayer2.Player.Rate"_qs, u"d readwrite"_qs},
        {u"org.mpris.MediaPlayer2.Player.Shuffle"_qs, u"b readwrite"_qs},
        {u"org.mpris.MediaPlayer2.Player.Metadata"_qs, u"a{sv} read"_qs},
        {u"org.mpris.MediaPlayer2.Player.Volume"_qs, u"d readwrite"_qs},
        {u"org.mpris.MediaPlayer2.Player.Position"_qs, u"x read"_qs},
        {u"org.mpris.MediaPlayer2.Player.MinimumRate"_qs, u"d read"_qs},
        {u"org.mpris.MediaPlayer2.Player.MaximumRate"_qs, u"d read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanGoNext"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanGoPrevious"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanPlay"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanPause"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanSeek"_qs, u"b read"_qs},
        {u"org.mpris.MediaPlayer2.Player.CanControl"_qs, u"b read"_qs},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(found.value(it.key()), it.value()) << it.key().toStdString();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it.key().startsWith(u"org.mpris.")) {
            EXPECT_TRUE(expected.contains(it.key())) << "not of the interfaces: " << it.key().toStdString();
        }
    }
}

// After a stop, Play must play a song even though a photo is selected, never the photo.
TEST_F(Mpris, PlayAfterStopPlaysASongWhileAPhotoIsSelected) {
    if (!hasPlayerctl())
        GTEST_SKIP() << "playerctl is not installed";
    add({writePhoto(u"p.jpg"_qs, {16, 16}), song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    const struct {
        const char* command;
        int removed; // an item taken out after the stop, or 0
        const char* played;
    } cases[] = {
        {"play", 0, "b.mp3"},       // the song that played last
        {"play-pause", 0, "b.mp3"}, //
        {"play", 3, "a.mp3"},       // it left the list: the first song
    };
    // The first song played is b.mp3, the third row, so it is the "song that played last" of the
    // first two cases.
    doubleClick(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        playerctl({QStringLiteral("stop")});
        ASSERT_EQ(state().transport(), player::Transport::Stopped);
        // removed is a one-based row and removeItem takes an index from 0, so 3 takes out b.mp3,
        // and a.mp3 becomes the first song.
        if (c.removed > 0)
            controller<ui::WorksetView>(*window_).removeItem(c.removed - 1);
        select(1);
        // Cleared, so lastPlayed tells only what this case played.
        songPlayer_.playedFiles.clear();
        EXPECT_TRUE(get(QStringLiteral("CanPlay")).toBool());
        playerctl({QString::fromLatin1(c.command)});
        EXPECT_EQ(state().transport(), player::Transport::Playing);
        EXPECT_EQ(lastPlayed(), folder() + QString::fromLatin1(c.played));
        EXPECT_EQ(playerctl({QStringLiteral("status")}), u"Playing");
    }
    // Playing, play-pause pauses and resumes.
    playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(state().transport(), player::Transport::Paused);
    playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(state().transport(), player::Transport::Playing);
}

// After Next, every Metadata change that names the new song must carry that song's length. An
// unplayable song carries no length at all.
TEST_F(Mpris, TheChangesAfterNextTellTheNewSongsLength) {
    const struct {
        const char* name;
        qint64 lengthMs; // of the second song; the first is 200 s long
        bool plays;
        qint64 toldUs; // 0: no length told
    } cases[] = {
        {"shorter", 100'000, true, 100'000'000},
        {"as long", 200'000, true, 200'000'000},
        {"not playable", 100'000, false, 0}, // never the length of the song before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty working set.
        window_->CSH();
        songPlayer_.songLengthMs = 200'000;
        const QString second = song(QString::fromLatin1(c.name) + u".mp3");
        add({song(QStringLiteral("a.mp3")), second});
        // The fake song player refuses to decode the files listed here.
        songPlayer_.undecodable = c.plays ? QStringList() : QStringList{second};
        doubleClick(1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return metadata().value(QStringLiteral("mpris:length")).toLongLong() == 200'000'000; },
            3000));
        // Cleared, so only changes that come after Next are searched.
        recorder_.changes.clear();
        songPlayer_.songLengthMs = c.lengthMs;
        call(kPlayer, QStringLiteral("Next"));
        ASSERT_EQ(lastPlayed(), second);
        // Every change that tells the new song tells its length (a change of before may come late).
        const auto toldOfIt = [&] {
            QList<QVariantMap> told;
            for (const QVariantMap& change : std::as_const(recorder_.changes)) {
                const QVariantMap map =
                    qdbus_cast<QVariantMap>(change.value(QStringLiteral("Metadata")).value<QDBusArgument>());
                // These songs have no tag, so the title is the file name. Changes still naming the
                // first song are skipped.
                if (map.value(QStringLiteral("xesam:title")).toString() == QString::fromLatin1(c.name))
                    told.append(map);
            }
            return told;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toldOfIt().isEmpty(); }, 3000));
        for (const QVariantMap& map : toldOfIt())
            EXPECT_EQ(map.value(QStringLiteral("mpris:length")).toLongLong(), c.toldUs);
        EXPECT_EQ(metadata().value(QStringLiteral("mpris:length")).toLongLong(), c.toldUs);
    }
}

// Fullscreen is true only while the full-screen window is visible, and CanSetFullscreen stays
// false.
TEST_F(Mpris, FullscreenTellsTheFullScreenSlideshow) {
    add({writePhoto(u"p.jpg"_qs, {64, 48}), writePhoto(u"q.jpg"_qs, {64, 48})});
    select(1);
    EXPECT_FALSE(get(QStringLiteral("Fullscreen"), kRoot).toBool());
    EXPECT_FALSE(get(QStringLiteral("CanSetFullscreen"), kRoot).toBool());
    viewer().toggleSlideshow();
    viewer().showFullScreen();
    ASSERT_TRUE(viewer().fullScreenWindow() && viewer().fullScreenWindow()->isVisible());
    EXPECT_TRUE(get(QStringLiteral("Fullscreen"), kRoot).toBool());
    EXPECT_TRUE(announced(QStringLiteral("Fullscreen"), true, kRoot));
    // The desktop cannot set it (CanSetFullscreen is false): asking changes nothing.
    write(QStringLiteral("Fullscreen"), false, kRoot);
    EXPECT_TRUE(viewer().fullScreenWindow()->isVisible());
    EXPECT_TRUE(get(QStringLiteral("Fullscreen"), kRoot).toBool());
    viewer().leaveFullScreen();
    EXPECT_FALSE(get(QStringLiteral("Fullscreen"), kRoot).toBool());
    EXPECT_TRUE(announced(QStringLiteral("Fullscreen"), false, kRoot));
}

TEST_F(Mpris, OpeningASongOfTheListPlaysItsRow) {
    // The space and the "#" in the name must be percent-encoded in a URI, where an unencoded "#"
    // starts a fragment.
    add({writePhoto(u"p.jpg"_qs, {64, 48}), song(QStringLiteral("a 1#.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(3);
    select(1);
    const QString path = folder() + u"a 1#.mp3";
    if (hasPlayerctl())
        playerctl({QStringLiteral("open"), path}); // as a URI of its own making
    else
        call(kPlayer, QStringLiteral("OpenUri"),
             {QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
    EXPECT_EQ(set().count(), 3) << "no second row of it";
    EXPECT_EQ(lastPlayed(), path);
    // The player's row counts from 1 and the list widget's row from 0, so both point at the second
    // item.
    EXPECT_EQ(state().row(), 2);
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    const Shown opened = shown();
    EXPECT_TRUE(opened.playLine);
    expectShownAgain(opened); // the song, as a click on its row shows it
}

#include "MprisTest.moc"

// A value of the wrong type is refused as bad arguments (Qt's own handling converted "yes" to true
// and answered InternalError where it could not), and changes nothing.
TEST_F(Mpris, WritesOfTheWrongTypeAreRefusedAsInvalidArguments) {
    add({song(QStringLiteral("a.mp3"))});
    // Volume is set to 40 first, so any accepted write would show up as a change.
    playback().chooseVolume(40);
    const struct {
        const char* property;
        QVariant value;
    } cases[] = {
        {"Volume", u"loud"_qs}, {"Volume", u"0.9"_qs}, {"Volume", true},
        {"Shuffle", u"yes"_qs}, {"LoopStatus", 3},     {"Rate", u"fast"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value.toString().toStdString());
        // Built by hand, because call() treats an error reply as a failure.
        QDBusMessage message = QDBusMessage::createMethodCall(service_, ui::Mpris::kObjectPath, kProperties,
                                                              QStringLiteral("Set"));
        message.setArguments(
            {kPlayer, QString::fromLatin1(c.property), QVariant::fromValue(QDBusVariant(c.value))});
        QDBusPendingCall pending = client_.asyncCall(message, 5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
        const QDBusMessage reply = pending.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), u"org.freedesktop.DBus.Error.InvalidArgs")
            << reply.errorMessage().toStdString();
    }
    // None of the refused writes may leave a trace in the player's state.
    EXPECT_EQ(songPlayer_.volume(), 40);
    EXPECT_FALSE(state().randomMode());
    EXPECT_FALSE(state().singleLoop());

    // A method's arguments too.
    doubleClick(1);
    QDBusMessage seek =
        QDBusMessage::createMethodCall(service_, ui::Mpris::kObjectPath, kPlayer, QStringLiteral("Seek"));
    // Seek takes a 64-bit integer. A string is refused, and no seek reaches the song player.
    seek.setArguments({u"5000000"_qs});
    QDBusPendingCall pending = client_.asyncCall(seek, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
    EXPECT_EQ(pending.reply().errorName(), u"org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(songPlayer_.seeks.empty());
}
