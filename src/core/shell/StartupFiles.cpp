/*
 * Copies two of the program's own resources into the settings folder, each read whole before the
 * target is replaced atomically.
 */
#include "StartupFiles.h"

#include "Folders.h"
#include "core/common/SaveFile.h"

#include <QFile>
#include <QFileInfo>

namespace lyalbum::shell {

namespace {

bool copyResource(const QString& resource, const QString& target) {
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    return writeFileAtomically(target, bytes);
}

} // namespace

bool writeStartupFiles(const Folders& folders) {
    // The icon is copied on its own line, so a failed icon still lets the background be tried.
    const bool icon =
        copyResource(QStringLiteral(":/lyalbum/lyalbum.ico"), folders.settings() + u"lyalbum.ico");
    const QString background = folders.settings() + u"LYXC_background.jpg";
    const bool backgroundOk =
        QFileInfo::exists(background) || copyResource(QStringLiteral(":/lyalbum/background.jpg"), background);
    return icon && backgroundOk;
}

} // namespace lyalbum::shell
