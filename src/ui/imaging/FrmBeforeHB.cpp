/*
 * Builds the dialog that asks for the longest side of a batch resize and turns its answer into a
 * start or a refusal. The prompt label holds a run of spaces, and the number box is laid exactly
 * over that run. The button and Enter both go through start, which strips whitespace, parses the
 * text with parseMaximum, and then either warns and refocuses the box or accepts and emits
 * startRequested. An event filter on the box decides which keys reach it. Each time the dialog
 * becomes active, its caption is reset and the caret goes to the end of the box.
 */
#include "FrmBeforeHB.h"

#include "ui/common/DigitKeys.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <limits>

namespace lyalbum::ui {

namespace {

const QColor kDarkPurple(96, 0, 96);
const QString kPrompt = QStringLiteral("★宽与高最大尺寸不超过");
// The run of spaces whose measured width gives the box its width and place.
const QString kBlank = QString(16, u' ');
const QString kUnit = QStringLiteral("像素");

QPalette textColour(const QPalette& base, const QColor& colour) {
    QPalette palette = base;
    palette.setColor(QPalette::WindowText, colour);
    return palette;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

FrmBeforeHB::FrmBeforeHB(Prompts& prompts, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("岚影音乐电子相册"));
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    // Fixed before anything is placed, because every later geometry is worked out from width().
    setFixedSize(kSize);
    const QFont font = heitiFont(10);
    setFont(font);

    // The box sits in the blank of the prompt's line.
    Label5 = new QLabel(kPrompt + kBlank + kUnit, this);
    Label5->setPalette(textColour(palette(), kDarkPurple));
    Label5->adjustSize();
    // This comes after adjustSize, so the width is that of the text; the label is centred
    // horizontally, 14 px from the top.
    Label5->move((width() - Label5->width()) / 2, 14);
    const QFontMetrics metrics(font);
    // The label takes the dialog's font, so measuring with that same font finds where the spaces
    // start inside the label.
    const int blankLeft = Label5->x() + metrics.horizontalAdvance(kPrompt);
    const int blankWidth = metrics.horizontalAdvance(kBlank);

    TxtSX_max = new QLineEdit(QStringLiteral("500"), this);
    // The box stands in the prompt's blank: a screen reader hears the prompt and its unit.
    TxtSX_max->setAccessibleName(QString(kPrompt).remove(u'★') + QStringLiteral("（") + kUnit +
                                 QStringLiteral("）"));
    TxtSX_max->setAlignment(Qt::AlignCenter);
    // The box is inset 3 px on each side of the blank and is 22 px tall, centred on the label's
    // height. A 20 px label, for example, puts it 1 px above the label's top.
    TxtSX_max->setGeometry(blankLeft + 3, Label5->y() + (Label5->height() - 22) / 2, blankWidth - 6, 22);
    // Only digits are typed here; an input method would bring in characters past the filter.
    TxtSX_max->setAttribute(Qt::WA_InputMethodEnabled, false);
    TxtSX_max->installEventFilter(this);

    const QPalette white = textColour(palette(), Qt::white);
    Label1 = new QLabel(
        QStringLiteral("注：仅对打勾的文件有效，调整前的尺寸如小于上述数值，则保留原来的尺寸。"), this);
    Label1->setPalette(white);
    Label1->setWordWrap(true);
    Label1->setFont(heitiFont(9));
    Label1->setGeometry(16, 76, width() - 32, 36);
    Label2 = new QLabel(QStringLiteral("此操作对原照片没有任何影响。"), this);
    Label2->setPalette(white);
    Label2->setFont(heitiFont(9));
    Label2->setGeometry(16, 114, width() - 32, 18);

    Command1 = new QPushButton(QStringLiteral("确定(&C)"), this);
    Command2 = new QPushButton(QStringLiteral("取消(&Q)"), this);
    const int buttonTop = 44;
    Command1->setGeometry(width() / 2 - 12 - 80, buttonTop, 80, 24);
    Command2->setGeometry(width() / 2 + 12, buttonTop, 80, 24);
    for (QPushButton* button : {Command1, Command2}) {
        button->setCursor(Qt::PointingHandCursor);
        // No button becomes the default, so a press of Enter does not also click one. The box's
        // event filter starts the work instead.
        button->setAutoDefault(false);
    }
    connect(Command1, &QPushButton::clicked, this, &FrmBeforeHB::start);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

// Leading zeros are harmless ("0500" gives 500), while "0", "000", "5a" and "" give nothing.
std::optional<int> FrmBeforeHB::parseMaximum(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        // Clamping on every digit keeps value no greater than the largest int before it is
        // multiplied by 10, so the qint64 never overflows. For "99999999999", the tenth digit
        // already caps the value at 2147483647, and the eleventh caps it again.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<int>(value);
}

void FrmBeforeHB::showModally() {
    // The dialog is centred on the parent's screen, or on the primary screen if there is no
    // parent, using the available area that leaves out panels.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(0, 0), frameGeometry().size());
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    // Application modality with show() returns at once, unlike exec(). The outcome only reaches
    // the caller through the signal.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void FrmBeforeHB::start() {
    QString text = TxtSX_max->text();
    // Every whitespace character goes, inner ones too, so " 5 00 " becomes "500". The cleaned text
    // is written back, so the box shows exactly what is parsed and emitted.
    text.removeIf([](QChar c) { return c.isSpace(); });
    TxtSX_max->setText(text);
    const std::optional<int> maxSide = parseMaximum(text);
    if (!maxSide) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("最大尺寸必须是大于0的数字"));
        // After the warning closes, focus and the caret go back to the box, ready for a new
        // number.
        activate();
        return;
    }
    // The dialog is accepted before the signal is emitted, so receivers see a closed dialog with
    // an Accepted result.
    accept();
    Q_EMIT startRequested(*maxSide, text);
}

bool FrmBeforeHB::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses aimed at the box are examined; every other event takes QDialog's usual
    // path.
    if (watched != TxtSX_max || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returning true consumes Enter, so the line edit never handles it as well.
        start();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false; // moving between controls and leaving the dialog, not typing
    default:
        break;
    }
    // Any other key is swallowed when typesNonDigit returns true, and otherwise reaches the box.
    return typesNonDigit(*key);
}

void FrmBeforeHB::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The filler picture is stretched over the whole dialog at the screen's pixel ratio, with
    // smooth scaling.
    painter.drawImage(QRectF(rect()), pictures::image(pictures::Picture::ToolbarFiller, devicePixelRatioF()));
}

void FrmBeforeHB::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs after the base handler, so the window exists before focus and caret are set.
    activate();
}

void FrmBeforeHB::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The dialog regains activation after the warning message closes, for example, and focus then
    // returns to the box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
}

void FrmBeforeHB::activate() {
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    // This caption replaces the one set in the constructor from the first activation on.
    setWindowTitle(QStringLiteral("照片尺寸批量更改"));
    TxtSX_max->setFocus();
    TxtSX_max->deselect();
    // With no selection and the caret at the end, typing appends to the number instead of
    // replacing it.
    TxtSX_max->setCursorPosition(static_cast<int>(TxtSX_max->text().size()));
}

} // namespace lyalbum::ui
