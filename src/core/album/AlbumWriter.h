#pragma once
// Making an album: the cover, the members in order, the list record and the trailer are written
// to a temporary file beside the target, which replaces the target only once it is complete.

#include "AlbumCrypto.h"

#include "core/common/Result.h"

#include <QList>
#include <QString>

#include <functional>

namespace lyalbum::album {

struct MemberSource {
    QString sourcePath; // the file whose bytes become the member
    QString name;       // the member's name (a file name with its extension)
    QString note;
};

struct AssembleRequest {
    QString targetPath;
    QByteArray cover; // empty: the program's own cover picture
    QList<MemberSource> members;
    qint64 itemCount = -1; // the ticked items when the album was made; −1: the number of members
    // Called once for each member i (1-based) of n, in order: before it is copied, or for a password
    // album once it is sealed; then with i = n + 1 before the list record. Always on the calling
    // thread.
    std::function<void(int i, int n)> progress;
    // A password makes an album whose members, names and notes are encrypted; none or an empty
    // one makes a plain album.
    const SecureBytes* password = nullptr;
    KdfLimits kdfLimits = kDefaultKdfLimits;
};

struct AssembleReport {
    qint64 albumSize = 0;
    int memberCount = 0;
    AlbumKey key; // the new album's key when it has a password (for the keyring)
};

// The program's own cover picture, which every album it makes begins with.
QByteArray builtInCover();

// Refuses, before writing anything, a member whose source is missing or whose name or note has
// no GBK form (the message names the file). Grave accents, CR and LF in names and notes are
// stored as blanks. On any failure, and when stopped, the target is left as it was and no
// temporary file remains. stopRequested is asked between members, from any thread: true stops the
// make with ErrorKind::Stopped.
using StopRequest = std::function<bool()>;
Result<AssembleReport> assembleAlbum(const AssembleRequest& request, const StopRequest& stopRequested = {});

} // namespace lyalbum::album
