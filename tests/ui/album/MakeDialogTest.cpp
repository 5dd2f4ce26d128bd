// The make-album dialog FrmPsd_Add on its own: what OK refuses and why, the location choices and
// what they remember, Enter moving through the fields, the password offered for an opened album,
// and the help that folds out. Also the pure rules behind it: the album folder of a location and
// the names an album may take.
#include "ui/mainwindow/MainWindowFixture.h"

#include "AlbumMaking.h"
#include "DigitBoxCases.h"
#include "TestSupport.h"

#include "core/album/AlbumWriter.h"
#include "ui/album/FrmPsdAdd.h"

#include "ui/album/MakeLocation.h"
#include "ui/common/Twips.h"
#include <QAccessible>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;
namespace make = ui::make;

// An empty stored location and "桌面" both map to the desktop. The documents form maps beneath the
// documents folder, and an absolute path gets exactly one separator before the album folder, with
// or without its own trailing slash.
TEST(MakeLocation, StoredLocationNamesTheAlbumFolder) {
    const auto folders = shell::Folders::forDocuments("/home/u/文档", "/home/u/桌面");
    EXPECT_EQ(make::albumFolderFor("", folders), "/home/u/桌面/我的音乐相册/");
    EXPECT_EQ(make::albumFolderFor("桌面", folders), "/home/u/桌面/我的音乐相册/");
    EXPECT_EQ(make::albumFolderFor("我的文档>岚影音乐电子相册", folders),
              "/home/u/文档/岚影音乐电子相册/我的音乐相册/");
    EXPECT_EQ(make::albumFolderFor("/mnt/data/", folders), "/mnt/data/我的音乐相册/");
    EXPECT_EQ(make::albumFolderFor("/mnt/data", folders), "/mnt/data/我的音乐相册/");
}

TEST(MakeLocation, AlbumNamesThatCannotBeFileNamesAreRefused) {
    // Dots, blanks, parentheses, a middle dot and non-ASCII letters are all acceptable in an album
    // name.
    for (const QString& name : QStringList{"春游", "2012 春游 (1)", "a.b", "海边·夏天", "ñ"})
        EXPECT_TRUE(make::albumNameProblem(name).isEmpty()) << name.toStdString();
    // Slashes, backslashes, the characters : * ? " < > |, a tab (9) and DEL (0x7f) each make the
    // name unusable as a file name.
    for (const QString& name : QStringList{"春/游", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b",
                                           QString("a") + QChar(9) + "b", QString("a") + QChar(0x7f)})
        EXPECT_FALSE(make::albumNameProblem(name).isEmpty()) << name.toStdString();
    // 82 Chinese characters are 246 bytes: with ".alb" and the writer's ".XXXXXX" past 255.
    EXPECT_FALSE(make::albumNameProblem(QString(82, QChar(0x6625))).isEmpty());
    // 81 characters are 243 bytes; adding 4 for ".alb" and 7 for the temporary suffix gives 254,
    // which still fits in 255.
    EXPECT_TRUE(make::albumNameProblem(QString(81, QChar(0x6625))).isEmpty());
}

// Dialog tests get their own context and desktop folder, and every dialog shares prompts_ and
// desktop_.
class MakeDialog : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A desktop of the test's own: the process's home is shared by every test.
        context_ = std::make_unique<shell::AppContext>(
            shell::Folders::forDocuments(documents_.path(), documents_.filePath("桌面")),
            QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
        // The disk must be prepared before any dialog reads or writes settings or folders.
        ASSERT_TRUE(context_->prepareDisk().ok());
    }
    // Each call builds a new dialog. An empty maxSizeText falls back to "800", so tests that do
    // not care about size still pass that check.
    std::unique_ptr<ui::FrmPsdAdd> dialog(ui::MakeDialogSetup setup = {}) {
        if (setup.maxSizeText.isEmpty())
            setup.maxSizeText = "800";
        auto made = std::make_unique<ui::FrmPsdAdd>(setup, *context_, prompts_, desktop_);
        made->activate();
        return made;
    }
    // This reads the setting the dialog writes whenever a location is chosen.
    QString storedLocation() { return settings().read(u"Default", u"上次相册目录"); }
    // Widget geometry is converted to twips with truncation to int, so layout can be compared in
    // the dialog's own units.
    static QRect twips(const QWidget* widget) {
        const QRect g = widget->geometry();
        return {int(ui::pixelsToTwips(g.x())), int(ui::pixelsToTwips(g.y())),
                int(ui::pixelsToTwips(g.width())), int(ui::pixelsToTwips(g.height()))};
    }
};

TEST_F(MakeDialog, OkRefusesWrongInputWithTheFieldsMessage) {
    enum class Field { None, Name, A, B };
    const struct {
        QString size;
        bool withPassword;
        QString name;
        QString a;
        QString b;
        FakePrompts::Entry message;
        Field focus;
    } cases[] = {
        {"", false, "春游", "", "", {Kind::Exclamation, "最大尺寸必须是数字", ""}, Field::None},
        {"八百", false, "春游", "", "", {Kind::Exclamation, "最大尺寸必须是数字", ""}, Field::None},
        {"4", false, "春游", "", "", {Kind::Exclamation, "最大尺寸必须大于5个像素。", ""}, Field::None},
        {"-800", true, "春游", "1", "1", {Kind::Exclamation, "最大尺寸必须大于5个像素。", ""}, Field::None},
        {"800", false, "   ", "", "", {Kind::Information, "相册名字不能为空白", ""}, Field::Name},
        {"800", true, "", "1", "1", {Kind::Information, "相册名字不能为空白", ""}, Field::Name},
        {"800", true, "春游", " ", " ", {Kind::Information, "还没有输入密码", ""}, Field::A},
        {"800", true, "春游", "abc", "abd", {Kind::Information, "两次输入的密码不一致", ""}, Field::B},
        {"800", true, "春游", "abc", "abc ", {Kind::Information, "两次输入的密码不一致", ""}, Field::B},
        {"800",
         false,
         "春/游",
         "",
         "",
         {Kind::Exclamation, make::albumNameProblem("春/游"), ""},
         Field::Name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.text.toStdString() + " size " + c.size.toStdString());
        prompts_.clear();
        auto d = dialog();
        d->choosePassword(c.withPassword);
        d->TxtSX_max->setText(c.size);
        d->txtName->setEditText(c.name);
        d->TxtA->setText(c.a);
        d->TxtB->setText(c.b);
        d->pressOk();
        // Exactly one message per refusal. The dialog stays unconfirmed and hands back no name.
        EXPECT_EQ(prompts_.entries(), std::vector<FakePrompts::Entry>{c.message});
        EXPECT_FALSE(d->confirmed());
        EXPECT_TRUE(d->albumName().isEmpty());
        const QWidget* focus = c.focus == Field::Name ? static_cast<QWidget*>(d->txtName)
                               : c.focus == Field::A  ? d->TxtA
                               : c.focus == Field::B  ? d->TxtB
                                                      : nullptr;
        // Size errors set Field::None, and their focus is not checked.
        if (focus) {
            EXPECT_EQ(d->focusWidget(), focus);
        }
    }
}

TEST_F(MakeDialog, OkReadsTheSizeWithoutBlanksAndHandsBackTheAnswers) {
    auto d = dialog();
    // Blanks inside the size are dropped and the cleaned text is written back. The name loses its
    // outer blanks.
    d->TxtSX_max->setText("1 000");
    d->txtName->setEditText("  春游  ");
    d->pressOk();
    EXPECT_TRUE(prompts_.entries().empty());
    ASSERT_TRUE(d->confirmed());
    EXPECT_EQ(d->TxtSX_max->text(), "1000");
    EXPECT_EQ(d->maxSide(), 1000);
    EXPECT_EQ(d->albumName(), "春游");
    EXPECT_FALSE(d->withPassword());
    EXPECT_TRUE(d->scalePhotos());

    auto p = dialog();
    // 5 is the smallest accepted size, since the case table refuses 4.
    p->TxtSX_max->setText("5");
    p->txtName->setEditText("秘密");
    p->choosePassword(true);
    p->TxtA->setText("芝麻 开门");
    p->TxtB->setText("芝麻 开门");
    p->ChkSize->setChecked(false);
    p->pressOk();
    ASSERT_TRUE(p->confirmed());
    EXPECT_EQ(p->maxSide(), 5);
    EXPECT_TRUE(p->withPassword());
    EXPECT_FALSE(p->scalePhotos());
    // Once the password is taken, both password fields are empty.
    EXPECT_EQ(p->takePassword(), album::SecureBytes::fromText("芝麻 开门"));
    EXPECT_TRUE(p->TxtA->text().isEmpty());
    EXPECT_TRUE(p->TxtB->text().isEmpty());
}

TEST_F(MakeDialog, CancelAndTheFrameLeaveNoName) {
    auto d = dialog();
    d->txtName->setEditText("春游");
    // Cancel clears the name box, so no name is returned.
    d->pressCancel();
    EXPECT_TRUE(d->txtName->currentText().isEmpty());
    EXPECT_TRUE(d->albumName().isEmpty());

    auto e = dialog();
    e->txtName->setEditText("春游");
    // Closing the window through its frame behaves like Cancel.
    e->show();
    e->close();
    EXPECT_TRUE(e->albumName().isEmpty());
    EXPECT_TRUE(e->txtName->currentText().isEmpty());
}

TEST_F(MakeDialog, LocationIsRestoredFromWhatWasStored) {
    const QString folder = documents_.filePath("别处") + "/";
    QDir().mkpath(folder);
    const struct {
        QString stored;
        QString drive;
        const char* option;
        QString shown;
        QString storedAfter;
    } cases[] = {
        {"", "", "Op1", "桌面", "桌面"},
        {"桌面", "", "Op1", "桌面", "桌面"},
        {"我的文档>岚影音乐电子相册", "", "Op2", "我的文档>岚影音乐电子相册", "我的文档>岚影音乐电子相册"},
        {"/mnt/data/", "/mnt/data/", "Op3", "/mnt/data/", "/mnt/data/"},
        {folder, "", "Op4", folder, folder},
        {documents_.filePath("没有这个") + "/", "", "Op1", "桌面", "桌面"},
        {"/mnt/data/", "", "Op1", "桌面", "桌面"}, // that drive is gone and the folder is not there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        settings().write(u"Default", u"上次相册目录", c.stored);
        desktop_.fixedDrive = c.drive;
        auto d = dialog();
        const std::map<QString, QRadioButton*> options{
            {"Op1", d->Op1}, {"Op2", d->Op2}, {"Op3", d->Op3}, {"Op4", d->Op4}};
        EXPECT_TRUE(options.at(c.option)->isChecked());
        EXPECT_EQ(d->txtAlbPos->text(), c.shown);
        EXPECT_EQ(storedLocation(), c.storedAfter);
        // Op3 can only be chosen while a fixed drive is reported.
        EXPECT_EQ(d->Op3->isEnabled(), !c.drive.isEmpty());
    }
}

TEST_F(MakeDialog, ChoosingALocationIsRememberedEvenWhenTheDialogIsCancelled) {
    desktop_.fixedDrive = "/mnt/data/";
    auto d = dialog();
    EXPECT_EQ(d->Op3->text(), "/mnt/data/");
    // Each option click writes the setting at once; the dialog does not wait for OK.
    d->Op2->click();
    EXPECT_EQ(d->txtAlbPos->text(), "我的文档>岚影音乐电子相册");
    EXPECT_EQ(storedLocation(), "我的文档>岚影音乐电子相册");
    d->Op3->click();
    EXPECT_EQ(storedLocation(), "/mnt/data/");
    d->Op4->click();
    // Op4 with no folder yet shows a placeholder and leaves the earlier stored value in place.
    EXPECT_EQ(d->txtAlbPos->text(), "双击这里哦");
    EXPECT_EQ(storedLocation(), "/mnt/data/"); // nothing chosen yet

    const QString chosen = documents_.filePath("相册们");
    QDir().mkpath(chosen);
    prompts_.chooseFolderNext(chosen);
    // A double click on the location box opens the folder chooser, and the chosen path is kept
    // with a trailing slash.
    QTest::mouseDClick(d->txtAlbPos, Qt::LeftButton);
    EXPECT_EQ(prompts_.entries().back(), (FakePrompts::Entry{Kind::Folder, "请选择：", "请选择："}));
    EXPECT_EQ(d->txtAlbPos->text(), chosen + "/");
    EXPECT_EQ(storedLocation(), chosen + "/");
    EXPECT_TRUE(d->Op4->isChecked());

    prompts_.chooseFolderNext({}); // the browser cancelled: everything stays
    d->browseFolder();
    EXPECT_EQ(d->txtAlbPos->text(), chosen + "/");
    // Cancelling the dialog does not undo a stored location.
    d->pressCancel();
    EXPECT_EQ(storedLocation(), chosen + "/");
}

TEST_F(MakeDialog, OkWithoutAChosenFolderOpensTheBrowserAndStaysOpen) {
    auto d = dialog();
    d->txtName->setEditText("春游");
    d->Op4->click();
    // An empty choice stands for a cancelled browser: the dialog stays open, still showing the
    // placeholder.
    prompts_.chooseFolderNext({});
    d->pressOk();
    EXPECT_FALSE(d->confirmed());
    EXPECT_EQ(d->txtAlbPos->text(), "双击这里哦");

    const QString chosen = documents_.filePath("选的");
    QDir().mkpath(chosen);
    prompts_.chooseFolderNext(chosen);
    // An OK that only picks the folder does not close the dialog; the next OK does.
    d->pressOk();
    EXPECT_FALSE(d->confirmed()); // the folder is chosen; the next OK closes
    d->pressOk();
    EXPECT_TRUE(d->confirmed());
    EXPECT_EQ(storedLocation(), chosen + "/");
}

TEST_F(MakeDialog, EnterMovesThroughTheFieldsAndFinallyActsAsOk) {
    auto d = dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    d->txtName->setEditText("春游");
    // Without password fields, Enter in the name box jumps straight to the size box.
    QTest::keyClick(d->txtName, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->TxtSX_max); // no password fields
    EXPECT_EQ(d->txtName->count(), 0);         // Enter added nothing to the name list

    // Choosing a password album puts focus in the first password field, and Enter in the name box
    // now leads there.
    d->Option2->click();
    EXPECT_EQ(d->focusWidget(), d->TxtA);
    d->txtName->setFocus();
    QTest::keyClick(d->txtName, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->TxtA);
    QTest::keyClicks(d->TxtA, "pw");
    QTest::keyClick(d->TxtA, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->TxtB);
    QTest::keyClicks(d->TxtB, "pw");
    QTest::keyClick(d->TxtB, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->TxtSX_max);
    // The cursor lands at the end of the size box, so typed digits are appended to "800".
    EXPECT_EQ(d->TxtSX_max->cursorPosition(), d->TxtSX_max->text().size());
    QTest::keyClicks(d->TxtSX_max, "x1-");
    // Of "x1-", only "1" is accepted, which gives "8001".
    EXPECT_EQ(d->TxtSX_max->text(), "8001"); // only digits get in
    QTest::keyClick(d->TxtSX_max, Qt::Key_Backspace);
    EXPECT_EQ(d->TxtSX_max->text(), "800");
    EXPECT_FALSE(d->confirmed());
    // Enter in the size box acts as OK.
    QTest::keyClick(d->TxtSX_max, Qt::Key_Return);
    EXPECT_TRUE(d->confirmed());
    EXPECT_TRUE(d->withPassword());

    // Without scaling, Enter in the second password field is OK at once.
    auto e = dialog();
    e->txtName->setEditText("春游");
    e->choosePassword(true);
    e->TxtA->setText("pw");
    e->TxtB->setText("pw");
    e->ChkSize->setChecked(false);
    // With scaling off, the size box is skipped and the second password field confirms.
    QTest::keyClick(e->TxtB, Qt::Key_Return);
    EXPECT_TRUE(e->confirmed());
}

TEST_F(MakeDialog, TheSizeBoxTakesOnlyDigitsAndKeepsTheEditingKeys) {
    auto d = dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QLineEdit& box = *d->TxtSX_max;
    // Each case starts from "500" with focus and the cursor at the end, no selection, before its
    // keys are sent.
    for (const DigitBoxCase& c : digitBoxCases()) {
        SCOPED_TRACE(c.what);
        box.setText(QStringLiteral("500"));
        box.setFocus();
        box.end(false);
        c.keys(box);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.expected));
    }
}

TEST_F(MakeDialog, PasswordFieldsShowOnlyForAPasswordAlbum) {
    auto d = dialog();
    // A new dialog defaults to no password. The password widgets are hidden, and a label states
    // that choice instead.
    EXPECT_TRUE(d->Option1->isChecked());
    EXPECT_TRUE(d->TxtA->isHidden());
    EXPECT_TRUE(d->Label1->isHidden());
    EXPECT_FALSE(d->lblHasPsd->isHidden());
    EXPECT_EQ(d->lblHasPsd->text(), "您选择了制作相册时无密码。");
    d->Option2->click();
    EXPECT_FALSE(d->TxtA->isHidden());
    EXPECT_FALSE(d->TxtB->isHidden());
    EXPECT_FALSE(d->Label3->isHidden());
    EXPECT_TRUE(d->lblHasPsd->isHidden());
    // Both password fields mask their input.
    EXPECT_EQ(d->TxtA->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->TxtB->echoMode(), QLineEdit::Password);
}

TEST_F(MakeDialog, AnOpenedPasswordAlbumIsOfferedWithItsPasswordFromTheKeyringOnly) {
    const QString folder = documents_.filePath("相册");
    QDir().mkpath(folder);
    writeAll(folder + "/a.jpg", patternBytes(100, 1));
    // make returns each album's path and the key makeAlbum gave back. Only the second album's key
    // is remembered in the keyring.
    const auto make = [&](const QString& name, const QString& password) {
        const QString path = folder + "/" + name;
        return std::make_pair(path, makeAlbum(path, {{folder + "/a.jpg", "a.jpg", ""}}, password));
    };
    auto [plain, none] = make("家人.alb", "");
    auto [locked, key] = make("秘密花园.alb", "芝麻");
    auto [unknown, other] = make("别人的.alb", "不知道");
    context_->keyring().remember(locked, std::move(key), album::SecureBytes::fromText("芝麻"));

    ui::MakeDialogSetup setup;
    setup.openedAlbums = {plain, locked, unknown};
    setup.currentOpenedAlbum = 1;
    auto d = dialog(setup);
    // Opened albums are offered by file name without ".alb".
    ASSERT_EQ(d->txtName->count(), 3);
    EXPECT_EQ(d->txtName->itemText(0), "家人");
    EXPECT_EQ(d->txtName->itemText(1), "秘密花园");
    EXPECT_EQ(d->txtName->currentText(), "秘密花园");
    EXPECT_TRUE(d->Option2->isChecked());
    // The password is filled in only for the album whose key and password the keyring holds.
    EXPECT_EQ(d->TxtA->text(), "芝麻");
    EXPECT_EQ(d->TxtB->text(), "芝麻");

    setup.currentOpenedAlbum = 0;
    auto e = dialog(setup);
    EXPECT_EQ(e->txtName->currentText(), "家人");
    EXPECT_TRUE(e->Option1->isChecked());
    EXPECT_TRUE(e->TxtA->text().isEmpty());

    // A password album this run never unlocked: the choice is kept, the password is not known.
    setup.currentOpenedAlbum = 2;
    auto f = dialog(setup);
    EXPECT_TRUE(f->Option2->isChecked());
    EXPECT_TRUE(f->TxtA->text().isEmpty());

    // With no opened albums, the name box starts empty and no password is chosen.
    auto g = dialog({});
    EXPECT_TRUE(g->txtName->currentText().isEmpty());
    EXPECT_TRUE(g->Option1->isChecked());
}

TEST_F(MakeDialog, HelpFoldsOutAndEverythingUnderItFollows) {
    ui::MakeDialogSetup setup;
    setup.screenPixels = {1920, 1080};
    auto d = dialog(setup);
    // The screen size from the setup appears in the label.
    EXPECT_EQ(d->lblSrc->text(), "(您的电脑屏幕尺寸为：1920像素 x 1080像素)");
    EXPECT_EQ(d->PicTZ1->toolTip(), "为毛要调整？点开看看！");
    EXPECT_TRUE(d->lblTZ1->isHidden());
    const int foldedHeight = d->height();
    // Positions are compared in twips relative to the top of ChkSize, so one check covers both the
    // folded and the unfolded layout.
    const auto check = [&](int top) {
        EXPECT_EQ(twips(d->ChkSize).y(), top);
        EXPECT_EQ(twips(d->TxtSX_max).y(), top - 45); // 50 twips, to the nearest pixel
        EXPECT_EQ(twips(d->lblSrc).y(), top + 255);
        EXPECT_EQ(twips(d->Command2).y(), top + 720);
        EXPECT_EQ(twips(d->Command1).y(), twips(d->Command2).y());
        EXPECT_EQ(twips(d->PicTZ1).y(), twips(d->TxtSX_max).y());
    };
    check(3720);
    d->PicTZ1->click();
    EXPECT_TRUE(d->helpShown());
    EXPECT_FALSE(d->lblTZ1->isHidden());
    EXPECT_FALSE(d->lblTZ2->isHidden());
    EXPECT_EQ(d->PicTZ1->toolTip(), "收起");
    // Unfolding adds 6840 − 5535 = 1305 twips of height, and everything below the help moves by
    // the same amount: 3720 + 1305 = 5025.
    EXPECT_EQ(d->height() - foldedHeight, ui::twipsToPixels(6840 - 5535));
    check(5025);
    d->PicTZ1->click();
    EXPECT_EQ(d->PicTZ1->toolTip(), "展开");
    EXPECT_TRUE(d->lblTZ2->isHidden());
    // Folding again restores the exact earlier height and positions.
    EXPECT_EQ(d->height(), foldedHeight);
    check(3720);
}

// Every field of the dialog is named for a screen reader by what it asks, never by its content.
TEST_F(MakeDialog, EveryFieldIsNamedByWhatItAsks) {
    ui::MakeDialogSetup setup;
    setup.openedAlbums = {documents_.filePath(QStringLiteral("夏天.alb"))};
    const auto made = dialog(setup);
    // The password field holds text, yet its accessible name must still be the label's question,
    // not that text.
    made->TxtA->setText(QStringLiteral("秘密"));
    const struct {
        QWidget* field;
        const char* name;
    } fields[] = {
        {made->txtName, "给相册取个名字"}, {made->TxtA, "添加密码保护"},
        {made->TxtB, "再输入一次密码"},    {made->txtAlbPos, "相册保存的文件夹"},
        {made->ChkSize, "调整照片尺寸"},   {made->TxtSX_max, "照片宽与高的最大尺寸（像素）"},
    };
    for (const auto& f : fields) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(f.field);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), QString::fromUtf8(f.name)) << f.name;
    }
    // Every other control that takes the focus has a name of its own too.
    for (QWidget* widget : made->findChildren<QWidget*>()) {
        // Unfocusable widgets and those hidden within the dialog are skipped. The check covers
        // only controls a keyboard user can reach.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(made.get()))
            continue;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
            << widget->objectName().toStdString() << " " << widget->metaObject()->className();
    }
}

} // namespace
} // namespace lyalbum::test
