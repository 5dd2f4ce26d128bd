// Feeds arbitrary bytes to the settings file's reader as the text of LYalbum.ini: reading, a write
// and a section clear must not crash, a write must read back, and the rewritten text must parse
// to itself (a second rewrite changes nothing).

#include "core/shell/IniDocument.h"
#include "core/shell/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::shell;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    IniDocument document = IniDocument::parse(bytes);
    const QByteArray rewritten = document.toBytes();
    if (IniDocument::parse(rewritten).toBytes() != rewritten)
        std::abort();
    const std::optional<QByteArray> before = document.value(u"Default", u"上次窗口");
    document.setValue(u"选择的图片_20121030.091502", u"P1", "/照片/");
    if (document.value(u"选择的图片_20121030.091502", u"p1") != QByteArray("/照片/"))
        std::abort();
    if (document.value(u"Default", u"上次窗口") != before)
        std::abort(); // a write touches only its own key
    document.clearSection(u"Default");

    // The same through the file, as the program reads it. In memory where the system offers it:
    // every write is flushed to disk, which on a real disk leaves the fuzzer a few runs a second.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/lyalbum-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/lyalbum-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("LYalbum.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    SettingsFile settings(path);
    // At most MaxValueBytes bytes of the file are read; a byte that is no UTF-8 comes back as one
    // replacement character, so the text has at most that many characters (not bytes).
    if (settings.read(u"Default", u"上次窗口").size() > SettingsFile::MaxValueBytes)
        std::abort();
    if (settings.write(u"Default", u"上次窗口", u"B") &&
        SettingsFile(path).read(u"Default", u"上次窗口") != u"B")
        std::abort();
    return 0;
}
