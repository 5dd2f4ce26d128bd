#include "BatchResize.h"

#include "FrmBeforeHB.h"

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/common/SaveFile.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PictureDecode.h"
#include "core/names/PhotoNames.h"
#include "core/shell/AppContext.h"
#include "core/tasks/BackgroundTask.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/shell/FrmJD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lyalbum::ui {

namespace {

// A ticked photo as the worker takes it: the window's items may change while it works.
struct ResizeItem {
    int number = 0;
    QString name;
    QString filePath; // a file on disk; empty for an album member
    std::optional<workset::AlbumReference> member;
};

// Members are read straight into memory, so nothing of a password album reaches the disk in
// plain. Each album's index is read (and unlocked) once per run of the batch.
class AlbumMembers {
public:
    // The keys of the albums the items come from, taken from the keyring beforehand.
    explicit AlbumMembers(std::map<QString, album::AlbumKey> keys) : keys_(std::move(keys)) {}

    std::optional<QByteArray> read(const workset::AlbumReference& reference) {
        const auto known = keys_.find(reference.albumPath);
        const album::AlbumKey* key = known == keys_.end() ? nullptr : &known->second;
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
    std::map<QString, album::AlbumKey> keys_;
    std::map<QString, std::optional<album::AlbumIndex>> indexes_;
};

// The copy of an item named name: the name without its extension, then ".jpg".
QString targetFor(const QString& folder, const QString& name) {
    return folder + names::nameStem(name) + QStringLiteral(".jpg");
}

// The unchanged copy of a photo within the maximum keeps its own name and extension.
QString unchangedTargetFor(const QString& folder, const QString& name) {
    return imaging::nextFreeCopyName(folder + name);
}

// Writes the scaled copy of an item, or an unchanged copy of a photo within the maximum already;
// the path written, or nothing when the item was passed over. Runs on a worker.
std::optional<QString> resizeItem(const ResizeItem& item, int maxSide, const QString& folder,
                                  AlbumMembers& members) {
    imaging::ScaleResult result;
    if (!item.member) {
        const QString& source = item.filePath;
        if (!QFileInfo::exists(source))
            return std::nullopt;
        if (const Result<QSize> size = imaging::readPictureSize(source);
            size && imaging::withinMaximum(size.value(), maxSide)) {
            const QString target = unchangedTargetFor(folder, item.name);
            if (!QFile::copy(source, target))
                return std::nullopt;
            return target;
        }
        result = imaging::scaleAndSave(source, maxSide, targetFor(folder, item.name), {});
    } else {
        const workset::AlbumReference& reference = *item.member;
        if (!QFileInfo::exists(reference.albumPath))
            return std::nullopt;
        const std::optional<QByteArray> bytes = members.read(reference);
        if (!bytes)
            return std::nullopt;
        // A member's name comes from the album: only its safe form may name a file.
        const QString name = album::safeMemberFileName(item.name);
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

void ChgPicSize(const BatchResizeParts& parts, int maxSide, const QString& typedMaximum,
                std::function<void(const BatchResizeReport&)> done) {
    shell::AppContext& context = parts.context;
    const workset::WorkingSet& items = parts.items;
    BatchResizeReport report;

    const QString folder = batchResizeFolder(context.folders().data(), context.runStamp(), typedMaximum);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        parts.prompts.message(PromptIcon::Critical,
                              QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)),
                              QStringLiteral("出错了"));
        if (done)
            done(report);
        return;
    }
    report.folder = folder;
    report.tickedCount = items.tickedCount();

    // The ticked photos and the keys of their albums, taken now: the photos are changed off the
    // window's thread.
    const int rows = items.count();
    QList<ResizeItem> photos;
    std::map<QString, album::AlbumKey> keys;
    for (int n = 1; n <= rows; ++n) {
        if (!items.item(n).ticked || items.kind(n) != workset::ItemKind::Photo)
            continue;
        ResizeItem photo{n, items.itemName(n), {}, std::nullopt};
        if (items.isAlbumMember(n)) {
            photo.member = items.albumReference(n);
            if (!photo.member)
                continue;
            if (const album::AlbumKey* key = context.keyring().key(photo.member->albumPath);
                key && !keys.contains(photo.member->albumPath))
                keys.emplace(photo.member->albumPath, key->clone());
        } else {
            photo.filePath = items.filePath(n);
        }
        photos.append(std::move(photo));
    }
    auto albumKeys = std::make_shared<std::map<QString, album::AlbumKey>>(std::move(keys));

    auto* progress = new FrmJD(&parts.window);
    progress->setJobName(QStringLiteral("批量调整尺寸"));
    progress->showCentred();
    // The toolbar must not start a second operation meanwhile.
    auto busy = std::make_shared<BusyGuard>(parts.busy);
    auto* task = new tasks::BackgroundTask(&parts.window, tasks::WorkerLane::LongWork);
    QObject::connect(task, &tasks::BackgroundTask::progressed, progress, &FrmJD::step);

    task->run<QStringList>(
        [photos, rows, maxSide, folder, albumKeys](tasks::TaskControl& control) {
            AlbumMembers members(std::move(*albumKeys));
            QStringList written;
            for (const ResizeItem& photo : photos) {
                if (control.stopRequested())
                    break;
                control.progress(QStringLiteral("正在更改照片(%1/%2)...").arg(photo.number).arg(rows),
                                 double(photo.number) / rows);
                if (std::optional<QString> path = resizeItem(photo, maxSide, folder, members))
                    written << *path;
            }
            return written;
        },
        [parts, report, progress, busy, task, done](QStringList written) mutable {
            report.written = std::move(written);
            task->deleteLater();
            progress->hide();
            progress->deleteLater();
            busy.reset();
            if (!parts.state.exiting())
                parts.prompts.message(
                    PromptIcon::Information,
                    QStringLiteral("您勾选了【%1】张照片中的【%2】张照片尺寸已成功改变，位于：\n%3")
                        .arg(report.tickedCount)
                        .arg(report.written.size())
                        .arg(QDir::toNativeSeparators(report.folder)),
                    QStringLiteral("完成"));
            if (done)
                done(report);
        });
}

void startBatchResize(const BatchResizeParts& parts) {
    auto* dialog = parts.window.findChild<FrmBeforeHB*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new FrmBeforeHB(parts.prompts, &parts.window);
        QObject::connect(dialog, &FrmBeforeHB::startRequested, &parts.window,
                         [parts](int maxSide, const QString& typed) {
                             if (!parts.busy.isBusy())
                                 ChgPicSize(parts, maxSide, typed);
                         });
        // Cancelled (or closed) it starts afresh next time; after a start it keeps its text.
        QObject::connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    }
    dialog->showModally();
}

} // namespace lyalbum::ui
