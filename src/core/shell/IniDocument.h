#pragma once
// The private-profile (INI) text format held in memory: "[section]" header lines and "key=value"
// lines. Every line of the file is kept as it was, so comments and lines we do not understand
// survive a rewrite; only the line a change touches is replaced.

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace lyalbum::shell {

class IniDocument {
public:
    IniDocument() = default;

    // Names that survive a round trip through the file: not empty (blanks around them do not
    // count), no line break or NUL, no "]" in a section name, no "=" in a key name and no "[" at
    // its start.
    static bool isStorableSectionName(QStringView name);
    static bool isStorableKeyName(QStringView name);

    // Accepts LF and CR LF line ends and a leading UTF-8 byte-order mark.
    static IniDocument parse(const QByteArray& bytes);
    // Every line ends with CR LF.
    QByteArray toBytes() const;

    // The stored value with blanks around it removed, as UTF-8 bytes; nothing when the section
    // or key is missing. Section and key names compare without regard to case; the first section
    // and the first key of a name win, as with the system's own reader.
    std::optional<QByteArray> value(QStringView section, QStringView key) const;

    // Replaces the key's value in place, or appends the key after the last line of its section,
    // or appends the section at the end. The value must hold no line break. Returns false when
    // the document already held that value (nothing changed).
    bool setValue(QStringView section, QStringView key, const QByteArray& value);

    // Replaces the section's content by the single line "0", keeping its header and the blank
    // lines that separate it from the next section. Returns false when nothing changed (the
    // section is missing or already cleared).
    bool clearSection(QStringView section);

    // The names of the sections, as written and in file order (a repeated name once).
    QStringList sectionNames() const;
    // Takes the section out: its header and every line up to the next header. False when missing.
    bool removeSection(QStringView section);

private:
    struct Section {
        qsizetype header = 0;           // line of the "[name]" header
        qsizetype lastContent = 0;      // last non-blank line of the section (the header when empty)
        QHash<QString, qsizetype> keys; // folded key name -> line
    };

    void reindex();
    const Section* find(QStringView section) const;

    QByteArrayList lines_; // without line ends
    bool byteOrderMark_ = false;
    std::vector<Section> sections_;
    QHash<QString, qsizetype> sectionByName_; // folded section name -> index into sections_
};

} // namespace lyalbum::shell
