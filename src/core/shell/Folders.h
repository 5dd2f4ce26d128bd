#pragma once
// Where the program keeps its files: everything lives in a data folder under the user's documents
// folder. Every path here ends with "/".

#include <QString>
#include <QStringList>

namespace lyalbum::shell {

class Folders {
public:
    // The user's own documents and desktop folders.
    static Folders standard();
    // Built on the given documents folder (tests, or a user who keeps it elsewhere); an empty
    // desktop folder means the user's own.
    static Folders forDocuments(const QString& documentsDir, const QString& desktopDir = {});

    const QString& documents() const { return documents_; }
    const QString& desktop() const { return desktop_; }
    QString data() const;             // documents & "岚影音乐电子相册/"
    QString albums() const;           // data & "我的音乐相册/"
    QString settings() const;         // data & "相册设置/"
    QString lyricsLibrary() const;    // data & "岚影歌词库/"
    QString extraction() const;       // data & "抽出的照片音乐和歌词/"
    QString settingsFilePath() const; // settings & "LYalbum.ini"
    QString privateCopies() const;    // settings & "临时副本/": each run's private copies

    // Data, album, settings and lyrics-library folders, in the order they are made.
    QStringList startupFolders() const;

    // Makes each start-up folder that is missing, one level at a time, stopping at the first
    // that cannot be made. The documents folder itself is made first when missing: unlike on
    // Windows, a fresh Linux account need not have one.
    bool makeStartupFolders() const;
    bool makeExtractionFolder() const;

private:
    Folders(QString documents, QString desktop);

    QString documents_;
    QString desktop_;
};

} // namespace lyalbum::shell
