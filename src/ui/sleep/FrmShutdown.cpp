/*
 * Builds the sleep dialog: the current time, a prompt with the duration list set into a run of
 * spaces inside it, the planned shutdown time, and 设定/取消 buttons over the toolbar filler picture.
 * A 1.5 s ticker rereads the clock into now_ and recomputes the shutdown time from now_ and the
 * list's index. Changing the list recomputes from the same now_. confirm freezes the display,
 * emits confirmed, and starts the 2 s ticker, whose first tick accepts the dialog.
 */
#include "FrmShutdown.h"

#include "core/sleep/SleepSchedule.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace lyalbum::ui {

namespace {

const QColor kDarkPurple(96, 0, 96);
const QString kPromptBefore = QStringLiteral("★再听");
const QString kPromptAfter = QStringLiteral("后自动关机？");

// Changes only the text colour and keeps the rest of the label's palette.
void colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

FrmShutdown::FrmShutdown(int selectedIndex, Clock clock, const tasks::TickerFactory& tickers,
                         QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      clock_(std::move(clock)), timer1_(tickers(1500)), closeTimer_(tickers(2000)) {
    setObjectName(QStringLiteral("FrmShutdown"));
    setWindowTitle(QStringLiteral("临睡状态设置"));
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    setFixedSize(kSize);
    const QFont font = heitiFont(10);
    setFont(font);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(200, 0, 0); }"));
    // A red box around the shutdown-time line; it is shown only after 设定.
    Shape1->setGeometry(10, 64, width() - 20, 34);
    Shape1->hide();

    lblbegin = new QLabel(this);
    lblbegin->setObjectName(QStringLiteral("lblbegin"));
    colour(lblbegin, kDarkPurple);
    lblbegin->setGeometry(16, 10, width() - 32, 20);

    // The list sits in the blank of the prompt's line, as wide as the list needs.
    const QFontMetrics metrics(font);
    constexpr int kComboWidth = 84;
    // The blank starts at two spaces and grows until it is at least 8 px wider than the list, so
    // the list fits inside the prompt's line.
    QString blank(2, u' ');
    while (metrics.horizontalAdvance(blank) < kComboWidth + 8)
        blank += u' ';
    lbl = new QLabel(kPromptBefore + blank + kPromptAfter, this);
    lbl->setObjectName(QStringLiteral("lbl"));
    colour(lbl, kDarkPurple);
    lbl->adjustSize();
    lbl->move((width() - lbl->width()) / 2, 40);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(sleep::durationEntries());
    Combo1->setCurrentIndex(
        selectedIndex >= 0 && selectedIndex < Combo1->count() ? selectedIndex : sleep::kDefaultDurationIndex);
    // The list starts one space after the opening text and is centred vertically on the label; a
    // 20 px label gives y = 40 + (20 - 24) / 2 = 38.
    Combo1->setGeometry(lbl->x() + metrics.horizontalAdvance(kPromptBefore + u' '),
                        lbl->y() + (lbl->height() - 24) / 2, kComboWidth, 24);

    lblShutdown = new QLabel(this);
    lblShutdown->setObjectName(QStringLiteral("lblShutdown"));
    lblShutdown->setAlignment(Qt::AlignCenter);
    colour(lblShutdown, kDarkPurple);
    lblShutdown->setGeometry(12, 70, width() - 24, 22);

    Command1 = new QPushButton(QStringLiteral("设定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1->setGeometry(width() / 2 - 12 - 80, 112, 80, 26);
    Command2->setGeometry(width() / 2 + 12, 112, 80, 26);

    // Uses the now_ from the last clock reading, not a fresh one.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { refreshShutdownTime(); });
    connect(Command1, &QPushButton::clicked, this, &FrmShutdown::confirm);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // The clock is read first so the shutdown time is computed from the new now_.
    timer1_->onTick = [this] {
        refreshClock();
        refreshShutdownTime();
    };
    // The ticker stops first so accept runs only once.
    closeTimer_->onTick = [this] {
        closeTimer_->stop();
        accept();
    };

    // Fills the labels now rather than leaving them blank until the first tick 1.5 s later.
    refreshClock();
    refreshShutdownTime();
    timer1_->start();
}

FrmShutdown::~FrmShutdown() = default;

void FrmShutdown::refreshClock() {
    now_ = clock_();
    lblbegin->setText(QStringLiteral("当前时间：") + sleep::timeText(now_));
}

void FrmShutdown::refreshShutdownTime() {
    lblShutdown->setText(QStringLiteral("计划关机时间：") +
                         sleep::timeText(sleep::shutdownTime(now_, Combo1->currentIndex())));
}

void FrmShutdown::confirm() {
    // A second 设定 during the two-second pause is ignored.
    if (closeTimer_->isActive())
        return;
    Shape1->show();
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Combo1->hide();
    lbl->hide();
    lblbegin->hide();
    // With the clock stopped, now_ stays fixed, so the time emitted below matches the time shown.
    timer1_->stop();
    lblShutdown->setText(QStringLiteral("* ") + lblShutdown->text() + QStringLiteral(" *"));
    colour(lblShutdown, QColor(255, 40, 40));
    const int index = Combo1->currentIndex();
    // Emitted before the pause, so the controller acts at once while the dialog still shows the
    // time.
    Q_EMIT confirmed(index, sleep::shutdownTime(now_, index));
    closeTimer_->start();
}

void FrmShutdown::paintEvent(QPaintEvent*) {
    // The toolbar's background (without its icons, which would stretch into smears) over the
    // whole dialog.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), pictures::pixmap(pictures::Picture::ToolbarFiller, devicePixelRatioF()));
}

} // namespace lyalbum::ui
