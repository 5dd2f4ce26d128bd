#pragma once
// What a new name for an item or an album member must be: the rename dialog and lyalbum-cli edit
// refuse the same names with the same words.

#include <QString>
#include <QStringView>

namespace lyalbum::album {

// The part of a name that stays: its last four characters (the extension with its dot), or the
// whole name when it is no longer than that, so that an item never changes its kind.
QString fixedNamePart(const QString& name);
// The part the user edits: the name without its fixed part.
QString editableNamePart(const QString& name);

// Why a file name cannot hold these characters ("/" would make it a path, control characters
// break every line-based store), or the empty text when it can.
QString nameCharacterProblem(QStringView name);

// Why an album member named oldName cannot be renamed to newName, or the empty text when it can:
// the part before the fixed part blank, the fixed part changed or gone, a "/" or a control
// character, or a character the album cannot store.
QString memberRenameProblem(const QString& oldName, const QString& newName);

} // namespace lyalbum::album
