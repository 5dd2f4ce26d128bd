// The window's commands by keyboard, pressed on the real window: each key does what a click on its
// toolbar command does, and none fires while a text field has the focus.
#include "MainWindowFixture.h"

#include "ui/common/ClickableLabel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/WindowKeys.h"

#include "QtPrinters.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Closes whatever modal window opens next (the help window), remembering its class.
void closeNextModal(QString& name) {
    QTimer::singleShot(0, [&name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            name = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
}

// A key pressed in the window, as the user does once the window is in front again (a closed
// dialog or menu leaves no window active under a virtual display).
void press(QWidget& window, QKeyCombination key) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key.key(), key.keyboardModifiers());
}

} // namespace

TEST_F(MainWindowTest, EachCommandKeyDoesWhatItsToolbarCommandDoes) {
    ui::FrmMain& window = start();
    prompts_.setStrict(false); // dialogs cancelled, questions answered No
    const struct {
        const char* name;
        QKeyCombination key;
        int zone;
    } cases[] = {
        {"Ctrl+O", Qt::CTRL | Qt::Key_O, ui::ZoneOpenAlbum},
        {"Ctrl+N", Qt::CTRL | Qt::Key_N, ui::ZoneAddFiles},
        {"Insert", QKeyCombination(Qt::Key_Insert), ui::ZoneAddFiles},
        {"Ctrl+S", Qt::CTRL | Qt::Key_S, ui::ZoneMakeAlbum},
        {"Ctrl+E", Qt::CTRL | Qt::Key_E, ui::ZoneExtractAll},
        {"Ctrl+Shift+E", Qt::CTRL | Qt::SHIFT | Qt::Key_E, ui::ZoneExtractSelected},
        {"F5", QKeyCombination(Qt::Key_F5), ui::ZoneSlideshow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_.clear();
        window.pressToolbarZone(c.zone);
        const std::vector<FakePrompts::Entry> clicked = prompts_.entries();
        ASSERT_FALSE(clicked.empty()) << "the click asks or says something to compare with";
        prompts_.clear();
        press(window, c.key);
        EXPECT_EQ(prompts_.entries(), clicked);
    }

    // F1: the help window, as the toolbar's "?".
    QString opened;
    closeNextModal(opened);
    press(window, QKeyCombination(Qt::Key_F1));
    EXPECT_EQ(opened, u"lyalbum::ui::FrmAbout");

    // F10 and the Menu key: the main menu, otherwise only in the notification area.
    for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Menu}) {
        press(window, QKeyCombination(key));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.mainMenu().m_Main->isVisible(); }, 2000));
        window.mainMenu().m_Main->hide();
    }
    // Alt alone opens it too; Alt with another key between does not.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyPress(&window, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    QTest::qWait(50);
    EXPECT_FALSE(window.mainMenu().m_Main->isVisible());
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.mainMenu().m_Main->isVisible(); }, 2000));
    window.mainMenu().m_Main->hide();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Ctrl+Q: the exit question; No keeps the window.
    prompts_.clear();
    press(window, Qt::CTRL | Qt::Key_Q);
    ASSERT_EQ(prompts_.entries().size(), 1u);
    EXPECT_EQ(prompts_.entries()[0].text, u"结束这一段 Happy Time？");
    EXPECT_TRUE(window.isVisible());

    // Delete takes the selected row out, wherever the focus is in the window.
    const QString file = documents_.filePath(QStringLiteral("合同.doc"));
    QFile(file).open(QIODevice::WriteOnly);
    window.load({file});
    auto* list = control<QListWidget>(window, "List_LST");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    press(window, QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(list->count(), 0);
}

TEST_F(MainWindowTest, CommandKeysAreTypingWhileATextFieldHasTheFocus) {
    ui::FrmMain& window = start();
    prompts_.setStrict(false);
    QWidget* notes = nullptr;
    for (QWidget* candidate : window.findChildren<QWidget*>()) {
        if (ui::focusEditsText(candidate) && candidate->isVisible()) {
            notes = candidate;
            break;
        }
    }
    ASSERT_NE(notes, nullptr) << "the notes box";
    notes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == notes; }, 2000));
    QTest::keyClick(notes, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(prompts_.entries().empty());
    EXPECT_FALSE(window.mainMenu().m_Main->isVisible());
}

// Every label of the window that acts on a click is a button with a name a screen reader speaks;
// the picture buttons and the notes box are named too.
TEST_F(MainWindowTest, EveryClickableLabelIsANamedButtonForScreenReaders) {
    ui::FrmMain& window = start();
    int seen = 0;
    for (ui::ClickableLabel* label : window.findChildren<ui::ClickableLabel*>()) {
        if (!label->isVisibleTo(&window))
            continue;
        ++seen;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::Button) << label->objectName().toStdString();
        EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty()) << label->objectName().toStdString();
    }
    EXPECT_GT(seen, 5);

    // The layout buttons are pictures and the notes box has no caption: both are named.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window))
            continue;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
            << button->objectName().toStdString();
    }
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(control<QWidget>(window, "TxtMemo"))->text(QAccessible::Name),
        u"备注");
}

// The toolbar and the window-button strip are pictures: to a screen reader each is a tool bar of
// buttons named by their tooltips, whose press does what a click does.
TEST_F(MainWindowTest, ToolbarZonesAreNamedButtonsWithAPressAction) {
    ui::FrmMain& window = start();
    QAccessibleInterface* toolbar =
        QAccessible::queryAccessibleInterface(control<QWidget>(window, "PicBack"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->role(), QAccessible::ToolBar);
    ASSERT_EQ(toolbar->childCount(), 9);
    QStringList names;
    for (int i = 0; i < toolbar->childCount(); ++i) {
        QAccessibleInterface* zone = toolbar->child(i);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->role(), QAccessible::Button);
        EXPECT_EQ(zone->parent(), toolbar);
        EXPECT_EQ(toolbar->indexOfChild(zone), i);
        EXPECT_EQ(toolbar->childAt(zone->rect().center().x(), zone->rect().center().y()), zone);
        names << zone->text(QAccessible::Name);
        ASSERT_NE(zone->actionInterface(), nullptr);
    }
    EXPECT_FALSE(names.contains(QString())) << names.join(u'|').toStdString();
    EXPECT_EQ(names.removeDuplicates(), 0);

    // The first zone adds files: its press opens the file dialog, as a click does.
    prompts_.chooseFilesNext({});
    toolbar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.entries().empty(); }, 2000));
    EXPECT_EQ(prompts_.entries().back().kind, FakePrompts::Kind::OpenFiles);

    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(control<QWidget>(window, "PicMM"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->childCount(), 3);
    EXPECT_EQ(strip->child(0)->text(QAccessible::Name), u"最小化窗口");
    EXPECT_EQ(strip->child(1)->text(QAccessible::Name), u"切换窗口类型");
    EXPECT_EQ(strip->child(2)->text(QAccessible::Name), u"退出!");
    strip->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized() || !window.isVisible(); }, 2000));
}
