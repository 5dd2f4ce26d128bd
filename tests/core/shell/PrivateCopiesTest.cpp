// The run's private folder for plain copies: only the user may enter it, it empties with the
// working set, it goes at exit, and a run that died leaves nothing behind past the next start.
#include "core/shell/PrivateCopies.h"
#include "core/shell/AppContext.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::shell;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto kEveryone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup |
                           QFile::WriteOther;

QFile::Permissions unixPermissions(const QString& path) {
    // Qt reports the user's permissions beside the owner's; only the owner/group/other bits count.
    return QFileInfo(path).permissions() & kEveryone;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PrivateCopies, TheRunFolderIsTheOwnersAloneAndGoesAwayInTwoSteps) {
    QTemporaryDir home;
    const QString parent = home.filePath(u"临时副本/"_s);
    std::optional<PrivateCopies> copies(std::in_place, parent, u"20240101.120000"_s);
    EXPECT_FALSE(QFileInfo::exists(parent)); // nothing made until a copy is needed

    const Result<QString> folder = copies->folder();
    ASSERT_TRUE(folder.ok());
    EXPECT_TRUE(folder.value().startsWith(parent));
    EXPECT_TRUE(folder.value().endsWith(u'/'));
    EXPECT_EQ(copies->folder().value(), folder.value());
    EXPECT_EQ(unixPermissions(parent), kOwnerFolder);
    EXPECT_EQ(unixPermissions(folder.value()), kOwnerFolder);

    const QString copy = folder.value() + u"日记.doc"_s;
    write(copy, "secret");
    ASSERT_TRUE(QFile::setPermissions(copy, kEveryone));
    EXPECT_TRUE(PrivateCopies::restrictToOwner(copy));
    EXPECT_EQ(unixPermissions(copy), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QDir(folder.value()).mkpath(u"make_x/1"_s));
    write(folder.value() + u"make_x/1/a.jpg"_s, "jpg");

    // Clearing the working set: the copies go, the folder (and its lock) stays.
    copies->removeCopies();
    EXPECT_EQ(QDir(folder.value()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QFileInfo(folder.value()).isDir());

    // The start of a second program keeps the folder of a run still going.
    write(folder.value() + u"b.doc"_s, "b");
    PrivateCopies::removeLeftovers(parent);
    EXPECT_TRUE(QFileInfo::exists(folder.value() + u"b.doc"_s));

    // Exit.
    copies.reset();
    EXPECT_FALSE(QFileInfo::exists(folder.value()));
}

TEST(PrivateCopies, StartUpDeletesWhatRunsThatDiedLeftBehind) {
    QTemporaryDir documents;
    AppContext context(Folders::forDocuments(documents.path()), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    const QString parent = context.folders().privateCopies();
    EXPECT_TRUE(parent.startsWith(context.folders().settings()));
    // A killed run: its copies, with and without a lock file of a process that is gone.
    ASSERT_TRUE(QDir().mkpath(parent + u"20230101.000000_1/sub"_s));
    write(parent + u"20230101.000000_1/日记.doc"_s, "plain");
    write(parent + u"20230101.000000_1/sub/a.jpg"_s, "plain");
    ASSERT_TRUE(QDir().mkpath(parent + u"20230101.000000_2"_s));
    // A lock file of this machine whose process has gone.
    write(parent + u"20230101.000000_2/.lock"_s, "999999999\nlyalbum\n" +
                                                     QSysInfo::machineHostName().toUtf8() + '\n' +
                                                     QSysInfo::machineUniqueId() + '\n');
    write(parent + u"20230101.000000_2/表格.xls"_s, "plain");

    ASSERT_TRUE(context.prepareDisk().ok());
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
