/*
 * Keeps a drawn welcome panel in a file under the generic cache folder, under a key that joins
 * everything that can change its look. welcomePanelKey builds the key. keepWelcomePanel writes the
 * key, the image's size, the printed lines and the raw RGB32 pixels through a QSaveFile.
 * keptWelcomePanel reads them back in the same order and gives nothing when the key differs or any
 * value is out of range or left over. welcomePanelFile gives the path both use.
 */
#include "WelcomePanelCache.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

namespace lyalbum::ui {
namespace {

// Heads the key, so changing it makes every kept file miss.
constexpr char kMagic[] = "lyalbum welcome panel 1";
// A kept panel larger than this is not one the program wrote.
constexpr qint64 kMostBytes = 256LL * 1024 * 1024;

// The modification time in milliseconds, or "-" when the path is absent, so a missing folder still
// gives a fixed key part.
QString modified(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? QString::number(info.lastModified().toMSecsSinceEpoch()) : QStringLiteral("-");
}

} // namespace

QByteArray welcomePanelKey(const WelcomePanelFor& panel) {
    // Without a primary screen, the key records 96 dpi.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QStringList parts{
        QString::fromLatin1(kMagic), QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion()),
        QStringLiteral("%1x%2@%3")
            .arg(panel.size.width())
            .arg(panel.size.height())
            .arg(panel.devicePixelRatio),
        QString::number(screen ? screen->logicalDotsPerInchY() : 96.0), QString::number(panel.firstLineY),
        panel.backgroundStamp, panel.contact.help, panel.contact.version, welcomePanelFonts(),
        // Fonts installed or upgraded: fontconfig's caches are written anew.
        modified(QStringLiteral("/var/cache/fontconfig")),
        modified(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                 QStringLiteral("/fontconfig"))};
    // One line per part, as UTF-8 bytes; any part that differs makes a different key.
    return parts.join(u'\n').toUtf8();
}

std::optional<PanelDrawing> keptWelcomePanel(const QString& file, const QByteArray& key) {
    QFile kept(file);
    // A file over 256 MiB is refused before anything is read.
    if (!kept.open(QIODevice::ReadOnly) || kept.size() > kMostBytes)
        return std::nullopt;
    QDataStream in(&kept);
    // Reader and writer fix the same stream version, so fonts, colours and rects are read back as
    // written.
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray keptKey;
    in >> keptKey;
    // The key is compared first, so a panel drawn for another size, version or font set is
    // rejected before the rest is read.
    if (in.status() != QDataStream::Ok || keptKey != key)
        return std::nullopt;
    qint32 width = 0;
    qint32 height = 0;
    qint32 bytesPerLine = 0;
    double ratio = 0;
    quint32 lineCount = 0;
    in >> width >> height >> bytesPerLine >> ratio >> lineCount;
    // The picture's rows must be in the file before it is made: a damaged size asks for no memory.
    if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || ratio <= 0 || lineCount > 1000 ||
        bytesPerLine != qint64(width) * 4 || qint64(bytesPerLine) * height > kept.size())
        return std::nullopt;
    PanelDrawing drawing;
    // lineCount was capped at 1000 above; a failed read here is caught by the status check below.
    for (quint32 i = 0; i < lineCount; ++i) {
        PrintedLine line;
        in >> line.text >> line.rect >> line.font >> line.color;
        drawing.lines.push_back(line);
    }
    // RGB32, the format keepWelcomePanel converts to, so its rows are width × 4 bytes as checked
    // above.
    QImage image(width, height, QImage::Format_RGB32);
    // The pixels must fill the image exactly and end the file; trailing bytes reject it.
    if (in.status() != QDataStream::Ok || image.isNull() || image.bytesPerLine() != bytesPerLine ||
        in.readRawData(reinterpret_cast<char*>(image.bits()), static_cast<int>(image.sizeInBytes())) !=
            image.sizeInBytes() ||
        !in.atEnd())
        return std::nullopt;
    image.setDevicePixelRatio(ratio);
    drawing.image = std::move(image);
    return drawing;
}

bool keepWelcomePanel(const QString& file, const QByteArray& key, const PanelDrawing& drawing) {
    // Converted to RGB32 so the reader's fixed format and row size hold; any transparency is
    // dropped.
    const QImage image = drawing.image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !QDir().mkpath(QFileInfo(file).path()))
        return false;
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the earlier panel in place.
    QSaveFile kept(file);
    if (!kept.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&kept);
    out.setVersion(QDataStream::Qt_6_4);
    out << key << qint32(image.width()) << qint32(image.height()) << qint32(image.bytesPerLine())
        << double(image.devicePixelRatio()) << quint32(drawing.lines.size());
    for (const PrintedLine& line : drawing.lines)
        out << line.text << line.rect << line.font << line.color;
    // Written last, in the order keptWelcomePanel reads, which expects the file to end after the
    // pixels.
    out.writeRawData(reinterpret_cast<const char*>(image.constBits()), static_cast<int>(image.sizeInBytes()));
    return out.status() == QDataStream::Ok && kept.commit();
}

QString welcomePanelFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/lyalbum/welcome-panel");
}

} // namespace lyalbum::ui
