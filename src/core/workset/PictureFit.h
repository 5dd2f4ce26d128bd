#pragma once
// Where pictures go inside picture boxes. All sizes and positions are pixels.

#include <QRect>
#include <QSize>

namespace lyalbum::workset {

// The file picture drawer's rule (thumbnails, whose square boxes cut nothing): a portrait picture (taller
// than wide) fills the box's height, any other fills its width; the other side keeps the proportions and is
// centred, so a landscape picture in a box wider than the picture's proportions is cut at top and bottom. A
// picture of no size fills the box. Sizes round half to even; the centring halves the rounded difference,
// truncating toward zero.
QRect filePictureTarget(QSize picture, QSize box);

// Photos from disk in the picture area and in full screen: as large as the box allows while the
// whole picture stays in view (enlarged when smaller), centred; nothing is ever cut. A picture of
// no size fills the box. Rounding and centring as filePictureTarget.
QRect wholePictureTarget(QSize picture, QSize box);

// The fitted drawer's rule for pictures read from an album: never enlarged; a picture larger than
// the box in either direction shrinks, keeping its proportions, until it fits; centred. A picture
// of no size is taken as the box's size.
QRect fittedTarget(QSize picture, QSize box);

} // namespace lyalbum::workset
