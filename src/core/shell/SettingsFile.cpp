#include "SettingsFile.h"

#include "core/common/SaveFile.h"

#include <QFile>

#include <chrono>

#include <utility>

namespace lyalbum::shell {

namespace {

// A file whose time lies this close to the moment we last checked it may have been changed again
// within the same tick of the file system's clock (FAT keeps 2 seconds), so its size and time
// alone do not prove it unchanged: such a file is compared byte for byte.
constexpr std::chrono::seconds SettleTime{3};

// Cuts before the first byte past the limit when that byte continues a character.
QByteArray limitValue(QByteArray value) {
    if (value.size() <= SettingsFile::MaxValueBytes)
        return value;
    qsizetype cut = SettingsFile::MaxValueBytes;
    while (cut > 0 && (static_cast<uchar>(value[cut]) & 0xC0) == 0x80)
        --cut;
    value.truncate(cut);
    return value;
}

QByteArray storableValue(QStringView value) {
    QString text = value.toString();
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return text.toUtf8();
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)), nativePath_(path_.toStdU16String()) {}

// One stat, and the file's time to the nanosecond (QFileInfo gives milliseconds, and its
// conversion to local time costs more than the stat).
SettingsFile::DiskState SettingsFile::diskState() const {
    std::error_code error;
    const std::filesystem::directory_entry entry(nativePath_, error);
    if (error || !entry.exists(error))
        return {};
    const std::uintmax_t size = entry.file_size(error);
    const std::filesystem::file_time_type modified = entry.last_write_time(error);
    return {true, size, modified};
}

bool SettingsFile::refresh() const {
    if (batchDepth_ > 0 && loaded_)
        return true; // inside a batch the cache is newer than the file
    const auto now = std::filesystem::file_time_type::clock::now();
    // Stat before reading: a change between the two then shows as a new state next time.
    const DiskState disk = diskState();
    if (loaded_ && disk == state_ && (!disk.exists || disk.modified < verifiedAt_ - SettleTime))
        return true;
    if (!disk.exists) {
        document_ = {};
        bytes_.clear();
    } else {
        QFile file(path_);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            document_ = {};
            bytes_.clear();
            loaded_ = false;
            return false;
        }
        if (!loaded_ || bytes != bytes_) {
            document_ = IniDocument::parse(bytes);
            bytes_ = std::move(bytes);
        }
    }
    state_ = disk;
    verifiedAt_ = now;
    loaded_ = true;
    return true;
}

bool SettingsFile::store(IniDocument next) {
    if (batchDepth_ > 0) {
        document_ = std::move(next);
        pendingWrite_ = true;
        return true;
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    QByteArray bytes = next.toBytes();
    if (!writeFileAtomically(path_, bytes))
        return false;
    document_ = std::move(next);
    bytes_ = std::move(bytes);
    state_ = diskState();
    verifiedAt_ = now;
    loaded_ = true;
    return true;
}

SettingsFile::Batch::Batch(SettingsFile& settings) : settings_(settings) {
    settings_.refresh();
    ++settings_.batchDepth_;
}

SettingsFile::Batch::~Batch() {
    if (!committed_)
        commit();
}

bool SettingsFile::Batch::commit() {
    if (committed_)
        return true;
    committed_ = true;
    if (--settings_.batchDepth_ > 0)
        return true;
    return settings_.flushBatch();
}

bool SettingsFile::flushBatch() {
    if (!pendingWrite_)
        return true;
    pendingWrite_ = false;
    if (store(document_))
        return true;
    // The batch's writes live only in memory now: forget them, so reads agree with the file.
    loaded_ = false;
    refresh();
    return false;
}

QString SettingsFile::read(QStringView section, QStringView key) const {
    refresh();
    const std::optional<QByteArray> value = document_.value(section, key);
    return value ? QString::fromUtf8(limitValue(*value)) : QString();
}

bool SettingsFile::valueTooLong(QStringView section, QStringView key) const {
    refresh();
    const std::optional<QByteArray> value = document_.value(section, key);
    return value && value->size() > MaxValueBytes;
}

bool SettingsFile::write(QStringView section, QStringView key, QStringView value) {
    if (!IniDocument::isStorableSectionName(section) || !IniDocument::isStorableKeyName(key))
        return false;
    if (!refresh())
        return false;
    if (batchDepth_ > 0) {
        // Nothing reaches the disk before the batch ends, so there is no old state to keep.
        if (document_.setValue(section, key, storableValue(value)))
            pendingWrite_ = true;
        return true;
    }
    IniDocument next = document_;
    if (!next.setValue(section, key, storableValue(value)))
        return true; // the file already holds that value
    return store(std::move(next));
}

bool SettingsFile::clearSection(QStringView section) {
    if (!refresh())
        return false;
    IniDocument next = document_;
    if (!next.clearSection(section))
        return true;
    return store(std::move(next));
}

QStringList SettingsFile::sectionNames() const {
    refresh();
    return document_.sectionNames();
}

bool SettingsFile::removeSection(QStringView section) {
    if (!refresh())
        return false;
    IniDocument next = document_;
    if (!next.removeSection(section))
        return true;
    return store(std::move(next));
}

} // namespace lyalbum::shell
