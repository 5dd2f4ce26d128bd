/*
 * Turns a layout letter and the window's outer size in twips into the place of every control. It
 * starts from a copy of the previous placement, so a refused move (negative size) leaves the old
 * rect in force. layOut places the window-level controls first, then the panels of the chosen
 * layout, then the pixel rects inside the panels from the panel sizes just placed, then the layout
 * buttons along the note box and the toolbar fillers. Later steps read earlier results, so the
 * order matters. controlsFit judges a placement, and minimumWindowSize halves its way to the
 * smallest window where a pass from designPlacement passes controlsFit.
 */
#include "LayoutPass.h"

#include "ui/common/Twips.h"

#include <algorithm>

namespace lyalbum::ui {

namespace {

// A move to a negative size is refused and the control stays where it was.
void place(QRect& control, int left, int top, int width, int height) {
    // A zero width or height is still accepted; only a negative one keeps the old rect.
    if (width < 0 || height < 0)
        return;
    control = QRect(left, top, width, height);
}

// The edge one past the rect (QRect::right() would give left + width − 1), so a control placed at
// right(r) lies flush against r without sharing a column.
int right(const QRect& r) {
    return r.left() + r.width();
}
int bottom(const QRect& r) {
    return r.top() + r.height();
}

// The list panel sits 20 twips under the toolbar and is four reorder buttons wide. Its height is
// what the window leaves after the toolbar, one button row and 550 twips of margins: 9000 − 500 −
// 200 − 400 − 350 = 7550 for a 500-twip toolbar and 400-twip buttons. Too small a window gives a
// negative height, and the panel keeps its place.
void placeListPanel(LayoutPlacement& p, int windowHeight) {
    place(p.picKLst, p.picBack.left(), bottom(p.picBack) + 20, 4 * p.cmdUpDown[0].width(),
          windowHeight - p.picBack.height() - 200 - p.cmdUpDown[0].height() - 350);
}

// Reads picKLst, so it must follow placeListPanel; the strip keeps its own height and takes the
// width right of the list less 77 twips.
void placeStripBesideList(LayoutPlacement& p, int windowWidth) {
    place(p.picKSlt, right(p.picKLst) + 20, p.picKLst.top() + 15, windowWidth - p.picKLst.width() - 77,
          p.picKSlt.height());
}

// Room the panels keep at the smallest window, pixels.
constexpr int kMinListRowsPixels = 60; // about three rows above the player panel
constexpr QSize kMinPicturePixels{160, 120};
constexpr int kMinNotePixels = 100;

// A rect with zero width or height counts as not whole.
bool whole(const QRect& r) {
    return r.width() > 0 && r.height() > 0;
}

// Uses the exclusive edges, so a control that ends exactly on the window's edge is still inside.
bool inside(const QRect& r, QSize window) {
    return r.left() >= 0 && r.top() >= 0 && right(r) <= window.width() && bottom(r) <= window.height();
}

} // namespace

// The comparison is exact and case-sensitive: "a" gives B.
Layout layoutFromSetting(QStringView value) {
    if (value == u"A")
        return Layout::A;
    if (value == u"C")
        return Layout::C;
    if (value == u"D")
        return Layout::D;
    return Layout::B;
}

QString layoutSetting(Layout layout) {
    switch (layout) {
    case Layout::A:
        return QStringLiteral("A");
    case Layout::B:
        return QStringLiteral("B");
    case Layout::C:
        return QStringLiteral("C");
    case Layout::D:
        return QStringLiteral("D");
    }
    // Reached only for a value outside the four enumerators; falls back to B as layoutFromSetting
    // does.
    return QStringLiteral("B");
}

int scalePixels(int twips) {
    return twipsToPixels(twips);
}

// Window rects start at the origin with their design size in twips; the rects inside panels are
// derived from those sizes in pixels, before any pass moves them.
LayoutPlacement designPlacement() {
    using namespace design;
    LayoutPlacement p;
    p.picMM = QRect(QPoint(0, 0), kPicMM);
    p.picBack = QRect(QPoint(0, 0), kPicBack);
    for (QRect& button : p.cmdUpDown)
        button = QRect(QPoint(0, 0), kCmdUpDown);
    p.picKLst = QRect(QPoint(0, 0), kPicKLst);
    p.picKSlt = QRect(QPoint(0, 0), kPicKSlt);
    p.picKShowMe = QRect(QPoint(0, 0), kPicKShowMe);
    p.picKShowLrc = QRect(QPoint(0, 0), kPicKShowLrc);
    p.txtMemo = QRect(QPoint(0, 0), kTxtMemo);
    p.layoutButtons = {QRect(QPoint(0, 0), kOpA), QRect(QPoint(0, 0), kOpOther),
                       QRect(QPoint(0, 0), kOpOther), QRect(QPoint(0, 0), kOpOther)};
    p.picRB = QRect(QPoint(0, 0), kPicRB);
    p.fillers = {QRect(QPoint(0, 0), kPicHouBu)};
    const QSize mp3(scalePixels(kPicMp3.width()), scalePixels(kPicMp3.height()));
    p.picMp3 = QRect(QPoint(0, 0), mp3);
    // The list takes the panel's pixel height less the player panel, and the player band starts at
    // the row where the list ends, so the two fill the panel without overlap.
    p.listLst = QRect(0, 0, scalePixels(kPicKLst.width()), scalePixels(kPicKLst.height()) - mp3.height());
    p.playerBand = QRect(0, p.listLst.height(), scalePixels(kPicKLst.width()), mp3.height());
    p.picShowMe = QRect(0, 0, scalePixels(kPicKShowMe.width()), scalePixels(kPicKShowMe.height()));
    // The paging buttons take the strip's full height; the right one ends exactly at the strip's
    // right edge.
    p.cmdLeft = QRect(0, 0, kPagingButtonPixels, scalePixels(kPicKSlt.height()));
    p.cmdRight = QRect(scalePixels(kPicKSlt.width()) - kPagingButtonPixels, 0, kPagingButtonPixels,
                       scalePixels(kPicKSlt.height()));
    p.lyricsLineWidth = scalePixels(kPicKShowLrc.width());
    return p;
}

LayoutPlacement layOut(Layout layout, QSize window, const LayoutPlacement& current) {
    // Working on a copy of current is what lets a refused place() leave a control where the last
    // pass put it.
    LayoutPlacement p = current;
    const int width = window.width();
    const int height = window.height();

    place(p.picMM, width - p.picMM.width() - 80, 70, p.picMM.width(), p.picMM.height());
    place(p.picBack, 10, 430, p.picBack.width(), p.picBack.height());
    // The reorder buttons' row stands 70 twips above the window's bottom; the others line up at
    // the first one's top, each flush against the one before.
    place(p.cmdUpDown[0], 10, height - p.cmdUpDown[0].height() - 70, p.cmdUpDown[0].width(),
          p.cmdUpDown[0].height());
    for (std::size_t i = 1; i < p.cmdUpDown.size(); ++i)
        place(p.cmdUpDown[i], right(p.cmdUpDown[i - 1]), p.cmdUpDown[0].top(), p.cmdUpDown[i].width(),
              p.cmdUpDown[i].height());

    // Four layout buttons at the first one's width; the note box is made narrower by this so they
    // fit beside it.
    const int fourButtons = 4 * p.layoutButtons[0].width();
    switch (layout) {
    case Layout::A:
        placeListPanel(p, height);
        placeStripBesideList(p, width);
        // In A the picture lies under the strip and matches its width; its height leaves room for
        // the note box plus 78 twips of gaps.
        place(p.picKShowMe, right(p.picKLst) + 15, bottom(p.picKSlt) + 10, p.picKSlt.width(),
              height - p.picKSlt.top() - p.picKSlt.height() - p.txtMemo.height() - 78);
        place(p.txtMemo, p.picKShowMe.left(), bottom(p.picKShowMe) + 10,
              width - p.picKLst.width() - fourButtons - 60, p.txtMemo.height());
        p.listPanelVisible = true;
        p.stripVisible = true;
        p.closesTip = false;
        p.welcomeFirstLine = 25;
        break;
    case Layout::B:
        placeListPanel(p, height);
        place(p.picKShowMe, right(p.picKLst) + 15, p.picKLst.top(), width - p.picKLst.width() - 75,
              height - p.txtMemo.height() - p.picBack.height() - 515);
        place(p.txtMemo, p.picKShowMe.left(), bottom(p.picKShowMe) + 10,
              width - fourButtons - 80 - p.picKLst.width(), p.txtMemo.height());
        p.listPanelVisible = true;
        p.stripVisible = false;
        p.closesTip = true;
        p.welcomeFirstLine = 70;
        break;
    case Layout::C:
        // In C the strip takes the list's place under the toolbar and is one thumbnail high, the
        // pixel count multiplied by twips per pixel.
        place(p.picKSlt, p.picBack.left(), bottom(p.picBack) + 20, width - 60,
              design::kThumbnailPixels * kTwipsPerPixel);
        // The picture's top is taken from the heights of the toolbar and the strip plus 450 twips,
        // not from the strip's bottom.
        place(p.picKShowMe, p.picBack.left(), p.picBack.height() + p.picKSlt.height() + 450,
              p.picKSlt.width(), height - p.txtMemo.height() - p.picBack.height() - p.picKSlt.height() - 508);
        // Here the note box starts right at the picture's bottom, with no gap.
        place(p.txtMemo, p.picKShowMe.left(), bottom(p.picKShowMe), width - fourButtons - 60,
              p.txtMemo.height());
        p.listPanelVisible = false;
        p.stripVisible = true;
        p.closesTip = false;
        p.welcomeFirstLine = 30;
        break;
    case Layout::D:
        // The hidden panels keep sensible places for the layouts that show them again.
        placeListPanel(p, height);
        placeStripBesideList(p, width);
        // In D the picture takes the whole width under the toolbar, less 65 twips.
        place(p.picKShowMe, p.picBack.left(), bottom(p.picBack) + 10, width - 65,
              height - p.picBack.height() - 200 - p.cmdUpDown[0].height() - 310);
        place(p.txtMemo, p.picBack.left(), bottom(p.picKShowMe) + 10, width - fourButtons - 20,
              p.txtMemo.height());
        p.listPanelVisible = false;
        p.stripVisible = false;
        p.closesTip = true;
        p.welcomeFirstLine = 70;
        break;
    }
    // The reorder buttons act on the list; where it is hidden the note box lies over their band.
    p.reorderVisible = p.listPanelVisible;

    // Read after the switch, so these are the list panel's size just placed, or the kept one when
    // the move was refused.
    const int listWidth = scalePixels(p.picKLst.width());
    const int listHeight = scalePixels(p.picKLst.height());
    // Only A and B show the list, so only there is the player panel moved: centred and resting on
    // the list panel's bottom. A 300-pixel list and a 240-pixel player panel give x = (300 − 240)
    // / 2 = 30.
    if (layout == Layout::A || layout == Layout::B)
        place(p.picMp3, (listWidth - p.picMp3.width()) / 2, listHeight - p.picMp3.height(), p.picMp3.width(),
              p.picMp3.height());
    // Only layouts that show the strip rebuild its paging buttons; in the others they keep their
    // last place.
    if (layout == Layout::A || layout == Layout::C) {
        const int stripWidth = scalePixels(p.picKSlt.width());
        const int stripHeight = scalePixels(p.picKSlt.height());
        place(p.cmdLeft, 0, 0, design::kPagingButtonPixels, stripHeight);
        place(p.cmdRight, stripWidth - design::kPagingButtonPixels, 0, p.cmdLeft.width(), p.cmdLeft.height());
    }
    place(p.picShowMe, 0, 0, scalePixels(p.picKShowMe.width()), scalePixels(p.picKShowMe.height()));
    place(p.listLst, 0, 0, listWidth, listHeight - p.picMp3.height());
    // The lyrics panel lies over the picture at its place, 30 twips narrower.
    place(p.picKShowLrc, p.picKShowMe.left(), p.picKShowMe.top(), p.picKShowMe.width() - 30,
          p.picKShowMe.height());
    // Follows the player panel's top, which in C and D is wherever it was last put.
    place(p.playerBand, 0, p.picMp3.top(), listWidth, p.picMp3.height());
    p.lyricsLineWidth = scalePixels(p.picKShowLrc.width());

    // The layout buttons stand along the note box and overlap its right end by the grip's width.
    place(p.layoutButtons[0], right(p.txtMemo) - p.picRB.width(), p.txtMemo.top(), p.layoutButtons[0].width(),
          p.txtMemo.height());
    // Each button starts at the previous one's exclusive right edge, all with the first button's
    // width and the note box's top and height.
    for (std::size_t i = 1; i < p.layoutButtons.size(); ++i)
        place(p.layoutButtons[i], right(p.layoutButtons[i - 1]), p.txtMemo.top(), p.layoutButtons[0].width(),
              p.txtMemo.height());
    // The grip follows the fourth button and keeps its own size.
    place(p.picRB, right(p.layoutButtons[3]), p.txtMemo.top(), p.picRB.width(), p.picRB.height());

    // Fillers continue the toolbar until one passes the window's right edge; there is always at
    // least one copy beside the first, and the count never shrinks.
    const QSize filler = p.fillers.empty() ? design::kPicHouBu : p.fillers.front().size();
    // The count before clearing, so the padding below can restore it.
    const std::size_t had = p.fillers.size();
    p.fillers.clear();
    // The first filler starts at the toolbar's right edge, on its row.
    p.fillers.push_back(QRect(QPoint(right(p.picBack), p.picBack.top()), filler));
    // A do-while, so a second filler is always added; it stops once a filler ends past the width.
    // A toolbar ending at 6010, 1000-twip fillers and a 9000-twip window give fillers at 6010,
    // 7010 and 8010, the last ending at 9010.
    do {
        const QRect& before = p.fillers.back();
        p.fillers.push_back(QRect(QPoint(right(before), before.top()), filler));
    } while (right(p.fillers.back()) <= width);
    // Pads back to the earlier count, so a narrower window never removes fillers.
    while (p.fillers.size() < had) {
        const QRect& before = p.fillers.back();
        p.fillers.push_back(QRect(QPoint(right(before), before.top()), filler));
    }
    return p;
}

bool controlsFit(const LayoutPlacement& p, QSize window) {
    // The controls every layout shows; the lyrics panel and the fillers are not checked.
    std::vector<QRect> shown = {p.picMM, p.picBack, p.picKShowMe, p.txtMemo, p.picRB};
    shown.insert(shown.end(), p.layoutButtons.begin(), p.layoutButtons.end());
    if (p.listPanelVisible) {
        shown.push_back(p.picKLst);
        shown.insert(shown.end(), p.cmdUpDown.begin(), p.cmdUpDown.end());
    }
    if (p.stripVisible)
        shown.push_back(p.picKSlt);
    // Each pair is tested once; any control not whole, outside the window or over another fails
    // the whole placement.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!whole(shown[i]) || !inside(shown[i], window))
            return false;
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            // The note box comes before the layout buttons in shown, so the one allowed overlap is
            // met with it as i.
            const bool noteAndFirstButton = shown[i] == p.txtMemo && shown[j] == p.layoutButtons[0];
            if (!noteAndFirstButton && shown[i].intersects(shown[j]))
                return false;
        }
    }
    // The list must hold the player panel and at least 60 pixels of rows.
    if (p.listPanelVisible && scalePixels(p.picKLst.height()) < p.picMp3.height() + kMinListRowsPixels)
        return false;
    // The strip needs room for both paging buttons and one thumbnail between them.
    if (p.stripVisible &&
        scalePixels(p.picKSlt.width()) < 2 * design::kPagingButtonPixels + design::kThumbnailPixels)
        return false;
    // The picture panel must be at least 160 × 120 pixels.
    if (scalePixels(p.picKShowMe.width()) < kMinPicturePixels.width() ||
        scalePixels(p.picKShowMe.height()) < kMinPicturePixels.height())
        return false;
    // The note box's own part, left of the layout button that lies over its end.
    if (scalePixels(p.layoutButtons[0].left() - p.txtMemo.left()) < kMinNotePixels)
        return false;
    return true;
}

QSize minimumWindowSize(Layout layout) {
    const LayoutPlacement design = designPlacement();
    const auto fits = [&](int width, int height) {
        // The searches count in pixels; the window is given to the pass in twips.
        const QSize window(width * kTwipsPerPixel, height * kTwipsPerPixel);
        // Each trial lays out from the design placement, so the result does not depend on the
        // window's current places.
        return controlsFit(layOut(layout, window, design), window);
    };
    // Widths and heights are placed apart, and a larger window never fits less: the narrowest
    // width that fits a tall window, then the lowest height at that width, each by halving.
    constexpr int kLarge = 8192;
    // Gives the smallest value in [low, high] for which fitsAt holds, assuming it holds for every
    // larger value. high is returned untested when nothing below it fits. From 1 to 8192 the first
    // try is 4096.
    const auto least = [](int low, int high, const auto& fitsAt) {
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (fitsAt(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // The width is searched against an 8192-pixel height, then the height at that width.
    const int width = least(1, kLarge, [&](int w) { return fits(w, kLarge); });
    const int height = least(1, kLarge, [&](int h) { return fits(width, h); });
    return {width, height};
}

} // namespace lyalbum::ui
