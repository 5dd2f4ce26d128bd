/*
 * Runs the video export. exportVideo gathers the photo and music items of the working set on the
 * GUI thread and refuses when there are no photos. It warns when a password album is involved,
 * shows FrmVideo with the stored choices, saves those choices and asks for the target file. start
 * then runs video::exportVideo on a background task behind an FrmJD progress window. busy_ holds a
 * BusyGuard from start until workDone. While it is held, both exportVideo and start return at
 * once. The completion callback closes the progress window and reports the outcome. It stays
 * silent while the program is exiting.
 */
#include "VideoExportCommand.h"

#include "FrmVideo.h"

#include "core/album/Keyring.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Prompts.h"
#include "ui/lyrics/FrmLrc.h"
#include "ui/shell/FrmJD.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <stop_token>

namespace lyalbum::ui {

namespace {

// kSection is the settings section for the stored choices. kTitle is the title of the prompts and
// of the file dialog.
constexpr char16_t kSection[] = u"导出视频";
const QString kTitle = QStringLiteral("导出视频");

QString progressCaption(const video::VideoProgress& progress) {
    // A totalFrames of 0 means the frame count is not known yet, so only the song being read is
    // named. Otherwise the caption reads photo number/count, then name, with the song appended
    // when there is one.
    if (progress.totalFrames == 0)
        return QStringLiteral("正在读取音乐：%1").arg(progress.song);
    QString caption = QStringLiteral("照片(%1/%2)：%3")
                          .arg(progress.photoNumber)
                          .arg(progress.photoCount)
                          .arg(progress.photo);
    if (!progress.song.isEmpty())
        caption += QStringLiteral("  音乐：") + progress.song;
    return caption;
}

} // namespace

VideoExportCommand::VideoExportCommand(const VideoExportParts& parts, QObject* parent)
    : QObject(parent), parts_(parts), work_(this, tasks::WorkerLane::LongWork) {}

VideoExportCommand::~VideoExportCommand() {
    // Nothing of a video being made stays when the window goes.
    work_.requestStop();
    // The stop is requested first so that the wait ends at the worker's next stop check rather
    // than after the whole video.
    work_.wait();
}

bool VideoExportCommand::available() const {
    return !parts_.set.isEmpty();
}

std::vector<video::VideoItem> VideoExportCommand::items() const {
    std::vector<video::VideoItem> items;
    const workset::WorkingSet& set = parts_.set;
    // Working set items are numbered from 1 to count inclusive.
    for (int n = 1; n <= set.count(); ++n) {
        const workset::ItemKind kind = set.kind(n);
        // Only photos and music go into the video; every other kind is skipped.
        if (kind != workset::ItemKind::Photo && kind != workset::ItemKind::Music)
            continue;
        video::VideoItem item;
        item.kind =
            kind == workset::ItemKind::Photo ? video::VideoItem::Kind::Photo : video::VideoItem::Kind::Song;
        item.name = set.itemName(n);
        // An album member carries its album path, its ordinal and possibly a key. An item on disk
        // carries only its file path.
        if (const auto member = set.albumReference(n)) {
            item.albumPath = member->albumPath;
            item.ordinal = member->ordinal;
            // The worker reads with its own copy of the key: the keyring may be cleared meanwhile.
            if (const album::AlbumKey* key = parts_.context.keyring().key(member->albumPath))
                item.key = std::make_shared<const album::AlbumKey>(key->clone());
        } else {
            item.path = set.filePath(n);
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool VideoExportCommand::fromPasswordAlbum(const std::vector<video::VideoItem>& items) const {
    // Only items given a key in items() count, so a member whose album has no key in the keyring
    // does not trigger the warning.
    return std::any_of(items.begin(), items.end(),
                       [](const video::VideoItem& item) { return item.key != nullptr; });
}

video::VideoSettings VideoExportCommand::storedSettings() const {
    shell::SettingsFile& settings = parts_.context.settings();
    video::VideoSettings chosen;
    // A missing or different Size leaves the VideoSettings default, and an unrecognised Lyrics
    // text gives Drawn.
    if (settings.read(kSection, u"Size") == u"1280x720")
        chosen.frameSize = QSize(1280, 720);
    const QString lyrics = settings.read(kSection, u"Lyrics");
    chosen.lyrics = lyrics == u"track"  ? video::LyricsChoice::TrackOnly
                    : lyrics == u"none" ? video::LyricsChoice::None
                                        : video::LyricsChoice::Drawn;
    chosen.panZoom = settings.read(kSection, u"PanZoom") == u"1";
    bool read = false;
    const int seconds = settings.read(kSection, u"Seconds").toInt(&read);
    // Seconds is kept only when it parses and lies in the spin box's 2..60 range. For example,
    // "90" or "abc" leaves the default.
    if (read && seconds >= 2 && seconds <= 60)
        chosen.secondsPerPhoto = seconds;
    return chosen;
}

void VideoExportCommand::storeSettings(const video::VideoSettings& chosen) {
    shell::SettingsFile& settings = parts_.context.settings();
    const shell::SettingsFile::Batch batch(settings);
    // These strings are exactly the ones storedSettings recognises when reading them back.
    settings.write(kSection, u"Size",
                   chosen.frameSize == QSize(1280, 720) ? QStringLiteral("1280x720")
                                                        : QStringLiteral("1920x1080"));
    settings.write(kSection, u"Lyrics",
                   chosen.lyrics == video::LyricsChoice::TrackOnly ? QStringLiteral("track")
                   : chosen.lyrics == video::LyricsChoice::None    ? QStringLiteral("none")
                                                                   : QStringLiteral("drawn"));
    settings.write(kSection, u"PanZoom", chosen.panZoom ? QStringLiteral("1") : QStringLiteral("0"));
    settings.write(kSection, u"Seconds", QString::number(chosen.secondsPerPhoto));
}

void VideoExportCommand::exportVideo() {
    // Returns silently while another album command holds the busy state or an export is already
    // running.
    if (parts_.busy.isBusy() || work_.busy())
        return;
    Prompts& prompts = parts_.prompts;
    std::vector<video::VideoItem> chosen = items();
    // At least one photo is required; music alone is refused.
    if (std::none_of(chosen.begin(), chosen.end(), [](const video::VideoItem& item) {
            return item.kind == video::VideoItem::Kind::Photo;
        })) {
        prompts.message(PromptIcon::Exclamation, QStringLiteral("没有照片，无法导出视频。请先放入照片。"),
                        kTitle);
        return;
    }
    // The question is asked only when some item carries a key. Declining ends the command before
    // the dialog opens.
    if (fromPasswordAlbum(chosen) &&
        !prompts.question(
            QStringLiteral("视频不受相册密码的保护，得到视频的人都能观看。\n确定要导出视频吗？"), kTitle))
        return;

    FrmVideo dialog(&parts_.window);
    const video::VideoSettings stored = storedSettings();
    dialog.setChoices(stored);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Passing stored keeps the fields the dialog does not show.
    const video::VideoSettings settings = dialog.choices(stored);
    // The choices are stored as soon as the dialog is accepted, even if the file dialog is
    // cancelled afterwards.
    storeSettings(settings);

    FileDialogRequest request;
    request.title = kTitle;
    request.startFolder = parts_.context.folders().documents();
    request.filters = {{QStringLiteral("MP4 视频"), QStringLiteral("*.mp4")}};
    request.defaultSuffix = QStringLiteral("mp4");
    QString target = prompts.saveFile(request);
    // An empty path means the file dialog was cancelled.
    if (target.isEmpty())
        return;
    // The comparison ignores case. For example, "trip" becomes "trip.mp4", while "a.MP4" stays as
    // it is.
    if (!target.endsWith(u".mp4", Qt::CaseInsensitive))
        target += u".mp4";
    // The items gathered before the questions are used, including the keys copied at that time.
    start(std::move(chosen), target, settings);
}

void VideoExportCommand::exportTo(const QString& target, const video::VideoSettings& settings) {
    // Items are gathered now, and no questions are asked or choices stored. The busy checks in
    // start still apply.
    start(items(), target, settings);
}

void VideoExportCommand::start(std::vector<video::VideoItem> items, const QString& target,
                               const video::VideoSettings& chosen) {
    if (parts_.busy.isBusy() || work_.busy())
        return;
    video::VideoSettings settings = chosen;
    // The look and lyricsLibrary always come from the settings and folders here, replacing
    // whatever the caller passed.
    settings.look = desktopLyricsLook(parts_.context.settings());
    settings.lyricsLibrary = parts_.context.folders().lyricsLibrary();
    // The worker lambda holds the items through this shared const vector, so it never touches the
    // working set itself.
    auto job = std::make_shared<const std::vector<video::VideoItem>>(std::move(items));

    // The guard on parts_.busy makes the toolbar's album commands wait until workDone resets it.
    busy_.emplace(parts_.busy);
    progress_ = new FrmJD(&parts_.window);
    progress_->setCaption(QStringLiteral("正在准备视频..."));
    progress_->setJobName(QStringLiteral("【%1】").arg(QFileInfo(target).fileName()));
    progress_->offerCancel(&parts_.window);
    // Cancel only requests a stop. The worker acts on it before it begins or at its next progress
    // report.
    connect(progress_, &FrmJD::cancelRequested, &work_, &tasks::BackgroundTask::requestStop);
    progress_->showCentred();
    // Each run creates a new progress_, so each connection goes to that run's own window.
    connect(&work_, &tasks::BackgroundTask::progressed, progress_, &FrmJD::step, Qt::UniqueConnection);

    work_.run<Result<void>>(
        [job, settings, target](tasks::TaskControl& control) -> Result<void> {
            // The stop_source carries the task's stop request into the exporter's stop_token. It
            // is set only when control.stopRequested is checked, before the start or inside
            // report.
            std::stop_source stop;
            const auto report = [&control, &stop](const video::VideoProgress& progress) {
                if (control.stopRequested())
                    stop.request_stop();
                // The fraction is 0 while totalFrames is unknown. For example, 150 of 600 frames
                // gives 0.25.
                const double fraction = progress.totalFrames > 0
                                            ? double(progress.doneFrames) / double(progress.totalFrames)
                                            : 0.0;
                control.progress(progressCaption(progress), fraction);
            };
            if (control.stopRequested())
                stop.request_stop();
            return video::exportVideo(*job, settings, target, report, stop.get_token());
        },
        [this, target](Result<void> made) {
            // The scope guard calls workDone on every return path below, including the silent one
            // while exiting.
            const auto done = qScopeGuard([this] { workDone(); });
            if (progress_)
                progress_->close();
            // A stop, whether from cancel or stop(), shows no message, only finished(false).
            if (!made && made.error().kind == ErrorKind::Stopped) {
                Q_EMIT finished(false);
                return;
            }
            // While the program is exiting, neither failure nor success is reported and finished
            // is not emitted.
            if (parts_.state.exiting())
                return;
            if (!made) {
                parts_.prompts.message(PromptIcon::Critical, made.error().message,
                                       QStringLiteral("导出视频失败"));
                Q_EMIT finished(false);
                return;
            }
            parts_.prompts.message(PromptIcon::Information,
                                   QStringLiteral("视频已导出：\n%1").arg(QDir::toNativeSeparators(target)),
                                   kTitle);
            Q_EMIT finished(true);
        });
}

void VideoExportCommand::workDone() {
    // deleteLater defers the deletion to the event loop, and the QPointer turns null once the
    // window is gone. Resetting busy_ lets album commands and a new export start again.
    if (progress_)
        progress_->deleteLater();
    busy_.reset();
}

} // namespace lyalbum::ui
