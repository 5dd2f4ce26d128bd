#pragma once
// Writing members back out as ordinary files. Member names come from the album, which may come
// from anyone: the file written always lies inside the chosen folder.

#include "AlbumFormat.h"

#include <QStringList>

namespace lyalbum::album {

// The member's name as a file name: ":" becomes "_" as it always has, and so do "/", "\" and
// control characters; "." and ".." and an empty name get a leading "_".
QString safeMemberFileName(QStringView memberName);

// Writes member m (1-based) into folder as its safe name, replacing a file of that name.
// Returns the written file's full path.
// A password album needs its key; a member that fails authentication writes nothing.
Result<QString> extractMember(const QString& albumPath, int ordinal, const QString& folder,
                              const AlbumKey* key = nullptr);
Result<QString> extractMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                              const QString& folder, const AlbumKey* key = nullptr);

struct ExtractAllReport {
    QString folder;             // parent folder & album file name & "/"
    QStringList writtenPaths;   // in member order
    QStringList failedNames;    // members that could not be written, passed over
    bool damagedMember = false; // some member failed authentication: the album is damaged
};

// Writes every member into parentFolder & the album's file name & "/". Two members with the same
// name both survive: the later one gets "(1)", "(2)"… before its extension. Files left from an
// earlier extraction are replaced, so extracting twice gives the same files.
Result<ExtractAllReport> extractAll(const QString& albumPath, const QString& parentFolder,
                                    const AlbumKey* key = nullptr);

} // namespace lyalbum::album
