#include "FileErrors.h"

#include <cerrno>
#include <iterator>

namespace lyalbum {
namespace {

struct Cause {
    int code;
    const char16_t* words;
};

constexpr Cause kCauses[] = {
    {ENOSPC, u"磁盘已满"},
#ifdef EDQUOT
    {EDQUOT, u"超出磁盘配额"},
#endif
    {EFBIG, u"文件太大"},          {EACCES, u"没有权限"},           {EPERM, u"没有权限"},
    {EROFS, u"磁盘是只读的"},      {ENOENT, u"文件或文件夹不存在"}, {EISDIR, u"同名的是一个文件夹"},
    {ENAMETOOLONG, u"文件名太长"}, {EIO, u"磁盘读写出错"},
};

} // namespace

QString fileErrorCause(int errnoValue) {
    for (const Cause& cause : kCauses) {
        if (cause.code == errnoValue)
            return QString::fromUtf16(cause.words);
    }
    return qt_error_string(errnoValue);
}

QString fileErrorCause(const QFileDevice& file) {
    const int lastErrno = errno;
    const QString text = file.errorString();
    // A copy that went around the device (copy_file_range, pwrite) left no error on it: the
    // failing call's errno is the cause.
    if ((file.error() == QFileDevice::NoError || text == QLatin1StringView("Unknown error")) &&
        lastErrno != 0)
        return fileErrorCause(lastErrno);
    for (const Cause& cause : kCauses) {
        if (text == qt_error_string(cause.code))
            return QString::fromUtf16(cause.words);
    }
    return text;
}

} // namespace lyalbum
