// Files join the working set: through the add-files dialog, one path at a time (drops and the
// command line), and line by line from a playlist.
#include "WorksetView.h"

#include "ThumbnailPainter.h"
#include "ThumbnailStrip.h"

#include "core/imaging/PhotoNames.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace lyalbum::ui {

using workset::ItemKind;
using workset::Record;
using workset::WorkingSet;

namespace {

const QString kLastFolderKey = QStringLiteral("上次目录");
const QString kPendingText = QStringLiteral("点此刷新小图");
constexpr qint64 kEventsEveryMs = 10;
constexpr qsizetype kFilesWithoutEvents = 50;

// The folder of path with its closing "/" and the name after it; nothing without a folder part.
std::optional<std::pair<QString, QString>> splitPath(const QString& path) {
    if (!path.contains(u'/'))
        return std::nullopt;
    const QFileInfo file(path);
    QString folder = file.path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QString name = file.fileName();
    if (const qsizetype nul = name.indexOf(QChar(0)); nul >= 0)
        name.truncate(nul);
    return std::pair{folder, name};
}

} // namespace

QString WorksetView::addThroughDialog(const QString& filter, const QString& startFolder) {
    FileDialogRequest request;
    request.title = QStringLiteral("请选一或者多个照片(音乐)...");
    request.startFolder = startFolder;
    if (request.startFolder.isEmpty())
        request.startFolder = context_.settings().read(u"Default", kLastFolderKey);
    if (request.startFolder.isEmpty())
        request.startFolder = context_.folders().documents();
    if (filter.isEmpty()) {
        // Every kind can be chosen (the file safe takes any file); the supported ones come first.
        const QString supported = QStringLiteral("*.mp3;*.lrc;") + imaging::photoPatterns();
        request.filters = {{QStringLiteral("所有文件(*.*)"), QStringLiteral("*")},
                           {u"支持的音画文件(" + supported + u')', supported}};
        request.selectedFilter = 1;
    } else {
        request.filters = {{QString(), filter}};
    }
    request.multiple = true;
    const QStringList chosen = prompts_.openFiles(request);
    if (chosen.isEmpty())
        return {};
    return addChosenFiles(chosen);
}

QString WorksetView::addChosenFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return {};
    WorkingSet& set = set_;
    if (paths.size() == 1) {
        set.setListClickSuppressed(false);
        const int before = set.count();
        addPath(paths.front());
        if (set.count() > before)
            showItem(before + 1);
        return {};
    }

    const int before = set.count();
    QString folder;
    {
        const BusyGuard busy(busy_);
        const workset::ListClickSuppression quiet(set);
        const shell::SettingsFile::Batch batch(set.settings());
        folder = QFileInfo(paths.front()).absolutePath();
        set.settings().write(u"Default", kLastFolderKey, folder);
        // Thousands of files take a while: the window keeps painting, its timers (the song playing,
        // the lyrics) keep running and thumbnails arriving get drawn. Input waits until the add is
        // done, so nothing can change the set under the loop.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (const QString& path : paths) {
            if (const auto parts = splitPath(path); parts && !parts->second.isEmpty())
                addDialogFile(parts->first, parts->second);
            if (sinceEvents.elapsed() >= kEventsEveryMs) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sinceEvents.restart();
            }
        }
        // Writing the settings and showing the first new photo come next: a turn of the loop first.
        if (paths.size() > kFilesWithoutEvents)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (set.count() > before)
        showItem(before + 1);
    return folder;
}

void WorksetView::addDialogFile(const QString& folder, const QString& name) {
    WorkingSet& set = set_;
    const int t = set.append({QString(), true, folder, set.count()});
    Canvas* box = thumbnail(t);
    set.setRecord(t, Record::Folder, folder);
    const ItemKind kind = workset::kindOf(name);
    const bool deferred = t > 9;
    QSize size(0, 0);
    if (kind == ItemKind::Photo) {
        // The picture of one of the first nine comes from a worker; the row needs only the size.
        size = deferred ? drawFilePicture(folder + name, *box, DrawerMode::Measure)
                        : startFileThumbnail(t, folder + name, name);
    } else {
        box->clear(); // nothing else to measure: not a picture
    }
    set.setLastPictureSize(size);
    if (deferred)
        printCentred(*box, kPendingText, box->height() - 60);
    else
        set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    paintKindIcon(*box, kind);
    set.setRowText(t, workset::rowTextFor(name, size));
    printCentred(*box, name, box->height() - 20);
}

void WorksetView::addPath(const QString& path) {
    const auto parts = splitPath(path);
    if (!parts)
        return;
    const auto& [folder, name] = *parts;
    WorkingSet& set = set_;
    const shell::SettingsFile::Batch batch(set.settings());
    set.settings().write(u"Default", kLastFolderKey, folder);
    const int t = set.append({name, true, folder, set.count()});
    set.setRecord(t, Record::Folder, folder);
    Canvas* box = thumbnail(t);
    const ItemKind kind = workset::kindOf(name);
    QSize size(0, 0);
    if (kind == ItemKind::Photo) {
        size = startFileThumbnail(t, folder + name, name);
        set.setLastPictureSize(size);
    }
    paintKindIcon(*box, kind);
    set.setRowText(t, workset::rowTextFor(name, size));
    set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    printCentred(*box, name, box->height() - 20);
}

void WorksetView::addPlaylistLine(const QString& folder, const QString& name) {
    WorkingSet& set = set_;
    const shell::SettingsFile::Batch batch(set.settings());
    const int t = set.append({QStringLiteral("(音乐)") + name, true, folder, set.count()});
    Canvas* box = thumbnail(t);
    set.setRecord(t, Record::Folder, folder);
    const bool deferred = t > 9;
    // A song is no picture: measuring or drawing it only clears the thumbnail.
    QSize size(0, 0);
    if (workset::kindOf(name) == ItemKind::Photo) {
        size = deferred ? drawFilePicture(folder + name, *box, DrawerMode::Measure)
                        : startFileThumbnail(t, folder + name, name);
    } else {
        box->clear();
    }
    set.setLastPictureSize(size);
    if (deferred)
        printCentred(*box, kPendingText, box->height() - 60);
    else
        set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    printCentred(*box, name, box->height() - 20);
    paintKindIcon(*box, ItemKind::Music);
}

void WorksetView::dropOnList(const QStringList& paths) {
    WorkingSet& set = set_;
    // Files dropped together write the settings file once; an album's opener gets it as it is.
    std::optional<shell::SettingsFile::Batch> batch;
    for (const QString& path : paths) {
        if (path.right(4).toLower() == u".alb") {
            batch.reset();
            Q_EMIT openAlbumRequested(path);
            continue;
        }
        if (!batch)
            batch.emplace(set.settings());
        set.setListClickSuppressed(false);
        addPath(path);
        set.setListClickSuppressed(false);
    }
}

} // namespace lyalbum::ui
