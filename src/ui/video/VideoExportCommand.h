#pragma once
// 导出视频: the working set, in its order, as one MP4 (core/video/VideoExport.h). Asks how and
// where, confirms that a password album's video is not protected, and makes the video on a worker
// behind a progress window with 取消; the toolbar's album commands wait meanwhile.

#include "core/tasks/BackgroundTask.h"
#include "core/video/VideoExport.h"

#include "ui/common/WindowServices.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class FrmJD;
class Prompts;

struct VideoExportParts {
    QWidget& window;
    workset::WorkingSet& set;
    shell::AppContext& context;
    Prompts& prompts;
    BusyState& busy;
    const ProgramState& state;
};

class VideoExportCommand : public QObject {
    Q_OBJECT
public:
    explicit VideoExportCommand(const VideoExportParts& parts, QObject* parent = nullptr);
    ~VideoExportCommand() override;

    // Whether there is anything to export (the menu entry is greyed otherwise).
    bool available() const;
    // The menu's command: the questions, then the work.
    void exportVideo();
    // The same with the questions answered (tests, the command line's own choices).
    void exportTo(const QString& target, const video::VideoSettings& settings);

    bool running() const { return work_.busy(); }
    // Waits for the video being made and delivers its answer (tests).
    void settle() { work_.wait(); }
    // Stops a video being made; nothing of it stays (the program's end).
    void stop() { work_.requestStop(); }

Q_SIGNALS:
    // The video was made (true) or not; nothing is said for a stop by the program's end.
    void finished(bool made);

private:
    std::vector<video::VideoItem> items() const;
    // The work on the items taken when the questions were asked (the keys copied then).
    void start(std::vector<video::VideoItem> items, const QString& target,
               const video::VideoSettings& settings);
    bool fromPasswordAlbum(const std::vector<video::VideoItem>& items) const;
    video::VideoSettings storedSettings() const;
    void storeSettings(const video::VideoSettings& settings);
    void workDone();

    VideoExportParts parts_;
    QPointer<FrmJD> progress_;
    std::optional<BusyGuard> busy_;
    tasks::BackgroundTask work_;
};

} // namespace lyalbum::ui
