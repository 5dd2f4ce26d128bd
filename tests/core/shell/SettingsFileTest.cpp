/*
 * Exercises SettingsFile, which reads and rewrites one INI file, by inspecting the raw bytes on
 * disk. Reads of a missing file, section or key give an empty string and create nothing. Writes
 * rewrite only their own line with CRLF endings, names match without case, and reads are cut to
 * 254 UTF-8 bytes. Separate objects on one file see each other's changes and those of other
 * programs. A failed write or batch changes nothing on disk and leaves reads matching the file.
 * Writes inside a Batch reach the disk once, when the outermost batch ends.
 */
#include "core/shell/SettingsFile.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace lyalbum;
using namespace Qt::StringLiterals;
using lyalbum::shell::SettingsFile;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test gets its own empty temporary folder, so the file starts absent.
    QString path = dir.filePath(QStringLiteral("LYalbum.ini"));

    QByteArray bytes() const { return test::readAll(path); }
    void setBytes(const QByteArray& content) const { test::writeAll(path, content); }
};

// A run section whose name holds a dot; several tests share it.
const QString runSection = QStringLiteral("选择的图片_20121030.091502");

QString repeated(QStringView text, int times) {
    return text.toString().repeated(times);
}

TEST_F(SettingsFileTest, MissingFileSectionOrKeyReadsEmptyAndCreatesNothing) {
    SettingsFile settings(path);
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), QString());
    // Clearing a section of a file that does not exist still reports success.
    EXPECT_TRUE(settings.clearSection(runSection));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // The file appears after the object was made; the reads below show the object did not keep the
    // earlier absence.
    setBytes("[Default]\r\n上次窗口=C\r\n");
    EXPECT_EQ(settings.read(u"Default", u"上次目录"), QString());
    EXPECT_EQ(settings.read(u"歌词窗口", u"上次窗口"), QString());
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"C");
}

TEST_F(SettingsFileTest, ValueWrittenByOneObjectIsReadByAFreshOne) {
    EXPECT_TRUE(SettingsFile(path).write(u"Default", u"上次窗口", u"D"));
    EXPECT_EQ(SettingsFile(path).read(u"Default", u"上次窗口"), u"D");
    EXPECT_EQ(bytes(), QByteArray("[Default]\r\n上次窗口=D\r\n"));
}

// The limit counts UTF-8 bytes and backs off to a whole character: "a" plus 84 three-byte
// characters is 1 + 252 = 253 bytes, and one more would make 256.
TEST_F(SettingsFileTest, LongValuesReadBackAsAtMost254BytesOfWholeCharacters) {
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {repeated(u"x", 300), repeated(u"x", 254)},
        {repeated(u"y", 254), repeated(u"y", 254)},
        // 3 bytes a character: 84 fit (252 bytes), the 85th would be cut in half.
        {repeated(u"汉", 100), repeated(u"汉", 84)},
        {u"a"_s + repeated(u"汉", 100), u"a"_s + repeated(u"汉", 84)}, // 253 bytes fit exactly
        {u"aa"_s + repeated(u"汉", 100), u"aa"_s + repeated(u"汉", 84)},
        // 4 bytes a character (a surrogate pair in UTF-16): 63 fit.
        {repeated(u"😀", 70), repeated(u"😀", 63)},
    };
    SettingsFile settings(path);
    for (const auto& c : cases) {
        ASSERT_TRUE(settings.write(runSection, u"P1_Memo", c.stored));
        EXPECT_EQ(settings.read(runSection, u"P1_Memo"), c.expected) << c.stored.size();
        EXPECT_EQ(SettingsFile(path).read(runSection, u"P1_Memo"), c.expected);
    }
    // The whole value stays on disk; only the read is limited.
    EXPECT_TRUE(bytes().contains(std::end(cases)[-1].stored.toUtf8()));
}

TEST_F(SettingsFileTest, ClearSectionLeavesHeaderAndZeroAndOtherSectionsAlone) {
    setBytes("[Default]\r\n"
             "上次窗口=C\r\n"
             "\r\n"
             "[选择的图片_20121030.091502]\r\n"
             "P1=/home/u/相片/\r\n"
             "P1_SLT=Y\r\n"
             "P1_Memo=海边\r\n"
             "\r\n"
             "[歌词窗口]\r\n"
             "Dis=+\r\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.read(runSection, u"P1_SLT"), u"Y");
    // The section body becomes a single "0" line; the header, the blank line after it and other
    // sections are untouched.
    EXPECT_TRUE(settings.clearSection(runSection));
    EXPECT_EQ(bytes(), QByteArray("[Default]\r\n"
                                  "上次窗口=C\r\n"
                                  "\r\n"
                                  "[选择的图片_20121030.091502]\r\n"
                                  "0\r\n"
                                  "\r\n"
                                  "[歌词窗口]\r\n"
                                  "Dis=+\r\n"));
    EXPECT_EQ(settings.read(runSection, u"P1"), QString());
    EXPECT_EQ(settings.read(u"歌词窗口", u"Dis"), u"+");

    // The next run's records go after the "0".
    EXPECT_TRUE(settings.write(runSection, u"P1", u"/tmp/"));
    EXPECT_TRUE(bytes().contains("[选择的图片_20121030.091502]\r\n0\r\nP1=/tmp/\r\n\r\n[歌词窗口]"));
}

TEST_F(SettingsFileTest, ClearingTheLastSectionAndAMissingOne) {
    SettingsFile settings(path);
    ASSERT_TRUE(settings.write(u"Default", u"上次窗口", u"A"));
    ASSERT_TRUE(settings.write(runSection, u"P1", u"/a/"));
    ASSERT_TRUE(settings.write(runSection, u"P1_SLT", u"Y"));
    EXPECT_TRUE(settings.clearSection(runSection));
    // The "0" also follows a section that ends the file.
    const QByteArray cleared = "[Default]\r\n上次窗口=A\r\n[选择的图片_20121030.091502]\r\n0\r\n";
    EXPECT_EQ(bytes(), cleared);
    // Clearing an already-cleared section or one that never existed succeeds and leaves the bytes
    // as they were.
    EXPECT_TRUE(settings.clearSection(runSection));
    EXPECT_TRUE(settings.clearSection(u"选择的图片_20991231.235959"));
    EXPECT_EQ(bytes(), cleared);
}

TEST_F(SettingsFileTest, NamesCompareWithoutCaseAndTheFileKeepsItsSpelling) {
    setBytes("[DEFAULT]\r\nNoShowFloatTip_SLT=N\r\n[a]\r\nk=1\r\n[A]\r\nk=2\r\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.read(u"Default", u"noshowfloattip_slt"), u"N");
    EXPECT_EQ(settings.read(u" default ", u" NoshowFloatTip_SLT "), u"N");
    // [a] and [A] are the same name; reads and writes use the first.
    EXPECT_EQ(settings.read(u"A", u"K"), u"1"); // the first section of a name wins

    EXPECT_TRUE(settings.write(u"default", u"NOSHOWFLOATTIP_SLT", u"Y"));
    EXPECT_TRUE(settings.write(u"A", u"K", u"3"));
    // The file keeps its own spelling of section and key; only the value changes, and [A] keeps
    // k=2.
    EXPECT_EQ(bytes(), QByteArray("[DEFAULT]\r\nNoShowFloatTip_SLT=Y\r\n[a]\r\nk=3\r\n[A]\r\nk=2\r\n"));
}

TEST_F(SettingsFileTest, WritesTouchOnlyTheirOwnLine) {
    // LF line ends, comments, a line outside any section, blanks around names and values.
    setBytes("; 岚影音乐电子相册\n"
             "orphan=outside\n"
             "[Default]\n"
             "上次窗口 = B \n"
             "a line without equals\n"
             "NoshowFloatTip_LST=Y\n"
             "\n"
             "[歌词窗口]\n"
             "Dis=-");
    SettingsFile settings(path);
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"B");
    // A key above every section belongs to no section, so Default does not see it.
    EXPECT_EQ(settings.read(u"Default", u"orphan"), QString());

    EXPECT_TRUE(settings.write(u"Default", u"上次窗口", u"D"));
    EXPECT_TRUE(settings.write(u"Default", u"上次目录", u"/home/u/图片/"));
    EXPECT_TRUE(settings.write(u"系统设置", u"睡前时距", u"5"));
    // Every line end becomes CRLF, including a final line that had none. The rewritten line loses
    // its blanks, a new key goes after the last key of its section but before its blank line, and
    // a new section goes at the end.
    EXPECT_EQ(bytes(), QByteArray("; 岚影音乐电子相册\r\n"
                                  "orphan=outside\r\n"
                                  "[Default]\r\n"
                                  "上次窗口=D\r\n"
                                  "a line without equals\r\n"
                                  "NoshowFloatTip_LST=Y\r\n"
                                  "上次目录=/home/u/图片/\r\n"
                                  "\r\n"
                                  "[歌词窗口]\r\n"
                                  "Dis=-\r\n"
                                  "[系统设置]\r\n"
                                  "睡前时距=5\r\n"));
}

// Other writers' forms: LF ends, no final line end, a UTF-8 byte-order mark, blanks and tabs
// around names and values, '=' inside a value, an empty value, and a commented-out key before the
// real one.
TEST_F(SettingsFileTest, ReadsTheFormatsOtherWritersLeave) {
    const struct {
        QByteArray file;
        QString expected;
    } cases[] = {
        {"[Default]\n上次窗口=C\n", u"C"_s},
        {"[Default]\r\n上次窗口=C", u"C"_s},
        {"\xEF\xBB\xBF[Default]\r\n上次窗口=C\r\n", u"C"_s},
        {"[ Default ]\r\n\t上次窗口\t=\t C D \t\r\n", u"C D"_s},
        {"[Default]\r\n上次窗口=a=b\r\n", u"a=b"_s},
        {"[Default]\r\n上次窗口=\r\n", QString()},
        {"[Default]\r\n\r\n; 上次窗口=X\r\n上次窗口=C\r\n", u"C"_s},
    };
    for (const auto& c : cases) {
        setBytes(c.file);
        EXPECT_EQ(SettingsFile(path).read(u"Default", u"上次窗口"), c.expected) << c.file.toStdString();
    }
    // A byte-order mark survives a rewrite.
    SettingsFile settings(path);
    setBytes("\xEF\xBB\xBF[Default]\r\n上次窗口=C\r\n");
    EXPECT_TRUE(settings.write(u"Default", u"上次窗口", u"B"));
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[Default]\r\n上次窗口=B\r\n"));
}

TEST_F(SettingsFileTest, LineBreaksInsideAValueBecomeBlanks) {
    SettingsFile settings(path);
    // CR and LF each become one blank, so "\r\n" gives two; the "[Default]" text stays inside the
    // value.
    EXPECT_TRUE(settings.write(runSection, u"P1_Memo", u"第一行\r\n第二行\n[Default]"));
    EXPECT_TRUE(settings.write(runSection, u"P2_Memo", u"下一条"));
    EXPECT_EQ(settings.read(runSection, u"P1_Memo"), u"第一行  第二行 [Default]");
    EXPECT_EQ(settings.read(runSection, u"P2_Memo"), u"下一条");
    // Three line ends (header and two keys) prove the value added no lines.
    EXPECT_EQ(bytes().count("\r\n"), 3);
}

TEST_F(SettingsFileTest, NamesThatCannotBeStoredAreRefused) {
    const struct {
        QString section;
        QString key;
    } cases[] = {
        {QString(), u"k"_s}, {u"  "_s, u"k"_s},  {u"a]b"_s, u"k"_s}, {u"a\nb"_s, u"k"_s},
        {u"s"_s, QString()}, {u"s"_s, u"a=b"_s}, {u"s"_s, u"[k"_s},  {u"s"_s, u"a\r"_s},
    };
    // Refused: empty or blank sections, ']' or a line break in a section, and empty keys or keys
    // holding '=', '[' or CR; no file is created.
    SettingsFile settings(path);
    for (const auto& c : cases)
        EXPECT_FALSE(settings.write(c.section, c.key, u"v"))
            << c.section.toStdString() << '/' << c.key.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsFileTest, ObjectsOnTheSameFileSeeEachOthersWrites) {
    SettingsFile first(path);
    SettingsFile second(path);
    // Same length every time, back to back: size and time alone cannot tell these apart.
    for (const char16_t* value : {u"1", u"2", u"3", u"4"}) {
        ASSERT_TRUE(first.write(u"音乐播放", u"随机模式", value));
        EXPECT_EQ(second.read(u"音乐播放", u"随机模式"), QStringView(value));
        // Swapping the objects alternates which one writes and which reads.
        std::swap(first, second);
    }

    // Another program's change, then removal of the file, must reach reads of an object that
    // already read it.
    setBytes("[音乐播放]\r\n随机模式=Y\r\n");
    EXPECT_EQ(first.read(u"音乐播放", u"随机模式"), u"Y");
    QFile::remove(path);
    EXPECT_EQ(first.read(u"音乐播放", u"随机模式"), QString());
    // Writing after removal makes the file again.
    EXPECT_TRUE(first.write(u"音乐播放", u"随机模式", u"N"));
    EXPECT_EQ(second.read(u"音乐播放", u"随机模式"), u"N");
}

TEST_F(SettingsFileTest, AnOldFileChangedByAnotherProgramIsReloaded) {
    // A file last changed long ago is trusted by its size and time; a change moves the time.
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Sets only the modification time, leaving the bytes as they are.
    const auto setModified = [this](const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    setBytes("[Default]\r\n上次窗口=A\r\n");
    setModified(longAgo);
    SettingsFile settings(path);
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"A");
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"A");

    setBytes("[Default]\r\n上次窗口=B\r\n");
    setModified(longAgo.addSecs(60));
    // "B" has the same size as "A"; only the later time shows the change.
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"B");
    setBytes("[Default]\r\n上次窗口=CD\r\n");
    setModified(longAgo.addSecs(60));
    // The time equals the previous change, but the size differs.
    EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"CD");
}

// Ways to make the next write fail; arm() gives false when the fault cannot be staged here.
struct WriteFault {
    const char* name;
    // Gives false when the fault could not be staged; disarm runs either way.
    std::function<bool(const QString& folder)> arm;
    std::function<void(const QString& folder)> disarm;
};

// Reports whether a new file can be made in the folder, removing the probe if it was made.
bool canCreateFileIn(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created)
        probe.remove();
    return created;
}

const WriteFault writeFaults[] = {
    {"read-only folder",
     [](const QString& folder) {
         // Removes the owner's right to add files to the folder.
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         return !canCreateFileIn(folder); // rights that ignore permissions (root) defeat this
     },
     [](const QString& folder) {
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
     }},
    {"file size limit", // the disk filling up, in a way root cannot step around
     [](const QString&) {
         // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of ending the
         // process.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 8; // less than any file a write or a clear makes here
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
     },
     [](const QString&) {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         // Raises the soft limit back to the hard limit; a soft limit may always be raised up to
         // the hard one.
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
         std::signal(SIGXFSZ, SIG_DFL);
     }},
};

TEST_F(SettingsFileTest, AFailedWriteReturnsFalseAndChangesNothing) {
    const QByteArray original = "[Default]\r\n上次窗口=A\r\n";
    int staged = 0;
    for (const WriteFault& fault : writeFaults) {
        SCOPED_TRACE(fault.name);
        setBytes(original);
        SettingsFile settings(path);
        ASSERT_EQ(settings.read(u"Default", u"上次窗口"), u"A");
        // A fault that cannot be staged here is undone and skipped.
        if (!fault.arm(dir.path())) {
            fault.disarm(dir.path());
            continue;
        }
        ++staged;
        // Both operations are attempted while the fault is armed; the fault is lifted before the
        // checks so the file can be read.
        const bool wrote = settings.write(u"Default", u"上次窗口", u"a much longer value than before");
        const bool cleared = settings.clearSection(u"Default");
        fault.disarm(dir.path());
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(cleared);
        EXPECT_EQ(bytes(), original);
        EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"A");
        // Besides the file being unchanged, no other file may be left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"LYalbum.ini"_s});
    }
    // At least one fault must have been staged, or the loop proved nothing.
    EXPECT_GT(staged, 0);

    // A settings folder that is not there.
    const QString nowhere = dir.filePath(QStringLiteral("missing/LYalbum.ini"));
    // A missing folder fails the write and is not created.
    EXPECT_FALSE(SettingsFile(nowhere).write(u"Default", u"上次窗口", u"A"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(SettingsFileTest, AFailedBatchTellsTheCallerAndReadsAgreeWithTheFileAgain) {
    const QByteArray original = "[Default]\r\n上次窗口=A\r\n";
    int staged = 0;
    for (const WriteFault& fault : writeFaults) {
        SCOPED_TRACE(fault.name);
        setBytes(original);
        SettingsFile settings(path);
        ASSERT_EQ(settings.read(u"Default", u"上次窗口"), u"A");
        if (!fault.arm(dir.path())) {
            fault.disarm(dir.path());
            continue;
        }
        ++staged;
        bool committed = true;
        {
            SettingsFile::Batch batch(settings);
            settings.write(u"Default", u"上次窗口", u"B");
            settings.write(runSection, u"P1", u"/照片/1/");
            {
                SettingsFile::Batch inner(settings);
                settings.write(runSection, u"P2", u"/照片/2/");
                // An inner batch's commit writes nothing, so it succeeds even with the fault
                // armed.
                EXPECT_TRUE(inner.commit()); // nothing written yet
            }
            // Only the outermost batch writes, and here it fails.
            committed = batch.commit();
        }
        fault.disarm(dir.path());
        EXPECT_FALSE(committed);
        EXPECT_EQ(bytes(), original);
        // After the failure, reads show the file again, not the batch's pending values.
        EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"A");
        EXPECT_EQ(settings.read(runSection, u"P1"), QString());
        EXPECT_EQ(settings.read(runSection, u"P2"), QString());

        // The next batch starts from the file, and stores only its own write.
        {
            // A new batch after the failure carries none of the failed batch's writes.
            SettingsFile::Batch batch(settings);
            settings.write(runSection, u"P3", u"/照片/3/");
            EXPECT_TRUE(batch.commit());
        }
        SettingsFile fresh(path);
        EXPECT_EQ(fresh.read(u"Default", u"上次窗口"), u"A");
        EXPECT_EQ(fresh.read(runSection, u"P1"), QString());
        EXPECT_EQ(fresh.read(runSection, u"P3"), u"/照片/3/"_s);
    }
    EXPECT_GT(staged, 0);
}

} // namespace

TEST_F(SettingsFileTest, ABatchWritesTheFileOnceAndReadsSeeEveryWrite) {
    SettingsFile settings(path);
    ASSERT_TRUE(settings.write(u"Default", u"上次窗口", u"A"));
    const QByteArray before = bytes();
    {
        SettingsFile::Batch batch(settings);
        for (int n = 1; n <= 300; ++n)
            ASSERT_TRUE(settings.write(runSection, u"P%1"_s.arg(n), u"/照片/%1/"_s.arg(n)));
        {
            // Its end writes nothing; the outer batch still holds every change.
            SettingsFile::Batch inner(settings); // nested: still one write at the outer end
            settings.write(u"Default", u"上次窗口", u"C");
        }
        EXPECT_EQ(settings.read(runSection, u"P150"), u"/照片/150/"_s);
        EXPECT_EQ(settings.read(u"Default", u"上次窗口"), u"C"_s);
        // Reads above already saw the pending values while the disk kept the old bytes.
        EXPECT_EQ(bytes(), before); // nothing on disk yet
    }
    // The outer batch ended without commit(), and its scope end still wrote every change.
    SettingsFile fresh(path);
    EXPECT_EQ(fresh.read(runSection, u"P300"), u"/照片/300/"_s);
    EXPECT_EQ(fresh.read(u"Default", u"上次窗口"), u"C"_s);
}
