#include "FrmLrc.h"

#include "InputBand.h"

#include "core/shell/SettingNumber.h"
#include "core/shell/SettingsFile.h"
#include "platform/SessionPlatform.h"
#include "ui/common/Fonts.h"
#include "ui/common/PlainText.h"
#include "ui/common/Twips.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <limits>

namespace lyalbum::ui {
namespace {

constexpr char16_t kSection[] = u"歌词窗口";
const QColor kDefaultColour1(255, 0, 0);
const QColor kDefaultColour2(255, 0, 255);
const std::array<QColor, 3> kDotColours{QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 128)};
constexpr int kDotSize = 6;

// A dot is round, pixel for pixel.
const QRegion& dotShape() {
    static const QRegion shape(0, 0, kDotSize, kDotSize, QRegion::Ellipse);
    return shape;
}
constexpr double kDotStepTwips = 100;
constexpr double kPi = 3.14;
constexpr double kTopTwips = 550;
constexpr double kTopTwipsAfterSizeChange = 750;

const char* const kHelpTexts[] = {
    "同步显示歌词(后缀为 lrc )，怎么办？",      "把[歌词文件]与[同名歌曲]放在同一个目录中",
    "或统一在“我的文档下”的《岚影歌词库》中",   "如：happySong.flac 与 happySong.lrc",
    "这样就可以边工作，边听歌，边瞅瞅歌词啦~~",
};

std::optional<double> placeSetting(const shell::SettingsFile& settings, QStringView key) {
    return shell::placeTwips(settings.read(kSection, key));
}

QColor inkOf(const QColor& colour) {
    // The key colour would vanish on a colour-keyed desktop: one step bluer still reads the same.
    if (colour.rgb() == FrmLrc::kKeyColour.rgb())
        return QColor(216, 116, 217);
    return colour;
}

void setInk(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

double random01() {
    return QRandomGenerator::global()->generateDouble();
}

} // namespace

int lyricsPointSize(int sizeIndex) {
    const int k = sizeIndex + 1;
    return k >= 1 && k <= FrmLrc::kSizeCount ? 31 - k : 2;
}

qint64 colourValue(const QColor& colour) {
    return colour.red() + colour.green() * 256LL + colour.blue() * 65536LL;
}

QColor colourOfValue(qint64 value) {
    return QColor(static_cast<int>(value & 255), static_cast<int>((value & 65280) / 256),
                  static_cast<int>((value & 16711680) / 65536));
}

QString rgbText(const QColor& colour) {
    return QStringLiteral("RGB(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

FrmLrc::FrmLrc(shell::SettingsFile& settings, const tasks::TickerFactory& tickers, Transparency transparency)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      settings_(settings), transparency_(transparency), helpTimer_(tickers(1000)), dotTimer_(tickers(400)) {
    setObjectName(QStringLiteral("FrmLrc"));
    placedByDesktop_ = platform::windowsPlaceThemselves(QGuiApplication::platformName());
    setWindowTitle(QStringLiteral("岚影桌面歌词"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setToolTip(QStringLiteral("左键拖移，右键隐藏"));
    setCursor(Qt::SizeAllCursor);
    if (transparency_ == Transparency::Translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, kKeyColour);
        setPalette(palette);
        setAutoFillBackground(true);
        setAttribute(Qt::WA_OpaquePaintEvent); // the line's picture covers the ground
        inputBand_ = std::make_unique<InputBand>(*this);
    }

    lblLrc = new QLabel(this);
    lblLrc->setObjectName(QStringLiteral("lblLrc"));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QLabel* label : {lblLrc, Label1}) {
        label->setFont(heitiFont(lyricsPointSize(kDefaultSizeIndex)));
        // The window takes the mouse itself: it drags, switches and searches wherever it is hit.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // They keep the line, its font and the places of its halves; the window paints the picture
    // drawLine makes of them, once for each line.
    lblLrc->hide();
    Picture1->hide();
    // The dots keep their places and colours; the window paints them (a child widget moved with
    // a mask costs a round of region work and a paint of its own at every step).
    const char* const dotNames[] = {"sp_Move", "sp_Move2", "sp_Move3"};
    for (std::size_t i = 0; i < dotWidgets_.size(); ++i) {
        QWidget* dot = new QWidget(this);
        dot->setObjectName(QString::fromLatin1(dotNames[i]));
        QPalette palette = dot->palette();
        palette.setColor(QPalette::Window, kDotColours[i]);
        dot->setPalette(palette);
        dot->resize(kDotSize, kDotSize);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot->hide();
        dotWidgets_[i] = dot;
    }

    // The colours stored, else the design's, which are then stored.
    const std::optional<qint64> stored1 = shell::colourNumber(settings_.read(kSection, u"Color1"));
    const std::optional<qint64> stored2 = shell::colourNumber(settings_.read(kSection, u"Color2"));
    setColour1(stored1 ? colourOfValue(*stored1) : kDefaultColour1);
    setColour2(stored2 ? colourOfValue(*stored2) : kDefaultColour2);
    if (!stored1)
        settings_.write(kSection, u"Color1", QString::number(colourValue(colour1_)));
    if (!stored2)
        settings_.write(kSection, u"Color2", QString::number(colourValue(colour2_)));
    const std::optional<double> size =
        shell::numberWithin(settings_.read(kSection, u"fontSize"), 0, kSizeCount - 1);
    applySizeIndex(size ? static_cast<int>(*size) : kDefaultSizeIndex);
    readPlace();

    heading_ = random01() * kPi;
    for (std::size_t i = 0; i < dots_.size(); ++i)
        dots_[i] = QPointF(10.0 + 20.0 * static_cast<double>(i), lblLrc->height());
    helpTimer_->onTick = [this] { helpTick(); };
    dotTimer_->onTick = [this] { dotTick(); };
    fit();
}

FrmLrc::~FrmLrc() = default;

QString FrmLrc::text() const {
    return lblLrc->text();
}

int FrmLrc::widestLine() const {
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    return shownOn ? shownOn->geometry().width() : 800;
}

void FrmLrc::setColour1(const QColor& colour) {
    colour1_ = inkOf(colour);
    setInk(lblLrc, colour1_);
    drawLine();
}

void FrmLrc::setColour2(const QColor& colour) {
    colour2_ = inkOf(colour);
    setInk(Label1, colour2_);
    drawLine();
}

void FrmLrc::applySizeIndex(int index) {
    sizeIndex_ = index;
    const QFont font = heitiFont(lyricsPointSize(index));
    lblLrc->setFont(font);
    Label1->setFont(font);
    fit();
}

void FrmLrc::chooseSizeIndex(int index) {
    applySizeIndex(index);
    settings_.write(kSection, u"fontSize", QString::number(index));
    place(kTopTwipsAfterSizeChange);
    storePlace();
}

void FrmLrc::readPlace() {
    center_ = placeSetting(settings_, u"Center").value_or(0);
    top_ = placeSetting(settings_, u"Top").value_or(0);
}

void FrmLrc::setText(const QString& t) {
    line_ = t;
    // Never wider than the screen: a longer line is cut with "…" (a window past the display
    // system's limits ends the connection to it).
    const QString shown = lblLrc->fontMetrics().elidedText(t, Qt::ElideRight, widestLine());
    if (shown == lblLrc->text())
        return; // the same line: nothing to fit or draw again
    setPlainText(*lblLrc, shown);
    setPlainText(*Label1, shown);
    fit();
}

void FrmLrc::fit() {
    lblLrc->adjustSize();
    const int w = std::clamp(lblLrc->width(), 1, widestLine());
    const int h = std::max(2, lblLrc->height());
    lblLrc->setGeometry(0, 0, w, h);
    // Only the upper half in colour 1: a see-through Picture1 would let its lower half show.
    lblLrc->setMask(QRegion(0, 0, w, h / 2));
    // The lower half of the line, in colour 2, laid over the upper one.
    Picture1->setGeometry(0, h / 2, w, h - h / 2);
    Label1->setGeometry(0, -(h / 2), w, h);
    resize(w, h + (kSizeCount - sizeIndex_));
    for (std::size_t i = 0; i < dots_.size(); ++i)
        dotWidgets_[i]->move(dots_[i].toPoint());
    drawLine();
    coverLine();
}

QImage FrmLrc::renderLine(qreal pixelRatio) const {
    QImage picture(size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    // The letters are laid out and drawn once, as lblLrc draws them, in colour 1; the lower half
    // (where Label1 shows through Picture1) takes colour 2 in the same coverage.
    QPainter painter(&picture);
    const QString text = lblLrc->text();
    const int directionFlag = text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.setFont(lblLrc->font());
    painter.setPen(colour1_);
    painter.drawText(lblLrc->geometry(), int(lblLrc->alignment()) | directionFlag, text);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(Picture1->geometry(), colour2_);
    return picture;
}

QImage FrmLrc::onGround(const QImage& letters) const {
    if (transparency_ == Transparency::Translucent)
        return letters;
    // Cut to its letters the window is opaque: they are laid on the key colour once, and the window
    // copies them without filling its ground first.
    QImage picture(letters.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(letters.devicePixelRatio());
    picture.fill(kKeyColour);
    QPainter(&picture).drawImage(QPoint(), letters);
    return picture;
}

void FrmLrc::drawLine() {
    // A hidden window draws when it shows: start-up alone sets the colours and the size four times.
    if (!isVisible()) {
        lineStale_ = true;
        return;
    }
    lineStale_ = false;
    // The letters without the window's ground (the key colour, or nothing where it is see-through).
    const QImage letters = renderLine(devicePixelRatioF());
    if (transparency_ == Transparency::ShapeMask) {
        // Pixels at least half covered stay: the soft edges would show the key colour as a fringe.
        const QImage atOne = letters.devicePixelRatio() == 1 ? letters : renderLine(1);
        textShape_ = QRegion(QBitmap::fromImage(atOne.createAlphaMask(Qt::ThresholdAlphaDither)));
    }
    linePicture_ = onGround(letters);
    updateShape();
    update();
}

void FrmLrc::paintEvent(QPaintEvent* event) {
    // Moved to a screen of another scale: the picture is drawn again for it once this paint is over.
    if (linePicture_.devicePixelRatio() != devicePixelRatioF())
        QTimer::singleShot(0, this, &FrmLrc::drawLine);
    const qreal ratio = linePicture_.devicePixelRatio();
    QPainter painter(this);
    // The bounding rectangle in one copy: cut to the letters, the region has thousands of pieces.
    const QRect area = event->rect();
    if (!QRect(QPoint(), linePicture_.deviceIndependentSize().toSize()).contains(area))
        painter.fillRect(area, palette().window());
    painter.drawImage(area, linePicture_,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    for (const QWidget* dot : dotWidgets_) {
        if (!dot->geometry().intersects(area))
            continue;
        painter.setClipRegion(dotShape().translated(dot->pos()));
        painter.fillRect(dot->geometry(), dot->palette().color(QPalette::Window));
    }
}

void FrmLrc::updateShape() {
    if (transparency_ != Transparency::ShapeMask)
        return;
    QRegion dots;
    for (QWidget* dot : dotWidgets_)
        dots += dotShape().translated(dot->pos());
    // One pass through the letters' many pieces, not one for each dot.
    QRegion shape = textShape_.united(dots);
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1); // an empty mask would show the whole window
    if (shape != shape_) {
        shape_ = shape;
        applyShape();
    }
}

void FrmLrc::applyShape() {
    // The native window is cut, not the widget: a widget's mask would clip every repaint to the
    // letters' thousands of pieces. The window exists once shown; showEvent applies it then.
    if (QWindow* native = windowHandle())
        native->setMask(shape_);
}

void FrmLrc::showLine(const QString& t) {
    setText(t);
    placeLyricsWindow();
}

void FrmLrc::prepareForSong(const QString& songName) {
    setText(songName);
    readPlace();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!placeSetting(settings_, u"Center"))
        settings_.write(kSection, u"Center",
                        QString::number(pixelsToTwips(screen ? screen->geometry().width() : 0) / 2));
    if (!placeSetting(settings_, u"Top"))
        settings_.write(kSection, u"Top", QStringLiteral("1250"));
    readPlace();
    placeLyricsWindow();
}

void FrmLrc::placeLyricsWindow() {
    place(kTopTwips);
}

void FrmLrc::place(double topWhenUnsetTwips) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screenRect = primary ? primary->geometry() : QRect(0, 0, 800, 600);
    const int left = center_ == 0 ? screenRect.left() + (screenRect.width() - width()) / 2
                                  : twipsToPixels(center_) - width() / 2;
    const int top = twipsToPixels(top_ == 0 ? topWhenUnsetTwips : top_);
    QRect wanted(left, top, width(), height());

    // A place left on a screen that is gone: onto the nearest screen that is there.
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool onSomeScreen = std::any_of(screens.begin(), screens.end(),
                                          [&](QScreen* s) { return s->geometry().intersects(wanted); });
    if (!onSomeScreen && !screens.isEmpty()) {
        QRect nearest;
        double best = std::numeric_limits<double>::max();
        for (QScreen* s : screens) {
            const QRect area = s->availableGeometry();
            const QPoint c = wanted.center();
            const double dx = std::max({area.left() - c.x(), 0, c.x() - area.right()});
            const double dy = std::max({area.top() - c.y(), 0, c.y() - area.bottom()});
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = area;
            }
        }
        wanted.moveLeft(std::clamp(wanted.left(), nearest.left(),
                                   std::max(nearest.left(), nearest.right() - wanted.width())));
        wanted.moveTop(std::clamp(wanted.top(), nearest.top(),
                                  std::max(nearest.top(), nearest.bottom() - wanted.height())));
        setGeometry(wanted);
        storePlace();
        return;
    }
    setGeometry(wanted);
}

void FrmLrc::storePlace() {
    if (placedByDesktop_)
        return;
    const double center = pixelsToTwips(x()) + pixelsToTwips(width()) * 0.5;
    const double top = pixelsToTwips(y());
    if (center != center_)
        settings_.write(kSection, u"Center", QString::number(center));
    if (top != top_)
        settings_.write(kSection, u"Top", QString::number(top));
    center_ = center;
    top_ = top;
}

void FrmLrc::helpTick() {
    helpCount_ = helpCount_ % 24 + 1;
    if (helpCount_ % 4 == 0 && helpCount_ < 24)
        setText(QString::fromUtf8(kHelpTexts[helpCount_ / 4 - 1]));
    else if (helpCount_ == 24)
        setText(songCaption_);
    else
        setText(line_);
    placeLyricsWindow();
}

void FrmLrc::dotTick() {
    const double step = kDotStepTwips / kTwipsPerPixel;
    const int lineHeight = lblLrc->height();
    bool moved = false;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        QPointF& dot = dots_[i];
        if (dot.x() <= 0)
            heading_ = random01() * kPi;
        if (dot.y() <= lineHeight)
            heading_ = (random01() - 0.5) * kPi;
        if (dot.x() >= width() - kDotSize)
            heading_ = -random01() * kPi;
        if (dot.y() >= height() - kDotSize)
            heading_ = (random01() + 0.5) * kPi;
        dot += QPointF(step * std::sin(heading_), step * std::cos(heading_));
        // A later rule may undo an earlier one's turn: the dots are kept inside all the same.
        dot.setX(std::clamp(dot.x(), 0.0, std::max(0.0, double(width() - kDotSize))));
        dot.setY(std::clamp(dot.y(), 0.0, std::max(0.0, double(height() - kDotSize))));
        if (dotWidgets_[i]->pos() != dot.toPoint()) {
            update(dotWidgets_[i]->geometry()); // where it was
            dotWidgets_[i]->move(dot.toPoint());
            update(dotWidgets_[i]->geometry());
            moved = true;
        }
    }
    if (moved)
        updateShape(); // a dot held at an edge leaves the shape as it is
}

void FrmLrc::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && placedByDesktop_) {
        if (windowHandle())
            windowHandle()->startSystemMove();
    } else if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        pressGlobal_ = event->globalPosition().toPoint();
        pressWindow_ = pos();
    } else {
        Q_EMIT switchRequested();
    }
}

void FrmLrc::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        move(pressWindow_ + (event->globalPosition().toPoint() - pressGlobal_));
}

void FrmLrc::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_)
        return;
    dragging_ = false;
    storePlace();
}

void FrmLrc::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT searchRequested();
}

void FrmLrc::coverLine() {
    if (inputBand_)
        inputBand_->cover(isVisible() ? QRect(geometry().topLeft(), lblLrc->size()) : QRect());
}

void FrmLrc::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    coverLine();
}

void FrmLrc::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    coverLine();
}

void FrmLrc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (lineStale_)
        drawLine();
    if (transparency_ == Transparency::ShapeMask)
        applyShape();
    coverLine();
    runTimersWhileShown();
}

void FrmLrc::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    coverLine();
    runTimersWhileShown();
}

void FrmLrc::setHelpTextsWanted(bool wanted) {
    helpWanted_ = wanted;
    runTimersWhileShown();
}

void FrmLrc::runTimersWhileShown() {
    const auto run = [](tasks::Ticker& timer, bool on) {
        if (on && !timer.isActive())
            timer.start();
        else if (!on && timer.isActive())
            timer.stop();
    };
    run(*helpTimer_, helpWanted_ && isVisible());
    run(*dotTimer_, isVisible());
}

video::LyricsLook desktopLyricsLook(const shell::SettingsFile& settings) {
    video::LyricsLook look;
    const std::optional<qint64> stored1 = shell::colourNumber(settings.read(kSection, u"Color1"));
    const std::optional<qint64> stored2 = shell::colourNumber(settings.read(kSection, u"Color2"));
    look.upper = stored1 ? colourOfValue(*stored1) : kDefaultColour1;
    look.lower = stored2 ? colourOfValue(*stored2) : kDefaultColour2;
    const std::optional<double> size =
        shell::numberWithin(settings.read(kSection, u"fontSize"), 0, FrmLrc::kSizeCount - 1);
    const QFont font = heitiFont(lyricsPointSize(size ? static_cast<int>(*size) : FrmLrc::kDefaultSizeIndex));
    look.fontFamilies = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    look.pointSize = font.pointSizeF();
    return look;
}

} // namespace lyalbum::ui
