#pragma once
// Scripted prompts for window tests: records every message and question in the order they came,
// answers questions from a queue and dialogs from queues of chosen paths, folders and colours.
//
// A question or dialog with nothing queued is a test failure (the code asked something the test
// did not expect); it is then answered No or cancelled so the test can go on. Answers left unused
// when the fake is destroyed are a failure too. Call setStrict(false) for a test that does not
// care: unscripted questions are then answered No and dialogs cancelled, silently.

#include "ui/common/Prompts.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace lyalbum::test {

class FakePrompts : public ui::Prompts {
public:
    enum class Kind { Information, Exclamation, Critical, Question, OpenFiles, SaveFile, Folder, Color };
    struct Entry {
        Kind kind;
        QString text; // the message or question; the dialog's title for dialogs
        QString title;
        bool operator==(const Entry&) const = default;
    };

    FakePrompts() = default;
    ~FakePrompts() override;
    FakePrompts(const FakePrompts&) = delete;
    FakePrompts& operator=(const FakePrompts&) = delete;

    void setStrict(bool strict) { strict_ = strict; }

    void answerNext(bool yes) { answers_.push_back(yes); }
    void chooseFilesNext(QStringList paths) { files_.push_back(std::move(paths)); }
    void saveFileNext(QString path) { saves_.push_back(std::move(path)); }
    void chooseFolderNext(QString folder) { folders_.push_back(std::move(folder)); }
    void chooseColorNext(QColor color) { colors_.push_back(color); }
    // An empty answer is how the user cancels a dialog.
    void cancelNextFiles() { chooseFilesNext({}); }
    // Runs while the next open-file dialog is shown, before it answers (what the user does
    // meanwhile in the window behind it).
    void whileNextFilesShown(std::function<void()> action) { whileFilesShown_ = std::move(action); }
    // The same for the next question.
    void whileNextQuestionShown(std::function<void()> action) { whileQuestionShown_ = std::move(action); }

    // Everything asked or shown, in order.
    const std::vector<Entry>& entries() const { return entries_; }
    // The messages only (no questions, no dialogs).
    std::vector<Entry> messages() const;
    // Requests the file dialogs received, in order.
    const std::vector<ui::FileDialogRequest>& fileRequests() const { return fileRequests_; }
    // Start folders the folder dialog received, and initial colours of the colour dialog.
    const QStringList& folderStarts() const { return folderStarts_; }
    const std::vector<QColor>& colorInitials() const { return colorInitials_; }
    void clear();

    void message(ui::PromptIcon icon, const QString& text, const QString& title = {}) override;
    // Recorded as a message; it stands (and one of the same text is not shown) until the test
    // answers it with dismissNotices.
    void notice(ui::PromptIcon icon, const QString& text, const QString& title = {}) override;
    void dismissNotices() { standingNotices_.clear(); }
    bool question(const QString& text, const QString& title = {}) override;
    QStringList openFiles(const ui::FileDialogRequest& request) override;
    QString saveFile(const ui::FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder = {}) override;
    QColor chooseColor(const QColor& initial, const QString& title = {}) override;

private:
    void unscripted(const char* what, const QString& text) const;

    bool strict_ = true;
    std::vector<Entry> entries_;
    std::deque<bool> answers_;
    std::deque<QStringList> files_;
    std::function<void()> whileFilesShown_;
    std::function<void()> whileQuestionShown_;
    QStringList standingNotices_;
    std::deque<QString> saves_;
    std::deque<QString> folders_;
    std::deque<QColor> colors_;
    std::vector<ui::FileDialogRequest> fileRequests_;
    QStringList folderStarts_;
    std::vector<QColor> colorInitials_;
};

const char* kindName(FakePrompts::Kind kind);
// For readable failures: "Exclamation: 还没有任何照片 [嘿嘿]".
void PrintTo(const FakePrompts::Entry& entry, std::ostream* os);

} // namespace lyalbum::test
