// Extracting: every member of a chosen album into a chosen folder, and the selected item into the
// extraction folder. Both belong to OpenExtractCommands.
#include "OpenExtractCommands.h"

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/common/FileCopy.h"
#include "core/common/FileErrors.h"
#include "core/common/SaveFile.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/workset/WorksetView.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::ui {

namespace {

constexpr int kFailedNamesShown = 10;

// Replaces target only with a complete copy: the bytes go to a temporary beside it first.
Result<void> copyFileReplacing(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + source};
    // Copying a file onto itself would leave nothing to copy from.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return {};
    // QSaveFile writes through a link: a link of the target's name is replaced, never followed.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        return Error{ErrorKind::Io, QStringLiteral("无法替换同名的链接：") + target};
    QSaveFile to(target);
    if (!openForSave(to))
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：%1（%2）").arg(target, fileErrorCause(to))};
    const qint64 copied = copyToEnd(from, 0, to);
    if (copied != from.size() || !commitChecked(to))
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：%1（%2）").arg(target, fileErrorCause(to))};
    return {};
}

QString failedNamesText(const QStringList& names) {
    QStringList shown = names.mid(0, kFailedNamesShown);
    if (names.size() > kFailedNamesShown)
        shown.append(QStringLiteral("……"));
    return shown.join(u'\n');
}

} // namespace

void OpenExtractCommands::showExtractError(const Error& error) {
    Prompts& prompts = parts_.prompts;
    switch (error.kind) {
    case ErrorKind::Damaged:
        prompts.message(PromptIcon::Exclamation, QStringLiteral("不认识的空文件或文件被破坏"));
        break;
    case ErrorKind::NotRecognised:
        prompts.message(PromptIcon::Exclamation, album::notRecognisedMessage());
        break;
    default:
        prompts.message(PromptIcon::Critical, error.message, QStringLiteral("出错了"));
        break;
    }
}

void OpenExtractCommands::extractAll() {
    if (parts_.busy.isBusy())
        return;
    const QString albumPath = chooseFile(parts_.context.folders().albums(), QStringLiteral("alb"));
    if (albumPath.isEmpty())
        return;
    // The album is looked at before anything else is asked: a file that is not an album, or the
    // password of one, is settled before the user picks a folder.
    const AlbumAccess access = accessAlbum(albumPath);
    if (access.state == AlbumAccess::State::Unreadable) {
        showExtractError(access.error);
        return;
    }
    if (access.state == AlbumAccess::State::Cancelled)
        return;

    QString folder;
    {
        const BusyGuard busy(parts_.busy);
        folder = parts_.prompts.chooseFolder(QStringLiteral("请选择："));
    }
    if (folder.isEmpty()) {
        parts_.prompts.message(PromptIcon::Exclamation, QStringLiteral("呀，您放弃了这次操作~~"));
        return;
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';

    const QString path = QFileInfo(albumPath).absoluteFilePath();
    auto key = std::make_shared<std::optional<album::AlbumKey>>();
    if (access.key)
        *key = access.key->clone();
    busy_.emplace(parts_.busy);
    work_.run<Result<album::ExtractAllReport>>(
        [path, folder, key](tasks::TaskControl&) {
            return album::extractAll(path, folder, *key ? &**key : nullptr);
        },
        [this, path](Result<album::ExtractAllReport> extracted) {
            busy_.reset();
            if (parts_.state.exiting())
                return;
            if (!extracted) {
                showExtractError(extracted.error());
                return;
            }
            const album::ExtractAllReport& report = extracted.value();
            parts_.prompts.message(
                PromptIcon::Information,
                QStringLiteral("您刚从岚影音乐电子相册\n%1\n中取出了%2幅照片(音乐)，保存位置：\n\n%3")
                    .arg(path, QString::number(report.writtenPaths.size()), report.folder));
            if (!report.failedNames.isEmpty()) {
                const QString why = report.damagedMember ? QStringLiteral("（相册已经损坏）") : QString();
                parts_.prompts.message(PromptIcon::Exclamation,
                                       QStringLiteral("有%1个文件没能取出%2：\n")
                                               .arg(QString::number(report.failedNames.size()), why) +
                                           failedNamesText(report.failedNames));
            }
        });
}

void OpenExtractCommands::copySelected() {
    if (parts_.busy.isBusy())
        return;
    const int row = parts_.worksetView.selectedItem() - 1;
    workset::WorkingSet& set = parts_.set;
    if (row < 0 || row >= set.count()) {
        parts_.prompts.message(PromptIcon::Exclamation, QStringLiteral("还木有照片(音乐)被选中~~"));
        return;
    }
    const shell::Folders& folders = parts_.context.folders();
    folders.makeExtractionFolder();
    const QString folder = folders.extraction();
    const int n = row + 1;
    const QString name = set.itemName(n);

    // The bytes are copied off the window's thread; an album's key is settled here first.
    std::function<Result<void>()> copy;
    if (const auto reference = set.albumReference(n)) {
        const AlbumAccess access = accessAlbum(reference->albumPath);
        if (access.state == AlbumAccess::State::Cancelled)
            return;
        if (access.state == AlbumAccess::State::Unreadable) {
            showExtractError(access.error);
            return;
        }
        auto key = std::make_shared<std::optional<album::AlbumKey>>();
        if (access.key)
            *key = access.key->clone();
        copy = [albumPath = reference->albumPath, ordinal = reference->ordinal, folder,
                key]() -> Result<void> {
            const auto written = album::extractMember(albumPath, ordinal, folder, *key ? &**key : nullptr);
            if (!written)
                return written.error();
            return {};
        };
    } else {
        copy = [source = set.filePath(n), target = QString(folder + name)] {
            return copyFileReplacing(source, target);
        };
    }
    busy_.emplace(parts_.busy);
    work_.run<Result<void>>(
        [copy](tasks::TaskControl&) { return copy(); },
        [this, name, folder](Result<void> copied) {
            busy_.reset();
            if (parts_.state.exiting())
                return;
            // Saying a copy was made when it was not would lose the user's file
            // the moment they rely on it.
            if (!copied) {
                parts_.prompts.message(PromptIcon::Critical, copied.error().message,
                                       QStringLiteral("出错了"));
                return;
            }
            parts_.prompts.message(
                PromptIcon::Information,
                QStringLiteral("已经抽出了照片(音乐)副本：%1，存放于\n%2").arg(name, folder));
        });
}

} // namespace lyalbum::ui
