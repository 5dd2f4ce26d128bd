#pragma once
// What the lyrics and make benchmarks share: the lyrics of a long song, prompts that answer
// nothing, the sound output as a clock, and the program's desktop with a sound output.

#include "core/common/Result.h"
#include "core/lyrics/LrcList.h"
#include "platform/LinuxDesktop.h"
#include "playback/SongPlayer.h"
#include "ui/common/Prompts.h"

#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace lyalbum::bench {

// Lines 0.4 … 2.4 s apart: more lines than most songs have, for more marks to measure.
inline lyalbum::lyrics::LrcList songLyrics(int seconds) {
    QString text;
    qint64 ms = 1200;
    for (int i = 0; ms < seconds * 1000LL; ++i) {
        text += QStringLiteral("[%1:%2.%3]第%4行歌词 la la la\r\n")
                    .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                    .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'))
                    .arg(i);
        ms += 400 + (i * 937) % 2000;
    }
    return lyalbum::lyrics::LrcList::fromText(text);
}

class SilentPrompts : public lyalbum::ui::Prompts {
public:
    void message(lyalbum::ui::PromptIcon, const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

// The sound output as a clock: the song is heard from the moment it is played.
class ClockSongPlayer final : public lyalbum::playback::SongPlayer {
public:
    explicit ClockSongPlayer(qint64 lengthMs) : length_(lengthMs) {}
    qint64 positionMs() const override { return clock_.isValid() ? clock_.elapsed() : 0; }
    qint64 lengthMs() const override { return length_; }
    lyalbum::playback::SongMode mode() const override {
        return clock_.isValid() ? lyalbum::playback::SongMode::Playing
                                : lyalbum::playback::SongMode::NotReady;
    }
    void setVolume(int) override {}
    int volume() const override { return 50; }

protected:
    bool openFile(const QString&) override {
        clock_.start();
        return true;
    }
    void openBytes(QByteArray) override { clock_.start(); }
    void pauseSong() override {}
    void resumeSong() override {}
    void stopSong() override {}
    void closeSong() override {}
    void seekSong(qint64) override {}

private:
    qint64 length_;
    QElapsedTimer clock_;
};

// The desktop as the program has it, with a sound output whether or not the machine has one.
class BenchDesktop final : public lyalbum::platform::Desktop {
public:
    bool openPath(const QString& path) override { return desktop_.openPath(path); }
    bool openUrl(const QUrl& url) override { return desktop_.openUrl(url); }
    QString lastFixedDrive() override { return desktop_.lastFixedDrive(); }
    lyalbum::Result<lyalbum::shell::AssociationFiles> registerAlbumType(const QString& path) override {
        return desktop_.registerAlbumType(path);
    }
    void runShutdownCommand(const QStringList&, ShutdownDone done) override { done({}); }
    bool hasAudioOutput() override { return true; }
    // A benchmark keeps nothing of the user's desktop awake.
    void keepAwake(lyalbum::platform::Awake, bool, const QString&) override {}

private:
    lyalbum::platform::LinuxDesktop desktop_;
};

inline QString lrcText(const lyalbum::lyrics::LrcList& list) {
    QString text;
    for (int i = 0; i < list.size(); ++i)
        text += list.entry(i) + QStringLiteral("\r\n");
    return text;
}

} // namespace lyalbum::bench
