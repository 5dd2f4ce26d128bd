/*
 * Edits a note kept in the settings file, where line breaks are stored as '/'. noteToEditorText
 * and editorTextToNote convert between the two forms, and noteFitsSettings bounds the note's UTF-8
 * size. MemoBox refuses edits past that bound through its validator. FrmMemo lets the text grow
 * and checks it only in confirm(), telling how many bytes to remove.
 */
#include "NotesBox.h"

#include "core/shell/SettingsFile.h"
#include "ui/common/Prompts.h"
#include "ui/common/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>

namespace lyalbum::ui {

namespace {

const QColor kPink(255, 180, 255);

// Refuses any edit after which the note would no longer come back whole from the settings file.
class NoteValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return noteFitsSettings(input) ? Acceptable : Invalid;
    }
};

} // namespace

QString noteToEditorText(QStringView note) {
    QString text = note.toString();
    // A '/' typed into a note comes back as a line break, since both share one stored form: "a/b"
    // shows as two lines.
    text.replace(u'/', u'\n');
    return text;
}

QString editorTextToNote(QStringView text) {
    QString note = text.toString();
    // A CR LF pair is replaced first, so it becomes one '/' and not two.
    note.replace(QStringLiteral("\r\n"), QStringLiteral("/"));
    note.replace(u'\r', u'/');
    note.replace(u'\n', u'/');
    // The editor's paragraph separator, when text is pasted from elsewhere.
    note.replace(QChar::ParagraphSeparator, u'/');
    return note;
}

bool noteFitsSettings(QStringView note) {
    // Measured in UTF-8 bytes, so most Chinese characters count three.
    return note.toUtf8().size() <= shell::SettingsFile::MaxValueBytes;
}

MemoBox::MemoBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kPink);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    setValidator(new NoteValidator(this));
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    // Enter finishes the note and nothing else: passed on, the window would take it as the
    // full-screen key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    // Only the left button emits doubleClicked; the line edit's own handling still runs for any
    // button.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

FrmMemo::FrmMemo(const QString& note, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("备注信息添加"));
    setFixedSize(twipsToPixels(5430), twipsToPixels(3420));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPink);
    setPalette(colours);
    setAutoFillBackground(true);
    if (parent)
        setWindowIcon(parent->windowIcon());

    txtMemo = new QPlainTextEdit(this);
    txtMemo->setGeometry(0, 0, twipsToPixels(4095), twipsToPixels(3375));
    txtMemo->setPlainText(noteToEditorText(note));

    // The buttons stand in the strip to the right of the editor, 8 pixels in from each side of it.
    const int buttonsLeft = txtMemo->width() + 8;
    const int buttonWidth = width() - buttonsLeft - 8;
    Command1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Command1->setGeometry(buttonsLeft, 40, buttonWidth, 28);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Command2->setGeometry(buttonsLeft, 84, buttonWidth, 28);
    connect(Command1, &QPushButton::clicked, this, &FrmMemo::confirm);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

QString FrmMemo::note() const {
    return editorTextToNote(txtMemo->toPlainText());
}

void FrmMemo::confirm() {
    // The check runs only here: the plain-text editor has no validator and may hold text of any
    // length.
    if (!noteFitsSettings(note())) {
        // Example: 10 bytes over asks the user to remove 10 bytes, about (10 + 2) / 3 = 4 Chinese
        // characters, rounded up.
        const qsizetype over = note().toUtf8().size() - shell::SettingsFile::MaxValueBytes;
        prompts_.message(PromptIcon::Exclamation,
                         QStringLiteral("备注信息太长了，无法完整保存（最多 %1 个字节，约 %2 个汉字）。\n"
                                        "请删去 %3 个字节（约 %4 个汉字）后再按“确定”。")
                             .arg(shell::SettingsFile::MaxValueBytes)
                             .arg(shell::SettingsFile::MaxValueBytes / 3)
                             .arg(over)
                             .arg((over + 2) / 3));
        return;
    }
    accept();
}

} // namespace lyalbum::ui
