#pragma once
// The lyrics page PicK_ShowLRC laid over the picture area: a lyrics file's text while no song
// plays, and (with the player) the lines of the song playing, lblShowLrc_Top above them.

#include "ui/common/Canvas.h"

#include <QStringList>

#include <vector>

class QLabel;

namespace lyalbum::ui {

class LyricsPage : public Canvas {
    Q_OBJECT
public:
    explicit LyricsPage(QWidget* parent = nullptr);

    // Every line label spans lineWidth pixels from x 0; the first stands 50 pixels down.
    void placeLines(int lineWidth);
    // The text of a lyrics file, lines centred one under the other on background (when any).
    void showText(const QStringList& lines, const QImage& background);

private:
    QLabel* lblShowLrc_Top = nullptr;
    std::vector<QLabel*> lblShowLrc;
};

} // namespace lyalbum::ui
