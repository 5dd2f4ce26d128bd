/*
 * Builds the run stamp from a time, along with the settings section names and the temporary file
 * path that carry it after a fixed prefix or before ".jpg".
 */
#include "RunStamp.h"

#include "Folders.h"

namespace lyalbum::shell {

QString makeRunStamp(const QDateTime& time) {
    if (!time.isValid())
        return {};
    return time.toString(u"yyyyMMdd.hhmmss");
}

QString runSectionName(const QString& stamp) {
    return u"选择的图片_" + stamp;
}

QString resizeSectionName(const QString& stamp) {
    return u"图片尺寸调整_" + stamp;
}

QString temporaryBaseName(const Folders& folders, const QString& stamp) {
    return folders.settings() + stamp + u".jpg";
}

} // namespace lyalbum::shell
