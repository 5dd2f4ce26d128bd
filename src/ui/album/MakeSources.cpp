/*
 * Turns the ticked items into the member sources the album writer takes. tickedItems and
 * sourceAlbums read the working set and name the albums to open. MemberFiles::prepare then walks
 * the items in order and asks copyOf for one file each. A disk file that needs no scaling is
 * passed by its own path. Album members and scaled photos are written into a QTemporaryDir, made
 * on first need inside the private folder and removed with the MemberFiles.
 */
#include "MakeSources.h"

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumFormat.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PictureDecode.h"
#include "core/names/PhotoNames.h"
#include "core/shell/PrivateCopies.h"

#include <QDir>

#include <algorithm>

namespace lyalbum::ui::make {

// Items are numbered from 1 to count. An album member fills member and any other item fills
// filePath, so only one of the two is set.
QList<TickedItem> tickedItems(const workset::WorkingSet& set) {
    QList<TickedItem> items;
    for (int n = 1; n <= set.count(); ++n) {
        if (!set.item(n).ticked)
            continue;
        TickedItem item;
        item.number = n;
        item.name = set.itemName(n);
        item.note = set.record(n, workset::Record::Note);
        if (set.isAlbumMember(n))
            item.member = set.albumReference(n);
        else
            item.filePath = set.filePath(n);
        items.append(std::move(item));
    }
    return items;
}

QStringList sourceAlbums(const QList<TickedItem>& items) {
    QStringList albums;
    for (const TickedItem& item : items) {
        if (item.member && !albums.contains(item.member->albumPath))
            albums.append(item.member->albumPath);
    }
    return albums;
}

bool isScaledKind(const QString& name) {
    return album::memberKindOf(name) == album::MemberKind::Photo;
}

// A failed private folder is kept as its error and reported only when a copy first needs the
// folder, so a make that copies nothing never fails on it.
MemberFiles::MemberFiles(Result<QString> privateFolder, const QString& runStamp)
    : privateFolder_(std::move(privateFolder)), runStamp_(runStamp) {}

Result<QString> MemberFiles::ownFolder() {
    if (!folder_) {
        if (!privateFolder_)
            return privateFolder_.error();
        // Made once; QTemporaryDir replaces the XXXXXX of the template with a unique suffix.
        folder_ = std::make_unique<QTemporaryDir>(privateFolder_.value() + u"make_" + runStamp_ + u"_XXXXXX");
    }
    // Checked on every call, so a folder that could not be made keeps failing with its error
    // string.
    if (!folder_->isValid())
        return Error{ErrorKind::Io, QStringLiteral("无法建立临时文件夹：") + folder_->errorString()};
    return folder_->path();
}

Result<QList<album::MemberSource>> MemberFiles::prepare(const QList<TickedItem>& items,
                                                        const OpenedSources& albums,
                                                        const PrepareOptions& options) {
    QList<album::MemberSource> sources;
    sources.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The stop request is asked before each item, so a stop takes effect between items.
        if (options.stopRequested && options.stopRequested())
            return Error{ErrorKind::Stopped, QString()};
        const TickedItem& item = items[i];
        const bool work = item.member || (options.scalePhotos && isScaledKind(item.name));
        // Progress counts from 1 and is reported only for items that are copied or scaled: with
        // scaling off, a disk file never reports.
        if (work && options.progress)
            options.progress(static_cast<int>(i + 1), static_cast<int>(items.size()));
        auto copy = copyOf(item, static_cast<int>(i + 1), albums, options);
        if (!copy)
            return copy.error();
        // A scaled copy's member name comes from names::scaledPhotoName; other items keep their
        // name, and the note passes through unchanged.
        sources.append({copy->path, copy->scaled ? names::scaledPhotoName(item.name) : item.name, item.note});
    }
    return sources;
}

// i is the item's 1-based position, which keeps the scaled file names and extraction subfolders of
// different items apart.
Result<MemberFiles::Copy> MemberFiles::copyOf(const TickedItem& item, int i, const OpenedSources& albums,
                                              const PrepareOptions& options) {
    const bool scale = options.scalePhotos && isScaledKind(item.name);
    // A disk file that is not to be scaled goes in straight from its path, with no copy.
    if (!item.member && !scale)
        return Copy{item.filePath};
    const Result<QString> ownPath = ownFolder();
    if (!ownPath)
        return ownPath.error();
    const QDir own(ownPath.value());

    // A scaled photo keeps the encoding its name promises (a ".bmp" member stays a BMP); formats
    // without a writer here become JPEGs.
    const QByteArray encoding = imaging::encodingForName(item.name);
    const QString scaledPath = own.filePath(
        QStringLiteral("small_%1_%2.%3").arg(runStamp_).arg(i).arg(QString::fromLatin1(encoding)));
    if (!item.member) {
        // Within the maximum already: stored byte for byte, never made worse by encoding it again.
        if (const Result<QSize> size = imaging::readPictureSize(item.filePath);
            size && imaging::withinMaximum(size.value(), options.maxSide))
            return Copy{item.filePath};
        const auto scaled = imaging::scaleAndSave(item.filePath, options.maxSide, {}, scaledPath, encoding);
        if (!scaled.saved) // a "photo" that does not decode goes in as it is, like any other file
            return Copy{item.filePath};
        shell::PrivateCopies::restrictToOwner(scaled.writtenPath);
        return Copy{scaled.writtenPath, true};
    }

    const workset::AlbumReference& member = *item.member;
    const auto found = albums.find(member.albumPath);
    if (found == albums.end())
        return Error{ErrorKind::Io, QStringLiteral("无法读取相册：") + member.albumPath};
    const album::AlbumIndex& index = found->second.index;
    const album::AlbumKey* key = found->second.key ? &*found->second.key : nullptr;
    // A member that already fits, or whose scaling fails, falls through to plain extraction below.
    if (scale) {
        // Scaled straight from memory: the member is never written out in plain.
        const auto bytes = album::readMember(member.albumPath, index, member.ordinal, key);
        if (!bytes)
            return bytes.error();
        const Result<QSize> size = imaging::readPictureSize(bytes.value());
        if (!size || !imaging::withinMaximum(size.value(), options.maxSide)) {
            const auto scaled =
                imaging::scaleAndSaveBytes(bytes.value(), options.maxSide, {}, scaledPath, encoding);
            if (scaled.saved) {
                shell::PrivateCopies::restrictToOwner(scaled.writtenPath);
                return Copy{scaled.writtenPath, true};
            }
        }
    }
    const QString sub = QString::number(i);
    // Each extracted member gets a subfolder named by its position, so members with the same file
    // name do not overwrite each other.
    if (!own.mkpath(sub))
        return Error{ErrorKind::Io, QStringLiteral("无法建立临时文件夹：") + own.path()};
    Result<QString> extracted =
        album::extractMember(member.albumPath, index, member.ordinal, own.filePath(sub), key);
    if (!extracted)
        return extracted.error();
    shell::PrivateCopies::restrictToOwner(extracted.value());
    return Copy{extracted.value()};
}

} // namespace lyalbum::ui::make
