/*
 * Gives the details of one album member at a time. When the member asked for was the last one
 * read, and the album file's modification time is unchanged, the kept details come back at once.
 * Otherwise one read is queued on the worker and nothing is returned; when the read lands it
 * replaces the kept member and emits arrived, and the next call for that member hits the kept one.
 */
#include "AlbumSongDetails.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/workset/ItemText.h"

#include <QFileInfo>

#include <memory>

namespace lyalbum::ui {

AlbumSongDetails::AlbumSongDetails(const album::Keyring& keyring, QObject* parent)
    : QObject(parent), keyring_(keyring) {}

std::optional<player::SongDetails> AlbumSongDetails::details(const QString& albumPath, int ordinal,
                                                             const QString& name) {
    const QString memberKey = workset::albumMemberKey(albumPath, ordinal);
    const QDateTime albumTime = QFileInfo(albumPath).lastModified();
    // The modification time catches an album file rewritten since the read: an older time misses
    // and the member is read again.
    if (kept_ && kept_->memberKey == memberKey && kept_->albumTime == albumTime)
        return kept_->details;
    // Asking again while the same member is being read starts no second job.
    if (reading_ == memberKey)
        return std::nullopt;
    reading_ = memberKey;
    // The worker gets values only: a copy of the key, never the keyring.
    std::shared_ptr<const album::AlbumKey> key;
    if (const album::AlbumKey* known = keyring_.key(albumPath))
        key = std::make_shared<const album::AlbumKey>(known->clone());
    jobs_.run<Kept>(
        tasks::PictureJobs::Priority::Shown,
        [albumPath, ordinal, name, key, memberKey, albumTime] {
            Kept read{memberKey, albumTime, {}};
            // A failed read still arrives, with empty details, and is kept and signalled like a
            // good one.
            if (const Result<QByteArray> bytes = album::readMember(albumPath, ordinal, key.get()))
                read.details = player::readSongBytes(bytes.value(), name, player::WithCover);
            return read;
        },
        [this](Kept read) {
            // reading_ is cleared only if it still names this member. A newer request keeps its
            // own mark.
            if (reading_ == read.memberKey)
                reading_.clear();
            const QString arrivedKey = read.memberKey;
            kept_ = std::move(read);
            Q_EMIT arrived(arrivedKey);
        });
    return std::nullopt;
}

} // namespace lyalbum::ui
