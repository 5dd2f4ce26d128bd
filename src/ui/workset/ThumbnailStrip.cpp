/*
 * Keeps a vector whose element 0 is a hidden template Canvas, with items 1 … count as Canvases on
 * a row widget lowered beneath the paging buttons. A new thumbnail copies the template's colours
 * and font, has its events filtered by the strip, and goes right of its predecessor. The layout
 * methods only change each thumbnail's x relative to its neighbours. showFirst reparents one
 * reused raised frame onto the chosen thumbnail, so both removal methods take the frame back
 * before any thumbnail is deleted. The event filter turns presses, double-clicks and drops on a
 * thumbnail into signals carrying its index, while the buttons only emit pageRequested with −1 or
 * +1.
 */
#include "ThumbnailStrip.h"

#include "ui/common/Design.h"
#include "ui/common/Fonts.h"
#include "ui/common/PanelLook.h"

#include <QDropEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>

namespace lyalbum::ui {

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicK_SLT"));
    setBackColor(kListPink);
    clear();
    hide();
    CmdLeft = new QPushButton(QStringLiteral("<"), this);
    CmdLeft->setObjectName(QStringLiteral("CmdLeft"));
    CmdRight = new QPushButton(QStringLiteral(">"), this);
    CmdRight->setObjectName(QStringLiteral("CmdRight"));
    CmdLeft->setAccessibleName(QStringLiteral("上一页缩略图"));
    CmdRight->setAccessibleName(QStringLiteral("下一页缩略图"));
    QFont arrows = heitiFont(10);
    arrows.setBold(true);
    for (QPushButton* button : {CmdLeft, CmdRight}) {
        button->setFont(arrows);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        paintBackground(button, kListPink);
        button->setAutoFillBackground(true);
    }
    row_ = new QWidget(this);
    // Lowered so the paging buttons, created before it, stay above every thumbnail.
    row_->lower();
    connect(CmdLeft, &QPushButton::clicked, this, [this] { Q_EMIT pageRequested(-1); });
    connect(CmdRight, &QPushButton::clicked, this, [this] { Q_EMIT pageRequested(+1); });

    auto* pattern = new Canvas(this);
    pattern->setObjectName(QStringLiteral("PicSltA"));
    pattern->setBackColor(Qt::white);
    pattern->clear();
    pattern->resize(design::kThumbnailPixels, design::kThumbnailPixels);
    pattern->hide();
    // The template accepts dropped files; thumbnails are made like it.
    pattern->setAcceptDrops(true);
    // As element 0 it is never an item, which is why count() subtracts one.
    PicSltA.push_back(pattern);
}

int ThumbnailStrip::count() const {
    return int(PicSltA.size()) - 1;
}

Canvas* ThumbnailStrip::thumbnail(int n) const {
    // n = 0 gives nullptr, so the template is never handed out; with four elements only 1 … 3 are
    // valid.
    return n >= 1 && n < int(PicSltA.size()) ? PicSltA[std::size_t(n)] : nullptr;
}

Canvas* ThumbnailStrip::appendThumbnail() {
    const Canvas* pattern = PicSltA.front();
    auto* box = new Canvas(row_);
    box->setObjectName(QStringLiteral("PicSltA"));
    box->setBackColor(pattern->backColor());
    box->setForeColor(pattern->foreColor());
    box->setPrintFont(pattern->printFont());
    box->setAcceptDrops(true);
    // thumbnailSide_ stays 0 until setMeasures runs, so a thumbnail appended earlier has no size.
    box->resize(thumbnailSide_, thumbnailSide_);
    box->clear();
    // Without this filter eventFilter sees nothing, and no press, double-click or drop is reported
    // for the box.
    box->installEventFilter(this);
    PicSltA.push_back(box);
    // count() is now the new box's own index, so it goes gap_ right of the previous box, or at
    // gap_ when it is the first.
    placeAfterPredecessor(count());
    box->show();
    return box;
}

void ThumbnailStrip::removeThumbnails() {
    // The raised look lives on a thumbnail: it must not go with it.
    if (raised_) {
        raised_->setParent(this);
        raised_->hide();
    }
    raisedItem_ = 0;
    Canvas* pattern = PicSltA.front();
    // Moved to x = −its width, outside the strip; its width becomes the strip's height less 10.
    pattern->setGeometry(-pattern->width(), 5, height() - 10, pattern->height());
    PicSltA.resize(1);
    // Deleting the row deletes every thumbnail as its children; the vector was cut back to the
    // template first, so it holds no stale pointers.
    delete row_;
    row_ = new QWidget(this);
    row_->setGeometry(rect());
    row_->lower();
    row_->show();
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event) {
    row_->setGeometry(rect());
    Canvas::resizeEvent(event);
}

void ThumbnailStrip::removeLastThumbnail() {
    if (count() < 1)
        return;
    // The frame needs taking back only when it sits on the thumbnail about to be deleted.
    if (raisedItem_ == count()) {
        // The raised look lives on the thumbnail: it must not go with it.
        if (raised_) {
            raised_->setParent(this);
            raised_->hide();
        }
        raisedItem_ = 0;
    }
    delete PicSltA.back();
    PicSltA.pop_back();
}

void ThumbnailStrip::setMeasures(int gap, int thumbnailSide) {
    gap_ = gap;
    thumbnailSide_ = thumbnailSide;
}

void ThumbnailStrip::placeButtons(const QRect& left, const QRect& right) {
    CmdLeft->setGeometry(left);
    CmdRight->setGeometry(right);
}

void ThumbnailStrip::placeAfterPredecessor(int n) {
    Canvas* box = thumbnail(n);
    const Canvas* before = thumbnail(n - 1);
    // With gap_ 20 and a predecessor at x 20, 100 wide, the box goes to x 140; y is always 0.
    box->move(before ? before->x() + before->width() + gap_ : gap_, 0);
}

void ThumbnailStrip::layOutAfter(int first) {
    if (first <= 1 && thumbnail(1))
        thumbnail(1)->move(gap_, 0);
    for (int i = std::max(first, 2); i <= count(); ++i)
        placeAfterPredecessor(i);
}

void ThumbnailStrip::layOutFromEnd() {
    const int last = count();
    if (!thumbnail(last))
        return;
    // The last thumbnail goes to gap_ and the rest to negative x; with gap_ 10 and width 100 its
    // predecessor lands at −100.
    thumbnail(last)->move(gap_, 0);
    for (int i = last - 1; i >= 1; --i)
        thumbnail(i)->move(thumbnail(i + 1)->x() - thumbnail(i)->width() - gap_, 0);
}

void ThumbnailStrip::showFirst(int n) {
    Canvas* selected = thumbnail(n);
    if (!selected)
        return;
    selected->move(gap_, 0);
    for (int i = n - 1; i >= 1; --i)
        thumbnail(i)->move(thumbnail(i + 1)->x() - thumbnail(i)->width() - gap_, 0);
    for (int i = n + 1; i <= count(); ++i)
        thumbnail(i)->move(thumbnail(i - 1)->x() + thumbnail(i)->width() + gap_, 0);
    // Made once, on first use, and moved between thumbnails afterwards.
    if (!raised_) {
        raised_ = new QFrame(this);
        raised_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        raised_->setLineWidth(2);
        // Clicks pass through the frame to the thumbnail, whose events the strip filters.
        raised_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // As a child the frame moves with the thumbnail, and it would be deleted along with it.
    raised_->setParent(selected);
    raised_->setGeometry(selected->rect());
    raised_->show();
    raisedItem_ = n;
}

void ThumbnailStrip::slide(int direction) {
    for (int i = 1; i <= count(); ++i) {
        Canvas* box = thumbnail(i);
        // With width 100 and x 130, direction +1 gives x 30 and −1 gives x 230; the gap is not
        // added.
        box->move(box->x() + (direction < 0 ? box->width() : -box->width()), box->y());
    }
}

bool ThumbnailStrip::eventFilter(QObject* watched, QEvent* event) {
    // Every move and paint of every thumbnail passes here: only the few events that count look
    // the thumbnail up.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    // The search starts past the template; the index found equals the item number emitted.
    const auto found = std::find(PicSltA.begin() + 1, PicSltA.end(), watched);
    if (found == PicSltA.end())
        return false;
    const int n = int(found - PicSltA.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Q_EMIT thumbnailPressed(n, static_cast<QMouseEvent*>(event)->modifiers());
        // Returning false still lets the thumbnail handle the press itself.
        return false;
    case QEvent::MouseButtonDblClick:
        Q_EMIT thumbnailDoubleClicked(n);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        answerFileDrag(static_cast<QDragMoveEvent*>(event));
        // Returning true keeps the drag event from the thumbnail's own handling.
        return true;
    case QEvent::Drop:
        if (const QStringList files = acceptDroppedFiles(static_cast<QDropEvent*>(event)); !files.isEmpty())
            Q_EMIT filesDropped(n, files);
        return true;
    default:
        return false;
    }
}

} // namespace lyalbum::ui
