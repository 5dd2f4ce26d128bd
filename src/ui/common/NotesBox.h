#pragma once
// The note box TxtMemo under the picture and its multi-line editor FrmMemo. A note is one line in
// the settings file: its line breaks are kept as "/". The settings file gives back at most 254
// bytes of a value, so neither the box nor the editor takes a note longer than that: nothing
// typed is ever lost on the way to the file.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringView>

class QPlainTextEdit;
class QPushButton;

namespace lyalbum::ui {

class Prompts;

// "/" becomes a line break for the editor; every line break from the editor becomes "/".
QString noteToEditorText(QStringView note);
QString editorTextToNote(QStringView text);
// Whether the settings file gives the note back whole.
bool noteFitsSettings(QStringView note);

// TxtMemo, the one-line box: centred white text on the list's pink. Edits that would make the note too
// long to store are refused. A double-click asks for the editor.
class MemoBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MemoBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The editor "备注信息添加": the note with real line breaks, OK and Cancel.
class FrmMemo : public QDialog {
    Q_OBJECT
public:
    FrmMemo(const QString& note, Prompts& prompts, QWidget* parent = nullptr);

    // The edited note in its one-line form.
    QString note() const;

    QPlainTextEdit* txtMemo = nullptr;
    QPushButton* Command1 = nullptr; // "确定(&O)"
    QPushButton* Command2 = nullptr; // "取消(&C)"

private:
    void confirm();

    Prompts& prompts_;
};

} // namespace lyalbum::ui
