#include "BatchResize.h"

#include "FrmBeforeHB.h"

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/common/SaveFile.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PhotoNames.h"
#include "core/imaging/PictureDecode.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/shell/FrmJD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <optional>

namespace lyalbum::ui {

namespace {

// Members are read straight into memory, so nothing of a password album reaches the disk in
// plain. Each album's index is read (and unlocked) once per run of the batch.
class AlbumMembers {
public:
    explicit AlbumMembers(const album::Keyring& keyring) : keyring_(keyring) {}

    std::optional<QByteArray> read(const workset::AlbumReference& reference) {
        const album::AlbumKey* key = keyring_.key(reference.albumPath);
        auto [cached, isNew] = indexes_.try_emplace(reference.albumPath);
        if (isNew) {
            Result<album::AlbumIndex> index = album::openAlbum(reference.albumPath, key);
            if (index)
                cached->second = std::move(index.value());
        }
        if (!cached->second)
            return std::nullopt;
        Result<QByteArray> bytes =
            album::readMember(reference.albumPath, *cached->second, reference.ordinal, key);
        if (!bytes)
            return std::nullopt;
        return std::move(bytes.value());
    }

private:
    const album::Keyring& keyring_;
    std::map<QString, std::optional<album::AlbumIndex>> indexes_;
};

// The copy of an item named name: the name without its extension, then ".jpg".
QString targetFor(const QString& folder, const QString& name) {
    return folder + imaging::nameStem(name) + QStringLiteral(".jpg");
}

// The unchanged copy of a photo within the maximum keeps its own name and extension.
QString unchangedTargetFor(const QString& folder, const QString& name) {
    return imaging::nextFreeCopyName(folder + name);
}

// Writes the scaled copy of item n, or an unchanged copy of a photo within the maximum already;
// the path written, or nothing when the item was passed over.
std::optional<QString> resizeItem(const workset::WorkingSet& items, int n, int maxSide, const QString& folder,
                                  AlbumMembers& members) {
    imaging::ScaleResult result;
    if (!items.isAlbumMember(n)) {
        const QString source = items.filePath(n);
        if (!QFileInfo::exists(source))
            return std::nullopt;
        if (const Result<QSize> size = imaging::readPictureSize(source);
            size && imaging::withinMaximum(size.value(), maxSide)) {
            const QString target = unchangedTargetFor(folder, items.itemName(n));
            if (!QFile::copy(source, target))
                return std::nullopt;
            return target;
        }
        result = imaging::scaleAndSave(source, maxSide, targetFor(folder, items.itemName(n)), {});
    } else {
        const std::optional<workset::AlbumReference> reference = items.albumReference(n);
        if (!reference || !QFileInfo::exists(reference->albumPath))
            return std::nullopt;
        const std::optional<QByteArray> bytes = members.read(*reference);
        if (!bytes)
            return std::nullopt;
        // A member's name comes from the album: only its safe form may name a file.
        const QString name = album::safeMemberFileName(items.itemName(n));
        if (const Result<QSize> size = imaging::readPictureSize(*bytes);
            size && imaging::withinMaximum(size.value(), maxSide)) {
            const QString target = unchangedTargetFor(folder, name);
            if (!writeFileAtomically(target, *bytes))
                return std::nullopt;
            return target;
        }
        result = imaging::scaleAndSaveBytes(*bytes, maxSide, targetFor(folder, name), {});
    }
    if (!result.saved)
        return std::nullopt;
    return result.writtenPath;
}

} // namespace

QString batchResizeFolder(const QString& dataFolder, const QString& runStamp, const QString& typedMaximum) {
    return dataFolder + runStamp + u'_' + typedMaximum + QStringLiteral("像素/");
}

BatchResizeReport ChgPicSize(const BatchResizeParts& parts, int maxSide, const QString& typedMaximum) {
    shell::AppContext& context = parts.context;
    const workset::WorkingSet& items = parts.items;
    BatchResizeReport report;

    const QString folder = batchResizeFolder(context.folders().data(), context.runStamp(), typedMaximum);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        parts.prompts.message(PromptIcon::Critical,
                              QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)),
                              QStringLiteral("出错了"));
        return report;
    }
    report.folder = folder;
    report.tickedCount = items.tickedCount();

    FrmJD progress(&parts.window);
    progress.setJobName(QStringLiteral("批量调整尺寸"));
    progress.showCentred();
    // The window repaints between photos; the toolbar must not start a second operation meanwhile.
    std::optional<BusyGuard> busy(std::in_place, parts.busy);

    AlbumMembers members(context.keyring());
    for (int n = 1; n <= items.count(); ++n) {
        if (!items.item(n).ticked || items.kind(n) != workset::ItemKind::Photo)
            continue;
        const int rows = items.count();
        progress.step(QStringLiteral("正在更改照片(%1/%2)...").arg(n).arg(rows), double(n) / rows);
        if (n > items.count()) // the events that just ran may have cleared the list
            break;
        if (std::optional<QString> written = resizeItem(items, n, maxSide, folder, members))
            report.written << *written;
    }

    busy.reset();
    progress.hide();
    parts.prompts.message(PromptIcon::Information,
                          QStringLiteral("您勾选了【%1】张照片中的【%2】张照片尺寸已成功改变，位于：\n%3")
                              .arg(report.tickedCount)
                              .arg(report.written.size())
                              .arg(QDir::toNativeSeparators(folder)),
                          QStringLiteral("完成"));
    return report;
}

void startBatchResize(const BatchResizeParts& parts) {
    auto* dialog = parts.window.findChild<FrmBeforeHB*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new FrmBeforeHB(parts.prompts, &parts.window);
        QObject::connect(dialog, &FrmBeforeHB::startRequested, &parts.window,
                         [parts](int maxSide, const QString& typed) { ChgPicSize(parts, maxSide, typed); });
        // Cancelled (or closed) it starts afresh next time; after a start it keeps its text.
        QObject::connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    }
    dialog->showModally();
}

} // namespace lyalbum::ui
