#pragma once
// Albums made for the album tests: small members with distinct bytes and a tiny cover.

#include "TestSupport.h"
#include "core/album/AlbumWriter.h"
#include "core/album/IndexTables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lyalbum::test {

inline const QByteArray kTestCover = QByteArray("\xFF\xD8 test cover \xFF\xD9", 16);

struct TestMember {
    QString name;
    QString note;
    qsizetype size;
};

// Writes each member's bytes into dir/src/ and makes dir/<albumName> from them.
inline QString makeTestAlbum(const QTemporaryDir& dir, const QList<TestMember>& layout,
                             const QString& albumName = QStringLiteral("旅行.alb"),
                             const album::SecureBytes* password = nullptr) {
    album::AssembleRequest request;
    request.password = password;
    request.kdfLimits = album::kFastestKdfLimits;
    request.targetPath = dir.filePath(albumName);
    request.cover = kTestCover;
    int seed = 1;
    for (const TestMember& wanted : layout) {
        const QString source = dir.filePath(QStringLiteral("src/%1.bin").arg(seed));
        writeAll(source, patternBytes(wanted.size, seed++));
        request.members.append({source, wanted.name, wanted.note});
    }
    const auto made = album::assembleAlbum(request);
    EXPECT_TRUE(made.ok()) << made.error().message.toStdString();
    return request.targetPath;
}

// The located lines of a list record, each a copy, to be changed and put back.
inline QList<QByteArray> lineList(const album::StoredLines& stored) {
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < stored.size(); ++i)
        lines.append(stored[i]);
    return lines;
}

} // namespace lyalbum::test
