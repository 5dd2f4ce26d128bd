#include "FakePrompts.h"

#include <utility>

#include <gtest/gtest.h>

#include <ostream>

namespace lyalbum::test {

namespace {

// The front is moved out before pop_front, so callers must check that the queue is not empty
// first.
template <class T> T takeFront(std::deque<T>& queue) {
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

FakePrompts::Kind kindOf(ui::PromptIcon icon) {
    switch (icon) {
    case ui::PromptIcon::Information:
        return FakePrompts::Kind::Information;
    case ui::PromptIcon::Exclamation:
        return FakePrompts::Kind::Exclamation;
    case ui::PromptIcon::Critical:
        return FakePrompts::Kind::Critical;
    }
    // Reached only for a value outside the three enumerators.
    return FakePrompts::Kind::Information;
}

} // namespace

FakePrompts::~FakePrompts() {
    // Sums the leftover answers in all five queues; in non-strict mode they are ignored.
    const size_t unused = answers_.size() + files_.size() + saves_.size() + folders_.size() + colors_.size();
    if (strict_ && unused > 0)
        ADD_FAILURE() << "FakePrompts: " << unused << " scripted answer(s) were never asked for";
}

// Keeps only message entries (information, exclamation, critical), dropping questions and dialogs,
// in the order they were shown.
std::vector<FakePrompts::Entry> FakePrompts::messages() const {
    std::vector<Entry> result;
    for (const Entry& entry : entries_) {
        if (entry.kind == Kind::Information || entry.kind == Kind::Exclamation ||
            entry.kind == Kind::Critical)
            result.push_back(entry);
    }
    return result;
}

// Clears the records but not the scripted queues or standingNotices_, so a notice already seen
// stays suppressed.
void FakePrompts::clear() {
    entries_.clear();
    fileRequests_.clear();
    folderStarts_.clear();
    colorInitials_.clear();
}

void FakePrompts::unscripted(const char* what, const QString& text) const {
    if (strict_)
        ADD_FAILURE() << "FakePrompts: unscripted " << what << ": " << text.toStdString();
}

void FakePrompts::message(ui::PromptIcon icon, const QString& text, const QString& title) {
    entries_.push_back({kindOf(icon), text, title});
}

// A notice whose text was already shown is dropped, whatever its icon or title, for the life of
// this fake.
void FakePrompts::notice(ui::PromptIcon icon, const QString& text, const QString& title) {
    if (standingNotices_.contains(text))
        return;
    standingNotices_.append(text);
    entries_.push_back({kindOf(icon), text, title});
}

bool FakePrompts::question(const QString& text, const QString& title) {
    entries_.push_back({Kind::Question, text, title});
    // std::exchange empties the hook before calling it, so it runs once, and a question asked from
    // inside it does not run it again.
    if (whileQuestionShown_)
        std::exchange(whileQuestionShown_, {})();
    if (answers_.empty()) {
        unscripted("question (answered No)", text);
        return false;
    }
    return takeFront(answers_);
}

QStringList FakePrompts::openFiles(const ui::FileDialogRequest& request) {
    // A file dialog has no text of its own, so its title fills both fields of the entry.
    entries_.push_back({Kind::OpenFiles, request.title, request.title});
    fileRequests_.push_back(request);
    if (whileFilesShown_)
        std::exchange(whileFilesShown_, {})();
    if (files_.empty()) {
        unscripted("open-file dialog (cancelled)", request.title);
        return {};
    }
    return takeFront(files_);
}

// Unlike openFiles, saveFile has no hook to run while it is shown.
QString FakePrompts::saveFile(const ui::FileDialogRequest& request) {
    entries_.push_back({Kind::SaveFile, request.title, request.title});
    fileRequests_.push_back(request);
    if (saves_.empty()) {
        unscripted("save-file dialog (cancelled)", request.title);
        return {};
    }
    return takeFront(saves_);
}

QString FakePrompts::chooseFolder(const QString& title, const QString& startFolder) {
    entries_.push_back({Kind::Folder, title, title});
    folderStarts_.append(startFolder);
    if (folders_.empty()) {
        unscripted("folder dialog (cancelled)", title);
        return {};
    }
    return takeFront(folders_);
}

QColor FakePrompts::chooseColor(const QColor& initial, const QString& title) {
    entries_.push_back({Kind::Color, title, title});
    colorInitials_.push_back(initial);
    if (colors_.empty()) {
        unscripted("colour dialog (cancelled)", title);
        // A cancelled colour dialog returns a default-constructed, invalid QColor.
        return {};
    }
    return takeFront(colors_);
}

const char* kindName(FakePrompts::Kind kind) {
    switch (kind) {
    case FakePrompts::Kind::Information:
        return "Information";
    case FakePrompts::Kind::Exclamation:
        return "Exclamation";
    case FakePrompts::Kind::Critical:
        return "Critical";
    case FakePrompts::Kind::Question:
        return "Question";
    case FakePrompts::Kind::OpenFiles:
        return "OpenFiles";
    case FakePrompts::Kind::SaveFile:
        return "SaveFile";
    case FakePrompts::Kind::Folder:
        return "Folder";
    case FakePrompts::Kind::Color:
        return "Color";
    }
    return "?";
}

// Found by googletest through argument lookup, so a failed comparison prints an entry as "Kind:
// text [title]".
void PrintTo(const FakePrompts::Entry& entry, std::ostream* os) {
    *os << kindName(entry.kind) << ": " << entry.text.toStdString() << " [" << entry.title.toStdString()
        << "]";
}

} // namespace lyalbum::test
