#pragma once
// The settings file LYalbum.ini: read a value, write a value, clear a section.
//
// The file is UTF-8 INI text. A read gives at most MaxValueBytes bytes of the stored value (cut
// before a character that would not fit whole), and the empty text for a missing file, section or
// key. Every write goes straight to disk, replacing the file atomically. The parsed file is kept
// in memory between calls and reloaded whenever the file on disk is not the one we last saw, so
// several objects (or another program) on the same file always see each other's writes.

#include "IniDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <filesystem>

namespace lyalbum::shell {

class SettingsFile {
public:
    static constexpr qsizetype MaxValueBytes = 254;

    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }

    QString read(QStringView section, QStringView key) const;
    // The stored value is longer than a read gives (MaxValueBytes): what read gives is cut short.
    bool valueTooLong(QStringView section, QStringView key) const;

    // CR, LF and NUL inside the value become blanks (a line break would end the value early and
    // turn the rest into a line of its own). False when the file could not be written, or when the
    // section or key name cannot be stored (empty, or holding a line break, "]" in a section name,
    // "=" in a key name or "[" at its start); the file is then left as it was.
    bool write(QStringView section, QStringView key, QStringView value);

    // The section keeps its header, followed by the single line "0". Clearing a section that does
    // not exist writes nothing (every key of it already reads as empty) and returns true.
    bool clearSection(QStringView section);

    // The names of the file's sections as written, in file order.
    QStringList sectionNames() const;
    // Takes the section out of the file, header and all; true when it is gone (or was not there).
    bool removeSection(QStringView section);

    // While a batch lives, writes change what every read of this object sees at once but reach the
    // disk once, when the last batch ends: adding a thousand items writes the file once, not a
    // thousand times. Other objects on the same file see the writes only then.
    // When that write fails, every read sees again what the file holds: the batch's writes are
    // gone from memory as they never reached the disk.
    class Batch {
    public:
        explicit Batch(SettingsFile& settings);
        ~Batch(); // commits, unless commit() was called
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Ends the batch now. False when its writes could not be stored; an inner batch returns
        // true, as the outermost one does the writing.
        bool commit();

    private:
        SettingsFile& settings_;
        bool committed_ = false;
    };

private:
    bool flushBatch();

    struct DiskState {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified{};
        bool operator==(const DiskState&) const = default;
    };

    // Brings the cache in line with the file on disk; false when the file exists but cannot be
    // read (a write must then not replace it).
    bool refresh() const;
    bool store(IniDocument next);
    DiskState diskState() const;

    QString path_;
    std::filesystem::path nativePath_;
    mutable IniDocument document_;
    mutable QByteArray bytes_;                             // the file's bytes the document was parsed from
    mutable DiskState state_;                              // size and time of those bytes on disk
    mutable std::filesystem::file_time_type verifiedAt_{}; // when the cache last equalled the file
    mutable bool loaded_ = false;
    int batchDepth_ = 0;
    bool pendingWrite_ = false;
};

} // namespace lyalbum::shell
