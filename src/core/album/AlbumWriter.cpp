#include "AlbumWriter.h"

#include "AlbumFormat.h"
#include "core/common/FileCopy.h"
#include "core/common/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <future>

namespace lyalbum::album {
namespace {

Error writeFailed(const QString& path, const QString& reason) {
    return {ErrorKind::Io, QStringLiteral("无法写入相册文件：%1（%2）").arg(path, reason)};
}

} // namespace

QByteArray builtInCover() {
    QFile cover(QStringLiteral(":/lyalbum/cover.jpg"));
    if (!cover.open(QIODevice::ReadOnly))
        return {};
    return cover.readAll();
}

Result<AssembleReport> assembleAlbum(const AssembleRequest& request) {
    const QByteArray cover = request.cover.isEmpty() ? builtInCover() : request.cover;
    if (cover.isEmpty())
        return Error{ErrorKind::Io, QStringLiteral("找不到相册封面图片。")};

    const bool protect = request.password && !request.password->isEmpty();
    AlbumKey key = protect ? newAlbumKey() : AlbumKey{};
    const AlbumKey* sealWith = protect ? &key : nullptr;
    // Hashing the password takes a fixed fraction of a second: it runs beside the copying.
    std::future<KeyRecord> wrapped;
    if (protect)
        wrapped = std::async(std::launch::async,
                             [&key, &request] { return wrapKey(key, *request.password, request.kdfLimits); });
    // Whatever happens below, the hashing has finished before key and request go away.
    const auto waitForHashing = qScopeGuard([&wrapped] {
        if (wrapped.valid())
            wrapped.wait();
    });

    // Everything that can be refused is refused before the first byte is written.
    QList<QByteArray> memberLines;
    memberLines.reserve(request.members.size());
    for (qsizetype i = 0; i < request.members.size(); ++i) {
        const MemberSource& member = request.members[i];
        const QFileInfo source(member.sourcePath);
        if (!source.isFile())
            return Error{ErrorKind::InvalidInput,
                         QStringLiteral("找不到要装入相册的文件：") + member.sourcePath};
        const QString name = storableText(member.name);
        auto line =
            encodeMemberLine(i + 1, name, storableText(member.note), static_cast<int>(i + 1), sealWith);
        if (!line)
            return Error{ErrorKind::InvalidInput,
                         QStringLiteral("文件名或文字说明中有相册无法保存的字符：") + member.name};
        memberLines.append(std::move(*line));
    }

    QSaveFile album(request.targetPath);
    if (!openForSave(album))
        return writeFailed(request.targetPath, album.errorString());

    QList<qint64> lengths{cover.size()};
    if (album.write(cover) != cover.size())
        return writeFailed(request.targetPath, album.errorString());

    const int count = static_cast<int>(request.members.size());
    for (int i = 0; i < count; ++i) {
        if (request.progress)
            request.progress(i + 1, count);
        const QString& path = request.members[i].sourcePath;
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            return Error{ErrorKind::Io, QStringLiteral("无法读取文件：") + path};
        if (protect) {
            const auto sealed = encryptBlock(source, source.size(), album, key, i + 1);
            if (!sealed)
                return sealed.error();
            lengths.append(sealed.value());
            continue;
        }
        const qint64 copied = copyToEnd(source, 0, album);
        if (copied < 0)
            return writeFailed(request.targetPath, album.errorString());
        lengths.append(copied);
    }
    if (request.progress)
        request.progress(count + 1, count);

    qint64 listRecordPosition = 1;
    for (qint64 length : lengths)
        listRecordPosition += length;
    const qint64 itemCount = request.itemCount >= 0 ? request.itemCount : count;
    QByteArray keyRecord;
    if (protect) {
        keyRecord = formatKeyRecord(wrapped.get());
        if (!parseKeyRecord(keyRecord))
            return Error{ErrorKind::Io, QStringLiteral("内存不足，无法为相册加密码。")};
    }
    const QByteArray record = buildListRecord(lengths, itemCount, keyRecord, memberLines);
    const QByteArray trailer = buildTrailer(listRecordPosition);
    if (album.write(record) != record.size() || album.write(trailer) != trailer.size())
        return writeFailed(request.targetPath, album.errorString());
    const qint64 size = album.pos();
    if (!commitChecked(album))
        return writeFailed(request.targetPath, album.errorString());
    return AssembleReport{size, count, std::move(key)};
}

} // namespace lyalbum::album
