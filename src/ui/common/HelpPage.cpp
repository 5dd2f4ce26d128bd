/*
 * Copies the help page from the program's resources into the settings folder; returns false when
 * the resource cannot be opened, and otherwise the result of the atomic write.
 */
#include "HelpPage.h"

#include "core/common/SaveFile.h"
#include "core/shell/Folders.h"

#include <QFile>

namespace lyalbum::ui {

QString helpPagePath(const shell::Folders& folders) {
    return folders.settings() + u"myQue.html";
}

bool writeHelpPage(const shell::Folders& folders) {
    QFile page(QStringLiteral(":/lyalbum/myQue.html"));
    if (!page.open(QIODevice::ReadOnly))
        return false;
    return writeFileAtomically(helpPagePath(folders), page.readAll());
}

} // namespace lyalbum::ui
