/*
 * Builds the About dialog at a fixed size with absolute geometry: icon, title, a version from the
 * application version, role labels, a viewport where a picture scrolls, four link labels and a
 * confirm button. aboutScroll renders that picture at the screen's ratio, printing captions over
 * the scene image; aboutLinks turns the help page path into three section URLs. Local links first
 * write the help page with writeHelpPage, and any failure to write or open is reported in a
 * critical message box.
 */
#include "FrmAbout.h"

#include "core/shell/Folders.h"
#include "platform/Desktop.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/HelpPage.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"
#include "ui/common/Twips.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVersionNumber>

namespace lyalbum::ui {

namespace {

const QColor kPink(255, 180, 255);
// Each 1000 ms tick moves the picture up 20 pixels; once its bottom no longer lies below the
// viewport's, it goes back to y 20, where it started.
constexpr int kScrollStep = 20;
constexpr int kScrollRestart = 20;
constexpr int kScrollIntervalMs = 1000;

// A file URL to the help page with the section as its fragment, for example the path followed by
// "#music".
QUrl helpPageSection(const QString& helpPagePath, const QString& section) {
    QUrl url = QUrl::fromLocalFile(helpPagePath);
    url.setFragment(section);
    return url;
}

// Sized to its text by adjustSize, so later calls to move only set its position.
ClickableLabel* makeLink(const QString& text, const QString& tooltip, QWidget* parent) {
    auto* link = new ClickableLabel(text, parent);
    QFont font = heitiFont(10);
    font.setBold(true);
    font.setUnderline(true);
    link->setFont(font);
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link->setPalette(blue);
    link->setToolTip(tooltip);
    link->adjustSize();
    return link;
}

} // namespace

QImage aboutScroll(qreal ratio) {
    // The scenes are a picture; their words are printed here, at the screen's own pixels (a word
    // scaled with the picture to 1.25 or 1.5 smears).
    const QSize logical = pictures::kAboutScrollSize;
    // Pixel size is the logical size times the ratio: a 100-pixel logical height at 1.5 gives 150
    // pixels. The set ratio lets all painting below use logical coordinates.
    QImage scroll((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scroll.setDevicePixelRatio(ratio);
    scroll.fill(Qt::white);
    QPainter painter(&scroll);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(logical)),
                      pictures::image(pictures::Picture::AboutScroll, ratio));
    const qreal scene = logical.height() / 3.0;
    const QColor ink(92, 28, 112);
    const QColor soft(150, 80, 170);
    const struct {
        const char16_t* title;
        const char16_t* line;
    } captions[] = {
        {u"电子相册制作机", u"照片音乐，装进一个相册"},
        {u"桌面歌词mp3播放器", u"边看照片，边听歌"},
        {u"文件保险箱", u"有密码，只有您能打开"},
    };
    for (int i = 0; i < 3; ++i) {
        const qreal top = i * scene;
        painter.setFont(heitiPixelFont(15));
        painter.setPen(ink);
        painter.drawText(QRectF(0, top + 132, logical.width(), 20), Qt::AlignCenter,
                         QString::fromUtf16(captions[i].title));
        painter.setFont(heitiPixelFont(11));
        painter.setPen(soft);
        painter.drawText(QRectF(0, top + 153, logical.width(), 16), Qt::AlignCenter,
                         QString::fromUtf16(captions[i].line));
    }
    painter.setFont(heitiPixelFont(12));
    painter.setPen(QColor(200, 90, 210));
    // An extra caption on the second scene only, 104 pixels below its top.
    painter.drawText(QRectF(0, scene + 104, logical.width(), 18), Qt::AlignCenter,
                     QStringLiteral("♪ 歌声随着字幕走 ♪"));
    return scroll;
}

namespace {

QString versionText() {
    // Missing parts read as 0: "2.1" shows 版本:2.1.0.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("版本:%1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

} // namespace

AboutLinks aboutLinks(const QString& helpPagePath) {
    // Aggregate initialisation: the three sections fill AboutLinks's members in declaration order.
    return {helpPageSection(helpPagePath, QStringLiteral("add")),
            helpPageSection(helpPagePath, QStringLiteral("music")),
            helpPageSection(helpPagePath, QStringLiteral("folders"))};
}

FrmAbout::FrmAbout(const shell::Folders& folders, Prompts& prompts, platform::Desktop& desktop,
                   QWidget* parent, const tasks::TickerFactory& makeTicker)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      folders_(folders), prompts_(prompts), desktop_(desktop), timer1_(makeTicker(kScrollIntervalMs)) {
    const QString title = QStringLiteral("岚影音乐电子相册");
    setWindowTitle(u"关于 " + title);
    // The fixed size is given in twips and converted to pixels.
    setFixedSize(twipsToPixels(6690), twipsToPixels(6735));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPink);
    colours.setColor(QPalette::Button, kPink);
    setPalette(colours);
    setAutoFillBackground(true);
    if (parent)
        setWindowIcon(parent->windowIcon());
    setFont(heitiFont(10));

    picIcon = new QLabel(this);
    picIcon->setGeometry(20, 18, 48, 48);
    picIcon->setPixmap(pictures::programIcon().pixmap(48, 48));

    lblTitle = new QLabel(title, this);
    QFont titleFont = heitiFont(12);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(80, 20, 200, 24);

    lblVersion = new QLabel(versionText(), this);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setGeometry(80, 46, 160, 20);

    Label1 = new QLabel(QStringLiteral("* 电子相册制作机"), this);
    Label2 = new QLabel(QStringLiteral("* 桌面歌词mp3播放器"), this);
    Label3 = new QLabel(QStringLiteral("* 文件保险箱"), this);
    int y = 96;
    for (QLabel* role : {Label1, Label2, Label3}) {
        role->setGeometry(36, y, 190, 22);
        y += 30;
    }

    // The picture scrolls upward inside a white frame and starts again.
    PicK = new QWidget(this);
    // The viewport is right-aligned, 24 pixels in from the dialog's right edge, at y 86.
    PicK->setGeometry(
        QRect(QPoint(width() - pictures::kAboutViewportSize.width() - 24, 86), pictures::kAboutViewportSize));
    QPalette white = PicK->palette();
    white.setColor(QPalette::Window, Qt::white);
    PicK->setPalette(white);
    PicK->setAutoFillBackground(true);
    PicTu = new QLabel(PicK);
    PicTu->setPixmap(QPixmap::fromImage(aboutScroll(devicePixelRatioF())));
    PicTu->setGeometry(QRect(QPoint(0, kScrollRestart), pictures::kAboutScrollSize));

    lblQ1 = makeLink(QStringLiteral("常见问题1"), QStringLiteral("查看常见问题！"), this);
    lblQ2 = makeLink(QStringLiteral("常见问题2"), QStringLiteral("去网站查看更多常见问题..."), this);
    lblL1 = makeLink(QStringLiteral("视频教程1"), QStringLiteral("去网站观看视频教程1"), this);
    lblL2 = makeLink(QStringLiteral("视频教程2"), QStringLiteral("去网站观看视频教程2"), this);
    lblQ1->move(36, 200);
    lblQ2->move(130, 200);
    lblL1->move(36, 232);
    lblL2->move(130, 232);
    // Computed once; each lambda holds its own copy of the links.
    const AboutLinks links = aboutLinks(helpPagePath(folders_));
    // The first link opens the help page file itself, not a section of it.
    connect(lblQ1, &ClickableLabel::clicked, this, &FrmAbout::openLocalQuestions);
    connect(lblQ2, &ClickableLabel::clicked, this, [this, links] { openLink(links.moreQuestions); });
    connect(lblL1, &ClickableLabel::clicked, this, [this, links] { openLink(links.tutorial1); });
    connect(lblL2, &ClickableLabel::clicked, this, [this, links] { openLink(links.tutorial2); });

    lblDisclaimer =
        new QLabel(QStringLiteral("本软件免费使用，相册中的照片、音乐与文字归其作者所有。"), this);
    lblDisclaimer->setFont(heitiFont(9));
    lblDisclaimer->setGeometry(36, 300, width() - 60, 20);

    Command1 = new QPushButton(QStringLiteral("确定(&C)"), this);
    // Sits 24 pixels in from the bottom-right corner; as the default button, Enter also accepts.
    Command1->setGeometry(width() - 24 - 96, height() - 24 - 30, 96, 30);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    timer1_->onTick = [this] { scrollPicture(); };
    // Scrolling starts with construction and runs on each tick of the timer.
    timer1_->start();
}

void FrmAbout::scrollPicture() {
    // Example: a 200-high viewport and a 600-high picture starting at y 20 move up until y reaches
    // -400, where the bottom meets 200; on the next tick the picture jumps back to 20.
    if (PicTu->y() + PicTu->height() > PicK->height())
        PicTu->move(PicTu->x(), PicTu->y() - kScrollStep);
    else
        PicTu->move(PicTu->x(), kScrollRestart);
}

void FrmAbout::openLink(const QUrl& url) {
    // The linked pages are sections of the help page, so it has to be on disk first.
    const bool opened = (!url.isLocalFile() || writeHelpPage(folders_)) && desktop_.openUrl(url);
    if (!opened)
        prompts_.message(PromptIcon::Critical, QStringLiteral("调用浏览器出错"));
}

void FrmAbout::openLocalQuestions() {
    const bool written = writeHelpPage(folders_);
    const QString path = helpPagePath(folders_);
    // The file's existence is checked after writing, before it is opened.
    const bool opened = written && QFileInfo::exists(path) && desktop_.openPath(path);
    if (!opened)
        prompts_.message(PromptIcon::Critical, QStringLiteral("调用浏览器出错"));
}

} // namespace lyalbum::ui
