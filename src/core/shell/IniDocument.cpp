/*
 * Keeps an INI file as its raw lines, so edits change only the lines they touch, with an index of
 * sections and keys that reindex rebuilds or setValue patches in place. parse splits on LF, drops
 * a trailing CR and remembers a UTF-8 byte order mark; toBytes writes every line back ending in
 * CRLF. Lookups fold names by trimming blanks and case-folding, and only the first occurrence of a
 * section, or of a key within it, is indexed. A method that inserts or removes lines must keep the
 * stored line numbers right, by shifting them or by reindexing.
 */
#include "IniDocument.h"

namespace lyalbum::shell {

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

// Names are looked up the way the system compares them: blanks around them ignored, case ignored.
QString foldName(QStringView name) {
    return trimBlanks(name).toString().toCaseFolded();
}
QString foldName(QByteArrayView name) {
    return QString::fromUtf8(trimBlanks(name)).toCaseFolded();
}

// The name runs to the first "]", or to the line's end when there is none: "[a]b" gives "a" and
// "[ab" gives "ab".
std::optional<QByteArrayView> sectionHeaderName(QByteArrayView line) {
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    return close < 0 ? line.sliced(1) : line.sliced(1, close - 1);
}

} // namespace

// Refuses what could not be read back as the same section: line breaks, NUL, and "]", which would
// end the header early.
bool IniDocument::isStorableSectionName(QStringView name) {
    const QStringView trimmed = trimBlanks(name);
    return !trimmed.isEmpty() && !trimmed.contains(u'\r') && !trimmed.contains(u'\n') &&
           !trimmed.contains(QChar(0)) && !trimmed.contains(u']');
}

// A key holding "=" would split differently when read back, and one starting with "[" would be
// read as a section header.
bool IniDocument::isStorableKeyName(QStringView name) {
    const QStringView trimmed = trimBlanks(name);
    return !trimmed.isEmpty() && !trimmed.contains(u'\r') && !trimmed.contains(u'\n') &&
           !trimmed.contains(QChar(0)) && !trimmed.contains(u'=') && !trimmed.startsWith(u'[');
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument document;
    QByteArrayView text(bytes);
    if (text.startsWith(byteOrderMark)) {
        document.byteOrderMark_ = true;
        text = text.sliced(byteOrderMark.size());
    }
    // A last line without "\n" is kept, while a trailing "\n" adds no empty line: "a\nb\n" gives
    // two lines, which toBytes writes back as "a\r\nb\r\n".
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        document.lines_.append(line.toByteArray());
    }
    document.reindex();
    return document;
}

QByteArray IniDocument::toBytes() const {
    QByteArray bytes;
    if (byteOrderMark_)
        bytes.append(byteOrderMark);
    for (const QByteArray& line : lines_) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

void IniDocument::reindex() {
    sections_.clear();
    sectionByName_.clear();
    Section* current = nullptr;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QByteArrayView line = trimBlanks(lines_[i]);
        if (const auto name = sectionHeaderName(line)) {
            const QString folded = foldName(*name);
            if (sectionByName_.contains(folded)) {
                current = nullptr; // a repeated section is never reached by name
                continue;
            }
            sectionByName_.insert(folded, qsizetype(sections_.size()));
            sections_.push_back(Section{i, i, {}});
            current = &sections_.back();
            continue;
        }
        // Lines before the first header, and those of a repeated section, belong to no indexed
        // section.
        if (!current || line.isEmpty())
            continue;
        // lastContent is the section's last non-blank line, even one without "=", and setValue
        // inserts new keys right after it.
        current->lastContent = i;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = foldName(line.first(equals));
        // Only the first line for a key is indexed, so a repeated key is read and changed through
        // its first line.
        if (!current->keys.contains(key))
            current->keys.insert(key, i);
    }
}

const IniDocument::Section* IniDocument::find(QStringView section) const {
    const auto it = sectionByName_.constFind(foldName(section));
    return it == sectionByName_.cend() ? nullptr : &sections_[*it];
}

std::optional<QByteArray> IniDocument::value(QStringView section, QStringView key) const {
    const Section* found = find(section);
    if (!found)
        return std::nullopt;
    const auto it = found->keys.constFind(foldName(key));
    if (it == found->keys.cend())
        return std::nullopt;
    const QByteArrayView line = lines_[*it];
    // The value is everything after the first "=", blanks trimmed: "k = a=b " gives "a=b".
    return trimBlanks(line.sliced(line.indexOf('=') + 1)).toByteArray();
}

bool IniDocument::setValue(QStringView section, QStringView key, const QByteArray& value) {
    // The key is written trimmed, the value exactly as given.
    const QByteArray keyText = trimBlanks(key).toUtf8();
    const QByteArray newLine = QByteArray(keyText + '=' + value);
    const auto sectionAt = sectionByName_.constFind(foldName(section));
    if (sectionAt == sectionByName_.cend()) {
        lines_.append(QByteArray('[' + trimBlanks(section).toUtf8() + ']'));
        lines_.append(newLine);
        // A new last section: nothing before it moves.
        Section added{lines_.size() - 2, lines_.size() - 1, {}};
        added.keys.insert(foldName(key), lines_.size() - 1);
        sectionByName_.insert(foldName(section), qsizetype(sections_.size()));
        sections_.push_back(std::move(added));
        return true;
    }
    Section& found = sections_[std::size_t(*sectionAt)];
    const QString folded = foldName(key);
    if (const auto it = found.keys.constFind(folded); it != found.keys.cend()) {
        const QByteArrayView old = trimBlanks(lines_[*it]);
        // Equal values, compared with blanks trimmed, leave the line untouched, and false tells
        // the caller nothing changed.
        if (trimBlanks(old.sliced(old.indexOf('=') + 1)) == trimBlanks(value))
            return false;
        // Keep the key as the file spells it; no line moves.
        lines_[*it] = QByteArray(trimBlanks(old.first(old.indexOf('='))).toByteArray() + '=' + value);
        return true;
    }
    // A new key after the section's last line: only the lines after it move down by one, and
    // they all belong to later sections (sections_ is in file order).
    const qsizetype at = found.lastContent + 1;
    lines_.insert(at, newLine);
    found.lastContent = at;
    found.keys.insert(folded, at);
    // For example, with headers at 0 and 5, a key inserted at 3 moves the second header to 6 and
    // each of that section's lines by one.
    for (std::size_t i = std::size_t(*sectionAt) + 1; i < sections_.size(); ++i) {
        Section& later = sections_[i];
        ++later.header;
        ++later.lastContent;
        for (qsizetype& line : later.keys)
            ++line;
    }
    return true;
}

bool IniDocument::clearSection(QStringView section) {
    const Section* found = find(section);
    if (!found)
        return false;
    // count runs from the line after the header through the last content line, so trailing blank
    // lines stay; a header with no content gives count 0, and "0" is simply inserted.
    const qsizetype first = found->header + 1;
    const qsizetype count = found->lastContent - found->header;
    if (count == 1 && trimBlanks(lines_[first]) == "0")
        return false;
    lines_.remove(first, count);
    lines_.insert(first, QByteArrayLiteral("0"));
    // Every later line has shifted, so the whole index is rebuilt.
    reindex();
    return true;
}

QStringList IniDocument::sectionNames() const {
    QStringList names;
    for (const Section& section : sections_) {
        // Names come from the indexed headers in file order, trimmed but not folded, so the file's
        // own spelling is returned and repeated headers are left out.
        if (const auto name = sectionHeaderName(trimBlanks(lines_[section.header])))
            names.append(QString::fromUtf8(trimBlanks(*name)));
    }
    return names;
}

bool IniDocument::removeSection(QStringView section) {
    const Section* found = find(section);
    if (!found)
        return false;
    qsizetype end = found->header + 1;
    // The section runs up to the next header of any name, so a repeated header that follows ends
    // it and stays.
    while (end < lines_.size() && !sectionHeaderName(trimBlanks(lines_[end])))
        ++end;
    lines_.remove(found->header, end - found->header);
    reindex();
    return true;
}

} // namespace lyalbum::shell
