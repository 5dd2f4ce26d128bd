/*
 * Translates between the settings stored under "歌词窗口" and the lyrics switch's caption and tooltip,
 * decides visibility from a caption, and flips the manual mode while storing it.
 */
#include "FloatingMode.h"

#include "core/shell/SettingsFile.h"

namespace lyalbum::ui {
namespace {

constexpr char16_t kSection[] = u"歌词窗口";

} // namespace

SwitchFace floatingSwitchFace(const shell::SettingsFile& settings) {
    const QString mode = settings.read(kSection, u"显示控制");
    if (mode == u"2A")
        return {QStringLiteral("√"), QStringLiteral("当前：总是显示浮动歌词，单击可更改")};
    if (mode == u"2B")
        return {QStringLiteral("※"), QStringLiteral("当前：总是不显示浮动歌词，单击可更改")};
    if (mode == u"2C")
        return {QStringLiteral("∮"), QStringLiteral("当前：智能显示浮动歌词，单击可更改")};
    // Any 显示控制 value other than 2A, 2B or 2C, an empty one included, means manual mode. There,
    // only a DisFloat of exactly "-" shows the lyrics.
    if (settings.read(kSection, u"DisFloat") == u"-")
        return {QStringLiteral("-"), QStringLiteral("当前：手动显示浮动歌词，单击可更改")};
    return {QStringLiteral("+"), QStringLiteral("当前：手动禁止浮动歌词，单击可更改")};
}

bool isAutomaticFloatingMode(QStringView caption) {
    return caption == u"√" || caption == u"※" || caption == u"∮";
}

bool floatingLyricsShown(QStringView caption, bool songHasLyrics) {
    if (caption == u"√" || caption == u"-")
        return true;
    if (caption == u"∮")
        return songHasLyrics;
    return false;
}

SwitchFace toggleManualFloating(QStringView caption, shell::SettingsFile& settings) {
    // Every caption except "+" becomes "+", so "-" and the automatic captions all turn to "+";
    // only "+" turns to "-". The new caption is stored at once as DisFloat.
    const SwitchFace face = caption != u"+" ? SwitchFace{QStringLiteral("+"), QStringLiteral("显示浮动歌词")}
                                            : SwitchFace{QStringLiteral("-"), QStringLiteral("关闭浮动歌词")};
    settings.write(kSection, u"DisFloat", face.caption);
    return face;
}

} // namespace lyalbum::ui
