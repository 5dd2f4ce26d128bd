/*
 * Builds and runs the make-album dialog. The constructor lays out every widget in twips
 * (createControls), fills the name list and, for the current album, the password fields
 * (loadOpenedAlbums), then sizes the window (placeSizeRow). activate then names the drive option,
 * fits the first location row and restores the remembered location. pressOk checks the fields in a
 * fixed order and stops at the first problem with a prompt; only a full pass stores maxSide_ and
 * the password choice, sets confirmed_ and accepts. The event filter turns Enter into moving on or
 * OK, swallows non-digit keys in the size field and opens the folder browser on a double-click.
 */
#include "FrmPsdAdd.h"

#include "MakeLocation.h"

#include "core/album/AlbumReader.h"
#include "core/common/VbNumber.h"
#include "core/shell/AppContext.h"
#include "platform/Desktop.h"
#include "ui/common/DigitKeys.h"
#include "ui/common/Fonts.h"
#include "ui/common/PlainText.h"
#include "ui/common/Prompts.h"
#include "ui/common/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <limits>

namespace lyalbum::ui {

namespace {

const QColor kLocationColour(249, 122, 201);
const QColor kPasswordColour(255, 50, 253);

// Most widgets sit 240 twips in from both sides, which is where the recurring kWidth - 480 comes
// from.
constexpr int kWidth = 6600;         // twips
// placeSizeRow subtracts this because setFixedSize sets the client area, which does not include
// the frame's title bar.
constexpr int kTitleBarHeight = 450; // the heights below are the whole window's, title bar included
constexpr int kHeightFolded = 5535;
constexpr int kHeightUnfolded = 6840;
// Unfolding moves the row down 1305 twips (5025 − 3720), exactly what the window grows (6840 −
// 5535), so the space under the row stays the same.
constexpr int kSizeRowFolded = 3720;   // ChkSize's top with the help hidden
constexpr int kSizeRowUnfolded = 5025; // and shown

// Shown in txtAlbPos when Op4 is chosen but no folder yet; it is neither a preset caption nor an
// existing folder, so pressOk opens the folder browser instead of accepting.
const QString kChooseHere = QStringLiteral("双击这里哦");
const QString kSizeCaption = QStringLiteral("调整照片宽与高最大尺寸不超过       像素");
// The caption up to its blanks; its width is where TxtSX_max starts.
const QString kSizeCaptionLead = QStringLiteral("调整照片宽与高最大尺寸不超过");
// An en space: half a Chinese character, as a blank was in the font the caption was made for.
constexpr QChar kWideBlank(0x2002);

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsRect(left, top, width, height));
}

// Both the Window and Button roles are set so frames, radio buttons and push buttons all take the
// colour; autoFillBackground makes the Window colour actually painted.
void fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The main Return key and the keypad Enter both count.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Example: "D:/Photos" becomes "D:/Photos/", while "D:/Photos/" comes back unchanged.
QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Relative paths and files are refused, so captions such as kChooseHere or a drive option's text
// never pass as a folder here.
bool namesExistingFolder(const QString& text) {
    return !text.isEmpty() && QDir::isAbsolutePath(text) && QFileInfo(text).isDir();
}

} // namespace

FrmPsdAdd::FrmPsdAdd(const MakeDialogSetup& setup, shell::AppContext& context, Prompts& prompts,
                     platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      setup_(setup), context_(context), prompts_(prompts), desktop_(desktop) {
    setFont(heitiFont(9));
    setWindowTitle(QStringLiteral("音乐电子相册制作"));
    createControls();
    loadOpenedAlbums();
    placeSizeRow();
}

FrmPsdAdd::~FrmPsdAdd() {
    // Whatever was typed as a password does not outlive the dialog in its fields.
    TxtA->clear();
    TxtB->clear();
}

void FrmPsdAdd::createControls() {
    lblTip1 = new QLabel(setup_.tipLine, this);
    place(lblTip1, 240, 120, kWidth - 480, 285);
    QPalette tip = lblTip1->palette();
    tip.setColor(QPalette::WindowText, QColor(160, 0, 120));
    lblTip1->setPalette(tip);

    Label2 = new QLabel(QStringLiteral("★给相册取个名字："), this);
    place(Label2, 240, 540, 1920, 300);
    txtName = new QComboBox(this);
    txtName->setEditable(true);
    // NoInsert keeps typed names out of the list, so item indexes keep matching
    // setup_.openedAlbums.
    txtName->setInsertPolicy(QComboBox::NoInsert);
    place(txtName, 2160, 500, kWidth - 2400, 360);

    Label7 = new QLabel(QStringLiteral("保存在哪里？"), this);
    place(Label7, 240, 990, 2400, 285);

    PicSaveWhere = new QFrame(this);
    PicSaveWhere->setFrameShape(QFrame::StyledPanel);
    fill(PicSaveWhere, kLocationColour);
    place(PicSaveWhere, 240, 1290, kWidth - 480, 1110);
    Op1 = new QRadioButton(make::kDesktopChoice, PicSaveWhere);
    Op2 = new QRadioButton(make::kDocumentsChoice, PicSaveWhere);
    Op3 = new QRadioButton(QStringLiteral("E盘"), PicSaveWhere);
    Op4 = new QRadioButton(QStringLiteral("我自己选择（双击下面的白框）"), PicSaveWhere);
    place(Op1, 120, 60, 960, 300);
    place(Op2, 1080, 60, 3120, 300);
    place(Op3, 4200, 60, kWidth - 480 - 4260, 300);
    place(Op4, 120, 390, 4800, 300);
    // The group makes Op1 … Op4 exclusive; each click goes through chooseLocation so txtAlbPos and
    // the stored setting follow the choice.
    locations_ = new QButtonGroup(this);
    for (QRadioButton* option : {Op1, Op2, Op3, Op4}) {
        fill(option, kLocationColour);
        locations_->addButton(option);
        connect(option, &QRadioButton::clicked, this, [this, option] { chooseLocation(option); });
    }
    txtAlbPos = new QLineEdit(PicSaveWhere);
    // Read-only: the text changes only through chooseLocation, browseFolder and restoreLocation,
    // and a double-click (event filter) opens the browser.
    txtAlbPos->setReadOnly(true);
    txtAlbPos->setToolTip(QStringLiteral("双击选择保存相册的文件夹"));
    place(txtAlbPos, 120, 720, kWidth - 480 - 240, 300);
    txtAlbPos->installEventFilter(this);

    Option1 = new QPushButton(QStringLiteral("制作无密码相册(&N)"), this);
    Option2 = new QPushButton(QStringLiteral("制作密码相册(&P)"), this);
    place(Option1, 240, 2520, 2940, 390);
    place(Option2, kWidth - 240 - 2940, 2520, 2940, 390);
    // Checkable buttons in an exclusive group act as a two-way switch; autoDefault is off so Enter
    // in a field reaches the event filter instead of pressing a button.
    passwordChoice_ = new QButtonGroup(this);
    for (QPushButton* option : {Option1, Option2}) {
        option->setCheckable(true);
        option->setAutoDefault(false);
        fill(option, kPasswordColour);
        passwordChoice_->addButton(option);
    }
    connect(Option1, &QPushButton::clicked, this, [this] { choosePassword(false); });
    connect(Option2, &QPushButton::clicked, this, [this] { choosePassword(true); });

    Label1 = new QLabel(QStringLiteral("★添加密码保护："), this);
    Label3 = new QLabel(QStringLiteral("★再输入一次密码："), this);
    place(Label1, 240, 3045, 1920, 285);
    place(Label3, 240, 3375, 1920, 285);
    TxtA = new QLineEdit(this);
    TxtB = new QLineEdit(this);
    place(TxtA, 2160, 3030, 2880, 300);
    place(TxtB, 2160, 3360, 2880, 300);
    for (QLineEdit* field : {TxtA, TxtB}) {
        field->setEchoMode(QLineEdit::Password);
        field->installEventFilter(this);
    }
    lblHasPsd = new QLabel(QStringLiteral("您选择了制作相册时无密码。"), this);
    lblHasPsd->setFrameShape(QFrame::Box);
    lblHasPsd->setAlignment(Qt::AlignCenter);
    // lblHasPsd covers the same area as the two password rows; choosePassword shows either it or
    // them.
    place(lblHasPsd, 240, 3030, kWidth - 480, 630);

    ChkSize = new QCheckBox(this);
    ChkSize->setChecked(true);
    ChkSize->setToolTip(QStringLiteral("勾选后，制作相册时照片会按下面的尺寸缩小"));
    lblTZ3 = new QLabel(kSizeCaption, this);
    // Shown with blanks as wide as the original's, so that the digits fit in between.
    QString shown = kSizeCaption;
    // Only the copy is changed: placeSizeRow counts kSizeCaption's plain blanks to size the digit
    // field.
    lblTZ3->setText(shown.replace(u' ', kWideBlank));
    TxtSX_max = new QLineEdit(this);
    TxtSX_max->setAlignment(Qt::AlignCenter);
    TxtSX_max->setText(setup_.maxSizeText);
    TxtSX_max->installEventFilter(this);
    lblSrc = new QLabel(QStringLiteral("(您的电脑屏幕尺寸为：%1像素 x %2像素)")
                            .arg(setup_.screenPixels.width())
                            .arg(setup_.screenPixels.height()),
                        this);
    QPalette grey = lblSrc->palette();
    grey.setColor(QPalette::WindowText, QColor(90, 60, 90));
    lblSrc->setPalette(grey);
    PicTZ1 = new QToolButton(this);
    PicTZ1->setArrowType(Qt::DownArrow);
    PicTZ1->setAutoRaise(true);
    PicTZ1->setToolTip(QStringLiteral("为毛要调整？点开看看！"));
    // The accessible name keeps this first tooltip even after toggleHelp changes the tooltip.
    PicTZ1->setAccessibleName(PicTZ1->toolTip());
    connect(PicTZ1, &QToolButton::clicked, this, &FrmPsdAdd::toggleHelp);

    lblTZ1 = new QLabel(QStringLiteral("★一般，照片像素尺寸越大，文件体积越大。如不是特别需要，"
                                       "您可以在制作相册时选择自动尺寸调整不超过以下尺寸。"),
                        this);
    lblTZ2 = new QLabel(QStringLiteral("★这可以有效缩小相册文件的大小、加快相册的打开速度，但保存在"
                                       "相册的像素尺寸会小于原始照片的尺寸，请按需要勾选。"),
                        this);
    place(lblTZ1, 240, 3780, kWidth - 480, 600);
    place(lblTZ2, 240, 4380, kWidth - 480, 600);
    for (QLabel* help : {lblTZ1, lblTZ2}) {
        help->setWordWrap(true);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->hide();
    }

    Line3 = new QFrame(this);
    Line3->setFrameShape(QFrame::HLine);
    Line3->setFrameShadow(QFrame::Sunken);

    Command2 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Command1 = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton* button : {Command2, Command1})
        button->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &FrmPsdAdd::pressOk);
    connect(Command1, &QPushButton::clicked, this, &FrmPsdAdd::pressCancel);

    txtName->installEventFilter(this);
    // Screen readers name the fields by their labels, not by what is typed in them.
    nameByLabel(*txtName, *Label2);
    if (QLineEdit* typed = txtName->lineEdit())
        typed->setAccessibleName(txtName->accessibleName());
    nameByLabel(*TxtA, *Label1);
    nameByLabel(*TxtB, *Label3);
    txtAlbPos->setAccessibleName(QStringLiteral("相册保存的文件夹"));
    ChkSize->setAccessibleName(QStringLiteral("调整照片尺寸"));
    TxtSX_max->setAccessibleName(QStringLiteral("照片宽与高的最大尺寸（像素）"));
    // Starts on the no-password side; loadOpenedAlbums may switch it.
    choosePassword(false);
}

// Load: the names of the albums opened in this run, the current one chosen; its password comes
// from what unlocked it in this run, never from the file.
void FrmPsdAdd::loadOpenedAlbums() {
    txtName->clear();
    // Each item is the file name with its last four characters dropped (all of it when shorter): a
    // 7-character name keeps its first 3. Items follow openedAlbums' order, so currentOpenedAlbum
    // doubles as the item index.
    for (const QString& path : setup_.openedAlbums)
        txtName->addItem(
            QFileInfo(path).fileName().chopped(qMin<qsizetype>(4, QFileInfo(path).fileName().size())));
    const int current = setup_.currentOpenedAlbum;
    // Any out-of-range index, the default −1 included, means no album: the proposed name is typed
    // in and the no-password side is shown.
    if (current < 0 || current >= setup_.openedAlbums.size()) {
        txtName->setCurrentIndex(-1);
        txtName->setEditText(setup_.proposedName); // the folder of the item shown last
        choosePassword(false);
        return;
    }
    txtName->setCurrentIndex(current);
    const QString& path = setup_.openedAlbums[current];
    // A missing file reads as an empty password line, and hasPassword also needs ok(), so a failed
    // read counts as unprotected too.
    const auto passwordLine =
        QFileInfo::exists(path) ? album::readPasswordLine(path) : Result<QByteArray>(QByteArray());
    const bool hasPassword = passwordLine.ok() && !passwordLine.value().isEmpty();
    if (hasPassword) {
        // When the keyring has no password for the path, both fields are set empty but the
        // password side is still chosen, so OK will ask for one.
        const auto password = context_.keyring().password(path);
        TxtA->setText(password.value_or(QString()));
        TxtB->setText(password.value_or(QString()));
    }
    choosePassword(hasPassword);
}

void FrmPsdAdd::activate() {
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    setWindowTitle(QStringLiteral("音乐电子相册制作"));
    txtName->setFocus();
    // end(false) puts the caret after the name without selecting it.
    txtName->lineEdit()->end(false);
    const QString drive = desktop_.lastFixedDrive();
    if (drive.isEmpty()) {
        Op3->setText(QStringLiteral("(没有可用的固定磁盘)"));
        Op3->setEnabled(false);
    } else {
        Op3->setText(drive);
        Op3->setEnabled(true);
    }
    fitFirstLocationRow();
    restoreLocation();
}

void FrmPsdAdd::fitFirstLocationRow() {
    // The first row's options side by side as their captions need, not at the places made for
    // a short drive name: "(没有可用的固定磁盘)" did not fit the room left of the frame's edge.
    // Where it still does not fit (larger fonts), it follows Op4 on the second row.
    const int gap = twipsToPixels(120);
    const int rowEnd = PicSaveWhere->width() - 2;
    // Sets an option to its preferred width at the given left and returns where the next one
    // starts: right edge + 1 + gap. Example: x 10, width 80 ends at 89, so the next starts at 90 +
    // gap.
    const auto besides = [gap](QRadioButton* option, int left) {
        option->setGeometry(left, option->y(), option->sizeHint().width(), option->height());
        return option->geometry().right() + 1 + gap;
    };
    const int afterOp2 = besides(Op2, besides(Op1, Op1->x()));
    const int afterOp4 = besides(Op4, Op4->x());
    const int needed = Op3->sizeHint().width();
    // Op3 moves to the second row only when it does not fit after Op2 but does after Op4; fitting
    // neither, it stays on the first row with its width cut to the room left, never below 0.
    const bool secondRow = afterOp2 + needed > rowEnd && afterOp4 + needed <= rowEnd;
    const int left = secondRow ? afterOp4 : afterOp2;
    Op3->setGeometry(left, (secondRow ? Op4 : Op2)->y(), std::max(0, rowEnd - left),
                     std::max(Op3->sizeHint().height(), Op2->height()));
}

void FrmPsdAdd::restoreLocation() {
    const QString stored = context_.settings().read(u"Default", u"上次相册目录");
    if (stored.isEmpty()) {
        chooseLocation(Op1);
        return;
    }
    // Captions match only while enabled, so a stored drive that is now absent (Op3 disabled or
    // renamed) falls through to the folder check.
    for (QRadioButton* option : {Op1, Op2, Op3}) {
        if (option->isEnabled() && stored == option->text()) {
            chooseLocation(option);
            return;
        }
    }
    if (namesExistingFolder(stored)) {
        chooseLocation(Op4);
        txtAlbPos->setText(stored);
        return;
    }
    // Anything else, such as a removed folder, falls back to Op1, which also overwrites the stored
    // value.
    chooseLocation(Op1);
}

// Op4 only shows the placeholder and leaves the stored value alone; its folder is stored once
// browseFolder gets one. Other options store their caption, which restoreLocation matches next
// time.
void FrmPsdAdd::chooseLocation(QRadioButton* option) {
    option->setChecked(true);
    if (option == Op4) {
        txtAlbPos->setText(kChooseHere);
        return;
    }
    txtAlbPos->setText(option->text());
    rememberLocation(option->text());
}

void FrmPsdAdd::rememberLocation(const QString& location) {
    context_.settings().write(u"Default", u"上次相册目录", location);
}

void FrmPsdAdd::browseFolder() {
    const QString current = txtAlbPos->text();
    // The browser starts in the current folder only when txtAlbPos holds an existing one.
    const QString chosen =
        prompts_.chooseFolder(QStringLiteral("请选择："), namesExistingFolder(current) ? current : QString());
    // A cancelled browse leaves the choice and txtAlbPos as they were.
    if (chosen.isEmpty())
        return;
    // Separators become '/' and a trailing slash is added, so the stored text has the same form
    // each time it is chosen.
    const QString folder = withSlash(QDir::fromNativeSeparators(chosen));
    Op4->setChecked(true);
    txtAlbPos->setText(folder);
    rememberLocation(folder);
}

void FrmPsdAdd::choosePassword(bool withPassword) {
    (withPassword ? Option2 : Option1)->setChecked(true);
    for (QWidget* field : std::initializer_list<QWidget*>{Label1, Label3, TxtA, TxtB})
        field->setVisible(withPassword);
    lblHasPsd->setVisible(!withPassword);
    if (withPassword)
        TxtA->setFocus();
}

void FrmPsdAdd::toggleHelp() {
    helpShown_ = !helpShown_;
    if (!helpUsed_)
        helpUsed_ = true;
    PicTZ1->setArrowType(helpShown_ ? Qt::UpArrow : Qt::DownArrow);
    PicTZ1->setToolTip(helpShown_ ? QStringLiteral("收起") : QStringLiteral("展开"));
    lblTZ1->setVisible(helpShown_);
    lblTZ2->setVisible(helpShown_);
    placeSizeRow();
}

// The size row and everything under it follow ChkSize, which the help pushes down.
void FrmPsdAdd::placeSizeRow() {
    const int top = helpShown_ ? kSizeRowUnfolded : kSizeRowFolded;
    const int height = helpShown_ ? kHeightUnfolded : kHeightFolded;
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(height - kTitleBarHeight));
    place(ChkSize, 240, top, 300, 285);
    place(lblTZ3, 570, top - 5, kWidth - 570 - 600, 300);
    // The digits sit in the blank the caption leaves for them, the help button after the caption.
    const QFontMetrics metrics = lblTZ3->fontMetrics();
    const int captionLeft = lblTZ3->x();
    const int lead = metrics.horizontalAdvance(kSizeCaptionLead);
    // The digit field spans exactly the wide blanks: one wide blank for each plain blank in
    // kSizeCaption.
    const int blank = metrics.horizontalAdvance(QString(kSizeCaption.count(u' '), kWideBlank));
    const QRect row = twipsRect(0, top - 50, 360, 330);
    // Two pixels in from each side of the blank; only the row's top and height come from the twips
    // rectangle.
    TxtSX_max->setGeometry(captionLeft + lead + 2, row.top(), blank - 4, row.height());
    // PicTZ1 goes 8 pixels after the end of the shown caption, sized by the row rectangle.
    PicTZ1->setGeometry(captionLeft + metrics.horizontalAdvance(lblTZ3->text()) + 8, row.top(), row.width(),
                        row.height());
    place(lblSrc, 570, top + 255, kWidth - 810, 285);
    place(Line3, 120, top + 600, kWidth - 240, 30);
    // Command2 and Command1 are 1500 twips each with a 120-twip gap, flush right 240 twips from
    // the edge.
    place(Command2, kWidth - 240 - 1500 - 120 - 1500, top + 720, 1500, 390);
    place(Command1, kWidth - 240 - 1500, top + 720, 1500, 390);
    update();
}

bool FrmPsdAdd::isPresetLocation(const QString& text) const {
    for (const QRadioButton* option : {Op1, Op2, Op3}) {
        if (option->isEnabled() && text == option->text())
            return true;
    }
    return false;
}

void FrmPsdAdd::pressOk() {
    // Blanks are removed and written back before parsing, so the field shows exactly what was
    // read.
    QString digits = TxtSX_max->text();
    digits.remove(u' ');
    TxtSX_max->setText(digits);
    const auto size = parseWholeNumber(digits);
    if (!size) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("最大尺寸必须是数字"));
        return;
    }
    // 0 to 4 are refused; 5 passes.
    if (*size < 5) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("最大尺寸必须大于5个像素。"));
        return;
    }
    const QString name = txtName->currentText().trimmed();
    if (name.isEmpty()) {
        txtName->setFocus();
        prompts_.message(PromptIcon::Information, QStringLiteral("相册名字不能为空白"));
        return;
    }
    if (const QString problem = make::albumNameProblem(name); !problem.isEmpty()) {
        txtName->setFocus();
        prompts_.message(PromptIcon::Exclamation, problem);
        return;
    }
    // The password is checked only when Option2 is on. A password of blanks alone is refused, but
    // the match is compared untrimmed, so "ab" and "ab " differ.
    const bool protect = Option2->isChecked();
    if (protect) {
        if (TxtA->text().trimmed().isEmpty()) {
            TxtA->setFocus();
            prompts_.message(PromptIcon::Information, QStringLiteral("还没有输入密码"));
            return;
        }
        if (TxtB->text() != TxtA->text()) {
            TxtB->setFocus();
            prompts_.message(PromptIcon::Information, QStringLiteral("两次输入的密码不一致"));
            return;
        }
    }
    // Location is checked last: when it is neither an enabled preset caption nor an existing
    // folder (such as the Op4 placeholder), the browser opens and OK has to be pressed again.
    if (!isPresetLocation(txtAlbPos->text()) && !namesExistingFolder(txtAlbPos->text())) {
        browseFolder();
        return;
    }
    // Clamped to int's maximum, so a huge typed number becomes 2147483647 instead of wrapping.
    maxSide_ = static_cast<int>(qMin<qint64>(*size, std::numeric_limits<int>::max()));
    confirmedWithPassword_ = protect;
    // Set only after every check passed; the getters below report answers only from here on.
    confirmed_ = true;
    accept();
}

void FrmPsdAdd::pressCancel() {
    reject();
}

// Cancel, Escape and the frame's close button all leave the name empty: nothing is made.
void FrmPsdAdd::reject() {
    // albumName and withPassword already answer empty/false once confirmed_ is false; the cleared
    // text makes the name field agree.
    confirmed_ = false;
    txtName->setEditText({});
    QDialog::reject();
}

QString FrmPsdAdd::albumName() const {
    return confirmed_ ? txtName->currentText().trimmed() : QString();
}

bool FrmPsdAdd::withPassword() const {
    return confirmed_ && confirmedWithPassword_;
}

// Reads TxtA whatever withPassword says and empties both fields, so a second call gives the
// password made from empty text.
album::SecureBytes FrmPsdAdd::takePassword() {
    album::SecureBytes password = album::SecureBytes::fromText(TxtA->text());
    TxtA->clear();
    TxtB->clear();
    return password;
}

bool FrmPsdAdd::scalePhotos() const {
    return ChkSize->isChecked();
}

int FrmPsdAdd::maxSide() const {
    return maxSide_;
}

void FrmPsdAdd::moveFocusTo(QLineEdit* field) {
    field->setFocus();
    field->end(false);
}

// Enter moves on through the fields and, from the last one, acts as OK.
bool FrmPsdAdd::enterPressed(QObject* watched) {
    // With the password rows hidden, Enter in the name skips to the size field. From TxtB it goes
    // to the size field only when scaling is checked, else acts as OK. Other watched objects
    // return false so the key goes on as usual.
    if (watched == txtName) {
        moveFocusTo(TxtA->isHidden() ? TxtSX_max : TxtA);
    } else if (watched == TxtA) {
        moveFocusTo(TxtB);
    } else if (watched == TxtB) {
        if (ChkSize->isChecked())
            moveFocusTo(TxtSX_max);
        else
            pressOk();
    } else if (watched == TxtSX_max) {
        pressOk();
    } else {
        return false;
    }
    return true;
}

bool FrmPsdAdd::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event) && enterPressed(watched))
        return true;
    // Key presses typesNonDigit reports are swallowed; pasted text can still hold other
    // characters, which pressOk's parse catches.
    if (watched == TxtSX_max && event->type() == QEvent::KeyPress &&
        typesNonDigit(*static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == txtAlbPos && event->type() == QEvent::MouseButtonDblClick) {
        browseFolder();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPsdAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog coming up selects the text of its focus field; the caret goes after the name.
    QTimer::singleShot(0, this, [this] { txtName->lineEdit()->end(false); });
}

void FrmPsdAdd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With no background image the dialog is filled with a lighter shade of the location colour.
    if (setup_.background.isNull()) {
        painter.fillRect(rect(), kLocationColour.lighter(130));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched, smoothed, over the whole client rectangle whatever its proportions.
    painter.drawPixmap(rect(), setup_.background);
}

} // namespace lyalbum::ui
