#pragma once
// The main window's design: its layout letters and the design sizes of its controls. Shared with
// the panels and widgets that take their size or their behaviour from the layout.

#include <QSize>

namespace lyalbum::ui {

// A: list left, thumbnails top right, picture under them. B: list left, picture right (the
// default). C: thumbnails across the top, picture under them. D: picture only.
enum class Layout { A, B, C, D };

// Design sizes, twips. The pictures' pixel sizes set those of the pictures.
namespace design {
inline constexpr QSize kWindow{11295, 8805};
inline constexpr QSize kPicBack{11265, 750};
inline constexpr QSize kPicHouBu{2880, 750};
inline constexpr QSize kPicMM{885, 285};
inline constexpr QSize kPicIcon{285, 300};
inline constexpr QSize kPicKLst{2775, 7095};
inline constexpr QSize kPicMp3{2655, 1215};
inline constexpr QSize kPicKSlt{8295, 1455};
inline constexpr QSize kPicKShowMe{3015, 2055};
inline constexpr QSize kPicKShowLrc{1695, 1815};
inline constexpr QSize kTxtMemo{2535, 255};
inline constexpr QSize kCmdUpDown{675, 270};
inline constexpr QSize kOpA{415, 310};
inline constexpr QSize kOpOther{375, 310};
inline constexpr QSize kPicRB{180, 270};
inline constexpr int kThumbnailPixels = 97; // PicSltA, square
inline constexpr int kPagingButtonPixels = 15;
inline constexpr QSize kFrmTip{2265, 945};
} // namespace design

} // namespace lyalbum::ui
