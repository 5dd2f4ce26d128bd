/*
 * Builds the name, note and password dialog on a fixed twip layout, fills it from a copy of the
 * ChgNameSetup and leaves its answers in the fields for the caller to read once it closes. The
 * constructor must call createControls before fill, since fill writes into the widgets
 * createControls makes. OK checks for an empty name, then for unequal passwords, then nameProblem,
 * and only a full pass sets confirmed_ and accepts. Enter in a field moves the focus down the form
 * instead of pressing OK, until the note field, where it presses OK.
 */
#include "FrmChgName.h"

#include "ui/common/Fonts.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PlainText.h"
#include "ui/common/Prompts.h"
#include "ui/common/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

namespace lyalbum::ui {

namespace {

constexpr int kWidth = 5490 - 90;   // twips, inside the frame
constexpr int kHeight = 5085 - 450; // without the title bar
constexpr int kLabelLeft = 240;
constexpr int kValueLeft = 2040;
// This comes to 5400 - 2040 - 240 = 3120 twips, so the value column stops 240 twips short of the
// right edge, the same margin as the labels on the left.
constexpr int kValueWidth = kWidth - kValueLeft - 240;
constexpr int kRow = 330;
// The new-name row gives this much of the value column to lblHZ: Text1 is 3120 - 600 = 2520 twips
// wide, and lblHZ starts 60 twips past it, at 4620, and is 540 wide.
constexpr int kFixedPartWidth = 600;

// Shown for any existing password, whatever its length.
const QString kMaskedPassword = QStringLiteral("******");

// Notes live in the settings file, which gives back only so many bytes: longer ones are refused
// as they are typed, so nothing is lost on the way.
class NoteValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Answering Invalid rather than Intermediate makes the line edit drop the keystroke or paste
    // that would push the note past what noteFitsSettings allows.
    State validate(QString& input, int&) const override {
        return noteFitsSettings(input) ? Acceptable : Invalid;
    }
};

// By default a label sits in the label column and is as wide as the gap up to the value column,
// 2040 - 240 = 1800 twips; value labels pass kValueLeft and kValueWidth instead.
QLabel* makeLabel(const QString& text, QWidget* parent, int top, int left = kLabelLeft,
                  int width = kValueLeft - kLabelLeft) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(twipsRect(left, top, width, 285));
    return label;
}

QFrame* makeLine(QWidget* parent, int top) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twipsRect(120, top, kWidth - 240, 30));
    return line;
}

// Only a key press of Return or the keypad's Enter counts; key releases and every other event fall
// through to QDialog.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A note that is not empty always gets "..." added, even when it is short: "abc" becomes "abc..."
// and "abcdefgh" becomes "abcde...".
QString shortNote(const QString& note) {
    return note.isEmpty() ? QStringLiteral("(无)") : note.left(5) + u"...";
}

// The window flags keep the size fixed and leave only a title and a close button on the frame.
FrmChgName::FrmChgName(const ChgNameSetup& setup, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      setup_(setup), prompts_(prompts) {
    setFont(heitiFont(9));
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));
    setCursor(Qt::PointingHandCursor);
    if (parent)
        setWindowIcon(parent->windowIcon());
    setWindowTitle(QStringLiteral("电子相册密码、照片(音乐)名称、文字说明更改"));
    createControls();
    fill();
}

// Both password fields are emptied as the dialog goes, so a typed password does not remain in
// their text.
FrmChgName::~FrmChgName() {
    TxtA->clear();
    TxtB->clear();
}

void FrmChgName::createControls() {
    Label3 = makeLabel(QStringLiteral("在文件清单框按住CTRL+左键可快速调出本窗口。"), this, 120, kLabelLeft,
                       kWidth - 2 * kLabelLeft);
    QPalette hint = Label3->palette();
    hint.setColor(QPalette::WindowText, QColor(160, 0, 120));
    Label3->setPalette(hint);

    // Rows step down by kRow from 510: the number at 510, the name at 840 and the new name at
    // 1170. Each ruled line adds 90 twips before it and 120 after it, which puts the album name at
    // 1710, the password rows at 2040 to 2700, and the new note at 3570.
    int top = 510;
    Label9 = makeLabel(QStringLiteral("照片序号："), this, top);
    lblNo = makeLabel({}, this, top, kValueLeft, kValueWidth);
    top += kRow;
    Label2 = makeLabel(QStringLiteral("照片名称："), this, top);
    lblName = makeLabel({}, this, top, kValueLeft, kValueWidth);
    top += kRow;
    Label1 = makeLabel(QStringLiteral("新名称："), this, top);
    Text1 = new QLineEdit(this);
    // Each field is 300 twips tall, 15 more than a label, and starts 15 twips above the top of its
    // label.
    Text1->setGeometry(twipsRect(kValueLeft, top - 15, kValueWidth - kFixedPartWidth, 300));
    // lblHZ holds the part of the name that cannot be edited; newName appends its text to Text1's.
    lblHZ = makeLabel({}, this, top, kValueLeft + kValueWidth - kFixedPartWidth + 60, kFixedPartWidth - 60);
    top += kRow + 90;
    Line1 = makeLine(this, top);
    top += 120;
    Label8 = makeLabel(QStringLiteral("所在相册名称："), this, top);
    lblXC = makeLabel({}, this, top, kValueLeft, kValueWidth);
    top += kRow;
    Label5 = makeLabel(QStringLiteral("相册原密码："), this, top);
    lblPSD = makeLabel({}, this, top, kValueLeft, kValueWidth);
    top += kRow;
    lblA = makeLabel(QStringLiteral("新密码："), this, top);
    TxtA = new QLineEdit(this);
    TxtA->setGeometry(twipsRect(kValueLeft, top - 15, kValueWidth, 300));
    top += kRow;
    lblB = makeLabel(QStringLiteral("再输一次密码："), this, top);
    TxtB = new QLineEdit(this);
    TxtB->setGeometry(twipsRect(kValueLeft, top - 15, kValueWidth, 300));
    for (QLineEdit* field : {TxtA, TxtB})
        field->setEchoMode(QLineEdit::Password);
    top += kRow + 90;
    Line2 = makeLine(this, top);
    top += 120;
    Label6 = makeLabel(QStringLiteral("照片说明："), this, top);
    lblMemo = makeLabel({}, this, top, kValueLeft, kValueWidth);
    top += kRow;
    Label7 = makeLabel(QStringLiteral("照片新的文字说明："), this, top);
    Text2 = new QLineEdit(this);
    // The validator is parented to Text2, so Qt deletes it along with the field.
    Text2->setValidator(new NoteValidator(Text2));
    Text2->setGeometry(twipsRect(kValueLeft, top - 15, kValueWidth, 300));

    // Screen readers name the fields by their labels.
    nameByLabel(*Text1, *Label1);
    nameByLabel(*TxtA, *lblA);
    nameByLabel(*TxtB, *lblB);
    nameByLabel(*Text2, *Label7);

    Command1 = new QPushButton(QStringLiteral("确定(&C)"), this);
    Command2 = new QPushButton(QStringLiteral("取消(&Q)"), this);
    // The buttons are 1320 by 390 twips with 120 between them, kept 240 twips in from the right
    // and bottom edges: OK at x 2400 and Cancel at 3840, both at y 4635 - 630 = 4005.
    Command1->setGeometry(twipsRect(kWidth - 240 - 1320 - 120 - 1320, kHeight - 240 - 390, 1320, 390));
    Command2->setGeometry(twipsRect(kWidth - 240 - 1320, kHeight - 240 - 390, 1320, 390));
    // OK is the default button, so Enter in any widget that is not filtered presses it; Cancel is
    // kept from becoming the default when it takes the focus.
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &FrmChgName::pressOk);
    connect(Command2, &QPushButton::clicked, this, &FrmChgName::pressCancel);

    // The dialog filters the keys of each field so that eventFilter can turn Enter into a move to
    // the next field.
    for (QLineEdit* field : {Text1, TxtA, TxtB, Text2}) {
        field->installEventFilter(this);
        field->setCursor(Qt::IBeamCursor);
    }
}

void FrmChgName::fill() {
    lblNo->setText(QString::number(setup_.number));
    setPlainText(*lblName, setup_.name);
    setPlainToolTip(*lblName, setup_.name);
    // The name is split in two: Text1 gets only the part that can be edited, and lblHZ the fixed
    // part that newName adds back.
    Text1->setText(editableNamePart(setup_.name));
    setPlainText(*lblHZ, fixedNamePart(setup_.name));
    Text2->setText(setup_.note);
    setPlainText(*lblMemo, shortNote(setup_.note));
    // A loose item has no album, so the password rows are hidden; passwordFieldsShown and the
    // Enter handling in eventFilter both go by this hiding.
    if (!setup_.albumMember) {
        lblXC->setText(QStringLiteral("(尚未制作相册)"));
        lblPSD->setText(QStringLiteral("(尚未添加,请在制作相册时添加)"));
        for (QWidget* field : std::initializer_list<QWidget*>{lblA, lblB, TxtA, TxtB})
            field->hide();
        return;
    }
    // A long path keeps its start and its file name.
    setPlainText(*lblXC, lblXC->fontMetrics().elidedText(setup_.albumPath, Qt::ElideMiddle, lblXC->width()));
    setPlainToolTip(*lblXC, setup_.albumPath);
    lblPSD->setText(setup_.albumHasPassword ? kMaskedPassword : QStringLiteral("(无)"));
    // The known password goes into both fields, so an untouched form passes the match check and
    // takeNewPassword gives back the same password; the setup's copy is then dropped.
    if (setup_.albumHasPassword && setup_.password) {
        TxtA->setText(*setup_.password);
        TxtB->setText(*setup_.password);
    }
    setup_.password.reset();
}

void FrmChgName::activate() {
    setWindowTitle(QStringLiteral("电子相册密码、照片(音乐)名称、文字说明更改"));
    moveFocusTo(Text1);
}

void FrmChgName::pressOk() {
    if (Text1->text().trimmed().isEmpty()) {
        moveFocusTo(Text1);
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("给照片取个名吧～～"));
        return;
    }
    // The grave accent is replaced in the field itself before the checks, so a name turned away by
    // nameProblem reappears with blanks in its place.
    Text1->setText(Text1->text().replace(u'`', u' '));
    // For a loose item both hidden fields stay empty, so this check always passes.
    if (TxtA->text() != TxtB->text()) {
        moveFocusTo(TxtB);
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("两次输入的密码不一致哦～～"));
        return;
    }
    // nameProblem is optional; when none is set, any name that is not blank is taken.
    if (nameProblem) {
        if (const QString problem = nameProblem(newName()); !problem.isEmpty()) {
            moveFocusTo(Text1);
            prompts_.message(PromptIcon::Exclamation, problem);
            return;
        }
    }
    // confirmed_ lets the caller tell OK apart from the title bar's close button, which goes
    // through reject and leaves it false.
    confirmed_ = true;
    accept();
}

void FrmChgName::pressCancel() {
    confirmed_ = false;
    reject();
}

QString FrmChgName::newName() const {
    QString editable = Text1->text();
    editable.replace(u'`', u' ');
    return editable + lblHZ->text();
}

QString FrmChgName::note() const {
    return Text2->text();
}

album::SecureBytes FrmChgName::takeNewPassword() {
    album::SecureBytes password = album::SecureBytes::fromText(TxtA->text());
    TxtA->clear();
    TxtB->clear();
    return password;
}

bool FrmChgName::passwordFieldsShown() const {
    return !TxtA->isHidden();
}

// The caret goes to the end without selecting anything, so the next keystroke adds to the text
// instead of replacing it.
void FrmChgName::moveFocusTo(QLineEdit* field) {
    field->setFocus();
    field->end(false);
}

bool FrmChgName::eventFilter(QObject* watched, QEvent* event) {
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    // Returning true swallows the Enter, so the first three fields never press the default OK
    // button; from Text2, pressOk is called directly.
    if (watched == Text1)
        moveFocusTo(lblA->isHidden() ? Text2 : TxtA);
    else if (watched == TxtA)
        moveFocusTo(TxtB);
    else if (watched == TxtB)
        moveFocusTo(Text2);
    else if (watched == Text2)
        pressOk();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

void FrmChgName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog coming up selects the text of its focus field; the caret goes after the name.
    QTimer::singleShot(0, this, [this] { Text1->end(false); });
}

// Without a background picture the dialog is filled with a flat colour; otherwise the picture is
// stretched over the whole dialog, whatever its proportions.
void FrmChgName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (setup_.background.isNull()) {
        painter.fillRect(rect(), QColor(255, 200, 240));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), setup_.background);
}

// Keeps Text1's caret at the end of its text after every resize.
void FrmChgName::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Text1->end(false);
}

} // namespace lyalbum::ui
