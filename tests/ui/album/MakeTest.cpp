// The make command in the window: the ticked items into one album and back out byte for byte,
// with and without a password, with photos scaled or not, an album remade from its own members,
// the update question, the success message, the progress window, and failures that must leave
// the old album as it was.
#include "ui/mainwindow/MainWindowFixture.h"

#include "AlbumMaking.h"
#include "PhotoMaking.h"
#include "TestSupport.h"

#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/album/Keyring.h"
#include "core/imaging/ImageScaler.h"
#include "core/tasks/BackgroundTask.h"
#include "ui/album/FrmPsdAdd.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/shell/FrmJD.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

// Builds an RGB32 image whose red, green and blue follow x, y and x+y modulo 256, and returns it
// encoded in format. A 40x30 "JPG" call, for example, gives JPEG bytes of a 40x30 gradient.
QByteArray pictureBytes(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Decodes the bytes only to read their dimensions. Bytes that are no image, such as the song
// patterns, give a null image and so an empty size.
QSize pictureSize(const QByteArray& bytes) {
    return QImage::fromData(bytes).size();
}

// Every caption and second line the progress window showed while it was up.
class ProgressRecorder {
public:
    // A zero-interval timer fires on every turn of the event loop, so the recorder only sees the
    // progress window while it lives. It must be created before the make starts.
    ProgressRecorder() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QStringList captions;
    QStringList jobNames;

private:
    // Looks only at visible top-level progress windows. A caption is appended only when it differs
    // from the last one recorded, so repeats collapse but a caption that comes back after another
    // is kept again. Job names are kept once each over the whole run.
    void look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<ui::FrmJD*>(window);
            if (!progress || !progress->isVisible())
                continue;
            if (captions.isEmpty() || captions.last() != progress->caption())
                captions.append(progress->caption());
            if (!jobNames.contains(progress->jobName()))
                jobNames.append(progress->jobName());
        }
    }
    QTimer timer_;
};

// The values the make dialog is filled in with. size is the text typed into the maximum-size
// field, spaces included.
struct Answers {
    QString name;
    QString password; // empty: no password
    bool scale = false;
    QString size = "800";
};

class MakeAlbums : public MainWindowTest {
protected:
    // The clock is fixed to one moment. prepareDisk must succeed before start() builds the window.
    // The fastest key-derivation limits go to the make commands before any test makes a password
    // album.
    void SetUp() override {
        MainWindowTest::SetUp();
        // A desktop of the test's own: the process's home is shared by every test.
        context_ = std::make_unique<shell::AppContext>(
            shell::Folders::forDocuments(documents_.path(), documents_.filePath("桌面")),
            QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
        ASSERT_TRUE(context_->prepareDisk().ok());
        start();
        commands().setKdfLimits(album::kFastestKdfLimits);
        QDir().mkpath(sources());
    }

    // The window's make and edit controller, through which every test starts a make and sets its
    // dialog runner.
    ui::MakeEditCommands& commands() { return controller<ui::MakeEditCommands>(*window_); }
    // The make command, then the window's event loop until the album is written.
    void make() {
        commands().makeAlbum();
        // Waits up to 120 s. A timeout fails the test, but the ASSERT returns only from make(), so
        // the caller keeps running.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 120000));
    }
    workset::WorkingSet& set() { return window_->workingSet(); }
    QString sources() const { return documents_.filePath("来源"); }
    // desktop() is concatenated directly, so it already ends in a separator. For example, "春游"
    // gives desktop + "我的音乐相册/春游.alb".
    QString desktopAlbum(const QString& name) const {
        return context_->folders().desktop() + "我的音乐相册/" + name + ".alb";
    }

    // A file on disk in the working set.
    int addFile(const QString& name, const QByteArray& bytes, const QString& note = {}, bool ticked = true) {
        writeAll(sources() + "/" + name, bytes);
        // The row gets display text from the name and the decoded size, the tick flag, and the
        // source folder with a trailing slash. Its last field is set().count() taken before the
        // append, that is, the row's own position.
        const int n = set().append(
            {workset::rowTextFor(name, pictureSize(bytes)), ticked, sources() + "/", set().count()});
        set().setRecord(n, workset::Record::Note, note);
        return n;
    }

    // Every member of an album in the working set, as opening it leaves them.
    void addMembers(const QString& albumPath) {
        // The keyring key is the one remembered for this path, if any. Without it, an album locked
        // by a password fails to open and the assertion stops here.
        const auto opened = album::openAlbum(albumPath, context_->keyring().key(albumPath));
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        const int base = set().count();
        // Members are numbered from 1. Each row points at the album through albumSource(base,
        // albumPath) and records its position base + m - 1. Unlike addFile, rows get no picture
        // size.
        for (int m = 1; m <= opened->members.size(); ++m) {
            const album::Member& member = opened->members[m - 1];
            const int n = set().append({workset::rowTextFor(member.name), true,
                                        workset::albumSource(base, albumPath), base + m - 1});
            set().setRecord(n, workset::Record::Note, member.note);
        }
    }

    // Captures answers by value, so a temporary Answers can be passed. The runner first records
    // the tip and size the dialog offered, then overwrites them. The password goes into both
    // fields, and an empty one chooses no password.
    void answer(const Answers& answers) {
        commands().setMakeDialogRunner([this, answers](ui::FrmPsdAdd& dialog) {
            shownTip_ = dialog.lblTip1->text();
            shownSize_ = dialog.TxtSX_max->text();
            dialog.txtName->setEditText(answers.name);
            dialog.choosePassword(!answers.password.isEmpty());
            dialog.TxtA->setText(answers.password);
            dialog.TxtB->setText(answers.password);
            dialog.ChkSize->setChecked(answers.scale);
            dialog.TxtSX_max->setText(answers.size);
            dialog.pressOk();
        });
    }

    // An album's index as opened, plus every member's bytes in member order.
    struct Read {
        album::AlbumIndex index;
        QList<QByteArray> bytes;
    };
    // Reads the index first and unlocks with password only when the index says the album has one.
    // An index or unlock failure records a test failure and returns an empty Read.
    Read read(const QString& path, const QString& password = {}) {
        auto index = album::readAlbumIndex(path);
        EXPECT_TRUE(index.ok()) << index.error().message.toStdString();
        if (!index)
            return {};
        std::optional<album::AlbumKey> key;
        if (index->hasPassword()) {
            auto unlocked = album::unlockAlbum(index.value(), album::SecureBytes::fromText(password));
            EXPECT_TRUE(unlocked.ok());
            if (!unlocked)
                return {};
            key = std::move(unlocked.value());
        }
        auto opened = album::openAlbum(path, key ? &*key : nullptr);
        EXPECT_TRUE(opened.ok());
        Read result{opened.value(), {}};
        // Members are read by 1-based number. A member that fails to read still appends empty
        // bytes, so bytes keeps one entry per member.
        for (int m = 1; m <= opened->members.size(); ++m) {
            const auto bytes = album::readMember(path, opened.value(), m, key ? &*key : nullptr);
            EXPECT_TRUE(bytes.ok());
            result.bytes.append(bytes.ok() ? bytes.value() : QByteArray());
        }
        return result;
    }

    static QStringList names(const album::AlbumIndex& index) {
        QStringList list;
        for (const album::Member& member : index.members)
            list.append(member.name);
        return list;
    }

    // Files under folder whose path contains part (temporaries left behind).
    static QStringList filesContaining(const QString& folder, const QString& part) {
        QStringList found;
        // Directories are listed too, so a leftover temporary folder counts as well as a file.
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(part))
                found.append(path);
        }
        return found;
    }

    // Set by the dialog runner each time the dialog is shown, so they hold what the latest make
    // offered.
    QString shownTip_;
    QString shownSize_;
};

// Four rows, one unticked. The ticked three must come out in list order with their notes, and the
// size typed is remembered even though scaling was off.
TEST_F(MakeAlbums, TickedItemsGoInInListOrderAndComeBackByteForByte) {
    const QByteArray photo = pictureBytes(40, 30, "JPG");
    const QByteArray song = patternBytes(70000, 1);
    const QByteArray paper = patternBytes(3000, 2);
    addFile("海边.jpg", photo, "夏天的海");
    addFile("夜曲.mp3", song);
    addFile("不要.doc", patternBytes(10, 3), {}, false);
    addFile("合同.doc", paper, "第二版");
    answer({"春游", {}, false, "1 200"});
    ProgressRecorder progress;
    // The spy is created before the make, on the background task owned by the make commands, so it
    // catches every report from the worker.
    QSignalSpy reports(commands().findChild<tasks::BackgroundTask*>(), &tasks::BackgroundTask::progressed);
    make();

    // The tip counts every row (4) and the ticked ones (3). The size offered on a first make is
    // "800".
    EXPECT_EQ(shownTip_, "★共4个文件，勾选的3个将被装入电子相册。");
    EXPECT_EQ(shownSize_, "800");
    const QString path = desktopAlbum("春游");
    const Read album = read(path);
    EXPECT_FALSE(album.index.hasPassword());
    EXPECT_EQ(names(album.index), (QStringList{"海边.jpg", "夜曲.mp3", "合同.doc"}));
    EXPECT_EQ(album.index.members[0].note, "夏天的海");
    EXPECT_EQ(album.index.members[2].note, "第二版");
    EXPECT_EQ(album.bytes, (QList<QByteArray>{photo, song, paper}));

    const QString message = "\n  ★已经把【3】张照片(音乐及歌词)放进了相册【春游.alb】，\n"
                            "    您可以把这个文件拷贝或剪切到U盘或者移动硬盘。\n\n"
                            "    相册文件的存放位置：\n    " +
                            context_->folders().desktop() + "我的音乐相册/\n    相册文件的大小：" +
                            imaging::formatSize(QFileInfo(path).size());
    EXPECT_EQ(prompts_.entries(),
              (std::vector<FakePrompts::Entry>{{Kind::Information, message, "制作成功"}}));
    // "1 200" was typed with a space and is stored as "1200".
    EXPECT_EQ(settings().read(context_->resizeSection(), u"ChangeSize"), "1200");
    EXPECT_EQ(settings().read(u"Default", u"上次相册目录"), "桌面");
    EXPECT_EQ(progress.jobNames, QStringList{"【春游.alb】"});
    // Progress comes from the worker: reports between two turns of the window are folded into the
    // newest, which the window shows.
    ASSERT_FALSE(progress.captions.isEmpty());
    // The recorder may catch the window between captions, so an empty caption is accepted. Every
    // other caption must be a count from 1/3 to 3/3.
    for (const QString& caption : progress.captions)
        EXPECT_TRUE(
            caption.isEmpty() ||
            QRegularExpression(R"(^正把照片\(音乐\)装入相册\([1-3]/3\)\.\.\.$)").match(caption).hasMatch())
            << caption.toStdString();
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().at(0).toString(), "正把照片(音乐)装入相册(3/3)...");
    // Temporaries the make writes under the settings folder carry "make_" in their path. None may
    // be left behind.
    EXPECT_TRUE(filesContaining(settingsFolder(), "make_").isEmpty());
    EXPECT_EQ(QDir(context_->folders().desktop() + "我的音乐相册").entryList(QDir::Files),
              QStringList{"春游.alb"});

    // The next make offers the size used last.
    answer({"春游二", {}, false, "640"});
    make();
    EXPECT_EQ(shownSize_, "1200");
}

// The password contains a space and must match exactly: the same text without the space fails to
// unlock.
TEST_F(MakeAlbums, APasswordAlbumOpensOnlyWithItsPasswordAndTheMessageSaysSo) {
    const QByteArray photo = pictureBytes(20, 20, "JPG");
    const QByteArray song = patternBytes(150000, 4);
    addFile("a.jpg", photo, "第一张");
    addFile("b.mp3", song);
    answer({"秘密", "芝麻 开门", false});
    make();

    const QString path = desktopAlbum("秘密");
    const auto index = album::readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    EXPECT_TRUE(index->hasPassword());
    EXPECT_FALSE(album::openAlbum(path).ok());
    EXPECT_FALSE(album::unlockAlbum(index.value(), album::SecureBytes::fromText("芝麻开门")).ok());
    const Read album = read(path, "芝麻 开门");
    EXPECT_EQ(names(album.index), (QStringList{"a.jpg", "b.mp3"}));
    EXPECT_EQ(album.index.members[0].note, "第一张");
    EXPECT_EQ(album.bytes, (QList<QByteArray>{photo, song}));

    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(
        "    您可以把这个文件拷贝或剪切到U盘或者移动硬盘，只有凭您已设置的密码才能打开哦～～\n\n"));
    // The maker unlocked it: showing and remaking its members needs no prompt in this run.
    EXPECT_EQ(context_->keyring().password(path), "芝麻 开门");
    ASSERT_NE(context_->keyring().key(path), nullptr);
    EXPECT_TRUE(album::openAlbum(path, context_->keyring().key(path)).ok());
}

// With a maximum of 250, the longer side is brought to 250 and the shape kept. 1000x400 becomes
// 250x100, 300x600 becomes 125x250, and 900x900 becomes 250x250. 100x80 stays as it is, and so
// does 250x60, whose longer side equals the maximum.
TEST_F(MakeAlbums, ScalingShrinksPhotosOnlyWhenAskedAndNeverMakesOneWorse) {
    const QByteArray wide = pictureBytes(1000, 400, "JPG");
    const QByteArray tall = pictureBytes(300, 600, "BMP");
    const QByteArray small = pictureBytes(100, 80, "JPG");
    const QByteArray png = pictureBytes(900, 900, "PNG");
    const QByteArray smallBmp = pictureBytes(250, 60, "BMP");
    const QByteArray song = patternBytes(5000, 5);
    // Photos inside an album get scaled too.
    writeAll(sources() + "/内.jpg", wide);
    writeAll(sources() + "/小内.bmp", smallBmp);
    const QString oldAlbum = documents_.filePath("旧.alb");
    // The old album's two members come back into the working set through addMembers, so scaling is
    // checked on album sources as well as files.
    makeAlbum(oldAlbum,
              {{sources() + "/内.jpg", "内.jpg", "来自相册"}, {sources() + "/小内.bmp", "小内.bmp", {}}});

    addFile("wide.JPG", wide);
    addFile("tall.bmp", tall);
    addFile("small.jpg", small);
    addFile("still.png", png);
    addFile("song.mp3", song);
    addMembers(oldAlbum);

    // Both runs make from the same working set. Only the album name and the scale flag change.
    for (const bool scale : {true, false}) {
        SCOPED_TRACE(scale ? "scaled" : "as they are");
        const QString name = scale ? "缩小" : "原样";
        answer({name, {}, scale, "250"});
        make();
        const Read album = read(desktopAlbum(name));
        ASSERT_EQ(album.bytes.size(), 7);
        EXPECT_EQ(names(album.index), (QStringList{"wide.JPG", "tall.bmp", "small.jpg", "still.png",
                                                   "song.mp3", "内.jpg", "小内.bmp"}));
        EXPECT_EQ(album.index.members[5].note, "来自相册");
        if (scale) {
            EXPECT_EQ(pictureSize(album.bytes[0]), QSize(250, 100));
            EXPECT_TRUE(album.bytes[0].startsWith("\xFF\xD8"));
            EXPECT_EQ(pictureSize(album.bytes[1]), QSize(125, 250));
            EXPECT_TRUE(album.bytes[1].startsWith("BM"));            // a BMP stays a BMP
            EXPECT_EQ(pictureSize(album.bytes[3]), QSize(250, 250)); // a PNG is a photo too
            EXPECT_TRUE(album.bytes[3].startsWith("\x89PNG"));
            EXPECT_EQ(pictureSize(album.bytes[5]), QSize(250, 100));
            // Within the maximum already: byte for byte, not encoded again.
            EXPECT_EQ(album.bytes[2], small);
            EXPECT_EQ(album.bytes[6], smallBmp);
        } else {
            EXPECT_EQ(album.bytes[0], wide);
            EXPECT_EQ(album.bytes[1], tall);
            EXPECT_EQ(album.bytes[2], small);
            EXPECT_EQ(album.bytes[5], wide);
            EXPECT_EQ(album.bytes[3], png);
            EXPECT_EQ(album.bytes[6], smallBmp);
        }
        EXPECT_EQ(album.bytes[4], song);
        // No scaling temporary, marked by "small_", may be left under the settings folder.
        EXPECT_TRUE(filesContaining(settingsFolder(), "small_").isEmpty());
    }
}

// Formats other than JPEG, BMP and PNG that exceed the maximum are stored as JPEG under a ".jpg"
// name. A 600x300 WebP becomes 250x125, while the 200x100 TIFF is within the limit and kept as it
// is.
TEST_F(MakeAlbums, OtherFormatsAboveTheMaximumGoInAsJpegsAndTheListSaysSo) {
    const QImage photo = test::quarters(600, 300);
    const QByteArray heic = test::encodeHeif(photo, test::HeifCodec::Hevc, 6);
    const QByteArray webp = test::webpWithExifOrientation(photo, 1);
    const QByteArray smallTiff = test::tiffWithOrientation(test::quarters(200, 100), 1);
    const QByteArray avif = test::encodeHeif(photo, test::HeifCodec::Av1);
    writeAll(sources() + "/内.avif", avif);
    const QString oldAlbum = documents_.filePath("旧.alb");
    // The AVIF member lives only inside the old album, so its conversion is read from the album.
    makeAlbum(oldAlbum, {{sources() + "/内.avif", "内.avif", "来自相册"}});
    addFile("IMG_0001.HEIC", heic, "手机");
    addFile("web.webp", webp);
    addFile("scan.tiff", smallTiff);
    addMembers(oldAlbum);

    for (const bool scale : {true, false}) {
        SCOPED_TRACE(scale ? "scaled" : "as they are");
        const QString name = scale ? "缩小" : "原样";
        answer({name, {}, scale, "250"});
        make();
        const Read album = read(desktopAlbum(name));
        ASSERT_EQ(album.bytes.size(), 4);
        if (scale) {
            // Scaled: JPEGs under ".jpg" names, notes kept; within the maximum: as it was.
            EXPECT_EQ(names(album.index), (QStringList{"IMG_0001.jpg", "web.jpg", "scan.tiff", "内.jpg"}));
            for (int m : {0, 1, 3})
                EXPECT_TRUE(album.bytes[m].startsWith("\xFF\xD8")) << m;
            EXPECT_EQ(pictureSize(album.bytes[0]), QSize(125, 250));
            EXPECT_EQ(pictureSize(album.bytes[1]), QSize(250, 125));
            EXPECT_EQ(pictureSize(album.bytes[3]), QSize(250, 125));
            EXPECT_EQ(album.bytes[2], smallTiff);
        } else {
            EXPECT_EQ(names(album.index), (QStringList{"IMG_0001.HEIC", "web.webp", "scan.tiff", "内.avif"}));
            EXPECT_EQ(album.bytes, (QList<QByteArray>{heic, webp, smallTiff, avif}));
        }
        EXPECT_EQ(album.index.members[0].note, "手机");
        EXPECT_EQ(album.index.members[3].note, "来自相册");
    }
}

// The album is remade over its own file from its own members, protected by a remembered old
// password. The sources are deleted first, so every byte must come from the old album.
TEST_F(MakeAlbums, AnAlbumIsRemadeFromItsOwnMembersOnlyAfterTheUpdateQuestion) {
    const QList<QByteArray> bytes{pictureBytes(30, 20, "JPG"), patternBytes(90000, 6), patternBytes(777, 7)};
    const QStringList memberNames{"家.jpg", "歌.mp3", "信.txt"};
    QDir().mkpath(context_->folders().desktop() + "我的音乐相册");
    const QString path = desktopAlbum("家");
    QList<album::MemberSource> members;
    for (int i = 0; i < 3; ++i) {
        writeAll(sources() + "/" + memberNames[i], bytes[i]);
        members.append({sources() + "/" + memberNames[i], memberNames[i], QString("说明%1").arg(i)});
    }
    context_->keyring().remember(path, makeAlbum(path, members, "旧密码"),
                                 album::SecureBytes::fromText("旧密码"));
    for (const QString& name : memberNames)
        QFile::remove(sources() + "/" + name); // only the album holds them now
    addMembers(path);
    set().setTicked(2, false);

    const QByteArray before = readAll(path);
    answer({"家", "新密码", false});
    // Answering No to the update question must leave the file identical, byte for byte.
    prompts_.answerNext(false);
    make();
    EXPECT_EQ(prompts_.entries(), (std::vector<FakePrompts::Entry>{
                                      {Kind::Question, "确实要更新这个相册吗？\n\n" + path, "更新确认"}}));
    EXPECT_EQ(readAll(path), before);

    prompts_.clear();
    prompts_.answerNext(true);
    make();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].title, "制作成功");
    // The remade album is locked with the new password, and only the two ticked members are in it.
    const Read album = read(path, "新密码");
    EXPECT_EQ(names(album.index), (QStringList{"家.jpg", "信.txt"}));
    EXPECT_EQ(album.index.members[1].note, "说明2");
    EXPECT_EQ(album.bytes, (QList<QByteArray>{bytes[0], bytes[2]}));
    // The old key would not open the new album: the keyring holds the new one.
    EXPECT_EQ(context_->keyring().password(path), "新密码");
    EXPECT_TRUE(album::openAlbum(path, context_->keyring().key(path)).ok());
    EXPECT_TRUE(filesContaining(settingsFolder(), "make_").isEmpty());
}

// The old file is not even a real album, yet every failing make must keep its bytes and leave
// nothing beside it.
TEST_F(MakeAlbums, AFailedMakeSaysWhyAndLeavesTheOldAlbumAsItWas) {
    QDir().mkpath(context_->folders().desktop() + "我的音乐相册");
    const QString path = desktopAlbum("旧");
    writeAll(path, "the old album");
    const QString folder = QFileInfo(path).path();

    // The disk fills up halfway.
    addFile("big.mp3", patternBytes(200000, 8));
    answer({"旧", {}, false});
    // The album name already exists, so this answers the update question.
    prompts_.answerNext(true);
    {
        // A 200000-byte song against a 60000-byte file limit makes the write fail partway. The
        // limit ends with the block.
        const ScopedFileSizeLimit limit(60000);
        make();
    }
    auto messages = prompts_.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Kind::Critical);
    EXPECT_EQ(messages[0].title, "出错了");
    EXPECT_FALSE(messages[0].text.isEmpty());
    EXPECT_EQ(readAll(path), "the old album");
    // Hidden files are listed too, so a temporary written next to the album would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"旧.alb"});

    // A source gone missing, and a name the album cannot store.
    const struct {
        QString file;
        QString expected;
    } cases[] = {
        {"gone.jpg", "找不到要装入相册的文件：" + sources() + "/gone.jpg"},
        {"😀.txt", "😀.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        prompts_.clear();
        set().clear();
        addFile(c.file, "x");
        if (c.file == "gone.jpg")
            QFile::remove(sources() + "/gone.jpg");
        answer({"旧", {}, false});
        prompts_.answerNext(true);
        make();
        messages = prompts_.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "出错了");
        EXPECT_TRUE(messages[0].text.contains(c.expected)) << messages[0].text.toStdString();
        EXPECT_EQ(readAll(path), "the old album");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"旧.alb"});
    }
    EXPECT_TRUE(filesContaining(settingsFolder(), "make_").isEmpty());
}

// An empty working set and a set with nothing ticked both give the same exclamation with no title,
// and the dialog is never shown.
TEST_F(MakeAlbums, NothingTickedOrCancelledMakesNothing) {
    commands().setMakeDialogRunner([](ui::FrmPsdAdd&) { ADD_FAILURE() << "the dialog was shown"; });
    make();
    addFile("a.jpg", "a", {}, false);
    make();
    EXPECT_EQ(prompts_.entries(), (std::vector<FakePrompts::Entry>(
                                      2, {Kind::Exclamation, "至少要选择一张照片(音乐)放进相册的哦", ""})));

    prompts_.clear();
    set().setTicked(1, true);
    // Choosing the albums folder and then cancelling must write no album in either place. The
    // remembered location and size must keep their previous state.
    commands().setMakeDialogRunner([](ui::FrmPsdAdd& dialog) {
        dialog.txtName->setEditText("春游");
        dialog.Op2->click();
        dialog.pressCancel();
    });
    make();
    EXPECT_TRUE(prompts_.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(context_->folders().albums() + "春游.alb"));
    EXPECT_FALSE(QFileInfo::exists(desktopAlbum("春游")));
    // The remembered location stays at its starting value, because a cancelled choice is not
    // saved.
    EXPECT_EQ(settings().read(u"Default", u"上次相册目录"), "我的文档>岚影音乐电子相册");
    EXPECT_TRUE(settings().read(context_->resizeSection(), u"ChangeSize").isEmpty());
}

// Three location choices: the albums folder, a browsed folder, and the desktop. A browsed folder
// gets a "我的音乐相册" subfolder.
TEST_F(MakeAlbums, TheAlbumGoesWhereTheLocationSays) {
    addFile("a.txt", "hello");
    const QString chosen = documents_.filePath("我的地方");
    QDir().mkpath(chosen);
    const struct {
        std::function<void(ui::FrmPsdAdd&)> choose;
        QString expected;
    } cases[] = {
        {[](ui::FrmPsdAdd& d) { d.Op2->click(); }, context_->folders().albums() + "地点.alb"},
        {[&](ui::FrmPsdAdd& d) {
             prompts_.chooseFolderNext(chosen);
             d.browseFolder();
         },
         chosen + "/我的音乐相册/地点.alb"},
        {[](ui::FrmPsdAdd& d) { d.Op1->click(); }, desktopAlbum("地点")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        prompts_.clear();
        // The runner holds c by reference. This works because make() finishes before the loop
        // moves to the next case.
        commands().setMakeDialogRunner([&c](ui::FrmPsdAdd& dialog) {
            dialog.txtName->setEditText("地点");
            c.choose(dialog);
            dialog.pressOk();
        });
        make();
        EXPECT_EQ(read(c.expected).bytes, QList<QByteArray>{"hello"});
    }
}

// Photos large enough that scaling them takes the worker a good while.
class MakeWhileTheWindowRuns : public MakeAlbums {
protected:
    // Fills each 1600x1200 image with pattern bytes (7,680,000 bytes of pixels) so the JPEG at
    // quality 95 stays large. addFile decodes each one to get its size.
    void addLargePhotos(int count) {
        for (int i = 0; i < count; ++i) {
            QImage image(1600, 1200, QImage::Format_RGB32);
            const QByteArray noise = patternBytes(qsizetype(image.sizeInBytes()), 20 + i);
            std::memcpy(image.bits(), noise.constData(), size_t(noise.size()));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 95);
            addFile(QStringLiteral("大图%1.jpg").arg(i), bytes);
        }
    }
};

// A 5 ms timer must keep firing throughout, which shows the make runs off the window's thread
// while the event loop keeps turning.
TEST_F(MakeWhileTheWindowRuns, TheWindowsTimersKeepTickingWhileAnAlbumIsMade) {
    addLargePhotos(6); // a few MB
    // 3 << 20 is 3 MiB of song.
    addFile("歌.mp3", patternBytes(3 << 20, 9));
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    answer({"大相册", {}, true, "800"});
    clock.start();
    timer.start();
    commands().makeAlbum();
    // makeAlbum returned with the album still being written.
    EXPECT_TRUE(commands().working());
    EXPECT_TRUE(window_->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 120000));
    const qint64 took = clock.elapsed();
    timer.stop();

    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].title, "制作成功");
    // Six photos plus the song.
    EXPECT_EQ(read(desktopAlbum("大相册")).bytes.size(), 7);
    EXPECT_FALSE(window_->isBusy());
    // The loop ran all along: many ticks, none far from the one before.
    ASSERT_GE(ticks.size(), 5u) << "the make took " << took << " ms";
    // The first gap runs from the start to the first tick, so a late first tick counts as well.
    qint64 longestGap = ticks.front();
    for (size_t i = 1; i < ticks.size(); ++i)
        longestGap = std::max(longestGap, ticks[i] - ticks[i - 1]);
    // The longest gap must be under a quarter of the whole make. For example, a 2000 ms make
    // passes only if no gap reaches 500 ms.
    EXPECT_LT(longestGap * 4, took) << "longest gap " << longestGap << " ms of " << took << " ms";
}

TEST_F(MakeWhileTheWindowRuns, ASecondMakeWaitsAndAnExitDuringAMakeLeavesNoHalfAlbum) {
    QDir().mkpath(context_->folders().desktop() + "我的音乐相册");
    const QString path = desktopAlbum("旧");
    writeAll(path, "the old album");
    const QString folder = QFileInfo(path).path();
    addLargePhotos(8);
    answer({"旧", {}, true, "800"});
    prompts_.answerNext(true); // the update question
    commands().makeAlbum();
    ASSERT_TRUE(commands().working());
    // A caption on the progress window shows that the worker has started. It is waited for with
    // qWaitFor's default timeout.
    ASSERT_TRUE(QTest::qWaitFor([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<ui::FrmJD*>(window); progress && !progress->caption().isEmpty())
                return true;
        }
        return false;
    }));
    // The toolbar's make and the menu's wait while one runs.
    commands().setMakeDialogRunner([](ui::FrmPsdAdd&) { ADD_FAILURE() << "a second make started"; });
    commands().makeAlbum();
    window_->pressToolbarZone(1);

    // Answers the exit question. exitProgram must stop the make before it returns.
    prompts_.answerNext(true); // "结束这一段 Happy Time？"
    window_->exitProgram();
    EXPECT_FALSE(commands().working());
    // The make stopped between photos or ended first: either way no half album, no temporary file.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"旧.alb"});
    // If the make finished before the exit, the album must be complete with all eight photos.
    // Otherwise the old bytes must be intact.
    if (readAll(path) != "the old album") {
        EXPECT_EQ(read(path).bytes.size(), 8);
    }
    EXPECT_TRUE(filesContaining(settingsFolder(), "make_").isEmpty());
    for (const auto& message : prompts_.messages())
        EXPECT_NE(message.kind, Kind::Critical) << message.text.toStdString();
}

// The progress window of the make under way, once it shows a caption.
ui::FrmJD* shownProgress() {
    // Returns the last visible progress window with a caption, or null if none appears before
    // qWaitFor's default timeout.
    ui::FrmJD* found = nullptr;
    (void)QTest::qWaitFor([&found] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<ui::FrmJD*>(window);
                progress && progress->isVisible() && !progress->caption().isEmpty())
                found = progress;
        }
        return found != nullptr;
    });
    return found;
}

// Cancels three ways: the button, Escape in the progress window, and Escape in the main window.
// Each round rewrites the old album first, so every cancel is checked against the same bytes.
TEST_F(MakeWhileTheWindowRuns, CancellingAMakeLeavesTheOldAlbumAndNoTemporaryFile) {
    QDir().mkpath(context_->folders().desktop() + "我的音乐相册");
    const QString path = desktopAlbum("旧");
    const QString folder = QFileInfo(path).path();
    addLargePhotos(12);
    enum class Press { Button, EscapeInTheProgressWindow, EscapeInTheMainWindow };
    for (const Press press :
         {Press::Button, Press::EscapeInTheProgressWindow, Press::EscapeInTheMainWindow}) {
        SCOPED_TRACE(static_cast<int>(press));
        writeAll(path, "the old album");
        prompts_.clear();
        answer({"旧", {}, true, "800"});
        prompts_.answerNext(true); // the update question
        commands().makeAlbum();
        ui::FrmJD* progress = shownProgress();
        ASSERT_NE(progress, nullptr);
        auto* cancel = progress->findChild<QPushButton*>("cmdCancel");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "取消");
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_TRUE(progress->rect().contains(cancel->geometry())) << "the button fits its window";
        switch (press) {
        case Press::Button:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case Press::EscapeInTheProgressWindow:
            progress->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress));
            QTest::keyClick(progress, Qt::Key_Escape);
            break;
        case Press::EscapeInTheMainWindow:
            window_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
            // The key goes to the focused widget if there is one, else to the window itself.
            QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.get(), Qt::Key_Escape);
            break;
        }
        // The caption changes as soon as the cancel is pressed, before the worker stops.
        EXPECT_EQ(progress->caption(), "正在取消...");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 120000));
        EXPECT_EQ(readAll(path), "the old album");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"旧.alb"});
        EXPECT_TRUE(filesContaining(settingsFolder(), "make_").isEmpty());
        EXPECT_TRUE(prompts_.messages().empty()) << "a cancel is no failure and no success";
        EXPECT_FALSE(window_->isBusy());
    }
}

// While the exit question is up, the progress window is hidden, and the question names the album
// being made. Answered No, the make finishes normally.
TEST_F(MakeWhileTheWindowRuns, TheExitQuestionDuringAMakeShowsAboveItsProgressAndSaysTheMakeStops) {
    addLargePhotos(12);
    answer({"新相册", {}, true, "800"});
    commands().makeAlbum();
    ui::FrmJD* progress = shownProgress();
    ASSERT_NE(progress, nullptr);
    bool progressHiddenDuringQuestion = false;
    QString jobNameDuringQuestion;
    // Runs while the question is shown, recording the progress window's state at that moment.
    prompts_.whileNextQuestionShown([&] {
        progressHiddenDuringQuestion = !progress->isVisible();
        jobNameDuringQuestion = progress->jobName();
    });
    prompts_.answerNext(false);
    window_->exitProgram();
    ASSERT_FALSE(prompts_.entries().empty());
    EXPECT_TRUE(prompts_.entries().back().text.contains("退出后，正在制作的相册【新相册.alb】将不会完成。"))
        << prompts_.entries().back().text.toStdString();
    EXPECT_TRUE(progressHiddenDuringQuestion) << "the question would open under the progress window";
    // Answered No: the make goes on with its window as it was.
    if (commands().working()) {
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->jobName(), "【新相册.alb】");
        EXPECT_EQ(jobNameDuringQuestion, "【新相册.alb】");
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 120000));
    EXPECT_EQ(read(desktopAlbum("新相册")).bytes.size(), 12);
    EXPECT_EQ(prompts_.messages().back().title, "制作成功");
}

} // namespace
} // namespace lyalbum::test
