/*
 * Builds the floating hint bubble and the helpers that choose its hint, its settings switch and
 * its place. present() maps a key to a TipHint and reads that hint's switch from the settings. It
 * fills the two text lines and converts the main window and screen from pixels to twips, so
 * tipPosition() can clamp the bubble, then converts back to pixels for move(). Timer1 ticks while
 * the bubble is shown and hides it after a fixed count; event() hides it while a modal dialog
 * blocks it and shows it again when unblocked. Dragging the picture moves the bubble, and the link
 * writes the switch.
 */
#include "FloatTip.h"

#include "Design.h"

#include "core/shell/SettingsFile.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"
#include "ui/common/Twips.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

#include <algorithm>

namespace lyalbum::ui {

namespace {

// The settings section that holds every hint's off switch, read by present() and written by
// switchOff().
const QString kDefaultSection = QStringLiteral("Default");
constexpr int kTickMilliseconds = 800;
constexpr int kTicksShown = 15;

// Scales each coordinate by kTwipsPerPixel, so tipPosition() can apply its offsets in the design's
// twips.
QRect toTwips(const QRect& pixels) {
    return {pixels.x() * kTwipsPerPixel, pixels.y() * kTwipsPerPixel, pixels.width() * kTwipsPerPixel,
            pixels.height() * kTwipsPerPixel};
}

QPoint toPixels(QPoint twips) {
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y())};
}

// The bubble picture's pixel size in twips, the size that tipPosition() clamps against.
QSize bubbleTwips() {
    const QSize pixels = pictures::kTipBubbleSize;
    return {pixels.width() * kTwipsPerPixel, pixels.height() * kTwipsPerPixel};
}

} // namespace

// The key is lower-cased first, so "SLT", "slt" and "Slt" all give DropOnThumbnail; the empty key
// gives None, which present() treats as a notice.
TipHint tipHintFromKey(QStringView key) {
    const QString folded = key.toString().toLower();
    if (folded == u"slt")
        return TipHint::DropOnThumbnail;
    if (folded == u"lst")
        return TipHint::DropOnList;
    if (folded == u"slide")
        return TipHint::Slideshow;
    return TipHint::None;
}

QString tipNumber(TipHint hint) {
    switch (hint) {
    case TipHint::DropOnThumbnail:
        return QStringLiteral("提示①");
    case TipHint::DropOnList:
        return QStringLiteral("提示②");
    case TipHint::Slideshow:
        return QStringLiteral("提示③");
    case TipHint::None:
        break;
    }
    return {};
}

QString tipSettingsKey(TipHint hint) {
    switch (hint) {
    case TipHint::DropOnThumbnail:
        return QStringLiteral("NoshowFloatTip_SLT");
    case TipHint::DropOnList:
        return QStringLiteral("NoshowFloatTip_LST");
    case TipHint::Slideshow:
        return QStringLiteral("NoshowFloatTip_SLIDE");
    case TipHint::None:
        break;
    }
    return {};
}

QPoint tipPosition(TipHint hint, const QRect& mainWindow, QSize bubble, const QRect& screen) {
    const int mainRight = mainWindow.left() + mainWindow.width();
    // The hints point at parts of the window, so they stay inside its frame.
    const auto inside = [&](int left, int top) {
        // Clamps the left edge to the range from the window's left to its right minus the bubble's
        // width, and the top likewise; max is applied last, so a bubble larger than the window
        // sits at the window's left or top edge.
        return QPoint{std::max(mainWindow.left(), std::min(left, mainRight - bubble.width())),
                      std::max(mainWindow.top(),
                               std::min(top, mainWindow.top() + mainWindow.height() - bubble.height()))};
    };
    switch (hint) {
    // Example: a window at left 0 and 11295 wide with a 3000-twip bubble gives a left of 11295 −
    // 3000 − 250 = 8045, which is already inside the clamp.
    case TipHint::DropOnThumbnail:
        // At the window's top right, over the thumbnails.
        return inside(mainRight - bubble.width() - 250, mainWindow.top() + 500);
    case TipHint::DropOnList:
        return inside(mainWindow.left() + 1950, mainWindow.top() + 1500);
    // Example: a screen at 0 and 19200 wide asks for 14400, but with that window and a 3000-twip
    // bubble the clamp brings it back to 8295.
    case TipHint::Slideshow:
        // Three quarters across the screen, but never past the window's right edge.
        return inside(screen.left() + static_cast<int>(0.75 * screen.width()), mainWindow.top() + 700);
    case TipHint::None:
        break;
    }
    // None gets the window's top-left corner, unclamped.
    return mainWindow.topLeft();
}

// The key in each request is what present() passes to tipHintFromKey, so "SLT" and "LST" pick
// hints ① and ②.
std::optional<TipRequest> dropTipForLayout(Layout layout) {
    switch (layout) {
    case Layout::A:
    case Layout::C:
        return TipRequest{QStringLiteral("文件拖放:"), QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"),
                          QStringLiteral("SLT")};
    case Layout::B:
        return TipRequest{QStringLiteral("文件拖放:"), QStringLiteral("  拖拉一或多个文件来这里即可快速添加"),
                          QStringLiteral("LST")};
    case Layout::D:
        break;
    }
    return std::nullopt;
}

// Both slideshow requests share the key "SLIDE", so switching off either one switches off the
// other.
TipRequest slideshowTip() {
    return {QStringLiteral("幻灯轮播"), QStringLiteral("  双击相片进入/退出全屏模式！"),
            QStringLiteral("SLIDE")};
}

TipRequest fullScreenTip() {
    return {QStringLiteral("全屏幻灯轮播"), QStringLiteral("  双击返回，单击暂停/轮播"),
            QStringLiteral("SLIDE")};
}

// Owns the ticker made by makeTicker, while the settings object is only referenced and must
// outlive the bubble. The flags make it a frameless tool window, kept on top, that never takes the
// keyboard's focus.
FrmTip::FrmTip(shell::SettingsFile& settings, QWidget* owner, const tasks::TickerFactory& makeTicker)
    : QWidget(owner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      settings_(settings), timer1_(makeTicker(kTickMilliseconds)) {
    // With these two attributes, showing the bubble leaves the focus and activation with the main
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(pictures::kTipBubbleSize);

    // The bubble's transparent surround vanishes: through the compositor where one runs, and by
    // the window's shape where none does.
    const QImage bubble = pictures::image(pictures::Picture::TipBubble, 1.0);
    // A null picture leaves the window unmasked, as a full rectangle.
    if (!bubble.isNull())
        setMask(QRegion(QBitmap::fromImage(bubble.createAlphaMask(Qt::ThresholdAlphaDither))));

    // The picture covers the whole bubble and, through the event filter, is the handle for
    // dragging it.
    PicTip = new QLabel(this);
    PicTip->setGeometry(rect());
    PicTip->setPixmap(pictures::pixmap(pictures::Picture::TipBubble, devicePixelRatioF()));
    PicTip->installEventFilter(this);

    const QColor darkGrey(64, 64, 64);
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, darkGrey);

    // The title, text, close and link labels are placed relative to the picture's text area; the
    // two text labels let mouse events through to the picture, so a drag started over them still
    // works.
    const QRect text = pictures::kTipTextArea;
    lblA = new QLabel(QStringLiteral("A"), this);
    QFont titleFont = heitiFont(9);
    titleFont.setBold(true);
    lblA->setFont(titleFont);
    lblA->setPalette(grey);
    lblA->setGeometry(text.left() + 2, text.top() + 1, text.width() - 14, 16);
    lblA->setAttribute(Qt::WA_TransparentForMouseEvents);

    LblB = new QLabel(QStringLiteral("B"), this);
    LblB->setFont(heitiFont(8.5));
    LblB->setPalette(grey);
    LblB->setWordWrap(true);
    LblB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblB->setGeometry(text.left() + 2, text.top() + 18, text.width() - 4, 26);
    LblB->setAttribute(Qt::WA_TransparentForMouseEvents);

    lblClose = new ClickableLabel(QStringLiteral("x"), this);
    lblClose->setFont(heitiFont(9));
    lblClose->setPalette(grey);
    lblClose->setToolTip(QStringLiteral("关闭"));
    lblClose->setAlignment(Qt::AlignCenter);
    lblClose->setGeometry(text.right() - 11, text.top(), 12, 14);
    // The close label only hides the bubble; the hint stays switched on for next time.
    connect(lblClose, &ClickableLabel::clicked, this, &QWidget::hide);

    lbl_NoShowAgain = new ClickableLabel(QStringLiteral("不再提示"), this);
    QFont linkFont = heitiFont(7.5);
    linkFont.setUnderline(true);
    lbl_NoShowAgain->setFont(linkFont);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lbl_NoShowAgain->setPalette(blue);
    lbl_NoShowAgain->setToolTip(QStringLiteral("不再提示本条信息"));
    lbl_NoShowAgain->adjustSize();
    lbl_NoShowAgain->move(text.right() - lbl_NoShowAgain->width(), text.bottom() - lbl_NoShowAgain->height());
    // The link is sized by adjustSize() first, so its width and height are known when it is set
    // into the text area's bottom right corner.
    connect(lbl_NoShowAgain, &ClickableLabel::clicked, this, &FrmTip::switchOff);

    // Each tick of Timer1 runs tick(); the ticker runs only between showEvent and hideEvent.
    timer1_->onTick = [this] { tick(); };
}

// LblB gets the text in every case. Only a recognised hint or an empty key touches the title, the
// place and the link, so any other key reuses what the previous call left.
bool FrmTip::present(const QString& title, const QString& text, QStringView key,
                     const QRect& mainWindowPixels, const QRect& screenPixels) {
    setPlainText(*LblB, text);
    const TipHint hint = tipHintFromKey(key);
    if (hint != TipHint::None) {
        // A switched-off hint returns before the title or the place change, leaving the bubble as
        // it was.
        if (settings_.read(kDefaultSection, tipSettingsKey(hint)) == u"Y")
            return false;
        setPlainText(*lblA, tipNumber(hint) + title);
        move(toPixels(tipPosition(hint, toTwips(mainWindowPixels), bubbleTwips(), toTwips(screenPixels))));
        lbl_NoShowAgain->show();
    } else if (key.isEmpty()) {
        // A notice, not a hint: its own title, where hint ① stands, and nothing to switch off.
        setPlainText(*lblA, title);
        placeBeside(mainWindowPixels, screenPixels);
        lbl_NoShowAgain->hide();
    }
    // show() on a bubble that is already visible sends no show event, so the count restarts here
    // to give it its full time again.
    ticks_ = 1;
    // Showing is deferred: waitsForDialog_ lets the WindowUnblocked branch of event() show the
    // bubble later.
    if (QApplication::activeModalWidget()) {
        // Stays on top of everything, so it waits until the dialog is answered.
        waitsForDialog_ = true;
        return true;
    }
    show();
    raise();
    return true;
}

// Always uses hint ①'s position, whatever hint is shown.
void FrmTip::placeBeside(const QRect& mainWindowPixels, const QRect& screenPixels) {
    move(toPixels(tipPosition(TipHint::DropOnThumbnail, toTwips(mainWindowPixels), bubbleTwips(),
                              toTwips(screenPixels))));
}

bool FrmTip::event(QEvent* event) {
    // An always-on-top bubble would cover a modal dialog (a file dialog, the password prompt):
    // it goes while one is open and comes back once it is answered.
    if (event->type() == QEvent::WindowBlocked && isVisible()) {
        // hide() sends the hide event at once, and hideEvent clears waitsForDialog_, so the flag
        // has to be set after hide(), not before it.
        hide();
        waitsForDialog_ = true;
    } else if (event->type() == QEvent::WindowUnblocked && waitsForDialog_) {
        waitsForDialog_ = false;
        show();
        raise();
    }
    return QWidget::event(event);
}

void FrmTip::showEvent(QShowEvent* event) {
    ticks_ = 1;
    timer1_->start();
    QWidget::showEvent(event);
}

void FrmTip::hideEvent(QHideEvent* event) {
    waitsForDialog_ = false; // closed, by its time, its "x" or the window
    timer1_->stop();
    QWidget::hideEvent(event);
}

// Trace: showEvent sets 1; ticks 1 to 15 see 1…15 and raise the count to 16; tick 16 sees 16 > 15,
// hides the bubble and resets the count.
void FrmTip::tick() {
    // A shown bubble closes by itself about 13 seconds after it appeared.
    if (ticks_ > kTicksShown) {
        ticks_ = 1;
        if (isVisible())
            hide();
    }
    ++ticks_;
}

void FrmTip::switchOff() {
    // The first three characters of the title are the hint's number as present() wrote it; a
    // notice's title matches no number, so nothing is written and the bubble only hides.
    const QString number = lblA->text().left(3);
    for (TipHint hint : {TipHint::DropOnThumbnail, TipHint::DropOnList, TipHint::Slideshow}) {
        if (number == tipNumber(hint))
            settings_.write(kDefaultSection, tipSettingsKey(hint), u"Y");
    }
    hide();
}

// Only the picture's mouse events are handled here; everything else goes to QWidget.
bool FrmTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != PicTip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons fall through to QWidget, and no drag starts.
        if (mouse->button() != Qt::LeftButton)
            break;
        // The window system moves the bubble where it can (Wayland allows nothing else).
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        // The fallback drag, used when the window system does not move the bubble: remember the
        // global press point and move by each change from it.
        dragging_ = true;
        dragFrom_ = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Example: pressed at (500,300) and moved to (510,296), the bubble moves by (10,−4),
            // and the new point becomes the base for the next move.
            move(pos() + now - dragFrom_);
            dragFrom_ = now;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any release ends the manual drag; the release itself still passes on.
        dragging_ = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lyalbum::ui
