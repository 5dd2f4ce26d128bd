/*
 * Asks for an album's password in a frameless modal window, whose own drawn title bar moves it and
 * whose cross closes it. confirm hands the typed text, as SecureBytes, to the check_ callable on a
 * background task with the wait cursor up. answer then turns the result into accepting, a
 * wrong-password message with the text selected, or closing with the Refused code. While a check
 * runs, both reject and a second confirm do nothing, and the destructor restores the cursor and
 * waits for the check. The window is centred on its parent's screen each time it shows, and
 * painted with the toolbar filler stretched to its size.
 */
#include "FrmPsd.h"

#include "core/album/SecureBytes.h"
#include "core/shell/Folders.h"
#include "core/tasks/BackgroundTask.h"
#include "platform/Desktop.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/HelpPage.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"
#include "ui/common/Prompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace lyalbum::ui {

namespace {

constexpr int kTitleBarHeight = 22;
constexpr int kMargin = 16;
// The font for the album name shrinks in half-point steps from 9 down to this size and no further,
// even when the name is still too wide.
constexpr qreal kSmallestNameSize = 6;
const QColor kTitleTop(226, 64, 196);
const QColor kTitleBottom(246, 150, 228);
const QColor kBorder(176, 96, 190);
const QColor kLinkBlue(0, 0, 255);

// The close button: a white cross on a rounded square that matches the title bar.
QPixmap closePicture(qreal ratio) {
    // The picture is 16 by 16 logical pixels, backed by size times ratio device pixels so that it
    // stays sharp on scaled screens; the half-pixel offsets put the 1-pixel outline on whole
    // pixels.
    const QSize size(16, 16);
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    painter.setBrush(QColor(200, 40, 150));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    return picture;
}

QRect centredOn(const QWidget* parent, QSize size) {
    // The parent's screen is used first, then the primary one; with no screen at all, the rect
    // stays at the origin. On an available area of 1920 by 1040 at the origin, a 300 by 140 window
    // lands at (810, 450).
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    return placed;
}

} // namespace

PasswordTitleBar::PasswordTitleBar(QWidget* parent) : QWidget(parent) {}

void PasswordTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kTitleTop);
    gradient.setColorAt(1, kTitleBottom);
    painter.fillRect(rect(), gradient);
    painter.setPen(kBorder);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// Only the left button starts a drag. The press point is kept in global coordinates, which stay
// put while the window moves under the cursor.
void PasswordTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->globalPosition().toPoint();
    }
    event->accept();
}

void PasswordTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const QPoint now = event->globalPosition().toPoint();
    QWidget* prompt = window();
    // The window moves by the distance the cursor has travelled since the last event, and the base
    // point moves along with it, so the offsets do not add up.
    prompt->move(prompt->pos() + now - dragFrom_);
    dragFrom_ = now;
    event->accept();
}

void PasswordTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any button ends the drag.
    dragging_ = false;
    event->accept();
}

FrmPsd::FrmPsd(const QString& displayName, Checker check, Prompts& prompts, const shell::Folders& folders,
               platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), check_(std::move(check)), prompts_(prompts),
      folders_(folders), desktop_(desktop) {
    checks_ = std::make_unique<tasks::BackgroundTask>();
    setWindowTitle(QStringLiteral("岚影音乐电子相册"));
    setModal(true);
    setFixedSize(kSize);
    setFont(heitiFont(9));
    // filler_ is scaled into background_ in resizeEvent; paintEvent draws only background_.
    filler_ = pictures::pixmap(pictures::Picture::ToolbarFiller);

    PicBT = new PasswordTitleBar(this);
    PicBT->setGeometry(0, 0, kSize.width(), kTitleBarHeight);
    Label3 = new QLabel(QStringLiteral("岚影音乐电子相册"), PicBT);
    QFont bold = heitiFont(9);
    bold.setBold(true);
    Label3->setFont(bold);
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    Label3->setGeometry(8, 0, 200, kTitleBarHeight);
    // Dragging the title's text drags the window too.
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);
    PicClose = new ClickableLabel(PicBT);
    PicClose->setPixmap(closePicture(devicePixelRatioF()));
    // The cross sits 4 pixels from the right edge and is centred in the 22-pixel bar, (22 - 16) /
    // 2 = 3 pixels from its top.
    PicClose->setGeometry(kSize.width() - 16 - 4, (kTitleBarHeight - 16) / 2, 16, 16);
    PicClose->setToolTip(QStringLiteral("关闭"));
    connect(PicClose, &ClickableLabel::clicked, this, &FrmPsd::reject);

    Label1 = new QLabel(QStringLiteral("此相册已加锁，请输入密码："), this);
    Label1->setGeometry(kMargin, 30, kSize.width() - 2 * kMargin, 18);

    lblXC = new QLabel(this);
    setPlainText(*lblXC, displayName);
    lblXC->setGeometry(kMargin, 50, kSize.width() - 2 * kMargin, 18);
    // The longest name (20 characters, "..." and ".alb") is shown whole, in a smaller type if need be.
    QFont underlined = heitiFont(9);
    underlined.setUnderline(true);
    // Each pass measures the whole name at the current size: a name too wide at 9 points is tried
    // at 8.5, then 8 and so on, at most six steps, down to 6.
    while (QFontMetrics(underlined).horizontalAdvance(displayName) > lblXC->width() &&
           underlined.pointSizeF() > kSmallestNameSize)
        underlined.setPointSizeF(underlined.pointSizeF() - 0.5);
    lblXC->setFont(underlined);
    setPlainToolTip(*lblXC, displayName);

    Text1 = new QLineEdit(this);
    Text1->setEchoMode(QLineEdit::Password);
    // The style sheet sets the character that masks each typed character of the password.
    Text1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setGeometry(kMargin, 72, 150, 24);
    // Enter in the entry confirms through returnPressed; because Command1 is not an auto-default
    // button, the dialog's own Enter handling does not press it as well.
    connect(Text1, &QLineEdit::returnPressed, this, &FrmPsd::confirm);
    nameByLabel(*Text1, *Label1);

    Command1 = new QPushButton(QStringLiteral("确定(&C)"), this);
    Command1->setToolTip(QStringLiteral("确定"));
    Command1->setGeometry(kSize.width() - kMargin - 76, 71, 76, 26);
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &FrmPsd::confirm);

    // There is no web site behind the program: the link leads to what its help page says about
    // album passwords.
    Label2 = new ClickableLabel(QStringLiteral("忘记密码了？"), this);
    QFont link = heitiFont(8);
    link.setUnderline(true);
    Label2->setFont(link);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, kLinkBlue);
    Label2->setPalette(blue);
    Label2->setToolTip(QStringLiteral("相册密码安全吗？"));
    Label2->adjustSize();
    Label2->move(kMargin, 102);
    connect(Label2, &ClickableLabel::clicked, this, &FrmPsd::openHelp);
}

FrmPsd::~FrmPsd() {
    // confirm set an override cursor that only the check's result would restore, so it is restored
    // here when a check is still running.
    if (checks_->busy())
        QApplication::restoreOverrideCursor();
    checks_.reset(); // waits for a check under way
    // The typed password is not left behind in the entry's text.
    Text1->clear();
}

void FrmPsd::confirm() {
    if (checking())
        return;
    // With no check given, every password counts as wrong.
    if (!check_) {
        answer(PasswordCheck::Wrong);
        return;
    }
    // The password is copied into shared SecureBytes and check_ is captured by copy, so the
    // worker's function holds nothing of the dialog; only the result callback touches the window.
    auto password = std::make_shared<album::SecureBytes>(album::SecureBytes::fromText(Text1->text()));
    // Deriving the key takes a moment: the window keeps painting meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    checks_->run<PasswordCheck>([check = check_, password](tasks::TaskControl&) { return check(*password); },
                                [this](PasswordCheck result) {
                                    // The cursor is restored before answer runs, because answer
                                    // may show a message or close the window.
                                    QApplication::restoreOverrideCursor();
                                    answer(result);
                                });
}

bool FrmPsd::checking() const {
    return checks_->busy();
}

// Blocks until any check under way has finished.
void FrmPsd::waitForCheck() {
    checks_->wait();
}

void FrmPsd::answer(PasswordCheck result) {
    switch (result) {
    case PasswordCheck::Accepted:
        // The entry is cleared before closing, so the password does not stay in its text.
        Text1->clear();
        accept();
        break;
    case PasswordCheck::Wrong:
        Text1->setFocus();
        // Selecting the whole text lets the next attempt replace the wrong password straight away.
        Text1->selectAll();
        prompts_.message(PromptIcon::Critical, QStringLiteral("密码错误"));
        break;
    case PasswordCheck::Refused:
        Text1->clear();
        // Refused is a result code of its own, so the caller can tell it apart from Accepted and
        // from a plain cancel.
        done(Refused);
        break;
    }
}

void FrmPsd::reject() {
    // The answer of a check under way comes first.
    if (checking())
        return;
    // closeHandler_ can stop the close by returning false; when none is set, the close goes ahead.
    if (closeHandler_ && !closeHandler_())
        return;
    Text1->clear();
    QDialog::reject();
}

void FrmPsd::openHelp() {
    QUrl page = QUrl::fromLocalFile(helpPagePath(folders_));
    page.setFragment(QStringLiteral("password"));
    // The help page is written out first, and if that fails the browser is not called; either
    // failure gives the same message.
    const bool opened = writeHelpPage(folders_) && desktop_.openUrl(page);
    if (!opened)
        prompts_.message(PromptIcon::Critical, QStringLiteral("调用浏览器出错"));
}

void FrmPsd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
    painter.setPen(kBorder);
    // The rectangle is shrunk by one pixel on the right and at the bottom, so the border is drawn
    // inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FrmPsd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Scaling to the size times the filler's pixel ratio, and giving the result that same ratio,
    // keeps the background sharp while it covers exactly the window's logical size.
    background_ =
        filler_.scaled(size() * filler_.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    background_.setDevicePixelRatio(filler_.devicePixelRatio());
    update();
}

void FrmPsd::showEvent(QShowEvent* event) {
    // The window is centred before the base showEvent runs, on every show, so a place it was
    // dragged to earlier is not kept.
    setGeometry(centredOn(parentWidget(), size()));
    QDialog::showEvent(event);
    Text1->setFocus();
}

bool FrmPsd::event(QEvent* event) {
    // The focus returns to the entry each time the window is activated again, for example after a
    // message box from answer closes.
    if (event->type() == QEvent::WindowActivate)
        Text1->setFocus();
    return QDialog::event(event);
}

} // namespace lyalbum::ui
