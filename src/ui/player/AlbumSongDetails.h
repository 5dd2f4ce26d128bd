#pragma once
// The tags and cover of album songs for the music panel. A member is read whole (tags may sit at
// its end) and decrypted, which takes a while for a large song: it is read on a worker and the
// window goes on meanwhile. The last song read is kept, so showing it again costs nothing.

#include "core/player/SongTags.h"
#include "core/tasks/PictureJobs.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace lyalbum::album {
class Keyring;
}

namespace lyalbum::ui {

class AlbumSongDetails : public QObject {
    Q_OBJECT
public:
    explicit AlbumSongDetails(const album::Keyring& keyring, QObject* parent = nullptr);

    // Member `ordinal` of the album, named `name`, with its cover: at once when it was read last
    // (and the album has not changed since); else nothing, and `arrived` once it is read.
    std::optional<player::SongDetails> details(const QString& albumPath, int ordinal, const QString& name);
    // Waits for a read under way and delivers it (tests).
    void settle() { jobs_.settle(); }

Q_SIGNALS:
    // workset::albumMemberKey of the member whose details are now at hand.
    void arrived(const QString& memberKey);

private:
    struct Kept {
        QString memberKey;
        QDateTime albumTime;
        player::SongDetails details;
    };

    const album::Keyring& keyring_;
    std::optional<Kept> kept_;
    QString reading_; // the member being read, read once however often it is asked for
    tasks::PictureJobs jobs_;
};

} // namespace lyalbum::ui
