#pragma once
// The command line as one text: paths separated by blanks, each optionally in double quotes.
// The program's real arguments arrive already split (one path each); this is for a command line
// that arrives as a single line of text.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace lyalbum::shell {

struct NextPath {
    QString path;
    QString rest;
};

// The first path of the text and the text after it. A quoted path ends at the next double quote
// and the character after that quote (normally the separating blank) is skipped; a quote that is
// never closed takes the rest of the text. An unquoted path ends at the first blank after its
// first character. The rest is always shorter than the text, so a loop over it ends.
NextPath takeNextPath(QStringView text);

// The number of ":" in the text (each Windows path holds one); 0 for no command line ("" or "0").
int commandLineAlbumCount(QStringView text);

// The paths named by the text, in order. Exactly one ":" means the whole text is one path, blanks
// included (dropping its surrounding quotes when it ends in one); otherwise the text is split with
// takeNextPath. "" and "0" give nothing; empty paths are left out.
QStringList splitCommandLine(QStringView text);

// Paths ending in ".alb", in any case, are opened as albums; others are added as files.
bool isAlbumPath(QStringView path);

} // namespace lyalbum::shell
