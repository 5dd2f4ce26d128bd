#pragma once
// The texts and choices of showing an item, as plain functions: the title band and the album
// name proposal, the notes box invitation, lyrics as display lines, the messages of missing or
// broken files, and the slideshow's next photo.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lyalbum::ui {

// A file on disk: the title band names its folder ("岚影音乐电子相册 - /照片/") and the album
// name proposal is that folder's name ("照片"). A source with a single "/" gives nothing.
struct FolderTitle {
    QString title;
    QString albumName;
};
std::optional<FolderTitle> folderTitle(const QString& source);
// An album member: "岚影音乐电子相册 - " and the album file's name.
QString albumTitle(const QString& albumPath);

// The notes box of a disk item without a note.
QString noteInvitation(const QString& itemName);

QString missingFileMessage(const QString& path);
QString missingAlbumMessage(const QString& albumPath);
// What a damaged or foreign album says when one of its members is shown.
QString unreadableAlbumMessage(const Error& error);
inline const QString kOpenFailedMessage = QStringLiteral("打开文件时出错，请稍后重试！");

// A lyrics file as text: by its byte order mark, else UTF-8 when it is valid UTF-8, else GB18030.
QString decodeLyricsText(const QByteArray& bytes);
// The lines shown in the lyrics picture: the text after the last "]" of every line, trimmed,
// empty ones left out.
QStringList lyricsDisplayLines(const QString& text);

// Where a copy of an album member is opened from: path + run stamp + the extension of path
// ("合同.doc" → "合同.doc20121030.091502.doc").
QString runCopyName(const QString& extractedPath, const QString& runStamp);

// Whether a row text names a photo (names::isPhotoName).
bool isPhotoRow(const QString& rowText);
// The row the slideshow shows next: the first photo after selectedRow (−1: none selected),
// wrapping from the last row to the first; nothing when no row holds a photo.
std::optional<int> nextSlideshowRow(int rowCount, int selectedRow,
                                    const std::function<QString(int row)>& rowText);

} // namespace lyalbum::ui
