#include "FileCopy.h"

#include <QByteArray>

#include <algorithm>
#include <limits>
#include <optional>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace lyalbum {
namespace {

constexpr qint64 kBufferSize = 1 << 20;

qint64 copyByBuffer(QFileDevice& from, qint64 fromOffset, qint64 length, QFileDevice& to) {
    if (!from.seek(fromOffset))
        return -1;
    QByteArray buffer(static_cast<qsizetype>(std::min(kBufferSize, std::max<qint64>(length, 1))),
                      Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < length) {
        const qint64 want = std::min<qint64>(buffer.size(), length - copied);
        const qint64 got = from.read(buffer.data(), want);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        if (to.write(buffer.constData(), got) != got)
            return -1;
        copied += got;
    }
    return copied;
}

#ifdef Q_OS_LINUX
// The kernel copies without a trip through user space, and shares blocks where the file system can.
// Nothing when the kernel cannot do it for these files (the caller then copies by buffer).
std::optional<qint64> copyInKernel(QFileDevice& from, qint64 fromOffset, qint64 length, QFileDevice& to) {
    if (!to.flush())
        return -1;
    const int inFd = from.handle();
    const int outFd = to.handle();
    if (inFd < 0 || outFd < 0)
        return std::nullopt;
    const qint64 outStart = to.pos();
    loff_t inPos = fromOffset;
    loff_t outPos = outStart;
    qint64 copied = 0;
    while (copied < length) {
        const auto chunk = static_cast<size_t>(std::min<qint64>(length - copied, 1 << 30));
        const ssize_t n = ::copy_file_range(inFd, &inPos, outFd, &outPos, chunk, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
                return std::nullopt;
            return -1;
        }
        if (n == 0)
            break;
        copied += n;
    }
    // Our writes went around the device: move its position to the new end.
    if (!to.seek(outStart + copied))
        return -1;
    return copied;
}
#endif

} // namespace

qint64 copyFileRange(QFileDevice& from, qint64 fromOffset, qint64 length, QFileDevice& to) {
    if (length <= 0)
        return 0;
#ifdef Q_OS_LINUX
    if (auto copied = copyInKernel(from, fromOffset, length, to))
        return *copied;
#endif
    return copyByBuffer(from, fromOffset, length, to);
}

qint64 copyToEnd(QFileDevice& from, qint64 fromOffset, QFileDevice& to) {
    return copyFileRange(from, fromOffset, std::max<qint64>(from.size() - fromOffset, 0), to);
}

} // namespace lyalbum
