// Extracting in the window: every member of a chosen album into a chosen folder, and the selected
// item into the extraction folder; with and without a password, and with every way to cancel.
#include "ui/mainwindow/MainWindowFixture.h"

#include "AlbumMaking.h"
#include "TestSupport.h"

#include "PromptTyping.h"
#include "WatchingPrompts.h"
#include "core/album/AlbumWriter.h"
#include "core/album/Keyring.h"
#include "ui/album/FrmPsd.h"
#include "ui/album/OpenExtractCommands.h"
#include "ui/workset/WorksetView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <deque>
#include <functional>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

const QString kPassword = QStringLiteral("岚影 pass");

QList<MemberBytes> members() {
    return {{QStringLiteral("海边.jpg"), {}, patternBytes(70000, 1)},
            {QStringLiteral("夜曲.mp3"), {}, patternBytes(130000, 2)},
            {QStringLiteral("空的.txt"), {}, QByteArray()},
            {QStringLiteral("时间 12:30.lrc"), {}, patternBytes(77, 4)},
            {QStringLiteral("合同.doc"), {}, patternBytes(1, 5)}};
}

// Every file under folder, by its path relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

class Extracting : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window_ = std::make_unique<ui::FrmMain>(*context_, script_, desktop_, songPlayer_);
        script_.busy = [this] { return window_->isBusy(); };
        QObject::connect(&commands(), &ui::OpenExtractCommands::passwordPromptShown, window_.get(),
                         [this](ui::FrmPsd& prompt) { answer(prompt); });
        window_->load({});
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    ui::FrmMain& window() { return *window_; }
    ui::OpenExtractCommands& commands() { return controller<ui::OpenExtractCommands>(*window_); }
    // The files are written off the window's thread: its event loop runs until they are.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 60000));
    }
    workset::WorkingSet& set() { return window_->workingSet(); }
    QString albums() const { return documents_.filePath(QStringLiteral("相册")); }
    QString target() const { return documents_.filePath(QStringLiteral("备份")); }
    QString extraction() const { return context_->folders().extraction(); }

    void answer(ui::FrmPsd& prompt) {
        ++prompts_shown_;
        answerFromScript(prompt, actions_);
    }

    // Extract-all with the album and the folder chosen.
    void extractAll(const QString& album, const QString& folder) {
        script_.chooseFilesNext({album});
        script_.chooseFolderNext(folder);
        window().pressToolbarZone(ui::ZoneExtractAll);
        settle();
    }

    void expectSameFiles(const QString& folder, const QList<MemberBytes>& list) {
        QStringList names;
        for (const MemberBytes& member : list) {
            QString name = member.name;
            name.replace(u':', u'_');
            names.append(name);
            EXPECT_EQ(readAll(QDir(folder).filePath(name)), member.bytes) << name.toStdString();
        }
        names.sort();
        EXPECT_EQ(filesUnder(folder), names);
    }

    FakePrompts::Entry countMessage(const QString& album, int count, const QString& folder) const {
        return {Kind::Information,
                QStringLiteral("您刚从岚影音乐电子相册\n%1\n中取出了%2幅照片(音乐)，保存位置：\n\n%3")
                    .arg(album, QString::number(count), folder),
                QString()};
    }

    // Selects row n − 1 as the user does.
    void select(int n) { control<QListWidget>(window(), "List_LST")->setCurrentRow(n - 1); }

    WatchingPrompts script_;
    std::deque<PromptAction> actions_;
    int prompts_shown_ = 0;
};

// Extracting the same album twice into the same target must give identical results: each run
// writes into a subfolder named after the album file, here "旅行.alb", beneath the chosen folder.
TEST_F(Extracting, EveryMemberIntoAFolderNamedAfterTheAlbumTwiceTheSame) {
    const QString album = makeAlbumOfBytes(albums(), QStringLiteral("旅行.alb"), members());
    QDir().mkpath(target());
    extractAll(album, target());

    // The last file request is the album chooser; it must start in the context's albums folder and
    // carry the album dialog title.
    const ui::FileDialogRequest& request = script_.fileRequests().back();
    EXPECT_EQ(request.startFolder, context_->folders().albums());
    EXPECT_EQ(request.title, QStringLiteral("打开一辑岚影相册..."));
    // The second recorded entry is the folder chooser, with its prompt as both title and text.
    EXPECT_EQ(script_.entries()[1],
              (FakePrompts::Entry{Kind::Folder, QStringLiteral("请选择："), QStringLiteral("请选择：")}));
    // Both dialogs, the album and the folder chooser, saw the window busy through script_.busy,
    // and the window is idle again once settle() returns.
    EXPECT_EQ(script_.busyAtDialogs, std::vector<bool>(2, true));
    EXPECT_FALSE(window().isBusy());

    // The trailing slash matters: countMessage embeds this exact string, so the message must name
    // the folder with its final separator.
    const QString folder = target() + QStringLiteral("/旅行.alb/");
    expectSameFiles(folder, members());
    EXPECT_EQ(script_.messages(), std::vector<FakePrompts::Entry>{countMessage(album, 5, folder)});

    // Files changed in between are replaced by the members again, whatever their sizes.
    writeAll(folder + QStringLiteral("夜曲.mp3"), "short");
    writeAll(folder + QStringLiteral("合同.doc"), patternBytes(9000, 7));
    script_.clear();
    // A target with a trailing separator must lead to the same folder and the same message text,
    // without a doubled slash.
    extractAll(album, target() + u'/');
    expectSameFiles(folder, members());
    EXPECT_EQ(script_.messages(), std::vector<FakePrompts::Entry>{countMessage(album, 5, folder)});
    // A plain album never raises the password prompt.
    EXPECT_EQ(prompts_shown_, 0);
}

// A password album asks for its password: first cancelled, then answered, then not asked at all
// because the key is remembered.
TEST_F(Extracting, APasswordAlbumAsksForItsPasswordUnlessThisRunUnlockedIt) {
    const QString album = makeAlbumOfBytes(albums(), QStringLiteral("秘密.alb"), members(), kPassword);
    QDir().mkpath(target());

    // Cancelling the prompt ends the command before a folder is asked for.
    actions_.push_back(pressEscape);
    script_.chooseFilesNext({album});
    window().pressToolbarZone(ui::ZoneExtractAll);
    settle();
    EXPECT_EQ(prompts_shown_, 1);
    // No folder chooser was ever started and nothing was written, so cancelling stops the command
    // before any folder is asked for.
    EXPECT_TRUE(script_.folderStarts().isEmpty());
    EXPECT_TRUE(script_.messages().empty());
    EXPECT_TRUE(filesUnder(target()).isEmpty());

    // A single prompt is answered with a wrong password, cleared, then given the right one. The
    // count reaching only 2 shows that the prompt stays open after the error.
    actions_.push_back([](ui::FrmPsd& prompt) {
        type(QStringLiteral("错的"))(prompt);
        prompt.Text1->clear();
        type(kPassword)(prompt);
    });
    extractAll(album, target());
    EXPECT_EQ(prompts_shown_, 2);
    const QString folder = target() + QStringLiteral("/秘密.alb/");
    expectSameFiles(folder, members());
    // The wrong attempt yields exactly one Critical message, and it comes before the count message
    // for the successful extraction.
    EXPECT_EQ(script_.messages(),
              (std::vector<FakePrompts::Entry>{{Kind::Critical, QStringLiteral("密码错误"), QString()},
                                               countMessage(album, 5, folder)}));

    // The key is remembered for the run.
    QDir(folder).removeRecursively();
    extractAll(album, target());
    // The count is still 2 after a fresh extraction, so the keyring answered without a prompt.
    EXPECT_EQ(prompts_shown_, 2);
    expectSameFiles(folder, members());
}

TEST_F(Extracting, CancelledDialogsAndFilesThatAreNotAlbumsChangeNothing) {
    const QString album = makeAlbumOfBytes(albums(), QStringLiteral("旅行.alb"), members());
    QDir().mkpath(target());

    // A cancelled album chooser ends the command silently: no message and no folder chooser.
    script_.cancelNextFiles();
    window().pressToolbarZone(ui::ZoneExtractAll);
    settle();
    EXPECT_TRUE(script_.messages().empty());
    EXPECT_TRUE(script_.folderStarts().isEmpty());

    script_.chooseFilesNext({album});
    // An empty folder choice stands for a cancelled folder chooser. It gives one Exclamation
    // message and writes nothing.
    script_.chooseFolderNext(QString());
    window().pressToolbarZone(ui::ZoneExtractAll);
    settle();
    EXPECT_EQ(script_.messages(),
              (std::vector<FakePrompts::Entry>{
                  {Kind::Exclamation, QStringLiteral("呀，您放弃了这次操作~~"), QString()}}));
    EXPECT_TRUE(filesUnder(target()).isEmpty());

    // Two files that are not albums, an empty one and plain text. Each gets its own Exclamation
    // message, and neither reaches the folder chooser.
    const QString empty = documents_.filePath(QStringLiteral("空.alb"));
    writeAll(empty, QByteArray());
    const QString text = documents_.filePath(QStringLiteral("文字.alb"));
    writeAll(text, QStringLiteral("只是一段文字，不是相册，也没有相册的结尾。").toUtf8());
    const struct {
        QString path;
        QString message;
    } cases[] = {{empty, QStringLiteral("不认识的空文件或文件被破坏")},
                 {text, QStringLiteral("不认识的文件，类型未识别。")}};
    for (const auto& c : cases) {
        script_.clear();
        script_.chooseFilesNext({c.path});
        window().pressToolbarZone(ui::ZoneExtractAll);
        settle();
        EXPECT_EQ(script_.messages(),
                  (std::vector<FakePrompts::Entry>{{Kind::Exclamation, c.message, QString()}}));
        EXPECT_TRUE(script_.folderStarts().isEmpty());
    }
    EXPECT_TRUE(filesUnder(target()).isEmpty());
}

TEST_F(Extracting, CopySelectedNeedsASelection) {
    // Called directly with nothing selected, copySelected only warns. The extraction folder is not
    // even created.
    commands().copySelected();
    settle();
    EXPECT_EQ(script_.messages(),
              (std::vector<FakePrompts::Entry>{
                  {Kind::Exclamation, QStringLiteral("还木有照片(音乐)被选中~~"), QString()}}));
    EXPECT_FALSE(QFileInfo::exists(extraction()));
}

// The working set holds 5 plain members, 5 locked members and 1 disk file, 11 rows in all. Opening
// the locked album costs the only prompt in this test.
TEST_F(Extracting, CopySelectedWritesTheItemsBytesIntoTheExtractionFolder) {
    const QString plain = makeAlbumOfBytes(albums(), QStringLiteral("旅行.alb"), members());
    const QString locked = makeAlbumOfBytes(albums(), QStringLiteral("秘密.alb"), members(), kPassword);
    const QString disk = documents_.filePath(QStringLiteral("磁盘/合同 v2.doc"));
    QDir().mkpath(QFileInfo(disk).path());
    writeAll(disk, patternBytes(4000, 11));

    commands().openAlbum(plain);
    commands().settleOpening();
    actions_.push_back(type(kPassword));
    commands().openAlbum(locked);
    commands().settleOpening();
    controller<ui::WorksetView>(window()).addPath(disk);
    // A count of 11 confirms the row numbers below: rows 1–5 are the plain album, rows 6–10 the
    // locked one and row 11 the disk file.
    ASSERT_EQ(set().count(), 11);
    EXPECT_EQ(prompts_shown_, 1);

    // An older, longer file of the same name is replaced by an exact copy.
    QDir().mkpath(extraction());
    // A stale 9000-byte file under the disk file's name must end up as exactly the 4000 new bytes.
    writeAll(extraction() + QStringLiteral("合同 v2.doc"), patternBytes(9000, 3));

    const struct {
        int item;
        QString name;
        QString file;
        QByteArray bytes;
    } cases[] = {
        {2, QStringLiteral("夜曲.mp3"), QStringLiteral("夜曲.mp3"), members()[1].bytes},
        {9, QStringLiteral("时间 12:30.lrc"), QStringLiteral("时间 12_30.lrc"), members()[3].bytes},
        {8, QStringLiteral("空的.txt"), QStringLiteral("空的.txt"), QByteArray()},
        {11, QStringLiteral("合同 v2.doc"), QStringLiteral("合同 v2.doc"), patternBytes(4000, 11)},
    };
    for (const auto& c : cases) {
        script_.clear();
        select(c.item);
        window().pressToolbarZone(ui::ZoneExtractSelected);
        settle();
        EXPECT_EQ(readAll(extraction() + c.file), c.bytes) << c.file.toStdString();
        EXPECT_EQ(script_.messages(),
                  (std::vector<FakePrompts::Entry>{
                      {Kind::Information,
                       QStringLiteral("已经抽出了照片(音乐)副本：%1，存放于\n%2").arg(c.name, extraction()),
                       QString()}}));
    }
    // Copying from the locked album needed no further prompt, because its key was still held.
    EXPECT_EQ(prompts_shown_, 1);
    // Only complete copies were left behind: no temporary files beside them.
    EXPECT_EQ(filesUnder(extraction()),
              (QStringList{QStringLiteral("合同 v2.doc"), QStringLiteral("夜曲.mp3"),
                           QStringLiteral("时间 12_30.lrc"), QStringLiteral("空的.txt")}));
    // The disk file the copy came from is left untouched.
    EXPECT_EQ(readAll(disk), patternBytes(4000, 11));
}

// Opening stores the key; clearing the keyring afterwards forces the copy to ask again.
TEST_F(Extracting, CopyFromAPasswordAlbumNeedsItsPasswordOnceTheKeysAreGone) {
    const QString locked = makeAlbumOfBytes(albums(), QStringLiteral("秘密.alb"), members(), kPassword);
    actions_.push_back(type(kPassword));
    commands().openAlbum(locked);
    commands().settleOpening();
    ASSERT_EQ(set().count(), 5);
    context_->keyring().clear();

    select(1);
    script_.clear();
    actions_.push_back(pressEscape);
    window().pressToolbarZone(ui::ZoneExtractSelected);
    settle();
    // Escape in the prompt cancels the copy with no message and no file.
    EXPECT_TRUE(script_.messages().empty());
    EXPECT_FALSE(QFileInfo::exists(extraction() + QStringLiteral("海边.jpg")));

    actions_.push_back(type(kPassword));
    window().pressToolbarZone(ui::ZoneExtractSelected);
    settle();
    EXPECT_EQ(readAll(extraction() + QStringLiteral("海边.jpg")), members()[0].bytes);
    EXPECT_EQ(script_.messages().size(), 1u);
    // Three prompts in all: the one at opening, the cancelled one and the answered one.
    EXPECT_EQ(prompts_shown_, 3);
}

// A disk item (row 1) and an album member (row 3, the album's second member) both fail to copy
// when the extraction path is a regular file.
TEST_F(Extracting, ACopyThatCannotBeWrittenIsReportedNotAnnounced) {
    const QString disk = documents_.filePath(QStringLiteral("歌.mp3"));
    writeAll(disk, patternBytes(500, 2));
    const QString plain = makeAlbumOfBytes(albums(), QStringLiteral("旅行.alb"), members());
    controller<ui::WorksetView>(window()).addPath(disk);
    commands().openAlbum(plain);
    commands().settleOpening();
    // A file where the extraction folder should be: nothing can go into it.
    QDir(extraction()).removeRecursively();
    // chopped(1) strips the trailing separator of extraction(), so this plain file sits exactly
    // where the folder should be.
    writeAll(extraction().chopped(1), "not a folder");

    for (int item : {1, 3}) {
        script_.clear();
        select(item);
        window().pressToolbarZone(ui::ZoneExtractSelected);
        settle();
        const auto messages = script_.messages();
        // Each failure gives exactly one Critical message with the error title and no success
        // message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, Kind::Critical);
        EXPECT_EQ(messages[0].title, QStringLiteral("出错了"));
    }
    // The file that blocks the folder keeps its content.
    EXPECT_EQ(readAll(extraction().chopped(1)), QByteArray("not a folder"));
}

// A symbolic link named like the copied item points at an unrelated file of the user's.
TEST_F(Extracting, CopySelectedReplacesALinkOfItsNameNeverWritesThroughIt) {
    const QString disk = documents_.filePath(QStringLiteral("磁盘/笔记.txt"));
    QDir().mkpath(QFileInfo(disk).path());
    writeAll(disk, patternBytes(300, 4));
    const QString own = documents_.filePath(QStringLiteral("自己的.txt"));
    writeAll(own, "the user's own file");
    controller<ui::WorksetView>(window()).addPath(disk);
    QDir().mkpath(extraction());
    ASSERT_TRUE(QFile::link(own, extraction() + QStringLiteral("笔记.txt")));

    select(1);
    window().pressToolbarZone(ui::ZoneExtractSelected);
    settle();
    // The link's target is left unchanged, so the copy did not follow the link.
    EXPECT_EQ(readAll(own), QByteArray("the user's own file"));
    // The name now holds a regular file with the item's 300 bytes in place of the link.
    EXPECT_FALSE(QFileInfo(extraction() + QStringLiteral("笔记.txt")).isSymLink());
    EXPECT_EQ(readAll(extraction() + QStringLiteral("笔记.txt")), patternBytes(300, 4));
}

} // namespace
} // namespace lyalbum::test
