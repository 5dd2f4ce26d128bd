/*
 * Sets Qt's application name, version and desktop file name once at start-up.
 */
#include "AppName.h"

#include "core/shell/FileAssociation.h"

#include <QGuiApplication>

namespace lyalbum::ui {

void nameApplication(const QString& version) {
    QCoreApplication::setApplicationName(QStringLiteral("lyalbum"));
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(shell::kAppId);
}

} // namespace lyalbum::ui
