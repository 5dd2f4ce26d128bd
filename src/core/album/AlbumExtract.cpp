#include "AlbumExtract.h"

#include "AlbumReader.h"

#include "core/common/SaveFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace lyalbum::album {
namespace {

QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// "name.ext" → "name(1).ext"; a name without an extension gets the suffix at its end.
QString numberedName(const QString& name, int number) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral("(%1)").arg(number);
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

Result<QString> writeMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                            const QString& targetPath, const AlbumKey* key) {
    QFile album(albumPath);
    if (!album.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    QSaveFile target(targetPath);
    if (!openForSave(target))
        return Error{ErrorKind::Io,
                     QStringLiteral("无法写入文件：%1（%2）").arg(targetPath, target.errorString())};
    // Nothing is committed unless every byte arrived and authenticated.
    const auto copied = copyMemberTo(album, index, ordinal, target, key);
    if (!copied)
        return copied.error();
    if (!commitChecked(target))
        return Error{ErrorKind::Io,
                     QStringLiteral("无法写入文件：%1（%2）").arg(targetPath, target.errorString())};
    return targetPath;
}

} // namespace

QString safeMemberFileName(QStringView memberName) {
    QString name = memberName.toString();
    for (QChar& c : name) {
        if (c == u':' || c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name.prepend(u'_');
    return name;
}

Result<QString> extractMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                              const QString& folder, const AlbumKey* key) {
    if (ordinal < 1 || ordinal > index.members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(ordinal)};
    if (index.locked)
        return lockedAlbum();
    const Member& member = index.members[ordinal - 1];
    return writeMember(albumPath, index, ordinal, withSlash(folder) + safeMemberFileName(member.name), key);
}

Result<QString> extractMember(const QString& albumPath, int ordinal, const QString& folder,
                              const AlbumKey* key) {
    auto index = openAlbum(albumPath, key);
    if (!index)
        return index.error();
    return extractMember(albumPath, index.value(), ordinal, folder, key);
}

Result<ExtractAllReport> extractAll(const QString& albumPath, const QString& parentFolder,
                                    const AlbumKey* key) {
    auto index = openAlbum(albumPath, key);
    if (!index)
        return index.error();

    ExtractAllReport report;
    // The folder is named after the album file; when the album itself (or another file) holds that
    // name, as when extracting beside the album, the folder gets "(1)", "(2)"….
    const QString folderBase = withSlash(parentFolder) + safeMemberFileName(QFileInfo(albumPath).fileName());
    QString folder = folderBase;
    for (int n = 1; QFileInfo(folder).exists() && !QFileInfo(folder).isDir(); ++n)
        folder = folderBase + QStringLiteral("(%1)").arg(n);
    if (!QDir().mkpath(folder))
        return Error{ErrorKind::Io, QStringLiteral("无法建立文件夹：") + folder};
    report.folder = folder + u'/';

    // Names are settled first, in member order, so that "(1)" always goes to the later member.
    QSet<QString> used;
    QStringList names;
    for (const Member& member : index->members) {
        const QString base = safeMemberFileName(member.name);
        QString name = base;
        for (int n = 1; used.contains(name); ++n)
            name = numberedName(base, n);
        used.insert(name);
        names.append(name);
    }
    // Members go to separate files: copying (and decrypting) them side by side uses every core.
    const int count = static_cast<int>(index->members.size());
    std::vector<std::optional<Result<QString>>> results(static_cast<size_t>(count));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int m = next++; m < count; m = next++)
            results[static_cast<size_t>(m)] =
                writeMember(albumPath, index.value(), m + 1, report.folder + names[m], key);
    };
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::future<void>> running;
    for (int w = 1; w < std::min(workers, count); ++w)
        running.push_back(std::async(std::launch::async, work));
    work();
    for (auto& worker : running)
        worker.get();

    for (int m = 0; m < count; ++m) {
        const Result<QString>& written = *results[static_cast<size_t>(m)];
        if (written) {
            report.writtenPaths.append(written.value());
        } else {
            report.failedNames.append(index->members[m].name);
            report.damagedMember = report.damagedMember || written.error().kind == ErrorKind::Damaged;
        }
    }
    return report;
}

} // namespace lyalbum::album
