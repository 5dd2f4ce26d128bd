// The edit command and its dialog FrmChgName: renaming a file on disk (never over another file),
// rewriting a member's name and note inside its album, changing, removing and adding an album's
// password, what the dialog shows (never a password in plain), and cancelling changing nothing.
#include "ui/mainwindow/MainWindowFixture.h"

#include "AlbumMaking.h"
#include "TestSupport.h"

#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/album/Keyring.h"
#include "ui/album/FrmChgName.h"

#include "ui/album/MakeEditCommands.h"
#include "ui/common/NotesBox.h"
#include "ui/workset/WorksetView.h"
#include <QAccessible>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

// The cases show that the fixed part is always the last four characters, dot or not. "a.jpeg"
// leaves "a." editable, and a name shorter than four characters, like "ab", is all fixed.
TEST(EditNameParts, TheLastFourCharactersStay) {
    const struct {
        QString name;
        QString editable;
        QString fixed;
    } cases[] = {
        {"海边.jpg", "海边", ".jpg"},
        {"song.MP3", "song", ".MP3"},
        {"a.jpeg", "a.", "jpeg"},
        {"x.mp3", "x", ".mp3"},
        {".mp3", "", ".mp3"},
        {"ab", "", "ab"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::editableNamePart(c.name), c.editable) << c.name.toStdString();
        EXPECT_EQ(ui::fixedNamePart(c.name), c.fixed) << c.name.toStdString();
    }
    // shortNote keeps at most five characters and adds "..." even to a one-character note; only an
    // empty note becomes "(无)".
    EXPECT_EQ(ui::shortNote(""), "(无)");
    EXPECT_EQ(ui::shortNote("海"), "海...");
    EXPECT_EQ(ui::shortNote("一二三四五六七"), "一二三四五...");
}

// Each test starts with a fresh main window. The edit commands use album::kFastestKdfLimits so
// that password albums are made quickly, and the photo folder is created before any file is
// written there.
class EditNames : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        start();
        commands().setKdfLimits(album::kFastestKdfLimits);
        QDir().mkpath(folder());
    }

    ui::MakeEditCommands& commands() { return controller<ui::MakeEditCommands>(*window_); }
    workset::WorkingSet& set() { return window_->workingSet(); }
    QString folder() const { return documents_.filePath("照片"); }

    // Writes the file, then appends a ticked row for it with a 640*480 size and sets its note
    // record. The returned row number is what select and item take; rows count from 1 here, as
    // item(1) being an album's only member below shows.
    int addFile(const QString& name, const QByteArray& bytes, const QString& note = {}) {
        writeAll(folder() + "/" + name, bytes);
        const int n =
            set().append({workset::rowTextFor(name, {640, 480}), true, folder() + "/", set().count()});
        set().setRecord(n, workset::Record::Note, note);
        return n;
    }

    // A password album's key and password go into the keyring, so the edit command can open the
    // album without asking for them.
    QString makeAlbum(const QString& name, const QList<MemberBytes>& members, const QString& password = {}) {
        album::AlbumKey key;
        const QString path = makeAlbumOfBytes(folder(), name, members, password, &key);
        if (!password.isEmpty())
            context_->keyring().remember(path, std::move(key), album::SecureBytes::fromText(password));
        return path;
    }

    // The album's members as opening leaves them: notes in the run records stay empty, so the
    // dialog takes them from the album.
    void addMembers(const QString& albumPath) {
        // key() gives null for an album the keyring does not hold, which is what an album without
        // a password opens with.
        const auto opened = album::openAlbum(albumPath, context_->keyring().key(albumPath));
        ASSERT_TRUE(opened.ok());
        const int base = set().count();
        for (int m = 1; m <= opened->members.size(); ++m)
            set().append({workset::rowTextFor(opened->members[m - 1].name), true,
                          workset::albumSource(base, albumPath), base + m - 1});
    }

    void select(int n) { controller<ui::WorksetView>(*window_).selectItemQuietly(n); }

    // Runs the edit command; the script fills the dialog and presses its buttons.
    void edit(const std::function<void(ui::FrmChgName&)>& script) {
        // The runner records whether the main window was hidden or moved while the dialog was up,
        // so the test can check both after the dialog closes.
        const QPoint before = window_->pos();
        commands().setEditDialogRunner([this, script, before](ui::FrmChgName& dialog) {
            windowHiddenDuringDialog_ = window_->isHidden();
            windowMovedDuringDialog_ = window_->pos() != before;
            // A dialog over the window, not a window of its own above everything.
            EXPECT_EQ(dialog.parentWidget(), window_.get());
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            script(dialog);
        });
        commands().editSelected();
        // editSelected may finish its work later, so the test waits up to 60 s for the commands to
        // stop working before checking the files.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !commands().working(); }, 60000));
    }

    // With no password given, the password fields are left as the dialog filled them; an empty
    // QString empties both fields, which removes the album's password.
    static std::function<void(ui::FrmChgName&)> typeAndOk(const QString& name, const QString& note,
                                                          std::optional<QString> password = std::nullopt) {
        return [=](ui::FrmChgName& d) {
            d.Text1->setText(name);
            d.Text2->setText(note);
            if (password) {
                d.TxtA->setText(*password);
                d.TxtB->setText(*password);
            }
            d.pressOk();
        };
    }

    // A failed open returns an empty index, so the checks after it fail instead of crashing.
    album::AlbumIndex readIndex(const QString& path, const album::AlbumKey* key = nullptr) {
        auto index = album::openAlbum(path, key);
        EXPECT_TRUE(index.ok()) << index.error().message.toStdString();
        return index.ok() ? index.value() : album::AlbumIndex{};
    }

    // Both start true, so a test whose dialog never ran fails the EXPECT_FALSE checks on them.
    bool windowHiddenDuringDialog_ = true;
    bool windowMovedDuringDialog_ = true;
};

TEST_F(EditNames, ADiskFileTakesItsNewNameAndNote) {
    addFile("其他.txt", "x");
    const int n = addFile("海边.jpg", "photo bytes", "旧的说明文字");
    select(n);
    edit([](ui::FrmChgName& d) {
        EXPECT_EQ(d.windowTitle(), "电子相册密码、照片(音乐)名称、文字说明更改");
        // The file is the second row of the list, so the dialog numbers it 2.
        EXPECT_EQ(d.lblNo->text(), "2");
        EXPECT_EQ(d.lblName->text(), "海边.jpg");
        EXPECT_EQ(d.Text1->text(), "海边");
        EXPECT_EQ(d.lblHZ->text(), ".jpg");
        EXPECT_EQ(d.lblXC->text(), "(尚未制作相册)");
        EXPECT_EQ(d.lblPSD->text(), "(尚未添加,请在制作相册时添加)");
        EXPECT_EQ(d.lblMemo->text(), "旧的说明文...");
        EXPECT_EQ(d.Text2->text(), "旧的说明文字");
        // A screen reader names each field by its label, not by what it holds.
        for (const auto& [field, name] :
             {std::pair{d.Text1, "新名称"}, std::pair{d.TxtA, "新密码"}, std::pair{d.TxtB, "再输一次密码"},
              std::pair{d.Text2, "照片新的文字说明"}})
            EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                      QString::fromUtf8(name));
        EXPECT_FALSE(d.passwordFieldsShown());
        EXPECT_TRUE(d.lblA->isHidden());
        EXPECT_TRUE(d.lblB->isHidden());
        typeAndOk("海滩", "新的说明")(d);
    });
    // The main window stays in its place under the dialog.
    EXPECT_FALSE(windowHiddenDuringDialog_);
    EXPECT_FALSE(windowMovedDuringDialog_);
    EXPECT_FALSE(window_->isHidden());
    EXPECT_FALSE(QFileInfo::exists(folder() + "/海边.jpg"));
    EXPECT_EQ(readAll(folder() + "/海滩.jpg"), "photo bytes");
    EXPECT_EQ(set().item(n).rowText, "(640*480)海滩.jpg");
    EXPECT_EQ(set().record(n, workset::Record::Note), "新的说明");
    EXPECT_EQ(control<ui::MemoBox>(*window_, "TxtMemo")->text(), "新的说明");
    // The message shows the whole new name, with the extension kept from the old one.
    EXPECT_EQ(prompts_.entries(),
              (std::vector<FakePrompts::Entry>{
                  {Kind::Information, "名称更改为：海滩.jpg\n\n文字说明为：新的说明", ""}}));

    prompts_.clear();
    // The backtick becomes a space in the file name, and an empty note is reported as "木有文字说明".
    edit(typeAndOk("海滩`夜", ""));
    EXPECT_EQ(readAll(folder() + "/海滩 夜.jpg"), "photo bytes");
    EXPECT_EQ(prompts_.entries(), (std::vector<FakePrompts::Entry>{
                                      {Kind::Information, "名称更改为：海滩 夜.jpg\n\n木有文字说明", ""}}));
}

TEST_F(EditNames, ARenameNeverReplacesAnotherFile) {
    addFile("海滩.jpg", "the other photo");
    const int n = addFile("海边.jpg", "this photo", "说明");
    select(n);
    bool stayedOpen = false;
    edit([&](ui::FrmChgName& d) {
        // The first try targets the existing 海滩.jpg, which must be refused with a warning naming
        // its full path; the second holds a "/". After each refusal the dialog stays open until
        // Cancel.
        d.Text1->setText("海滩");
        d.pressOk();
        stayedOpen = !d.confirmed();
        d.Text1->setText("海/滩");
        d.pressOk();
        stayedOpen = stayedOpen && !d.confirmed();
        d.pressCancel();
    });
    EXPECT_TRUE(stayedOpen);
    const auto messages = prompts_.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, Kind::Exclamation);
    EXPECT_TRUE(messages[0].text.contains(folder() + "/海滩.jpg"));
    EXPECT_TRUE(messages[1].text.contains("/"));
    EXPECT_EQ(readAll(folder() + "/海滩.jpg"), "the other photo");
    EXPECT_EQ(readAll(folder() + "/海边.jpg"), "this photo");
    EXPECT_EQ(set().item(n).rowText, "(640*480)海边.jpg");
}

TEST_F(EditNames, TheDialogRefusesAnEmptyNameAndUnequalPasswords) {
    ui::ChgNameSetup setup;
    setup.name = "夜曲.mp3";
    setup.albumMember = true;
    setup.albumPath = "/a/b.alb";
    const struct {
        QString name;
        QString a;
        QString b;
        QString message;
        bool focusOnName;
    } cases[] = {
        {"  ", "", "", "给照片取个名吧～～", true},
        {"", "x", "x", "给照片取个名吧～～", true},
        {"新", "abc", "abd", "两次输入的密码不一致哦～～", false},
        {"新", "abc", "", "两次输入的密码不一致哦～～", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompts_.clear();
        ui::FrmChgName d(setup, prompts_);
        d.Text1->setText(c.name);
        d.TxtA->setText(c.a);
        d.TxtB->setText(c.b);
        d.pressOk();
        EXPECT_FALSE(d.confirmed());
        EXPECT_EQ(prompts_.entries(), (std::vector<FakePrompts::Entry>{{Kind::Exclamation, c.message, ""}}));
        QLineEdit* focus = c.focusOnName ? d.Text1 : d.TxtB;
        EXPECT_EQ(d.focusWidget(), focus);
        EXPECT_EQ(focus->cursorPosition(), focus->text().size());
    }
}

TEST_F(EditNames, EnterMovesThroughTheFieldsAndFinallyActsAsOk) {
    ui::ChgNameSetup disk;
    disk.name = "a.jpg";
    ui::FrmChgName d(disk, prompts_);
    d.activate();
    EXPECT_EQ(d.focusWidget(), d.Text1);
    // A file on disk has no password fields, so Enter jumps from the name straight to the note.
    QTest::keyClick(d.Text1, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.Text2); // no password fields for a file on disk

    ui::ChgNameSetup member = disk;
    member.albumMember = true;
    member.albumPath = "/x.alb";
    member.note = "说明";
    ui::FrmChgName e(member, prompts_);
    e.activate();
    QTest::keyClick(e.Text1, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.TxtA);
    QTest::keyClick(e.TxtA, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.TxtB);
    QTest::keyClick(e.TxtB, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.Text2);
    // Entering the note field puts the cursor after its two characters "说明".
    EXPECT_EQ(e.Text2->cursorPosition(), 2);
    EXPECT_FALSE(e.confirmed());
    QTest::keyClick(e.Text2, Qt::Key_Return);
    EXPECT_TRUE(e.confirmed());
    // The name was left as shown, so the editable "a" and the fixed ".jpg" join back to the old
    // name.
    EXPECT_EQ(e.newName(), "a.jpg");
}

TEST_F(EditNames, AMemberIsRenamedInsideItsAlbumAndOnlyTheListRecordChanges) {
    const QString path = makeAlbum("家.alb", {{"海边.jpg", "夏天", patternBytes(500, 1)},
                                              {"夜曲.mp3", "album note", patternBytes(9000, 2)},
                                              {"信.txt", "", patternBytes(40, 3)}});
    addFile("前面.txt", "x");
    addMembers(path);
    const QByteArray before = readAll(path);
    const album::AlbumIndex old = readIndex(path);
    // Row 1 is 前面.txt and rows 2 to 4 are the members, so row 3 is 夜曲.mp3; the dialog numbers it
    // 2, its place in the album.
    select(3);
    edit([&](ui::FrmChgName& d) {
        EXPECT_EQ(d.lblNo->text(), "2");
        EXPECT_EQ(d.lblName->text(), "夜曲.mp3");
        EXPECT_EQ(d.lblXC->toolTip(), path);
        // "(无)" means the album has no password; the password fields are still shown, so one can
        // be added.
        EXPECT_EQ(d.lblPSD->text(), "(无)");
        EXPECT_TRUE(d.passwordFieldsShown());
        EXPECT_TRUE(d.TxtA->text().isEmpty());
        EXPECT_EQ(d.Text2->text(), "album note");
        EXPECT_EQ(d.lblMemo->text(), "album...");
        typeAndOk("晨曲", "新的说明")(d);
    });
    const album::AlbumIndex now = readIndex(path);
    ASSERT_EQ(now.members.size(), 3);
    EXPECT_EQ(now.members[1].name, "晨曲.mp3");
    EXPECT_EQ(now.members[1].note, "新的说明");
    EXPECT_EQ(now.members[0].name, "海边.jpg");
    EXPECT_EQ(now.members[0].note, "夏天");
    EXPECT_EQ(now.listRecordPosition, old.listRecordPosition);
    // Everything before the list record keeps its bytes, so the member data was not rewritten,
    // only the list record from there on.
    EXPECT_EQ(readAll(path).left(old.listRecordPosition - 1), before.left(old.listRecordPosition - 1));
    EXPECT_EQ(set().item(3).rowText, "(音乐)晨曲.mp3");
    EXPECT_EQ(set().record(3, workset::Record::Note), "新的说明");
    EXPECT_EQ(prompts_.entries(),
              (std::vector<FakePrompts::Entry>{{Kind::Information, "相册已经更新：" + path, ""}}));

    // OK without a change writes nothing: the note stays whole although it is shown cut.
    prompts_.clear();
    const QByteArray after = readAll(path);
    // The note is now four characters long and is shown cut as "新的说明...", yet pressing OK must
    // write nothing and show no prompt.
    edit([](ui::FrmChgName& d) {
        EXPECT_EQ(d.lblMemo->text(), "新的说明...");
        d.pressOk();
    });
    EXPECT_EQ(readAll(path), after);
    EXPECT_EQ(set().record(3, workset::Record::Note), "新的说明");
    EXPECT_TRUE(prompts_.entries().empty());
}

TEST_F(EditNames, ThePasswordIsShownMaskedAndCanBeChangedRemovedAndAdded) {
    const QByteArray photo = patternBytes(3000, 4);
    const QString path = makeAlbum("秘密.alb", {{"a.jpg", "说明", photo}}, "旧密码");
    addMembers(path);
    select(1);

    // Changed: the album opens with the new password only, and the keyring follows.
    const QByteArray before = readAll(path);
    // z is where the list record starts; the bytes before it are compared after the change.
    const qint64 z = readIndex(path, context_->keyring().key(path)).listRecordPosition;
    edit([](ui::FrmChgName& d) {
        EXPECT_EQ(d.lblPSD->text(), "******");
        // The current password comes from the keyring and is put in both fields, masked.
        EXPECT_EQ(d.TxtA->text(), "旧密码");
        EXPECT_EQ(d.TxtB->text(), "旧密码");
        EXPECT_EQ(d.TxtA->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.TxtB->echoMode(), QLineEdit::Password);
        // No label of the dialog may show the old password in plain text.
        for (const QLabel* label : d.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains("旧密码")) << label->objectName().toStdString();
        typeAndOk("a", "说明", QString("新密码"))(d);
    });
    auto index = album::readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    EXPECT_FALSE(album::unlockAlbum(index.value(), album::SecureBytes::fromText("旧密码")).ok());
    auto key = album::unlockAlbum(index.value(), album::SecureBytes::fromText("新密码"));
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(album::readMember(path, 1, &key.value()).value(), photo);
    EXPECT_EQ(readAll(path).left(z - 1), before.left(z - 1)); // the members were not touched
    EXPECT_EQ(context_->keyring().password(path), "新密码");
    EXPECT_EQ(prompts_.entries(),
              (std::vector<FakePrompts::Entry>{{Kind::Information, "相册已经更新：" + path, ""}}));

    // Removed: both fields emptied.
    edit(typeAndOk("a", "说明", QString()));
    index = album::readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    EXPECT_FALSE(index->hasPassword());
    EXPECT_EQ(album::readMember(path, 1).value(), photo);
    // Removing the password also makes the keyring forget the album.
    EXPECT_EQ(context_->keyring().key(path), nullptr);

    // Added again, to an album that has none.
    edit([](ui::FrmChgName& d) {
        EXPECT_EQ(d.lblPSD->text(), "(无)");
        EXPECT_TRUE(d.TxtA->text().isEmpty());
        typeAndOk("b", "说明", QString("第三个"))(d);
    });
    index = album::readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    EXPECT_TRUE(index->hasPassword());
    key = album::unlockAlbum(index.value(), album::SecureBytes::fromText("第三个"));
    ASSERT_TRUE(key.ok());
    const album::AlbumIndex opened = readIndex(path, &key.value());
    EXPECT_EQ(opened.members[0].name, "b.jpg");
    EXPECT_EQ(album::readMember(path, 1, &key.value()).value(), photo);
    EXPECT_EQ(context_->keyring().password(path), "第三个");
    EXPECT_EQ(set().item(1).rowText, "(0*0)b.jpg");
}

TEST_F(EditNames, CancelChangesNothing) {
    const QString path = makeAlbum("家.alb", {{"夜曲.mp3", "说明", patternBytes(900, 5)}}, "密码");
    addFile("海边.jpg", "photo", "笔记");
    addMembers(path);
    const QByteArray album = readAll(path);
    const QByteArray settingsBefore = settingsBytes();
    // Row 1 is the file on disk and row 2 the album member. Each gets one dialog ended by Cancel
    // and one closed as a window, and none of them may change files, rows, settings or the
    // keyring.
    for (const int n : {1, 2}) {
        select(n);
        edit([](ui::FrmChgName& d) {
            d.Text1->setText("完全不同");
            d.Text2->setText("另一个说明");
            d.TxtA->setText("x");
            d.TxtB->setText("x");
            d.pressCancel();
        });
        edit([](ui::FrmChgName& d) {
            d.Text1->setText("完全不同");
            d.close();
        });
    }
    EXPECT_TRUE(prompts_.entries().empty());
    EXPECT_EQ(readAll(path), album);
    EXPECT_EQ(readAll(folder() + "/海边.jpg"), "photo");
    EXPECT_EQ(set().item(1).rowText, "(640*480)海边.jpg");
    EXPECT_EQ(set().item(2).rowText, "(音乐)夜曲.mp3");
    EXPECT_EQ(settingsBytes(), settingsBefore);
    EXPECT_EQ(context_->keyring().password(path), "密码");
    EXPECT_FALSE(window_->isHidden());
}

TEST_F(EditNames, NothingToEditSaysSo) {
    commands().setEditDialogRunner([](ui::FrmChgName&) { ADD_FAILURE() << "the dialog was shown"; });
    // The first call finds an empty list; the second has a row but select(0) selects none. Neither
    // may show the dialog.
    commands().editSelected();
    addFile("a.jpg", "a");
    select(0);
    commands().editSelected();
    EXPECT_EQ(prompts_.entries(), (std::vector<FakePrompts::Entry>{
                                      {Kind::Exclamation, "还木有任何照片（音乐）", ""},
                                      {Kind::Exclamation, "还木有照片(音乐)被选中~~", ""},
                                  }));

    // An album that went away is reported, not edited.
    prompts_.clear();
    const QString path = makeAlbum("走了.alb", {{"a.txt", "", "a"}});
    addMembers(path);
    // The album is removed after its member row exists, so editing it must report a critical error
    // naming the path instead of opening the dialog.
    QFile::remove(path);
    select(2);
    commands().editSelected();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].kind, Kind::Critical);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(path));
}

} // namespace
} // namespace lyalbum::test
