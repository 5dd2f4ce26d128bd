#pragma once
// What an album index keeps of its list record, compact because a record can name millions of
// members: the record's own bytes with where each line starts, and a member table holding per
// member only where its block ends and where its name and note end in one shared text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>

namespace lyalbum::album {

struct Member {
    QString name; // empty while the album is locked
    QString note;
    qint64 offset = 0;      // 0-based position of the member's first stored byte in the album
    qint64 length = 0;      // stored length (for a password album, the encrypted length)
    qint64 plainLength = 0; // the member file's own length
};

// The members in album order. Each block follows the one before it; members come out as values.
class MemberTable {
public:
    MemberTable() = default;
    // firstOffset: where the first block starts (after the cover). sealed: the blocks are
    // encrypted, so a member's plain length is less than its stored length.
    explicit MemberTable(qint64 firstOffset, bool sealed = false);
    // Members without names and notes yet: blockEnds[0] is where the first block starts,
    // blockEnds[i] where member i's block ends (members counted from 1).
    MemberTable(QList<qint64> blockEnds, bool sealed);

    // Adds a member whose block of length bytes follows the last one.
    void append(QStringView name, QStringView note, qint64 length);
    // Gives the first member that has none yet its name and note; the others read as empty.
    void appendNameAndNote(QStringView name, QStringView note);
    // The same from name and note in UTF-8.
    void appendNameAndNote(QByteArrayView nameUtf8, QByteArrayView noteUtf8);
    void clearNamesAndNotes();
    // Gives back what the text buffer grew beyond its content.
    void squeeze();

    qsizetype size() const { return blockEnds_.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    Member operator[](qsizetype i) const;
    Member at(qsizetype i) const { return (*this)[i]; }
    // Parts of member i without making a Member: for going through millions of them.
    qint64 plainLength(qsizetype i) const;
    QByteArrayView nameUtf8(qsizetype i) const; // empty while the album is locked
    QByteArrayView noteUtf8(qsizetype i) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Member;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Member;

        const_iterator() = default;
        const_iterator(const MemberTable* table, qsizetype i) : table_(table), i_(i) {}
        Member operator*() const { return (*table_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const MemberTable* table_ = nullptr;
        qsizetype i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    bool sealed_ = false;
    QList<qint64> blockEnds_{0}; // [0] the first block's start, [i + 1] the end of member i's block
    QByteArray texts_;           // every name and note in UTF-8, one after the other
    // [2i] where member i's name ends in texts_, [2i + 1] where its note ends; members past the
    // end have no name and note yet. A list record is at
    // most 256 MiB, so its text stays far below 4 GiB even when every byte becomes three.
    QList<quint32> textEnds_;
};

// The list record exactly as stored, and where its lines start (a line is split off at CR LF; a
// last line without one counts too). Only the lines the index uses are located; the rest of the
// record is kept as it is, so a rewrite changes no byte it does not mean to.
class StoredLines {
public:
    StoredLines() = default;
    // Locates at most maxLines lines of record.
    explicit StoredLines(QByteArray record, qsizetype maxLines);

    qsizetype size() const { return lineStarts_.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    // Line i, without its CR LF. view(i) is valid as long as these lines are.
    QByteArray operator[](qsizetype i) const { return view(i).toByteArray(); }
    QByteArray value(qsizetype i) const { return i >= 0 && i < size() ? (*this)[i] : QByteArray(); }
    QByteArrayView view(qsizetype i) const;
    const QByteArray& record() const { return record_; }

    // The record with line i replaced, every line ended by CR LF (the last one too).
    QByteArray replacing(qsizetype i, QByteArrayView line) const;

private:
    qsizetype lineEnd(qsizetype i) const;

    QByteArray record_;
    // [i] where line i starts, [size()] where what follows the last located line starts.
    QList<quint32> lineStarts_{0};
};

} // namespace lyalbum::album
