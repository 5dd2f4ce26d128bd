// The playlist commands of the player: saving the working set's songs as a list, importing a list
// (the one-key list, our own .lylst, m3u and m3u8) off the window's thread in paced batches.

#include "Player.h"

#include "core/player/PlayOrder.h"
#include "core/player/Playlist.h"
#include "core/shell/AppContext.h"
#include "core/tasks/PacedBatches.h"
#include "core/workset/AddablePaths.h"
#include "core/workset/WorkingSet.h"
#include "playback/Playback.h"
#include "ui/album/OpenFolders.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/workset/WorksetView.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace lyalbum::ui {

void Player::savePlaylistThroughDialog() {
    FileDialogRequest request;
    request.title = QStringLiteral("保存文件的路径及文件名...");
    request.startFolder = context_.folders().settings();
    request.filters = {{QStringLiteral("岚影本地音乐清单文件"), QStringLiteral("*.lylst")}};
    const QString chosen = prompts_.saveFile(request);
    if (chosen.isEmpty())
        return;
    const QString path = player::playlistFileFor(chosen);
    const player::SaveOutcome outcome = player::savePlaylist(set_, path);
    if (outcome != player::SaveOutcome::Failed && QFileInfo::exists(path))
        prompts_.message(PromptIcon::Information, QStringLiteral("保存清单成功！！\r\n") + path);
    else
        prompts_.message(PromptIcon::Critical, QStringLiteral("没有保存，下次再试！"));
}

void Player::importOneKeyPlaylist() {
    if (busy_.isBusy())
        return; // another long command (an import, a make) has the working set
    const QString path = player::oneKeyPlaylistPath(context_.folders().settings());
    if (!QFileInfo::exists(path)) {
        prompts_.message(PromptIcon::Information,
                         QStringLiteral("您使用音乐相册的过程中没有播放过任何音乐。\r\n"
                                        "播放清单在本软件音乐播放过程中自动保存。"));
        return;
    }
    const int k = set_.count();
    importPlaylist(path, [this, k](int added) {
        if (added > 0)
            openImported(k, player::isRandomMode(context_.settings()));
    });
}

void Player::openPlaylist() {
    if (busy_.isBusy())
        return;
    const int k = set_.count();
    std::optional<FileDialogRequest> request =
        openFileRequest(QStringLiteral("lylst"), context_.folders().settings());
    // Lists of other players come along too, shown from the start.
    request->filters.append(
        {QStringLiteral("所有播放清单(*.lylst;*.m3u;*.m3u8)"), QStringLiteral("*.lylst;*.m3u;*.m3u8")});
    request->selectedFilter = 1;
    QStringList chosen;
    {
        const BusyGuard busy(busy_);
        chosen = prompts_.openFiles(*request);
    }
    if (chosen.isEmpty())
        return;
    importPlaylist(chosen.constFirst(), [this, k](int added) {
        if (added <= 0)
            return;
        openImported(k, false);
        prompts_.message(PromptIcon::Information, QStringLiteral("导入清单中的【") + QString::number(added) +
                                                      QStringLiteral("】个MP3音乐"));
    });
}

void Player::openImported(int firstNewRow, bool random) {
    int row = firstNewRow;
    if (random) {
        row = player::randomSongRow(set_.rowTexts(), firstNewRow, set_.count() - 1,
                                    *QRandomGenerator::global());
        if (row < 0)
            return;
    }
    worksetView_.selectItem(row + 1);
    playback_.openRow(row);
}

bool Player::importPlaylist(const QString& path, std::function<void(int added)> then) {
    if (importing_.busy())
        return false;
    // The list is read on a worker (a list may name 100,000 songs, each looked for on disk); its
    // lines join the working set here in paced batches, so the window paints and the song plays
    // meanwhile. Toolbar, list clicks and drops wait until the last line.
    struct Importing {
        Importing(BusyState& state, workset::WorkingSet& items)
            : guard(state), quiet(items), batch(items.settings()) {}
        const BusyGuard guard;
        const workset::ListClickSuppression quiet;
        // Every line writes its records: one write of the settings file for the whole list.
        const shell::SettingsFile::Batch batch;
    };
    auto importing = std::make_shared<std::optional<Importing>>();
    importing->emplace(busy_, set_);
    const int before = set_.count();
    // What the list held besides the songs taken, told once the last line is in.
    auto read = std::make_shared<player::PlaylistRead>();
    return importing_.run(
        [this, path, read, room = set_.roomLeft()](tasks::TaskControl& control) {
            tasks::PacedBatches<player::PlaylistEntry> lines(
                control, [this](const player::PlaylistEntry& entry) {
                    worksetView_.addPlaylistLine(entry.folder, entry.name);
                });
            *read = player::readPlaylist(path, room);
            for (player::PlaylistEntry& entry : read->songs) {
                if (control.stopRequested())
                    return;
                lines.add(std::move(entry));
            }
            lines.send();
        },
        [this, importing, before, read, then = std::move(then)] {
            importing->reset();
            const int added = set_.count() - before;
            if (then)
                then(added);
            tellSkippedLines(*read, added);
        });
}

void Player::tellSkippedLines(const player::PlaylistRead& read, int added) {
    QStringList parts;
    if (read.cutShort)
        parts << workset::itemLimitMessage(set_.capacity(), added);
    if (read.skipped > 0)
        parts << QStringLiteral("清单中有%1行不是歌曲，已跳过。").arg(read.skipped);
    if (!read.lineBreakPaths.isEmpty())
        parts << workset::lineBreakMessage(read.lineBreakPaths);
    if (!parts.isEmpty())
        prompts_.message(PromptIcon::Information, parts.join(QStringLiteral("\n\n")));
}

bool Player::importing() const {
    return importing_.busy();
}

void Player::settleImport() {
    importing_.wait();
}

} // namespace lyalbum::ui
