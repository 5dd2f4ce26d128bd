#include "RunStamp.h"

#include "Folders.h"

namespace lyalbum::shell {

namespace {

QString padded(int number, int width) {
    return QString::number(number).rightJustified(width, u'0');
}

} // namespace

QString makeRunStamp(const QDateTime& time) {
    if (!time.isValid())
        return {};
    const QDate date = time.date();
    const QTime clock = time.time();
    return padded(date.year(), 4) + padded(date.month(), 2) + padded(date.day(), 2) + u'.' +
           padded(clock.hour(), 2) + padded(clock.minute(), 2) + padded(clock.second(), 2);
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
