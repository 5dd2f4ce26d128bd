/*
 * Picks play-order rows from a list of row texts, a row counting as a song when its text is a song
 * name. Sequential moves walk with firstSong in one direction and wrap past the ends. Random picks
 * first gather the qualifying rows and draw one index with QRandomGenerator::bounded, so each song
 * is equally likely. The random-mode flag lives in the settings file as a Y/N value.
 */
#include "PlayOrder.h"

#include "core/names/SongNames.h"

#include <algorithm>
#include <vector>

namespace lyalbum::player {
namespace {

const QString kSection = QStringLiteral("音乐播放");
const QString kRandomKey = QStringLiteral("随机模式");

bool isSongAt(const QStringList& rows, int row) {
    return row >= 0 && row < rows.size() && isSongRow(rows[row]);
}

// The first song row walking from `from` to `to` (inclusive) in steps of `step`; −1 when none.
int firstSong(const QStringList& rows, int from, int to, int step) {
    // If from lies past to in the walking direction, nothing is visited; otherwise the walk is
    // sure to reach to, which ends the loop.
    if (step > 0 ? from > to : from < to)
        return -1;
    for (int row = from;; row += step) {
        if (isSongAt(rows, row))
            return row;
        if (row == to)
            return -1;
    }
}

} // namespace

bool isSongRow(QStringView rowText) {
    return names::isSongName(rowText);
}

int previousSongRow(const QStringList& rows, int r) {
    const int last = static_cast<int>(rows.size()) - 1;
    if (last < 0)
        return -1;
    // At or before the first row, the walk starts from the last row down.
    if (r <= 0)
        return firstSong(rows, last, 0, -1);
    // min caps an r past the end. Rows [song, folder, song] with r 2: walking 1 down to 0 finds 0.
    int found = firstSong(rows, std::min(r - 1, last), 0, -1);
    if (found < 0)
        found = firstSong(rows, last, r + 1, -1);
    if (found < 0 && isSongAt(rows, r))
        found = r;
    return found;
}

int nextSongRow(const QStringList& rows, int r) {
    const int last = static_cast<int>(rows.size()) - 1;
    if (last < 0)
        return -1;
    // r -1 is not caught here: it walks 0..last, then the wrap walk checks row 0 again.
    if (r >= last || r < -1)
        return firstSong(rows, 0, last, 1);
    int found = firstSong(rows, r + 1, last, 1);
    // The wrap reaches r itself, so a list whose only song is at r replays it.
    if (found < 0)
        found = firstSong(rows, 0, std::max(r, 0), 1);
    return found;
}

int randomSongRow(const QStringList& rows, int from, int to, QRandomGenerator& random) {
    from = std::max(from, 0);
    // A from past to after clamping leaves the loop empty and returns -1.
    to = std::min(to, static_cast<int>(rows.size()) - 1);
    std::vector<int> songs;
    for (int row = from; row <= to; ++row) {
        if (isSongRow(rows[row]))
            songs.push_back(row);
    }
    if (songs.empty())
        return -1;
    return songs[static_cast<size_t>(random.bounded(static_cast<quint32>(songs.size())))];
}

int randomNextSongRow(const QStringList& rows, int r, QRandomGenerator& random) {
    std::vector<int> songs;
    for (int row = 0; row < rows.size(); ++row) {
        if (row != r && isSongRow(rows[row]))
            songs.push_back(row);
    }
    if (songs.empty())
        return isSongAt(rows, r) ? r : -1;
    return songs[static_cast<size_t>(random.bounded(static_cast<quint32>(songs.size())))];
}

bool isRandomMode(const shell::SettingsFile& settings) {
    // Only an exact "Y" means random; any other value means list order.
    return settings.read(kSection, kRandomKey) == u"Y";
}

bool setRandomMode(shell::SettingsFile& settings, bool random) {
    // Passes on whether the settings write succeeded.
    return settings.write(kSection, kRandomKey, random ? u"Y" : u"N");
}

} // namespace lyalbum::player
