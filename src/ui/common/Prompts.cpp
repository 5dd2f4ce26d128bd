#include "Prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>

namespace lyalbum::ui {

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Exclamation:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

// Texts are shown as written: a "<" in a file name must not turn the message into markup.
void prepareBox(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& title) {
    box.setIcon(icon);
    box.setWindowTitle(promptTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Qt sizes a box for its title in a plain font with little room beside it; a title bar sets
    // it bold beside an icon and its buttons, and cut it short ("<<lyalb…>请您确认").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(messageBoxWidthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void prepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowTitle(request.title);
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
    // The names are shown as written: many already name their patterns ("所有文件(*.*)"), and the
    // dialog would repeat them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = fileDialogFilters(request);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(selectedFileDialogFilter(request));
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
}

} // namespace

QString promptTitle(const QString& title) {
    return title.isEmpty() ? QStringLiteral("岚影音乐电子相册") : title;
}

int messageBoxWidthForTitle(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window icon and up to three buttons, with the frame's margins.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

QString fileDialogFilter(const FileFilter& filter) {
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    const QStringList patterns = filter.pattern.split(separators, Qt::SkipEmptyParts);
    if (patterns.isEmpty())
        return {};
    const QString list = patterns.join(u' ');
    // A filter without a name is shown as its patterns.
    return (filter.name.isEmpty() ? list : filter.name) + u" (" + list + u')';
}

QStringList fileDialogFilters(const FileDialogRequest& request) {
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
        if (const QString text = fileDialogFilter(filter); !text.isEmpty())
            filters.append(text);
    }
    return filters;
}

QString selectedFileDialogFilter(const FileDialogRequest& request) {
    if (request.selectedFilter < 0 || request.selectedFilter >= request.filters.size())
        return {};
    return fileDialogFilter(request.filters.at(request.selectedFilter));
}

QWidget* QtPrompts::owner() const {
    // A message asked for by a modal dialog belongs over that dialog, not under it beside the window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return parent_;
}

void QtPrompts::message(PromptIcon icon, const QString& text, const QString& title) {
    QMessageBox box(owner());
    prepareBox(box, boxIcon(icon), text, title);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void QtPrompts::notice(PromptIcon icon, const QString& text, const QString& title) {
    notices_.removeIf([](const QPointer<QMessageBox>& box) { return box.isNull(); });
    for (const QPointer<QMessageBox>& box : std::as_const(notices_)) {
        if (box->text() == text)
            return;
    }
    auto* box = new QMessageBox(owner());
    box->setAttribute(Qt::WA_DeleteOnClose);
    prepareBox(*box, boxIcon(icon), text, title);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    notices_.append(box);
}

bool QtPrompts::question(const QString& text, const QString& title) {
    QMessageBox box(owner());
    prepareBox(box, QMessageBox::Question, text, title);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QStringList QtPrompts::openFiles(const FileDialogRequest& request) {
    QFileDialog dialog(owner());
    prepareFileDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtPrompts::saveFile(const FileDialogRequest& request) {
    QFileDialog dialog(owner());
    prepareFileDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::chooseFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner(), title, startFolder);
}

QColor QtPrompts::chooseColor(const QColor& initial, const QString& title) {
    return QColorDialog::getColor(initial, owner(), title);
}

} // namespace lyalbum::ui
