#pragma once
// The toolbar picture PicBack and the window-button strip PicMM: which zone a point falls in and
// what hovering over a zone shows. Pure, so the boundaries can be checked.

#include <QPoint>
#include <QString>

#include <optional>

namespace lyalbum::ui {

inline constexpr int kToolbarZoneCount = 15;

// Toolbar zones that carry a command; 8 and 10 to 14 carry none.
enum ToolbarZone : int {
    ZoneAddFiles = 0,
    ZoneMakeAlbum = 1,
    ZoneOpenAlbum = 2,
    ZoneClear = 3,
    ZoneExtractAll = 4,
    ZoneExtractSelected = 5,
    ZoneSlideshow = 6,
    ZoneSettings = 7,
    ZoneHelp = 9,
};

// The integer part of x / (width / 15). A point past the right edge gives a zone of 15 or more,
// which carries no command.
int toolbarZone(double x, double toolbarWidth);

// What hovering over a zone shows: the toolbar's tooltip, whether the highlight SP1 is shown, and
// where it moves to (pixels in the toolbar) when it moves.
struct ToolbarHover {
    QString tooltip;
    bool highlightShown = true;
    std::optional<QPoint> highlightAt;
};

// selectedItemName: the item name of the selected item, nothing when no item is selected.
ToolbarHover toolbarHover(int zone, double toolbarWidth, bool slideshowRunning,
                          const std::optional<QString>& selectedItemName);

// While a slideshow runs only the slideshow zone acts on a press.
bool toolbarPressActs(int zone, bool slideshowRunning);

// The window-button strip: left third minimises, middle third switches the window state, right
// third exits. A point exactly on 0.33 or 0.67 of the width belongs to none.
enum class StripZone { None, Minimise, SwitchState, Exit };
StripZone stripZone(double x, double stripWidth);
// "最小化窗口", "切换窗口类型", "退出!"; empty for None.
QString stripTooltip(StripZone zone);

// The title of the exit question: "<<" + the executable's name without its extension + ">>请您确认".
QString exitConfirmTitle(const QString& executablePath);

} // namespace lyalbum::ui
