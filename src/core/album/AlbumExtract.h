#pragma once
// Writing members back out as ordinary files. Member names come from the album, which may come
// from anyone: the file written always lies inside the chosen folder.

#include "AlbumFormat.h"

#include <QStringList>

namespace lyalbum::album {

// Longest file name, in UTF-8 bytes, that the usual file systems hold.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// The member's name as a file name that every file system, Windows' included, can hold: ":" becomes
// "_" as it always has, and so do "/", "\", < > " | ? * and control characters, and trailing dots
// and blanks; an empty name and a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without
// an extension) get a leading "_". A name over kMaxFileNameBytes is cut at a character boundary
// before its extension.
QString safeMemberFileName(QStringView memberName);
// The n-th other name for a safe name: "(n)" before the extension, still within the byte limit.
QString numberedFileName(const QString& safeName, int number);
// The file names for members of these names, in order: a name already given (or, when foldCase,
// one that differs from it only by letter case) gets "(1)", "(2)"… The later member gets the suffix.
QStringList extractionNames(const QStringList& memberNames, bool foldCase);
// True when the file system holding folder takes names that differ only by case for one name.
bool foldsCase(const QString& folder);

// Writes member m (1-based) into folder as its safe name, replacing a file of that name. A link
// of that name is replaced itself: the member is never written through it.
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

// Writes every member into parentFolder & the album's file name & "/" (a file or a link of that
// name is passed over: the folder gets "(1)", "(2)"…). Two members with the same
// name both survive: the later one gets "(1)", "(2)"… before its extension. Files left from an
// earlier extraction are replaced, so extracting twice gives the same files.
Result<ExtractAllReport> extractAll(const QString& albumPath, const QString& parentFolder,
                                    const AlbumKey* key = nullptr);

// Removes the temporary files of the extractions under way in this process, and no extraction of
// this process begins another file afterwards. Safe in a signal handler: the program being ended
// leaves no ".lyalbum-PID-N.part" behind, not even one another thread was opening just then. A
// later extraction into the same folder removes those of processes that ended without it.
void removeUnfinishedExtractions();

} // namespace lyalbum::album
