#pragma once
// The main window's own pictures (drawn by resources/generator, compiled in as ":/lyalbum/ui/...").
// Every picture exists at 1× and 2×; the functions pick the one that suits the device pixel ratio
// and return it with that ratio set, so it paints at its logical size and stays crisp on HiDPI.
// Sizes below are logical pixels: 15 twips make one.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

namespace lyalbum::ui::pictures {

enum class Picture {
    // Toolbar PicBack, 751 × 50: 15 equal zones of 751 / 15 px; icons in zones 0–7 and 9, each
    // inside the 41 × 41 highlight square at (zone × 751 / 15 + 7, 5). Zones: 0 add files,
    // 1 make album, 2 open album, 3 clear, 4 extract all, 5 extract selected, 6 slideshow,
    // 7 tools and settings, 9 help; 8 and 10–14 are plain background.
    Toolbar,
    // Filler PicHouBu, 192 × 50: the toolbar's background without icons; tiles with itself and
    // continues the toolbar's right edge. Its middle half (y 12.5 to 37.5) also fills the band of
    // the list panel behind the player panel.
    ToolbarFiller,
    // Window-button strip PicMM, 59 × 19: minimise to tray (left third), switch window state
    // (middle third), exit (right third).
    WindowButtons,
    // Resize grip PicRB, 12 × 18.
    ResizeGrip,
    // Layout option buttons OpA–OpD, 28 × 17 each, unselected and selected.
    LayoutA,
    LayoutB,
    LayoutC,
    LayoutD,
    LayoutASelected,
    LayoutBSelected,
    LayoutCSelected,
    LayoutDSelected,
    // Reorder buttons CmdUpDown(0..3), 45 × 18 each: to top, up one, down one, to bottom.
    MoveTop,
    MoveUp,
    MoveDown,
    MoveBottom,
    // Kind icons PicMusic, PicLrc, PicElse, 48 × 48, transparent surround; painted centred in a
    // 97 × 97 thumbnail they leave room for the caption at the bottom.
    MusicIcon,
    LyricsIcon,
    OtherFileIcon,
    // Tip bubble PicTip, 151 × 63 (FrmTip's 2265 × 945 twips): a rounded light-pink bubble on a
    // fully transparent surround. Text area: kTipTextArea.
    TipBubble,
    // About box scrolling picture PicTu, 180 × 540, for a viewport PicK of kAboutViewportSize.
    AboutScroll,
    // Small icon PicIcon of the title band, 19 × 20, on a transparent surround: draw it as it is
    // (no colour keying: the icon itself holds white).
    TitleIcon,
    // Player panel faces PicM1 (stopped or paused) and PicM2 (playing), 177 × 81; the labels of
    // PlayerPanel lie over their drawn buttons, grooves and words.
    PlayerStopped,
    PlayerPlaying,
};

inline constexpr QSize kToolbarSize{751, 50};
inline constexpr int kToolbarZones = 15;
inline constexpr QSize kToolbarHighlightSize{41, 41};
inline constexpr QSize kToolbarFillerSize{192, 50};
inline constexpr QSize kWindowButtonsSize{59, 19};
inline constexpr QSize kResizeGripSize{12, 18};
inline constexpr QSize kLayoutButtonSize{28, 17};
inline constexpr QSize kMoveButtonSize{45, 18};
inline constexpr QSize kKindIconSize{48, 48};
inline constexpr QSize kTipBubbleSize{151, 63};
// Inside the bubble, the part clear of its border where the labels belong.
inline constexpr QRect kTipTextArea{8, 5, 135, 53};
inline constexpr QSize kAboutScrollSize{180, 540};
inline constexpr QSize kAboutViewportSize{180, 180};
inline constexpr QSize kTitleIconSize{19, 20};
inline constexpr QSize kPlayerFaceSize{177, 81};

// Logical size of a picture.
QSize pictureSize(Picture picture);
// Resource path of the 1× file, e.g. ":/lyalbum/ui/toolbar.png"; the 2× file has "@2x" before
// the suffix.
QString picturePath(Picture picture);

// The picture for a device pixel ratio (≤ 1 gives 1×, anything above gives 2×), with that
// ratio set on the result. A devicePixelRatio of 0 means the application's.
QPixmap pixmap(Picture picture, qreal devicePixelRatio = 0);
QImage image(Picture picture, qreal devicePixelRatio = 0);
// Both scales in one icon; for the layout buttons, the selected picture as the On state.
// A picture named .jpg (the backgrounds): read as a JPEG first, which loads no other image plugin,
// and by its content when it is something else.
QImage readJpegNamed(const QString& path);
// The program's own icon (the window's, the tray's, the about box's), at every size it comes in.
QIcon programIcon();
QIcon icon(Picture picture);
QIcon layoutButtonIcon(char letter); // 'A' … 'D'

} // namespace lyalbum::ui::pictures
