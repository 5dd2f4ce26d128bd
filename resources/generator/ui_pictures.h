#pragma once
// The main window's pictures. Each painter draws in logical pixels; the caller scales the painter
// for the 2× file. Sizes and names must match src/ui/common/Pictures.h.

class QPainter;

namespace ui_pictures {

inline constexpr int kToolbarWidth = 751;
inline constexpr int kToolbarHeight = 50;
inline constexpr int kFillerWidth = 192;

void paintToolbar(QPainter& p);
void paintToolbarFiller(QPainter& p);
void paintWindowButtons(QPainter& p);
void paintResizeGrip(QPainter& p);
// letter 'A' … 'D'
void paintLayoutButton(QPainter& p, char letter, bool selected);
// 0 to top, 1 up one, 2 down one, 3 to bottom
void paintMoveButton(QPainter& p, int which);
void paintMusicIcon(QPainter& p);
void paintLyricsIcon(QPainter& p);
void paintOtherFileIcon(QPainter& p);
void paintTipBubble(QPainter& p);
void paintAboutScroll(QPainter& p);
// The title band's icon needs its own pixel fitting per scale.
void paintTitleIcon(QPainter& p, int scale);
// The player panel PicMp3, 177 × 81: PicM1 (stopped, paused) or PicM2 (playing).
void paintPlayerFace(QPainter& p, bool playing);

} // namespace ui_pictures
