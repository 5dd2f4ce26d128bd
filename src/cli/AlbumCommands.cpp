// The album commands of lyalbum-cli: make, list, extract, edit, verify.

#include "CliCommon.h"

#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/album/RenameRules.h"
#include "core/common/FileErrors.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PictureDecode.h"
#include "core/names/PhotoNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lyalbum::cli {
namespace {

// Every usage error leaves with ExitUsage and its message under a common label.
int usage(const QString& what) {
    return fail(ExitUsage, QStringLiteral("用法错误：") + what);
}

// One help text per command, handed to readArguments; each carries its usage line and explanation
// in both languages.
const char kMakeHelp[] =
    "lyalbum-cli make -o 相册.alb [--password-stdin] [--max-size N] [--note 文件名=文字说明]... 文件...\n"
    "  把文件装入相册。--password-stdin：从标准输入读一行作为密码，制作加密的相册；\n"
    "  --max-size N：照片先缩小到长边不超过 N 像素（N 至少为 5），\n"
    "  JPEG、PNG、BMP 以外的照片缩小后存为 .jpg。\n"
    "  Pack files into an album; --password-stdin reads the password from standard input.\n";
const char kListHelp[] =
    "lyalbum-cli list [--password-stdin] 相册.alb\n"
    "  每个文件一行：序号<TAB>大小<TAB>文件名<TAB>文字说明（控制字符写成转义，如 \\x1b、\\r）。\n"
    "  One line per member: ordinal, size, name, note (control characters escaped).\n";
const char kExtractHelp[] =
    "lyalbum-cli extract [--password-stdin] 相册.alb 文件夹 [序号...]\n"
    "  没有序号时取出全部文件，放进新文件夹 文件夹/相册文件名/（带扩展名，如 文件夹/旅行.alb/），\n"
    "  和窗口中“从相册中抽出所有照片(音乐)”一样；有序号时把这些文件直接取到 文件夹/。\n"
    "  Without ordinals every member goes into a new folder named after the album file, inside DIR,\n"
    "  as the window's extract-all does (travel.alb into DIR/travel.alb/); the ordinals given go\n"
    "  into DIR itself.\n";
const char kEditHelp[] =
    "lyalbum-cli edit [--password-stdin] 相册.alb 序号 [--name 新文件名] [--note 新说明]\n"
    "                 [--new-password-stdin | --remove-password]\n"
    "  修改文件名、文字说明或相册密码。有 --password-stdin 和 --new-password-stdin 时，\n"
    "  标准输入的第一行是现在的密码，第二行是新密码；--remove-password 去掉密码。\n"
    "  Change a member's name or note, or the album's password (current, then new, on standard input).\n";
const char kVerifyHelp[] = "lyalbum-cli verify [--password-stdin] 相册.alb\n"
                           "  检查相册的结构；有密码时再逐个验证每个文件。无密码的相册只能检查结构。\n"
                           "  Check the structure; with the password, authenticate every member.\n";

// Scaled photos in unnamed temporary files (O_TMPFILE), reached as /proc/self/fd/N while open.
class ScaledPhotos {
public:
    // Copying is deleted because two copies would each close, or each own, the same files.
    ScaledPhotos() = default;
    ScaledPhotos(const ScaledPhotos&) = delete;
    ScaledPhotos& operator=(const ScaledPhotos&) = delete;
    // The file descriptors are those of O_TMPFILE files, which have no name; closing the last
    // descriptor frees each one.
    ~ScaledPhotos() {
#ifdef Q_OS_LINUX
        for (int fd : fds_)
            ::close(fd);
#endif
    }
    // The path the scaled photo can be read from, in the encoding its name promises; empty when
    // the photo is within maxSide already or does not decode (it is then packed as it is).
    Result<QString> add(const QString& source, const QString& name, int maxSide) {
        // The size is taken from the header first, so a photo already within maxSide is never
        // decoded. When the header cannot be read, the full decode below decides.
        if (const auto size = imaging::readPictureSize(source);
            size && imaging::withinMaximum(size.value(), maxSide))
            return QString();
        // A photo that fails to decode, scale or encode gives an empty path, and the caller packs
        // the original.
        const auto image = imaging::loadScaled(source, maxSide);
        if (!image)
            return QString();
        // The encoder is chosen from the member's name, and only JPEG gets the fixed quality.
        const QByteArray encoding = imaging::encodingForName(name);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, encoding);
        if (encoding == "jpeg")
            writer.setQuality(imaging::kJpegQuality);
        if (!writer.write(image->image))
            return QString();
#ifdef Q_OS_LINUX
        // The descriptor is recorded before any write, so the destructor closes it even when
        // writing fails halfway.
        const int fd =
            ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0)
            return Error{ErrorKind::Io, QStringLiteral("无法建立临时文件（%1）").arg(fileErrorCause(errno))};
        fds_.push_back(fd);
        // write may take only part of the bytes; the loop goes on from done. EINTR is retried,
        // while 0 or any other error ends with the cause.
        for (qsizetype done = 0; done < encoded.size();) {
            const ssize_t n =
                ::write(fd, encoded.constData() + done, static_cast<size_t>(encoded.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Error{ErrorKind::Io,
                             QStringLiteral("无法写入临时文件（%1）").arg(fileErrorCause(errno))};
            done += n;
        }
        // This path stays readable only while the descriptor is open, that is while this
        // ScaledPhotos lives; runMake packs the album before it goes.
        return QStringLiteral("/proc/self/fd/%1").arg(fd);
#else
        // Without O_TMPFILE: a named temporary file, removed when make ends normally.
        auto file = std::make_unique<QTemporaryFile>();
        if (!file->open() || file->write(encoded) != encoded.size() || !file->flush())
            return Error{ErrorKind::Io, QStringLiteral("无法写入临时文件（%1）").arg(fileErrorCause(*file))};
        files_.push_back(std::move(file));
        return files_.back()->fileName();
#endif
    }

private:
#ifdef Q_OS_LINUX
    std::vector<int> fds_;
#else
    std::vector<std::unique_ptr<QTemporaryFile>> files_;
#endif
};

// Counts and forgets what is written: authenticating a member needs no copy of it.
class DiscardDevice : public QIODevice {
public:
    // Opening in the constructor makes the device ready for writing at once.
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Every write reports all bytes taken, so the writer sees success; any read fails with −1.
    qint64 writeData(const char*, qint64 size) override { return size; }
};

void appendNumber(QByteArray& out, qint64 number) {
    // 24 characters hold any qint64 in decimal: at most 19 digits plus a sign. to_chars writes
    // digits with no locale and no terminator.
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end - digits.data());
}

// escaped() of UTF-8 text, appended as UTF-8. Every character escaped() changes starts with a
// control byte, a backslash or one of the lead bytes C2, D8 and E2; text without them is as it is.
void appendEscaped(QByteArray& out, QByteArrayView utf8) {
    // Bytes that start no escape are appended as they are, with no decode. Otherwise, for instance
    // a name with a tab byte, the text goes through QString and escaped().
    const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == '\\' || byte == 0x7F || byte == 0xC2 || byte == 0xD8 || byte == 0xE2;
    });
    if (plain)
        out += utf8;
    else
        out += escaped(QString::fromUtf8(utf8)).toUtf8();
}

// One option object is shared by all five commands.
const QCommandLineOption kPasswordOption(QStringLiteral("password-stdin"));

// toInt fails on non-digits and on overflow, and values below 1 are refused too: "12" gives 12,
// while "0" or "abc" give nullopt.
std::optional<int> positiveNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

int runMake(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption outOption(QStringLiteral("o"), {}, QStringLiteral("album"));
    const QCommandLineOption maxOption(QStringLiteral("max-size"), {}, QStringLiteral("N"));
    const QCommandLineOption noteOption(QStringLiteral("note"), {}, QStringLiteral("name=text"));
    parser.addOptions({kPasswordOption, outOption, maxOption, noteOption});
    // A value from readArguments means parsing has already ended the command, with that exit code.
    if (const std::optional<int> ended = readArguments(parser, args, kMakeHelp))
        return *ended;
    const bool withPassword = parser.isSet(kPasswordOption);
    const QString out = parser.value(outOption);
    // 0 means no scaling, the case checked before scaling at packing time.
    int maxSize = 0;
    if (parser.isSet(maxOption)) {
        const auto number = positiveNumber(parser.value(maxOption));
        // 1 to 4 pass positiveNumber but are refused here, so "--max-size 4" is a usage error.
        if (!number || *number < 5)
            return usage(QStringLiteral("--max-size 后面要有不小于5的像素数"));
        maxSize = *number;
    }
    QHash<QString, QString> notes;
    for (const QString& value : parser.values(noteOption)) {
        // −1 (no "=") and 0 (nothing before it) are refused. "a.jpg=sea=blue" gives the key
        // "a.jpg" and the note "sea=blue". A repeated name keeps its last note.
        const qsizetype eq = value.indexOf(u'=');
        if (eq <= 0)
            return usage(QStringLiteral("--note 的格式是 文件名=文字说明"));
        notes.insert(value.left(eq), value.mid(eq + 1));
    }
    const QStringList files = parser.positionalArguments();
    if (out.isEmpty() || files.isEmpty())
        return usage(QStringLiteral("make -o OUT.alb FILE..."));

    // A missing or unreadable file is refused with its cause before anything is written.
    for (const QString& file : files) {
        QFile input(file);
        if (!QFileInfo(file).isFile())
            return fail(ExitIoFailure, QStringLiteral("找不到要装入相册的文件：") + file);
        if (!input.open(QIODevice::ReadOnly))
            return fail(ExitIoFailure,
                        QStringLiteral("无法读取文件：%1（%2）").arg(file, fileErrorCause(input)));
    }

    // nextIf reads a line only when asked; without --password-stdin, the value holds no password.
    auto password = PasswordInput().nextIf(withPassword);
    if (!password)
        return fail(password.error());
    if (withPassword && (!password.value() || password.value()->isEmpty()))
        return usage(QStringLiteral("还没有输入密码"));

    // Photos scaled down before packing are held in files without a name, which vanish with the
    // process however it ends: nothing of a protected album stays behind in plain.
    ScaledPhotos scaled;
    album::AssembleRequest request;
    request.targetPath = out;
    // The request points into password, which must outlive assembleAlbum below.
    request.password = password.value() ? &*password.value() : nullptr;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        // Notes are looked up by bare file name, so two inputs with the same name in different
        // folders get the same note.
        album::MemberSource member{files[i], info.fileName(), notes.value(info.fileName())};
        // Only members whose name makes them photos are scaled; others are packed as they are.
        if (maxSize > 0 && album::memberKindOf(member.name) == album::MemberKind::Photo) {
            auto path = scaled.add(files[i], member.name, maxSize);
            if (!path)
                return fail(path.error());
            // An empty path means the original stays, under its own name. A scaled one takes the
            // name scaledPhotoName gives.
            if (!path->isEmpty()) {
                member.sourcePath = path.value();
                member.name = names::scaledPhotoName(member.name);
            }
        }
        request.members.append(member);
    }
    const auto made = album::assembleAlbum(request);
    if (!made)
        return fail(made.error());
    // One line: the album path escaped, the member count and the album's size, separated by tabs.
    printLine(QStringLiteral("%1\t%2\t%3").arg(escaped(out)).arg(made->memberCount).arg(made->albumSize));
    return ExitOk;
}

int runList(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption(kPasswordOption);
    if (const std::optional<int> ended = readArguments(parser, arguments, kListHelp))
        return *ended;
    const bool withPassword = parser.isSet(kPasswordOption);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usage(QStringLiteral("list [--password-stdin] ALBUM"));
    auto password = PasswordInput().nextIf(withPassword);
    if (!password)
        return fail(password.error());
    // The password is moved into the open; it is not used again here.
    const auto opened = openWithPassword(args[0], std::move(password).value());
    if (!opened)
        return fail(opened.error());
    // Written a batch at a time: a list of millions of members is never held as text whole.
    // The names go from the index's UTF-8 to the output as they are, unless they need escapes.
    QByteArray bytes;
    const album::MemberTable& members = opened->index.members;
    const qsizetype count = members.size();
    for (qsizetype m = 0; m < count; ++m) {
        // Ordinals start at 1, matching the ordinals extract and edit take.
        appendNumber(bytes, m + 1);
        bytes += '\t';
        appendNumber(bytes, members.plainLength(m));
        bytes += '\t';
        appendEscaped(bytes, members.nameUtf8(m));
        bytes += '\t';
        appendEscaped(bytes, members.noteUtf8(m));
        bytes += '\n';
        // The batch is written once it reaches 64 KiB (1 << 16 bytes) and at the last member; an
        // empty album writes nothing.
        if (bytes.size() >= (qsizetype(1) << 16) || m + 1 == count) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
            bytes.clear();
        }
    }
    return ExitOk;
}

int runExtract(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption(kPasswordOption);
    if (const std::optional<int> ended = readArguments(parser, arguments, kExtractHelp))
        return *ended;
    const bool withPassword = parser.isSet(kPasswordOption);
    const QStringList args = parser.positionalArguments();
    if (args.size() < 2)
        return usage(QStringLiteral("extract [--password-stdin] ALBUM DIR [ORDINAL...]"));
    const QString& albumPath = args[0];
    const QString& dir = args[1];
    auto password = PasswordInput().nextIf(withPassword);
    if (!password)
        return fail(password.error());
    const auto opened = openWithPassword(albumPath, std::move(password).value());
    if (!opened)
        return fail(opened.error());
    // Exactly album and folder means extract everything; any more arguments are ordinals.
    if (args.size() == 2) {
        const auto report = album::extractAll(albumPath, dir, opened->keyOrNull());
        if (!report)
            return fail(report.error());
        // Written paths are printed before any failure is reported, so the caller learns what
        // already exists on disk.
        for (const QString& path : report->writtenPaths)
            printLine(escaped(path));
        if (report->damagedMember)
            return fail(album::damaged());
        if (!report->failedNames.isEmpty())
            return fail(ExitIoFailure,
                        QStringLiteral("无法写出：") + report->failedNames.join(QStringLiteral("、")));
        return ExitOk;
    }
    QList<int> ordinals;
    // All ordinals are checked before anything is written. In a 3-member album, "4" is refused
    // with nothing extracted.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const auto ordinal = positiveNumber(args[i]);
        if (!ordinal)
            return usage(QStringLiteral("序号必须是正整数：") + args[i]);
        if (*ordinal > opened->index.members.size())
            return usage(QStringLiteral("相册中没有第%1个文件").arg(*ordinal));
        ordinals.append(*ordinal);
    }
    // Only the ordinal path needs the folder made here; extractAll gets the folder as its
    // argument.
    if (!QDir().mkpath(dir))
        return fail(ExitIoFailure, QStringLiteral("无法建立文件夹：") + dir);
    // Members come out in the order given, repeats included. The first failure stops the run, and
    // the files already written stay.
    for (int ordinal : ordinals) {
        const auto written =
            album::extractMember(albumPath, opened->index, ordinal, dir, opened->keyOrNull());
        if (!written)
            return fail(written.error());
        printLine(escaped(written.value()));
    }
    return ExitOk;
}

int runEdit(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption newPasswordOption(QStringLiteral("new-password-stdin"));
    const QCommandLineOption removeOption(QStringLiteral("remove-password"));
    const QCommandLineOption nameOption(QStringLiteral("name"), {}, QStringLiteral("name"));
    const QCommandLineOption noteOption(QStringLiteral("note"), {}, QStringLiteral("text"));
    parser.addOptions({kPasswordOption, newPasswordOption, removeOption, nameOption, noteOption});
    if (const std::optional<int> ended = readArguments(parser, arguments, kEditHelp))
        return *ended;
    const bool withPassword = parser.isSet(kPasswordOption);
    const bool newPassword = parser.isSet(newPasswordOption);
    const bool removePassword = parser.isSet(removeOption);
    const QStringList args = parser.positionalArguments();
    // Exactly album and ordinal are taken, and setting a new password excludes removing it.
    if (args.size() != 2 || (newPassword && removePassword))
        return usage(QStringLiteral("edit [--password-stdin] ALBUM ORDINAL [--name N] [--note T] "
                                    "[--new-password-stdin | --remove-password]"));
    const auto ordinal = positiveNumber(args[1]);
    if (!ordinal)
        return usage(QStringLiteral("序号必须是正整数：") + args[1]);
    const std::optional<QString> name =
        parser.isSet(nameOption) ? std::optional(parser.value(nameOption)) : std::nullopt;
    const std::optional<QString> note =
        parser.isSet(noteOption) ? std::optional(parser.value(noteOption)) : std::nullopt;
    // A name of only spaces counts as empty.
    if (name && name->trimmed().isEmpty())
        return usage(QStringLiteral("给照片取个名吧～～"));
    if (!name && !note && !newPassword && !removePassword)
        return usage(QStringLiteral(
            "没有要修改的内容：请给出 --name、--note、--new-password-stdin 或 --remove-password"));

    // With both, the first line is the current password and the second the new one.
    PasswordInput input;
    auto current = input.nextIf(withPassword);
    if (!current)
        return fail(current.error());
    auto next = input.nextIf(newPassword);
    if (!next)
        return fail(next.error());
    if (newPassword && (!next.value() || next.value()->isEmpty()))
        return usage(QStringLiteral("还没有输入新密码"));
    auto opened = openWithPassword(args[0], std::move(current).value());
    if (!opened)
        return fail(opened.error());
    // The count is known only once the album is open, so this bound is checked after opening.
    if (*ordinal > opened->index.members.size())
        return usage(QStringLiteral("相册中没有第%1个文件").arg(*ordinal));

    // A copy, not a reference: the index it comes from is emptied below before the member's old
    // name and note are used.
    const album::Member member = opened->index.members[*ordinal - 1];
    // The rename dialog's rule: the extension stays, no "/" or control characters, storable.
    if (name) {
        if (const QString problem = album::memberRenameProblem(member.name, *name); !problem.isEmpty())
            return usage(problem);
    }
    // Each change reads the album again: the index is let go first, so a huge one is not held twice.
    opened->index = {};
    if (name || note) {
        // Only the field given changes; the other keeps the member's current value.
        const auto edited = album::rewriteListRecord(
            args[0], {*ordinal, name.value_or(member.name), note.value_or(member.note)}, opened->keyOrNull());
        if (!edited)
            return fail(edited.error());
    }
    // The password changes after any rename or note edit, in a second rewrite. An empty
    // SecureBytes is passed when the password is removed.
    if (newPassword || removePassword) {
        const album::SecureBytes none;
        const auto changed =
            album::changePassword(args[0], opened->keyOrNull(), newPassword ? *next.value() : none);
        if (!changed)
            return fail(changed.error());
    }
    printLine(QStringLiteral("相册已经更新：") + escaped(args[0]));
    return ExitOk;
}

// What verify says of an album without password: its members carry no checksum.
static const QString kStructureOnly = QStringLiteral("仅检查了结构（无密码的相册中的文件没有校验码）");

int runVerify(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption(kPasswordOption);
    if (const std::optional<int> ended = readArguments(parser, arguments, kVerifyHelp))
        return *ended;
    const bool withPassword = parser.isSet(kPasswordOption);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usage(QStringLiteral("verify [--password-stdin] ALBUM"));
    // Without a password, the index is read and nothing is decrypted. A locked album reports
    // "locked" in place of the structure note.
    if (!withPassword) {
        // The structure alone: every block inside the file, one member line per block.
        const auto index = album::readAlbumIndex(args[0]);
        if (!index)
            return fail(index.error());
        printLine(QStringLiteral("ok\t%1\t%2\t%3")
                      .arg(index->members.size())
                      .arg(index->fileSize)
                      .arg(index->hasPassword() ? QStringLiteral("locked") : kStructureOnly));
        return ExitOk;
    }
    // next() always reads one line, since this path has --password-stdin.
    auto password = PasswordInput().next();
    if (!password)
        return fail(password.error());
    const auto opened = openWithPassword(args[0], std::move(password).value());
    if (!opened)
        return fail(opened.error());
    // Every member authenticated, from its first byte to its final tag.
    QFile album(args[0]);
    if (!album.open(QIODevice::ReadOnly))
        return fail(ExitIoFailure, QStringLiteral("无法打开文件：") + args[0]);
    // m is 1-based and is passed to decryptBlock with each block.
    for (int m = 1; m <= opened->index.members.size(); ++m) {
        const album::Member& member = opened->index.members[m - 1];
        // An album that turns out to have no password stops at once: its members have nothing to
        // authenticate.
        if (!opened->index.hasPassword())
            break;
        // A fresh sink per member counts and drops the decrypted bytes; only the result of the
        // check matters.
        DiscardDevice sink;
        const auto checked = album::decryptBlock(album, member.offset, member.length, sink, opened->key, m);
        if (!checked)
            return fail(checked.error());
    }
    // A password album prints three fields; one without gets a fourth, the structure note, after a
    // tab.
    printLine(QStringLiteral("ok\t%1\t%2%3")
                  .arg(opened->index.members.size())
                  .arg(opened->index.fileSize)
                  .arg(opened->index.hasPassword() ? QString() : u'\t' + kStructureOnly));
    return ExitOk;
}

} // namespace lyalbum::cli
