// Tags and covers of a list of songs, read as the list reads them: the best tag and the cover of
// each song (fitted into a 97 × 97 thumbnail from memory), against reading only the ID3v1 block of
// the same files, in the same run. Used by bench/tags.sh.
// Usage: tags_bench MP3 COVER.jpg WORK_DIR [SONGS] [ROUNDS]   prints milliseconds and the ratio.
#include "core/player/Id3v1.h"
#include "core/player/SongTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace lyalbum;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU time of work on this thread, in milliseconds: the machine's other load does not count.
double timeMs(const std::function<void()>& work) {
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

// The songs of the list: copies of one mp3, each with its own ID3v2 tag (UTF-16 text, as taggers
// write it now), a cover and an ID3v1 tag.
QStringList makeSongs(const QString& mp3, const QString& coverPath, const QString& folder, int count) {
    QDir().mkpath(folder);
    QFile coverFile(coverPath);
    coverFile.open(QIODevice::ReadOnly);
    const QByteArray cover = coverFile.readAll();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/song%1.mp3").arg(i, 4, 10, QChar(u'0'));
        paths << path;
        if (QFileInfo::exists(path))
            continue;
        QFile::copy(mp3, path);
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        const std::wstring title = (QStringLiteral("第%1首歌").arg(i)).toStdWString();
        tag->setTitle(TagLib::String(title));
        tag->setArtist(TagLib::String(L"周杰伦"));
        tag->setAlbum(TagLib::String(L"叶惠美"));
        tag->setYear(2003);
        tag->setTrack(static_cast<unsigned>(i % 12 + 1));
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame; // the tag owns it
        picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned>(cover.size())));
        picture->setMimeType("image/jpeg");
        tag->addFrame(picture);
        file.ID3v1Tag(true)->setTitle("Song");
        file.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                  TagLib::ID3v2::v4);
    }
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tags_bench MP3 COVER.jpg WORK_DIR [SONGS] [ROUNDS]\n");
        return 1;
    }
    const int count = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1000;
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    const QStringList songs = makeSongs(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                        QString::fromLocal8Bit(argv[3]), count);

    std::vector<double> id3v1Ms;
    std::vector<double> tagMs;
    std::vector<double> bestMs;
    int covers = 0;
    for (int round = 0; round < rounds; ++round) {
        id3v1Ms.push_back(timeMs([&] {
            for (const QString& path : songs)
                (void)player::readId3v1(path);
        }));
        tagMs.push_back(timeMs([&] {
            for (const QString& path : songs)
                (void)player::readSongTag(path);
        }));
        covers = 0;
        bestMs.push_back(timeMs([&] {
            for (const QString& path : songs) {
                const player::SongDetails song = player::readSong(path, player::WithCover);
                covers += !player::coverPicture(song.cover, 97).isNull();
            }
        }));
    }
    const double best = median(bestMs);
    const double v1 = median(id3v1Ms);
    std::printf(
        "tags and covers of %d songs: %.0f ms of CPU (%d covers; target <= 2000 ms), tags alone: %.0f ms, "
        "ID3v1 only: %.0f ms, ratio %.1f\n",
        count, best, covers, median(tagMs), v1, best / std::max(v1, 0.001));
    return best <= 2000 ? 0 : 2;
}
