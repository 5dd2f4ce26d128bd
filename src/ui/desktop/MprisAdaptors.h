/*
 * The two adaptors are plain QObjects whose Q_PROPERTY names and public slots are read straight
 * from their meta-objects by MprisBusObject, so each declared name here is the exact property or
 * method name a client sees. Constant answers such as CanQuit, Rate and CanControl are given here,
 * and everything else goes to Mpris. Each declared C++ type is the only type a client may send for
 * that value. A Set on a writable property that is ignored here, such as Fullscreen or Rate, still
 * succeeds on the bus and changes nothing.
 */
#pragma once
// The two MPRIS interfaces as adaptors of the Mpris object, served on the bus by MprisBusObject:
// each property and method hands over to Mpris, which knows the player.

#include "Mpris.h"

#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace lyalbum::ui {

// MprisBusObject::adaptorOf matches the class info string against the interface of each call, so a
// different string would make the bus answer UnknownInterface for this whole interface.
class MprisRootAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ fullscreen WRITE setFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // Parenting to the Mpris object makes Qt delete the adaptor with it, so the held reference
    // never outlives what it refers to.
    explicit MprisRootAdaptor(Mpris& mpris) : QObject(&mpris), mpris_(mpris) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // The full-screen window is the viewer's, for a photo: the desktop is told of it, not given it.
    bool canSetFullscreen() const { return false; }
    bool fullscreen() const { return mpris_.fullscreen(); }
    // Fullscreen is declared writable, so a client's Set of a bool is accepted and answered, but
    // reading it back still gives mpris_.fullscreen().
    void setFullscreen(bool) {}
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // Only file URIs are offered, but OpenUri hands its string to Mpris::openUri as it comes.
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return songMimeTypes(); }

public Q_SLOTS:
    // The bus treats each public slot as a method: answerCall finds it by this exact name and
    // introspect lists it, so a public slot added here becomes callable from the bus.
    void Raise() { mpris_.raise(); }
    void Quit() { mpris_.quit(); }

private:
    Mpris& mpris_;
};

// Set is refused unless the value has the exact declared type: Volume is a double, so a client
// sending an integer 1 gets InvalidArgs and the volume stays as it was.
class MprisPlayerAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(Mpris& mpris);

    QString playbackStatus() const { return mpris_.playbackStatus(); }
    QString loopStatus() const { return mpris_.loopStatus(); }
    void setLoopStatus(const QString& status) { mpris_.setLoopStatus(status); }
    // MinimumRate and MaximumRate read this getter too, so all three report 1.0 and clients see a
    // player with one fixed rate.
    double rate() const { return 1.0; }
    // Rate is writable, so a Set carrying a double succeeds while the rate stays 1.0.
    void setRate(double) {} // one rate only
    bool shuffle() const { return mpris_.shuffle(); }
    void setShuffle(bool on) { mpris_.setShuffle(on); }
    QVariantMap metadata() const { return mpris_.metadata(); }
    double volume() const { return mpris_.volume(); }
    void setVolume(double volume) { mpris_.setVolume(volume); }
    qlonglong position() const { return mpris_.position(); }
    bool canGoNext() const { return mpris_.canGoNext(); }
    bool canGoPrevious() const { return mpris_.canGoPrevious(); }
    bool canPlay() const { return mpris_.canPlay(); }
    bool canPause() const { return mpris_.canPause(); }
    bool canSeek() const { return mpris_.canSeek(); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() { mpris_.next(); }
    void Previous() { mpris_.previous(); }
    void Pause() { mpris_.pause(); }
    void PlayPause() { mpris_.playPause(); }
    void Stop() { mpris_.stop(); }
    void Play() { mpris_.play(); }
    // Seek offsets and SetPosition positions are in microseconds, the same unit Position reports.
    void Seek(qlonglong offset) { mpris_.seek(offset); }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        mpris_.setPosition(trackId, position);
    }
    void OpenUri(const QString& uri) { mpris_.openUri(uri); }

Q_SIGNALS:
    // Declared for the introspection; Mpris sends it when the player seeks.
    void Seeked(qlonglong Position);

private:
    Mpris& mpris_;
};

} // namespace lyalbum::ui
