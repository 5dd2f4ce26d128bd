#pragma once
// What TagLib and FFmpeg are shown of a song: the file as it is, but for what would make them read
// or work without bound. An ID3v2 frame of hundreds of megabytes is left out of the tag (TagLib
// reads a tag whole), and so is a second ID3v2 tag behind the first (given on its own); Vorbis
// comments past the most fields are cut off by lowering their count (FFmpeg adds each field in
// time growing with the fields before it); a multiplexed Ogg shows the tag reader only its first
// sound stream, an RF64 WAV its tag chunks as a plain WAV (TagLib reads neither), an Ogg followed
// by gigabytes of zeros its pages alone. FFmpeg is shown an empty LIST chunk of a WAV as JUNK.

#include "TagNesting.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>
#include <vector>

namespace lyalbum::player {

// The most Vorbis comment fields read, and the most bytes of them: the rest are left out.
inline constexpr qint64 kMostCommentFields = 10000;
inline constexpr qint64 kMostCommentBytes = 16LL << 20;
// An ID3v2 frame larger than this is left out: a cover of some megabytes is read, 200 MB of
// "lyrics" are not (carried lyrics are capped at 2 MB anyway).
inline constexpr qint64 kMostTagFrameBytes = 16LL << 20;

class SongView {
public:
    enum class Purpose { Sound, Tags };

    // The view of a song of length bytes.
    static SongView of(const ReadAt& read, qint64 length, Purpose purpose);

    qint64 size() const { return size_; }
    // Up to n bytes of the view at offset; what is the song's own is read through read.
    QByteArray read(const ReadAt& song, qint64 offset, qint64 n) const;
    // The song exactly as it is.
    bool whole() const;

    // A second ID3v2 tag straight after the first (its large frames left out too); empty when none.
    const QByteArray& secondId3v2() const { return secondId3v2_; }
    int framesLeftOut() const { return framesLeftOut_; }
    qint64 commentsLeftOut() const { return commentsLeftOut_; }

private:
    // A stretch of the view: the song's bytes from `from`, or bytes of its own.
    struct Piece {
        qint64 from = 0;
        qint64 size = 0;
        QByteArray bytes;
        bool own = false;
    };
    void append(Piece piece);
    // Replaces the song's bytes at `from` by as many others (they lie within one piece of the song).
    void replace(qint64 from, const QByteArray& bytes);

    void boundFlacComments(const ReadAt& read, qint64 at, qint64 length);
    void boundOgg(const ReadAt& read, qint64 at, qint64 length, Purpose purpose);
    void wavOfRf64(const ReadAt& read, qint64 length);
    void boundWav(const ReadAt& read, qint64 length);

    std::vector<Piece> pieces_;
    qint64 size_ = 0;
    QByteArray secondId3v2_;
    int framesLeftOut_ = 0;
    qint64 commentsLeftOut_ = 0;
};

// A device showing a song through its view, for FFmpeg.
class SongViewDevice : public QIODevice {
public:
    SongViewDevice(std::unique_ptr<QIODevice> song, SongView view);
    bool isSequential() const override { return false; }
    qint64 size() const override { return view_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> song_;
    SongView view_;
    ReadAt read_;
};

// How a device's bytes are read at an offset.
ReadAt readerOf(QIODevice& device);

// Where an ID3v2 tag at the start of a song ends (after a second one straight behind it too):
// 0 when it does not begin with one.
qint64 id3v2TagsEnd(const ReadAt& read, qint64 length);

} // namespace lyalbum::player
