#include "DisplayText.h"

#include "core/lyrics/LrcList.h"
#include "core/names/PhotoNames.h"
#include "ui/common/WindowServices.h"

#include <QFileInfo>

namespace lyalbum::ui {

std::optional<FolderTitle> folderTitle(const QString& source) {
    // Cut by hand: the source ends with "/" and the title keeps it, and a source with a single
    // "/" has no folder to name (QFileInfo would name the whole text). Scanning back from the character
    // before the closing "/" to the one before it.
    if (source.size() < 2)
        return std::nullopt;
    const qsizetype previous = source.lastIndexOf(u'/', source.size() - 2);
    if (previous < 0)
        return std::nullopt;
    const QString folder = source.mid(previous + 1);
    return FolderTitle{kProgramTitle + QStringLiteral(" - /") + folder, folder.chopped(1)};
}

QString albumTitle(const QString& albumPath) {
    return kProgramTitle + QStringLiteral(" - ") + QFileInfo(albumPath).fileName();
}

QString noteInvitation(const QString& itemName) {
    return QStringLiteral("在这里为照片(音乐)“") + itemName + QStringLiteral("”添加文字说明吧～～");
}

QString missingFileMessage(const QString& path) {
    return QStringLiteral("照片(音乐)不存在了\r\n") + path;
}

QString missingAlbumMessage(const QString& albumPath) {
    return QStringLiteral("以下相册被移动或者删除了，不存在了\r\n") + albumPath;
}

QString unreadableAlbumMessage(const Error& error) {
    switch (error.kind) {
    case ErrorKind::NotRecognised:
        return QStringLiteral("不认识的文件，类型未识别。");
    case ErrorKind::Damaged:
        return QStringLiteral("不认识的空文件或文件被破坏");
    default:
        return error.message;
    }
}

QString decodeLyricsText(const QByteArray& bytes) {
    // The same reading as the player's lyrics: by mark, else UTF-8, else GB18030.
    return lyrics::decodeLrcBytes(bytes);
}

QStringList lyricsDisplayLines(const QString& text) {
    QStringList lines;
    const QStringList rawLines = text.split(QLatin1Char('\n'));
    for (const QString& raw : rawLines) {
        const QString line = raw.mid(raw.lastIndexOf(u']') + 1).trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString runCopyName(const QString& extractedPath, const QString& runStamp) {
    const QString suffix = QFileInfo(extractedPath).suffix();
    return extractedPath + runStamp + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

bool isPhotoRow(const QString& rowText) {
    return names::isPhotoName(rowText);
}

std::optional<int> nextSlideshowRow(int rowCount, int selectedRow,
                                    const std::function<QString(int row)>& rowText) {
    if (rowCount <= 0)
        return std::nullopt;
    const int start = selectedRow < 0 || selectedRow >= rowCount ? 0 : selectedRow + 1;
    // Every row is looked at once: a list without photos ends the search instead of going round.
    for (int i = 0; i < rowCount; ++i) {
        const int row = (start + i) % rowCount;
        if (isPhotoRow(rowText(row)))
            return row;
    }
    return std::nullopt;
}

} // namespace lyalbum::ui
