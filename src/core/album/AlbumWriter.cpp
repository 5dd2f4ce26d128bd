/*
 * Writes an album into a QSaveFile: the cover, then every member, either copied as it is or
 * encrypted, then the list record and the trailer, committing only at the very end. assembleAlbum
 * checks every source and encodes every member line before the file is opened. For a password
 * album it hashes the password on a second thread while the members are written. sealMembers works
 * out each encrypted member's place in advance, so on Unix up to four threads, the caller
 * included, write members side by side while the calling thread alone reports progress in member
 * order.
 */
#include "AlbumWriter.h"
#include "core/common/FileErrors.h"

#include "AlbumFormat.h"
#include "core/common/FileCopy.h"
#include "core/common/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lyalbum::album {
namespace {

Error writeFailed(const QString& path, const QString& reason) {
    return {ErrorKind::Io, QStringLiteral("无法写入相册文件：%1（%2）").arg(path, reason)};
}

Error stopped() {
    return {ErrorKind::Stopped, QString()};
}

// An empty StopRequest never stops.
bool stopAsked(const StopRequest& stopRequested) {
    return stopRequested && stopRequested();
}

Error cannotRead(const QString& path) {
    return {ErrorKind::Io, QStringLiteral("无法读取文件：") + path};
}

// Encrypts every member into album after what it holds already; returns the stored lengths.
// Each member's stored length follows from its size, so each one's place in the album is known
// before it is written: on systems with positioned writes the members are sealed side by side.
Result<QList<qint64>> sealMembers(const AssembleRequest& request, QSaveFile& album, const AlbumKey& key,
                                  const StopRequest& stopRequested) {
    const int count = static_cast<int>(request.members.size());
    QList<qint64> plainSizes;
    QList<qint64> places;
    // The first member starts where the cover ends. Each later place is the previous place plus
    // the encrypted length of the previous member's size, so member 2 starts at places[0] +
    // encryptedLength(plainSizes[0]).
    qint64 place = album.pos();
    for (const MemberSource& member : request.members) {
        plainSizes.append(QFileInfo(member.sourcePath).size());
        places.append(place);
        place += encryptedLength(plainSizes.last());
    }

    // One slot per member, written only by the thread that seals that member, so no lock is
    // needed.
    std::vector<std::optional<Error>> errors(static_cast<size_t>(count));
    std::atomic<int> next{0};
    std::atomic<bool> halted{false};
    const auto sealOne = [&](int i) {
        QFile source(request.members[i].sourcePath);
        if (!source.open(QIODevice::ReadOnly)) {
            errors[static_cast<size_t>(i)] = cannotRead(source.fileName());
            return;
        }
        // Stays ENOSPC when the sink saw a zero-byte write, and always stays ENOSPC off Unix.
        int failure = ENOSPC; // what a failing sink saw
#ifdef Q_OS_UNIX
        qint64 at = places[i];
        const int fd = album.handle();
        // pwrite writes at an explicit offset and leaves the file position alone, so threads never
        // share a seek; at advances past each block written.
        const BlockSink sink = [fd, &at, &failure, &halted, &stopRequested](const char* data, qint64 size) {
            // A large member (a film) is stopped between its blocks, not only after it.
            if (halted || stopAsked(stopRequested)) {
                halted = true;
                return false;
            }
            for (qint64 done = 0; done < size;) {
                const ssize_t n = ::pwrite(fd, data + done, static_cast<size_t>(size - done), at + done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    // A zero-byte write makes no progress, so it is treated as a full disk rather
                    // than retried.
                    failure = n < 0 ? errno : ENOSPC;
                    return false;
                }
                done += n;
            }
            at += size;
            return true;
        };
        // The ordinal i + 1 goes into the encryption, tying each sealed block to its 1-based place
        // in the album.
        const auto sealed = encryptBlock(source, plainSizes[i], sink, key, i + 1);
#else
        const auto sealed = encryptBlock(source, plainSizes[i], album, key, i + 1);
#endif
        // An error without a message is taken as the sink's own failure and is worded with the
        // errno it saw.
        if (!sealed)
            errors[static_cast<size_t>(i)] = sealed.error().message.isEmpty()
                                                 ? writeFailed(request.targetPath, fileErrorCause(failure))
                                                 : sealed.error();
    };
    // Each member is reported once, in order, as soon as it and every one before it are sealed. The
    // calling thread makes every report (the window's progress callback touches widgets); it
    // catches up whenever it finishes a member of its own and once every helper is done.
    std::mutex reporting;
    std::vector<char> sealedYet(static_cast<size_t>(count), 0);
    int reported = 0;
    // Advances over the unbroken run of sealed members after the last reported one. With members 0
    // and 2 sealed but 1 not, only member 1 of n is reported; 2 and 3 follow once member 1 is
    // sealed.
    const auto reportSealed = [&] {
        int upTo = reported;
        {
            const std::lock_guard lock(reporting);
            while (upTo < count && sealedYet[static_cast<size_t>(upTo)])
                ++upTo;
        }
        // Outside the lock: the helpers go on sealing while the callback runs.
        while (reported < upTo) {
            ++reported;
            if (request.progress)
                request.progress(reported, count);
        }
    };
    const auto work = [&](bool reports) {
        // The atomic post-increment hands each index to exactly one thread; a thread stops once
        // the index it draws reaches count.
        for (int i = next++; i < count; i = next++) {
            if (halted || stopAsked(stopRequested)) {
                halted = true;
                return;
            }
            sealOne(i);
            {
                const std::lock_guard lock(reporting);
                sealedYet[static_cast<size_t>(i)] = 1;
            }
            if (reports)
                reportSealed();
        }
    };
#ifdef Q_OS_UNIX
    std::vector<std::future<void>> helpers;
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    // Helpers number min(threads, count) − 1, because the calling thread works too; with no
    // members none are started.
    for (int t = 1; t < std::min(threads, count); ++t)
        helpers.push_back(std::async(std::launch::async, work, false));
    work(true);
    // Waiting for every helper comes before anything else, because they use this function's locals
    // by reference.
    for (auto& helper : helpers)
        helper.get();
#else
    work(true);
#endif
    // A stop outranks any error, including the failure of the block that the halt cut short.
    if (halted)
        return stopped();
    // Reports whatever the caller's last catch-up left behind, for members that helpers sealed
    // last.
    reportSealed();
    // Errors are returned in member order, so the lowest failing member is reported.
    for (const auto& error : errors) {
        if (error)
            return *error;
    }
    // pwrite never moved the file position, so it is set past the last member before the list
    // record is appended.
    if (!album.seek(place))
        return writeFailed(request.targetPath, fileErrorCause(album));
    QList<qint64> lengths;
    for (qint64 size : plainSizes)
        lengths.append(encryptedLength(size));
    return lengths;
}

} // namespace

// Empty when the resource cannot be opened; assembleAlbum then refuses to make the album.
QByteArray builtInCover() {
    QFile cover(QStringLiteral(":/lyalbum/cover.jpg"));
    if (!cover.open(QIODevice::ReadOnly))
        return {};
    return cover.readAll();
}

Result<AssembleReport> assembleAlbum(const AssembleRequest& request, const StopRequest& stopRequested) {
    const QByteArray cover = request.cover.isEmpty() ? builtInCover() : request.cover;
    if (cover.isEmpty())
        return Error{ErrorKind::Io, QStringLiteral("找不到相册封面图片。")};

    // A null or empty password both give a plain album with an empty key.
    const bool protect = request.password && !request.password->isEmpty();
    AlbumKey key = protect ? newAlbumKey() : AlbumKey{};
    const AlbumKey* sealWith = protect ? &key : nullptr;
    // Hashing the password takes a fixed fraction of a second: it runs beside the copying.
    const qint64 itemCount = request.itemCount >= 0 ? request.itemCount : request.members.size();
    // The cover's hash, the member count and the stored item-count line are bound into the key
    // record, which is parsed back against the same parts below.
    const QByteArray boundParts =
        protect ? boundPartsOf(coverHashOf(cover), request.members.size(), storedItemCountLine(itemCount))
                : QByteArray();
    std::future<KeyRecord> wrapped;
    if (protect)
        wrapped = std::async(std::launch::async, [&key, &request, &boundParts] {
            return wrapKey(key, *request.password, request.kdfLimits, boundParts);
        });
    // Whatever happens below, the hashing has finished before key and request go away.
    const auto waitForHashing = qScopeGuard([&wrapped] {
        if (wrapped.valid())
            wrapped.wait();
    });

    // Everything that can be refused is refused before the first byte is written.
    QList<QByteArray> memberLines;
    memberLines.reserve(request.members.size());
    for (qsizetype i = 0; i < request.members.size(); ++i) {
        const MemberSource& member = request.members[i];
        const QFileInfo source(member.sourcePath);
        if (!source.isFile())
            return Error{ErrorKind::InvalidInput,
                         QStringLiteral("找不到要装入相册的文件：") + member.sourcePath};
        const QString name = storableText(member.name);
        // Member i + 1 is passed both as its 1-based ordinal and as its sealing ordinal, matching
        // the i + 1 that sealMembers gives encryptBlock.
        auto line =
            encodeMemberLine(i + 1, name, storableText(member.note), static_cast<int>(i + 1), sealWith);
        if (!line)
            return Error{ErrorKind::InvalidInput,
                         QStringLiteral("文件名或文字说明中有相册无法保存的字符：") + member.name};
        memberLines.append(std::move(*line));
    }

    QSaveFile album(request.targetPath);
    if (!openForSave(album))
        return writeFailed(request.targetPath, fileErrorCause(album));

    // The cover is the album's first block, so its length heads the block lengths.
    QList<qint64> lengths{cover.size()};
    if (album.write(cover) != cover.size())
        return writeFailed(request.targetPath, fileErrorCause(album));

    const int count = static_cast<int>(request.members.size());
    if (protect) {
        auto sealed = sealMembers(request, album, key, stopRequested);
        if (!sealed)
            return sealed.error();
        lengths += sealed.value();
    } else {
        // Progress is reported before each member is copied, unlike the sealed path, which reports
        // after.
        for (int i = 0; i < count; ++i) {
            if (stopAsked(stopRequested))
                return stopped();
            if (request.progress)
                request.progress(i + 1, count);
            const QString& path = request.members[i].sourcePath;
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly))
                return cannotRead(path);
            const qint64 copied = copyToEnd(source, 0, album);
            if (copied < 0)
                return writeFailed(request.targetPath, fileErrorCause(album));
            lengths.append(copied);
        }
    }
    if (request.progress)
        request.progress(count + 1, count);

    // Counting from 1, the result is the 1-based position of the list record's first byte: a cover
    // of 5000 bytes and members of 100 and 200 give 5301, that is 0-based offset 5300.
    qint64 listRecordPosition = 1;
    for (qint64 length : lengths)
        listRecordPosition += length;
    QByteArray keyRecord;
    if (protect) {
        // get() leaves wrapped invalid, so the scope guard then has nothing left to wait for.
        keyRecord = formatKeyRecord(wrapped.get());
        // A key record that does not parse back against its bound parts is refused before anything
        // is committed.
        if (!parseKeyRecord(keyRecord, boundParts))
            return Error{ErrorKind::Io, QStringLiteral("内存不足，无法为相册加密码。")};
    }
    const QByteArray record = buildListRecord(lengths, itemCount, keyRecord, memberLines);
    const QByteArray trailer = buildTrailer(listRecordPosition);
    if (album.write(record) != record.size() || album.write(trailer) != trailer.size())
        return writeFailed(request.targetPath, fileErrorCause(album));
    // Taken before commit, this is the whole album's length, trailer included.
    const qint64 size = album.pos();
    if (!commitChecked(album))
        return writeFailed(request.targetPath, fileErrorCause(album));
    return AssembleReport{size, count, std::move(key)};
}

} // namespace lyalbum::album
