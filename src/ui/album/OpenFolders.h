#pragma once
// Where the open-file dialogs start and how an album's name is shown in the password prompt.

#include "ui/common/Prompts.h"

#include <QString>

#include <optional>

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::ui {

// The start folder of the album dialog for the stored location (Default / 上次相册目录):
// the desktop's album folder for nothing, "桌面" or an unknown place; the data folder's for
// "我的文档>岚影音乐电子相册"; otherwise the stored drive's (lastDrive, the make dialog's last
// fixed drive) or existing folder's. Ends with "/".
QString albumStartFolder(const QString& storedLocation, const shell::Folders& folders,
                         const QString& lastDrive);

// The album's name in the password prompt: the file name without its folder and without the text
// from its last ".", cut to 20 characters and "..." when longer, then ".alb".
QString albumDisplayName(const QString& albumPath);

// The open-file dialog for albums ("alb") or playlists ("lylst"), any case; nothing for other kinds.
std::optional<FileDialogRequest> openFileRequest(const QString& kind, const QString& startFolder);

} // namespace lyalbum::ui
