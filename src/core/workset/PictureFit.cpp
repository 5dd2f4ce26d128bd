/*
 * Computes target rectangles for three drawing rules, each rounding sizes half to even and
 * centring the space left over.
 */
#include "PictureFit.h"

#include "core/common/VbNumber.h"

namespace lyalbum::workset {

namespace {

int halfOf(double difference) {
    // Rounds before halving; when intDivide yields nothing, the offset is 0.
    return static_cast<int>(intDivide(roundHalfEven(difference), 2).value_or(0));
}

int rounded(double value) {
    return static_cast<int>(roundHalfEven(value));
}

} // namespace

QRect filePictureTarget(QSize picture, QSize box) {
    const int w = picture.width();
    const int h = picture.height();
    const int bw = box.width();
    const int bh = box.height();
    if (w <= 0 || h <= 0)
        return {0, 0, bw, bh};
    // Only a strictly taller picture fits by height; a square one takes the width branch.
    if (h > w) {
        const int th = bh;
        const int tw = rounded(double(th) * w / h);
        // A 600×800 picture in a 300×300 box: th 300, tw 225, x offset halfOf(75).
        return {halfOf(bw - tw), 0, tw, th};
    }
    const int tw = bw;
    const int th = rounded(double(tw) / w * h);
    return {0, halfOf(bh - th), tw, th};
}

QRect wholePictureTarget(QSize picture, QSize box) {
    const int w = picture.width();
    const int h = picture.height();
    const int bw = box.width();
    const int bh = box.height();
    if (w <= 0 || h <= 0)
        return {0, 0, bw, bh};
    // The side that reaches the box first decides; the other keeps the proportions.
    if (double(bw) * h > double(bh) * w) {
        const int tw = rounded(double(bh) * w / h);
        return {halfOf(bw - tw), 0, tw, bh};
    }
    // 1000×500 in 400×400: 400·500 > 400·1000 is false, so the width decides: th 200, y offset
    // halfOf(200).
    const int th = rounded(double(bw) * h / w);
    return {0, halfOf(bh - th), bw, th};
}

QRect fittedTarget(QSize picture, QSize box) {
    const double bw = box.width();
    const double bh = box.height();
    double sw = picture.width();
    double sh = picture.height();
    if (sw <= 0 || sh <= 0) {
        sw = bw;
        sh = bh;
    }
    double dw = sw;
    double dh = sh;
    // Zero marks a side that already fits; only when a side overflows does the larger ratio pick
    // which side is pinned to the box.
    const double kx = sw > bw ? sw / bw : 0;
    const double ky = sh > bh ? sh / bh : 0;
    if (kx != 0 || ky != 0) {
        if (kx > ky) {
            dw = bw;
            dh = sh / sw * bw;
        } else {
            dw = sw / sh * bh;
            dh = bh;
        }
    }
    // A 200×100 picture in a 400×300 box stays 200×100, placed at (100, 100).
    return {rounded((bw - dw) / 2), rounded((bh - dh) / 2), rounded(dw), rounded(dh)};
}

} // namespace lyalbum::workset
