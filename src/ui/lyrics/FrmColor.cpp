/*
 * Builds the desktop-lyrics appearance dialog: two colour swatches, a size list, a two-colour
 * preview, and the manual or automatic mode. A size or colour choice takes effect on the FrmLrc
 * window straight away. The constructor records the loaded size and colours, so reject can put
 * them back on the window. Confirming writes Color1, Color2 and 显示控制 to the settings, rebuilds the
 * switch face from the settings just written, and emits it.
 */
#include "FrmColor.h"

#include "FrmLrc.h"

#include "core/shell/SettingNumber.h"
#include "core/shell/SettingsFile.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/PanelLook.h"
#include "ui/common/PlainText.h"
#include "ui/common/Prompts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace lyalbum::ui {
namespace {

constexpr char16_t kSection[] = u"歌词窗口";
const QString kPreviewText = QStringLiteral("岚影mp3播放器");

// Returns the widget it names, so a widget can be created and named in one expression.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Sets the Window, Base and Button roles, so labels, the combo's field and the radio buttons all
// show the colour. Auto-fill is needed for the Window role to be painted at all.
void fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setInk(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

FrmColor::FrmColor(FrmLrc& lyrics, shell::SettingsFile& settings, Prompts& prompts, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      lyrics_(lyrics), settings_(settings), prompts_(prompts) {
    setObjectName(QStringLiteral("FrmColor"));
    setWindowTitle(QStringLiteral("设置桌面歌词"));
    setModal(true);
    fill(this, kListPink);
    setFixedSize(380, 318);

    PicA = named(new ClickableLabel(this), "PicA");
    PicA->setGeometry(16, 16, 32, 20);
    PicA->setFrameShape(QFrame::Box);
    lblA = named(new QLabel(this), "lblA");
    lblA->setGeometry(56, 16, 300, 20);
    PicB = named(new ClickableLabel(this), "PicB");
    PicB->setGeometry(16, 44, 32, 20);
    PicB->setFrameShape(QFrame::Box);
    lblB = named(new QLabel(this), "lblB");
    lblB->setGeometry(56, 44, 300, 20);

    Label2 = named(new QLabel(QStringLiteral("歌词大小(字号)"), this), "Label2");
    Label2->setGeometry(16, 76, 110, 22);
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setGeometry(130, 76, 90, 22);
    // Screen readers: the colour swatches are buttons named by the colour they choose, the size box
    // by its label.
    PicA->setAccessibleName(QStringLiteral("歌词颜色1"));
    PicB->setAccessibleName(QStringLiteral("歌词颜色2"));
    nameByLabel(*Combo1, *Label2);
    fill(Combo1, kListPink);
    for (int k = 1; k <= FrmLrc::kSizeCount; ++k)
        Combo1->addItem(QString::number(k) + QStringLiteral("号"));

    PicBT = named(new QWidget(this), "PicBT");
    PicBT->setGeometry(16, 106, 348, 64);
    fill(PicBT, kListPink);
    // The preview is lblC, with Picture1 laid over its lower half. Label1, inside Picture1,
    // repeats the text, so the upper half shows in colour 1 and the lower half in colour 2.
    lblC = named(new QLabel(kPreviewText, PicBT), "lblC");
    Picture1 = named(new QWidget(PicBT), "Picture1");
    fill(Picture1, kListPink);
    Label1 = named(new QLabel(kPreviewText, Picture1), "Label1");

    Op1 = named(new QRadioButton(QStringLiteral("手动控制(+-)"), this), "Op1");
    Op1->setGeometry(16, 180, 150, 22);
    lbl2 = named(new QLabel(QStringLiteral("通过随时单击+-号来显示关闭浮动歌词"), this), "lbl2");
    lbl2->setGeometry(36, 206, 320, 22);
    Op2 = named(new QRadioButton(QStringLiteral("电脑控制(√※∮)"), this), "Op2");
    Op2->setGeometry(180, 180, 170, 22);
    auto* modes = new QButtonGroup(this);
    modes->addButton(Op1);
    modes->addButton(Op2);
    Pic2 = named(new QWidget(this), "Pic2");
    Pic2->setGeometry(36, 204, 330, 72);
    fill(Pic2, kListPink);
    OpA = named(new QRadioButton(QStringLiteral("√总是显示"), Pic2), "OpA");
    OpA->setGeometry(0, 0, 150, 22);
    OpB = named(new QRadioButton(QStringLiteral("※总是关闭"), Pic2), "OpB");
    OpB->setGeometry(160, 0, 150, 22);
    OpC = named(new QRadioButton(QStringLiteral("∮智能判断，有歌词时显示，无时关闭"), Pic2), "OpC");
    OpC->setGeometry(0, 24, 320, 22);
    for (QRadioButton* option : {Op1, Op2, OpA, OpB, OpC})
        fill(option, kListPink);

    Command1 = named(new QPushButton(QStringLiteral("确定(&O)"), this), "Command1");
    Command1->setGeometry(190, 282, 84, 26);
    Command2 = named(new QPushButton(QStringLiteral("取消(&C)"), this), "Command2");
    Command2->setGeometry(282, 282, 84, 26);
    Command1->setDefault(true);

    // Load: the stored size (selecting it applies it to the window), the colours, the mode.
    bool numeric = false;
    const int stored = settings_.read(kSection, u"fontSize").trimmed().toInt(&numeric);
    // A stored size that is not a number, or is outside 0 to kSizeCount−1, falls back to the
    // default index. For example, "  3 " is trimmed and parsed to 3.
    sizeAtLoad_ = numeric && stored >= 0 && stored < FrmLrc::kSizeCount ? stored : FrmLrc::kDefaultSizeIndex;
    Combo1->setCurrentIndex(sizeAtLoad_);
    // setCurrentIndex does not emit activated, which fires only on user choice, so the size is
    // applied to the window and preview by hand.
    sizeChanged(sizeAtLoad_);
    connect(Combo1, &QComboBox::activated, this, &FrmColor::sizeChanged);

    const std::optional<qint64> storedColour1 = shell::colourNumber(settings_.read(kSection, u"Color1"));
    // Colour 1 comes from the settings when Color1 parses, otherwise from the window. Colour 2 is
    // always taken from the window.
    showColour(1, storedColour1 ? colourOfValue(*storedColour1) : lyrics_.colour1());
    showColour(2, lyrics_.colour2());
    // These are the colours at load, which reject puts back on the window.
    PicUp = colourA_;
    PicDown = colourB_;

    const QString mode = settings_.read(kSection, u"显示控制");
    if (mode == u"2A" || mode == u"2B" || mode == u"2C") {
        Op2->setChecked(true);
        (mode == u"2A" ? OpA : mode == u"2B" ? OpB : OpC)->setChecked(true);
        lbl2->hide();
    } else {
        Op1->setChecked(true);
        // lbl2 and Pic2 share nearly the same area, so exactly one of them is visible depending on
        // the mode.
        Pic2->setEnabled(false);
        Pic2->hide();
    }

    connect(PicA, &ClickableLabel::clicked, this, [this] { chooseColour(1); });
    connect(PicB, &ClickableLabel::clicked, this, [this] { chooseColour(2); });
    connect(Op1, &QRadioButton::clicked, this, &FrmColor::manualChosen);
    connect(Op2, &QRadioButton::clicked, this, &FrmColor::automaticChosen);
    connect(Command1, &QPushButton::clicked, this, &FrmColor::confirm);
    connect(Command2, &QPushButton::clicked, this, &FrmColor::reject);
}

void FrmColor::showColour(int which, const QColor& colour) {
    ClickableLabel* swatch = which == 1 ? PicA : PicB;
    fill(swatch, colour);
    (which == 1 ? colourA_ : colourB_) = colour;
    (which == 1 ? lblA : lblB)
        ->setText(QStringLiteral("歌词颜色%1(").arg(which) + rgbText(colour) + QStringLiteral(")"));
    // Colour 1 inks the upper-half text lblC, and colour 2 inks the lower-half text Label1.
    setInk(which == 1 ? lblC : Label1, colour);
}

// With a label height of 30, Picture1 starts 15 px below lblC's top and is 15 px tall. Label1 sits
// at −15 inside it, so only its lower 15 rows show, exactly over lblC's lower half.
void FrmColor::placePreview() {
    lblC->adjustSize();
    const int w = lblC->width();
    const int h = lblC->height();
    lblC->move(std::max(0, (PicBT->width() - w) / 2), std::max(0, (PicBT->height() - h) / 2));
    Picture1->setGeometry(lblC->x(), lblC->y() + h / 2, w, h - h / 2);
    Label1->setGeometry(0, -(h / 2), w, h);
}

void FrmColor::sizeChanged(int index) {
    lyrics_.chooseSizeIndex(index);
    const QFont font = heitiFont(lyricsPointSize(index));
    lblC->setFont(font);
    Label1->setFont(font);
    placePreview();
}

void FrmColor::chooseColour(int which) {
    const QColor chosen = prompts_.chooseColor(which == 1 ? colourA_ : colourB_);
    // An invalid colour, as returned when the chooser is left without a choice, changes nothing.
    if (!chosen.isValid())
        return;
    showColour(which, chosen);
    if (which == 1)
        lyrics_.setColour1(chosen);
    else
        lyrics_.setColour2(chosen);
}

void FrmColor::manualChosen() {
    Pic2->setEnabled(false);
    Pic2->hide();
    lbl2->show();
}

void FrmColor::automaticChosen() {
    Pic2->setEnabled(true);
    Pic2->show();
    lbl2->hide();
    const QString mode = settings_.read(kSection, u"显示控制");
    (mode == u"2B" ? OpB : mode == u"2C" ? OpC : OpA)->setChecked(true);
}

void FrmColor::confirm() {
    settings_.write(kSection, u"Color1", QString::number(colourValue(colourA_)));
    settings_.write(kSection, u"Color2", QString::number(colourValue(colourB_)));
    // Op1 gives "1". Otherwise the sub-option decides, and 2A is used unless OpB or OpC is
    // checked.
    const QString mode = Op1->isChecked()   ? QStringLiteral("1")
                         : OpB->isChecked() ? QStringLiteral("2B")
                         : OpC->isChecked() ? QStringLiteral("2C")
                                            : QStringLiteral("2A");
    settings_.write(kSection, u"显示控制", mode);
    // The face is read back from the settings just written, so in manual mode it reflects the
    // stored DisFloat and not the dialog.
    confirmed_ = floatingSwitchFace(settings_);
    Q_EMIT floatingSwitchChanged(*confirmed_);
    QDialog::accept();
}

// Cancel and Escape both come here, because reject overrides QDialog's virtual function. Both
// restore the load-time colours and size on the window before closing.
void FrmColor::reject() {
    lyrics_.setColour1(PicUp);
    lyrics_.setColour2(PicDown);
    Combo1->setCurrentIndex(sizeAtLoad_);
    sizeChanged(sizeAtLoad_);
    QDialog::reject();
}

} // namespace lyalbum::ui
