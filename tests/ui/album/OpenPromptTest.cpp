// The password prompt FrmPsd on its own: its face, its title bar, its tries, and the album name it
// shows.
#include "FakeDesktop.h"
#include "FakePrompts.h"

#include "PromptTyping.h"
#include "core/album/SecureBytes.h"
#include "core/shell/Folders.h"
#include "ui/album/FrmPsd.h"

#include "ui/album/OpenFolders.h"
#include "ui/common/ClickableLabel.h"
#include <QAccessible>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace lyalbum::test {
namespace {

// Each case pairs a path with the name the prompt shows: the extension is dropped whatever its
// case, ".alb" is appended, and dots inside the stem stay. A stem of up to twenty characters is
// kept whole, and a longer one is cut to twenty followed by "...". For example, the 26-letter
// alphabet stem becomes "abcdefghijklmnopqrst" plus "....alb".
TEST(AlbumDisplayName, FileNameWithoutExtensionCutAtTwentyCharacters) {
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {QStringLiteral("/相册/旅行.alb"), QStringLiteral("旅行.alb")},
        {QStringLiteral("/相册/旅行.ALB"), QStringLiteral("旅行.alb")},
        {QStringLiteral("/a.b/2012.夏.海边.alb"), QStringLiteral("2012.夏.海边.alb")},
        {QStringLiteral("/相册/没有扩展名"), QStringLiteral("没有扩展名.alb")},
        {QStringLiteral("/x/一二三四五六七八九十一二三四五六七八九十.alb"),
         QStringLiteral("一二三四五六七八九十一二三四五六七八九十.alb")},
        {QStringLiteral("/x/一二三四五六七八九十一二三四五六七八九十一.alb"),
         QStringLiteral("一二三四五六七八九十一二三四五六七八九十....alb")},
        {QStringLiteral("/x/abcdefghijklmnopqrstuvwxyz.alb"), QStringLiteral("abcdefghijklmnopqrst....alb")},
        // A character outside the basic plane is never cut in half.
        {QStringLiteral("/x/abcdefghijklmnopqrs😀z.alb"), QStringLiteral("abcdefghijklmnopqrs....alb")},
    };
    // In the emoji case the emoji is two UTF-16 units and would be cut through at twenty, so the
    // stem keeps only the nineteen letters before it; the path is streamed so a failing case names
    // itself.
    for (const auto& c : cases)
        EXPECT_EQ(ui::albumDisplayName(c.path), c.shown) << c.path.toStdString();
}

class PasswordPrompt : public ::testing::Test {
protected:
    // The documents folder is built from the temporary directory's path, so each test starts with
    // an empty folder of its own.
    PasswordPrompt() : folders_(shell::Folders::forDocuments(dir_.path())) {}

    // Builds a prompt whose checker decides each submitted password, sharing the fixture's
    // scripted prompts, folders and desktop.
    std::unique_ptr<ui::FrmPsd> prompt(ui::FrmPsd::Checker check,
                                       const QString& name = QStringLiteral("旅行.alb")) {
        return std::make_unique<ui::FrmPsd>(name, std::move(check), script_, folders_, desktop_);
    }

    // Declared before folders_ because members are built in declaration order, so the directory
    // exists when folders_ reads its path.
    QTemporaryDir dir_;
    shell::Folders folders_;
    FakePrompts script_;
    FakeDesktop desktop_;
};

TEST_F(PasswordPrompt, ItsFaceAndItsTitleBarMovesTheWindow) {
    auto psd = prompt([](const album::SecureBytes&) { return ui::PasswordCheck::Wrong; });
    psd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(psd.get()));
    EXPECT_EQ(psd->size(), QSize(266, 125));
    EXPECT_TRUE(psd->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(psd->Label1->text(), QStringLiteral("此相册已加锁，请输入密码："));
    // The field's accessible name is Label1's text without its trailing colon.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(psd->Text1)->text(QAccessible::Name),
              QStringLiteral("此相册已加锁，请输入密码"));
    EXPECT_EQ(psd->Label3->text(), QStringLiteral("岚影音乐电子相册"));
    EXPECT_TRUE(psd->Label3->font().bold());
    EXPECT_EQ(psd->lblXC->text(), QStringLiteral("旅行.alb"));
    EXPECT_TRUE(psd->lblXC->font().underline());
    EXPECT_EQ(psd->PicClose->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(psd->Command1->text(), QStringLiteral("确定(&C)"));
    EXPECT_EQ(psd->Command1->toolTip(), QStringLiteral("确定"));
    EXPECT_EQ(psd->Text1->echoMode(), QLineEdit::Password);
    // The style is asked which character masks the password, so the test checks the asterisk as
    // drawn rather than only the echo mode.
    EXPECT_EQ(psd->Text1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, psd->Text1),
              u'*');
    EXPECT_EQ(psd->Label2->cursor().shape(), Qt::PointingHandCursor);
    // Every control lies inside the window.
    for (QWidget* control : std::initializer_list<QWidget*>{psd->Label1, psd->lblXC, psd->Text1,
                                                            psd->Command1, psd->Label2, psd->PicClose})
        EXPECT_TRUE(psd->rect().contains(QRect(control->mapTo(psd.get(), QPoint(0, 0)), control->size())));

    // The longest name a prompt shows fits its line.
    const QString longest = ui::albumDisplayName(QString(30, u'长') + QStringLiteral(".alb"));
    // The longest shown name: thirty characters cut to twenty, then "....alb".
    auto wide = prompt([](const album::SecureBytes&) { return ui::PasswordCheck::Wrong; }, longest);
    EXPECT_EQ(wide->lblXC->text(), longest);
    EXPECT_LE(QFontMetrics(wide->lblXC->font()).horizontalAdvance(longest), wide->lblXC->width());

    const QPoint before = psd->pos();
    // Dragging the title picture from (60, 10) to (90, 25) must move the window by the same (30,
    // 15).
    QTest::mousePress(psd->PicBT, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(psd->PicBT, QPoint(90, 25));
    QTest::mouseRelease(psd->PicBT, Qt::LeftButton, {}, QPoint(90, 25));
    EXPECT_EQ(psd->pos(), before + QPoint(30, 15));
}

TEST_F(PasswordPrompt, TriesUntilAcceptedAndARefusedAlbumEndsThePrompt) {
    QStringList tried;
    // The checker records each try; "坏" is refused, "对" is accepted, and anything else is wrong.
    auto psd = prompt([&](const album::SecureBytes& password) {
        tried.append(password.toText());
        if (password.toText() == u"坏")
            return ui::PasswordCheck::Refused;
        return password.toText() == u"对" ? ui::PasswordCheck::Accepted : ui::PasswordCheck::Wrong;
    });
    int closes = 0;
    // Counts close-handler calls and allows the close, so a nonzero count would mean acceptance
    // went through the close path.
    psd->setCloseHandler([&] {
        ++closes;
        return true;
    });
    // exec blocks in its own event loop, so the typing is queued to run once that loop starts;
    // waitForCheck holds each round until its answer arrives.
    QTimer::singleShot(0, psd.get(), [&] {
        for (const QString& text : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("对")}) {
            typeText(psd->Text1, text);
            psd->Command1->click();
            psd->waitForCheck();
        }
    });
    EXPECT_EQ(psd->exec(), QDialog::Accepted);
    EXPECT_EQ(tried, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("对")}));
    // Two messages for the two wrong tries "a" and "b"; the accepted try adds none.
    EXPECT_EQ(script_.messages().size(), 2u);
    EXPECT_TRUE(psd->Text1->text().isEmpty());
    EXPECT_EQ(closes, 0);

    auto refused = prompt([](const album::SecureBytes&) { return ui::PasswordCheck::Refused; });
    QTimer::singleShot(0, refused.get(), [&] {
        typeText(refused->Text1, QStringLiteral("坏"));
        QTest::keyClick(refused->Text1, Qt::Key_Enter);
    });
    // Enter submits like the button does, and a refused password ends exec with FrmPsd::Refused
    // rather than Accepted.
    EXPECT_EQ(refused->exec(), ui::FrmPsd::Refused);

    // A close handler that says no keeps the prompt.
    auto kept = prompt([](const album::SecureBytes&) { return ui::PasswordCheck::Wrong; });
    // Escape asks the close handler, and its false answer must leave the prompt shown.
    kept->setCloseHandler([] { return false; });
    kept->show();
    QTest::keyClick(kept->Text1, Qt::Key_Escape);
    EXPECT_TRUE(kept->isVisible());
}

} // namespace
} // namespace lyalbum::test
