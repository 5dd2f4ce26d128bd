#include "Toolbar.h"

#include <QFileInfo>

#include <cmath>

namespace lyalbum::ui {

int toolbarZone(double x, double toolbarWidth) {
    if (toolbarWidth <= 0)
        return kToolbarZoneCount;
    // x × 15 / width rather than x / (width / 15): the same number, without the rounding of
    // width / 15 that puts a point on a boundary into the zone before it.
    return static_cast<int>(std::floor(x * kToolbarZoneCount / toolbarWidth));
}

ToolbarHover toolbarHover(int zone, double toolbarWidth, bool slideshowRunning,
                          const std::optional<QString>& selectedItemName) {
    QString tooltip;
    switch (zone) {
    case ZoneAddFiles:
        tooltip = QStringLiteral("选照片(音乐等)放入相册...");
        break;
    case ZoneMakeAlbum:
        tooltip = QStringLiteral("制作(加密)相册！");
        break;
    case ZoneOpenAlbum:
        tooltip = QStringLiteral("打开电子相册...");
        break;
    case ZoneClear:
        tooltip = QStringLiteral("清空所有的照片(音乐等)...");
        break;
    case ZoneExtractAll:
        tooltip = QStringLiteral("从相册中抽出所有照片(音乐等)！");
        break;
    case ZoneExtractSelected:
        tooltip = selectedItemName ? u"抽出照片(音乐等)" + *selectedItemName + u"！"
                                   : QStringLiteral("抽出当前选中的照片(音乐等)！");
        break;
    case ZoneSlideshow:
        tooltip = QStringLiteral("幻灯轮播/停止");
        break;
    case ZoneSettings:
        tooltip = QStringLiteral("工具与个性设置");
        break;
    case ZoneHelp:
        tooltip = QStringLiteral("帮助！");
        break;
    default:
        // No command here: no tooltip, and no highlight unless the slideshow keeps it.
        return {QString(), slideshowRunning, std::nullopt};
    }
    // While a slideshow runs the highlight stays on the slideshow zone and only it explains itself.
    if (slideshowRunning && zone != ZoneSlideshow)
        return {QString(), true, std::nullopt};
    const double zoneWidth = toolbarWidth / kToolbarZoneCount;
    return {tooltip, true, QPoint(static_cast<int>(zone * zoneWidth + 7), 5)};
}

bool toolbarPressActs(int zone, bool slideshowRunning) {
    return !slideshowRunning || zone == ZoneSlideshow;
}

StripZone stripZone(double x, double stripWidth) {
    if (x < 0.33 * stripWidth)
        return StripZone::Minimise;
    if (x > 0.33 * stripWidth && x < 0.67 * stripWidth)
        return StripZone::SwitchState;
    if (x > 0.67 * stripWidth)
        return StripZone::Exit;
    return StripZone::None;
}

QString stripTooltip(StripZone zone) {
    switch (zone) {
    case StripZone::Minimise:
        return QStringLiteral("最小化窗口");
    case StripZone::SwitchState:
        return QStringLiteral("切换窗口类型");
    case StripZone::Exit:
        return QStringLiteral("退出!");
    case StripZone::None:
        break;
    }
    return {};
}

QString exitConfirmTitle(const QString& executablePath) {
    return u"<<" + QFileInfo(executablePath).completeBaseName() + u">>请您确认";
}

} // namespace lyalbum::ui
