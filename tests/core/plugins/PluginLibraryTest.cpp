/*
 * Checks how plugin libraries load. loadPlugin looks for lyalbum_<family>.so in the given folders
 * and takes the first match. It then returns the library's table when the library carries the
 * expected stamp, and otherwise a null table with a problem text. kFamilies pairs each plugin
 * family with its own stamp, so every family is tried with its right stamp and with a foreign one.
 * libraryIn repeats the same first-folder search, so a test can locate a real library to copy.
 */
#include "core/plugins/PluginLibrary.h"
#include "core/imaging/HeifPlugin.h"
#include "core/lyrics/HttpPlugin.h"
#include "core/player/AvPlugin.h"
#include "core/player/TagsPlugin.h"
#include "core/video/VideoPlugin.h"
#include "platform/AudioDevicesPlugin.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;

namespace {

// One plugin interface: the family name in its library's file name, and the stamp its table must
// carry.
struct Family {
    const char* name;
    const char* stamp;
};

const Family kFamilies[] = {
    {player::AvPlugin::kFamily, player::AvPlugin::kStamp},
    {imaging::HeifPlugin::kFamily, imaging::HeifPlugin::kStamp},
    {player::TagsPlugin::kFamily, player::TagsPlugin::kStamp},
    {video::VideoPlugin::kFamily, video::VideoPlugin::kStamp},
    {lyrics::HttpPlugin::kFamily, lyrics::HttpPlugin::kStamp},
    {platform::AudioDevicesPlugin::kFamily, platform::AudioDevicesPlugin::kStamp},
};

// Returns the first folder's lyalbum_<family>.so that exists, or an empty string when no folder
// holds one.
QString libraryIn(const QStringList& folders, const QString& family) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral("lyalbum_%1.so").arg(family));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

TEST(PluginLibrary, EachFamilyLoadsForItsOwnStampOnly) {
    // A test runs from the build tree, as the program does there.
    const QStringList folders = plugins::pluginFolders();
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const plugins::LoadedPlugin loaded =
            plugins::loadPlugin(folders, QLatin1String(family.name), family.stamp);
        EXPECT_NE(loaded.table, nullptr) << loaded.problem.toStdString();
        EXPECT_TRUE(loaded.problem.isEmpty());
        // A library of another interface is never called through this one's table.
        const plugins::LoadedPlugin other =
            plugins::loadPlugin(folders, QLatin1String(family.name), "lyalbum another 0");
        EXPECT_EQ(other.table, nullptr);
        EXPECT_TRUE(other.problem.contains(u"another interface")) << other.problem.toStdString();
    }
}

TEST(PluginLibrary, AMissingOrDamagedLibraryIsAProblemNotACrash) {
    QTemporaryDir empty;
    QTemporaryDir damaged;
    // The damaged library is plain text repeated 50 times under the av plugin's file name.
    test::writeAll(damaged.filePath(QStringLiteral("lyalbum_av.so")),
                   QByteArray("no library\n").repeated(50));
    const QStringList program = plugins::pluginFolders();

    const plugins::LoadedPlugin missing =
        plugins::loadPlugin({empty.path()}, QStringLiteral("av"), player::AvPlugin::kStamp);
    EXPECT_EQ(missing.table, nullptr);
    EXPECT_TRUE(missing.problem.contains(u"not found")) << missing.problem.toStdString();
    // The first folder holding the library decides: a damaged one is not passed over for another.
    const plugins::LoadedPlugin broken = plugins::loadPlugin(QStringList{damaged.path()} + program,
                                                             QStringLiteral("av"), player::AvPlugin::kStamp);
    EXPECT_EQ(broken.table, nullptr);
    EXPECT_FALSE(broken.problem.isEmpty());
}

TEST(PluginLibrary, TheFirstFolderHoldingTheLibraryIsTheOneLoaded) {
    const QStringList program = plugins::pluginFolders();
    const QString original = libraryIn(program, QStringLiteral("tags"));
    ASSERT_FALSE(original.isEmpty()) << program.join(u' ').toStdString();
    QTemporaryDir first;
    // A copy of the real tags library is placed in a folder searched before the program's own
    // folders.
    ASSERT_TRUE(QFile::copy(original, first.filePath(QStringLiteral("lyalbum_tags.so"))));

    const plugins::LoadedPlugin fromProgram =
        plugins::loadPlugin(program, QStringLiteral("tags"), player::TagsPlugin::kStamp);
    const plugins::LoadedPlugin fromCopy = plugins::loadPlugin(
        QStringList{first.path()} + program, QStringLiteral("tags"), player::TagsPlugin::kStamp);
    ASSERT_NE(fromProgram.table, nullptr);
    ASSERT_NE(fromCopy.table, nullptr);
    // Distinct table addresses show that the copy, found first, was loaded as a library of its
    // own.
    EXPECT_NE(fromCopy.table, fromProgram.table) << "the copy, a library of its own, was loaded";
}
