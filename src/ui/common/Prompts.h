#pragma once
// Every message box and file, folder and colour dialog goes through this seam: QMessageBox and
// the Qt dialogs in the program, a scripted fake in tests (tests/ui/support/FakePrompts.h).

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace lyalbum::ui {

enum class PromptIcon { Information, Exclamation, Critical };

// One entry of a file dialog's filter list: the name the user reads and the patterns it shows.
struct FileFilter {
    QString name;    // e.g. "岚影相册文件"
    QString pattern; // e.g. "*.alb"; "*" for every file
    bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
    QString title;
    QString startFolder;
    QList<FileFilter> filters; // in the order the dialog lists them; none shows every file
    int selectedFilter = 0;    // the entry of filters the dialog opens with
    QString defaultSuffix;     // e.g. "alb"
    bool multiple = false;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // A message with an OK button. An empty title means the program's own name.
    virtual void message(PromptIcon icon, const QString& text, const QString& title = {}) = 0;
    // The same message without waiting for its OK: the caller goes on at once (a call from the
    // desktop's media controls must not wait for the user). While one of the same text stands,
    // another is not shown.
    // Where nothing waits (a script), it is the message.
    virtual void notice(PromptIcon icon, const QString& text, const QString& title = {}) {
        message(icon, text, title);
    }
    // A question with Yes and No buttons and the question icon; true for Yes.
    virtual bool question(const QString& text, const QString& title = {}) = 0;

    // Open dialogs: the chosen paths, empty when cancelled.
    virtual QStringList openFiles(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    // Folder browser: the chosen folder, empty when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startFolder = {}) = 0;
    // Colour dialog: nothing chosen gives an invalid colour.
    virtual QColor chooseColor(const QColor& initial, const QString& title = {}) = 0;
};

// The title a message box shows: the program's own name when none is given.
QString promptTitle(const QString& title);
// The least width of a message box whose title bar shows title whole: the title in the bold
// title font, and room for the bar's icon and buttons.
int messageBoxWidthForTitle(const QString& title);
// The name filter of a file dialog, e.g. "岚影相册文件 (*.alb)"; patterns may be separated by ";"
// or spaces; a filter without a name is named by its patterns ("*.mp3 (*.mp3)"). The dialog shows
// only the name. Empty when the filter names no pattern (every file).
QString fileDialogFilter(const FileFilter& filter);
// Every filter of a request, in order (the empty ones left out), and the one it opens with.
QStringList fileDialogFilters(const FileDialogRequest& request);
QString selectedFileDialogFilter(const FileDialogRequest& request);

// The real dialogs, owned by (centred on) parent, or by the modal dialog that asks for them.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(PromptIcon icon, const QString& text, const QString& title = {}) override;
    void notice(PromptIcon icon, const QString& text, const QString& title = {}) override;
    bool question(const QString& text, const QString& title = {}) override;
    QStringList openFiles(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder = {}) override;
    QColor chooseColor(const QColor& initial, const QString& title = {}) override;

private:
    // The modal dialog open at the time, else parent.
    QWidget* owner() const;
    QWidget* parent_ = nullptr;
    QList<QPointer<QMessageBox>> notices_; // shown and not answered yet
};

} // namespace lyalbum::ui
