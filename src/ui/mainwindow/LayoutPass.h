#pragma once
// The main window's layout pass as a pure function: from the layout letter and the window's outer
// size to the place of every control. Window placements are in twips, as the window arithmetic is
// written; placements inside a panel are in that panel's pixels. FrmMain applies the result.

#include "ui/common/Design.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace lyalbum::ui {

// The stored value of "Default"/"上次窗口": "A" … "D"; empty or anything else is B.
Layout layoutFromSetting(QStringView value);
QString layoutSetting(Layout layout);

// Where every control goes. Rects named after their control are twips on the window; those
// marked "px" are pixels inside their panel.
struct LayoutPlacement {
    QRect picMM;
    QRect picBack;
    std::array<QRect, 4> cmdUpDown;
    QRect picKLst;
    QRect picKSlt;
    QRect picKShowMe;
    QRect picKShowLrc;
    QRect txtMemo;
    std::array<QRect, 4> layoutButtons; // OpA … OpD
    QRect picRB;
    std::vector<QRect> fillers; // PicHouBu(0), (1), …

    QRect listLst;           // px in PicK_LST
    QRect picMp3;            // px in PicK_LST
    QRect playerBand;        // px in PicK_LST: the band behind the player panel
    QRect picShowMe;         // px in PicK_ShowMe
    QRect cmdLeft;           // px in PicK_SLT
    QRect cmdRight;          // px in PicK_SLT
    int lyricsLineWidth = 0; // px: every lyric line label of PicK_ShowLRC, at x 0

    bool listPanelVisible = true; // PicK_LST with the list and the player panel
    bool stripVisible = false;    // PicK_SLT
    bool reorderVisible = true;   // CmdUpDown
    bool closesTip = true;        // B and D close a visible floating tip
    int welcomeFirstLine = 70;    // y of the welcome panel's first line when the list is empty
};

// The controls as the form places them before the first pass.
LayoutPlacement designPlacement();

// The pass for the window's outer size (twips). A placement with a negative size (a very small
// window) is refused: that control keeps its place in current and later placements see it there.
// Filler pictures never become fewer than current holds.
LayoutPlacement layOut(Layout layout, QSize window, const LayoutPlacement& current);

// A panel's inner size in pixels for its size in twips.
int scalePixels(int twips);

// Whether the controls a pass shows fit a window of that outer size (twips): each whole and
// inside the window, none over another (but the layout buttons over the note box's end), the
// list with rows above the player panel, the strip with a thumbnail between its paging buttons,
// the picture and the note box with room of their own.
bool controlsFit(const LayoutPlacement& placement, QSize window);
// The smallest window (pixels) in which the layout's controls fit; the window never gets smaller.
QSize minimumWindowSize(Layout layout);

} // namespace lyalbum::ui
