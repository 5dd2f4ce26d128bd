/*
 * Builds test albums through the program's own assembler with the fastest key derivation limits,
 * turning any failure into a non-fatal test failure. makeAlbumOfBytes first writes each member's
 * bytes to a file of its own, then hands those files to makeAlbum.
 */
#include "AlbumMaking.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace lyalbum::test {

album::AlbumKey makeAlbum(const QString& albumPath, const QList<album::MemberSource>& members,
                          const QString& password) {
    album::AssembleRequest request;
    request.targetPath = albumPath;
    request.members = members;
    request.kdfLimits = album::kFastestKdfLimits;
    // The request only points at the secret, so the secret must outlive assembleAlbum. An empty
    // password leaves the pointer unset.
    const album::SecureBytes secret = album::SecureBytes::fromText(password);
    if (!password.isEmpty())
        request.password = &secret;
    auto made = album::assembleAlbum(request);
    if (!made.ok()) {
        ADD_FAILURE() << "making " << albumPath.toStdString() << ": " << made.error().message.toStdString();
        return {};
    }
    return std::move(made.value().key);
}

QString makeAlbumOfBytes(const QString& folder, const QString& fileName, const QList<MemberBytes>& members,
                         const QString& password, album::AlbumKey* key) {
    QList<album::MemberSource> sources;
    int n = 0;
    for (const MemberBytes& member : members) {
        // Sources are numbered from 1 under folder/src: for fileName "songs" and two members they
        // are src/songs-1 and src/songs-2.
        const QString source = QDir(folder).filePath(QStringLiteral("src/%1-%2").arg(fileName).arg(++n));
        writeAll(source, member.bytes);
        sources.append({source, member.name, member.note});
    }
    const QString path = QDir(folder).filePath(fileName);
    album::AlbumKey made = makeAlbum(path, sources, password);
    if (key)
        *key = std::move(made);
    return path;
}

} // namespace lyalbum::test
