#pragma once
// The few things the main window lends to the parts that work in it. Each part is handed the ones
// it uses, never the window itself, so that what a part can change is visible in its constructor.

#include <QString>

namespace lyalbum::ui {

// The window is busy while a long command runs (an album is made, opened, extracted): the
// toolbar, list clicks and drops wait until it is done.
class BusyState {
public:
    bool isBusy() const { return busy_; }

private:
    friend class BusyGuard;
    bool busy_ = false;
};

// Marks the window busy for its lifetime; nested guards leave it busy until the outermost ends.
class BusyGuard {
public:
    explicit BusyGuard(BusyState& state) : state_(state), wasBusy_(state.busy_) { state_.busy_ = true; }
    ~BusyGuard() { state_.busy_ = wasBusy_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    BusyState& state_;
    bool wasBusy_;
};

inline const QString kProgramTitle = QStringLiteral("岚影音乐电子相册");

// The title band across the top of the window.
class WindowTitle {
public:
    virtual ~WindowTitle() = default;
    virtual void showTitle(const QString& title) = 0;
};

// The floating tips beside the window.
class FloatTips {
public:
    virtual ~FloatTips() = default;
    // Shows the bubble unless zoom, an automatic song change or a hidden window stands in the
    // way, or the user switched this hint off.
    virtual void showFloatTip(const QString& title, const QString& text, const QString& key) = 0;
    virtual bool floatTipShown() const = 0;
    virtual void hideFloatTip() = 0;
};

// The information panels the window draws into the picture area for items that are not photos.
class InfoPanels {
public:
    virtual ~InfoPanels() = default;
    virtual void showMusicPanel(int firstLineY) = 0;
    virtual void showFilePanel(int firstLineY) = 0;
    // The selected photo cannot be shown: its row text and why, instead of a blank picture.
    virtual void showUnshownPhotoPanel(int firstLineY, const QString& reason) = 0;
};

// The toolbar's highlight frame, which also marks the slideshow command while it runs.
class ToolbarHighlight {
public:
    virtual ~ToolbarHighlight() = default;
    // Dark over the slideshow command while it runs; light and hidden when it stops.
    virtual void showSlideshowHighlight(bool running) = 0;
    // The pointer left the toolbar.
    virtual void hideToolbarHighlight() = 0;
};

// What the whole program is doing now.
class ProgramState {
public:
    virtual ~ProgramState() = default;
    // Start-up has finished: the list's Click shows items from now on.
    virtual bool startupComplete() const = 0;
    virtual bool musicPlaying() const = 0;
    virtual bool slideshowRunning() const = 0;
    // The program is ending: prompts still open simply go with the windows.
    virtual bool exiting() const = 0;
};

} // namespace lyalbum::ui
