// The prompts seam: the real message boxes as the user sees them, the dialog filters, and the
// scripted fake the window tests rely on.

#include "ui/common/Prompts.h"

#include "FakePrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace lyalbum::ui {
namespace {

using test::FakePrompts;

// The parts of a shown QMessageBox that the tests compare once the box has closed. defaultButton
// stays NoButton when the box has no default button, so a check against Yes cannot pass by
// accident.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Fixture for the tests that show real boxes. It holds one QtPrompts made without an owner window.
class QtPromptsTest : public ::testing::Test {
protected:
    // Shows a box through fn, closing it with press, and returns what the user saw.
    template <class Fn> SeenBox show(Fn fn, std::function<void(QMessageBox&)> press) {
        // The timer lambda captures seen by reference. This works only because fn runs the box's
        // modal loop, which fires the timer before fn returns, so seen is filled while this frame
        // is still alive.
        SeenBox seen;
        // The zero-delay single shot is queued before fn is called, so it runs inside the box's
        // own modal loop once the box is the active modal widget. Queued after fn, it could not
        // run until the box had already closed.
        QTimer::singleShot(0, qApp, [&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is the active modal widget when the timer fires, a failure is
            // recorded and nothing is pressed, instead of dereferencing a null box.
            if (!box) {
                ADD_FAILURE() << "no message box";
                return;
            }
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.buttons = box->standardButtons();
            // defaultButton() gives the push button itself; standardButton maps it back to the
            // enum, so it can be compared with QMessageBox::Yes.
            if (auto* def = box->defaultButton())
                seen.defaultButton = box->standardButton(def);
            // press has to close the box, by a click or by reject, or fn's modal loop never ends.
            press(*box);
        });
        // fn returns only when the box has closed, and by then the lambda has filled seen.
        fn();
        return seen;
    }
    QtPrompts prompts;
};

// button(Ok) gives null when the box has no Ok button. Every message box is expected to show Ok
// alone, as the check on buttons below requires.
void pressOk(QMessageBox& box) {
    box.button(QMessageBox::Ok)->click();
}

// Each PromptIcon has its own QMessageBox icon. Exclamation is shown as Warning.
TEST_F(QtPromptsTest, MessagesShowTheirIconTextAndTitle) {
    const struct {
        PromptIcon icon;
        QMessageBox::Icon shown;
    } cases[] = {{PromptIcon::Information, QMessageBox::Information},
                 {PromptIcon::Exclamation, QMessageBox::Warning},
                 {PromptIcon::Critical, QMessageBox::Critical}};
    for (const auto& c : cases) {
        const SeenBox seen = show([&] { prompts.message(c.icon, "还没有任何照片", "嘿嘿"); }, pressOk);
        EXPECT_EQ(seen.icon, c.shown);
        EXPECT_EQ(seen.text, "还没有任何照片");
        EXPECT_EQ(seen.title, "嘿嘿");
        EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    }
    // No title: the program's name. A "<" in the text stays text.
    const SeenBox plain =
        show([&] { prompts.message(PromptIcon::Information, "<<a.jpg>> 已抽出"); }, pressOk);
    // An empty title is replaced by the program's name, the same value promptTitle({}) gives in
    // FileDialogFilters.
    EXPECT_EQ(plain.title, "岚影音乐电子相册");
    // The angle brackets of the text come back unchanged.
    EXPECT_EQ(plain.text, "<<a.jpg>> 已抽出");
}

// QtPrompts is made with the window as its owner. While an application-modal dialog is shown, the
// box's parent must be that dialog rather than the window.
TEST_F(QtPromptsTest, AMessageAskedByAModalDialogIsOwnedByIt) {
    QWidget window;
    window.show();
    QtPrompts owned(&window);
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QWidget* owner = nullptr;
    // Same pattern as show(), written inline because this test needs the box's parentWidget, which
    // SeenBox does not record.
    QTimer::singleShot(0, qApp, [&owner] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    owned.message(PromptIcon::Exclamation, "请输入新名称");
    EXPECT_EQ(owner, &dialog);
    // Hiding the dialog ends its modality, so the next message must fall back to the window that
    // owns the prompts.
    dialog.hide();
    // Without a dialog the window owns it.
    QTimer::singleShot(0, qApp, [&owner] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Here a missing box leaves owner null, and the comparison with &window below reports it.
        owner = box ? box->parentWidget() : nullptr;
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    owned.message(PromptIcon::Information, "完成");
    EXPECT_EQ(owner, &window);
}

// messageBoxWidthForTitle must exceed the title's bold advance by more than four line heights, and
// the box actually shown must be at least that wide. Both a short ASCII title and a long CJK title
// are tried. For example, an advance of 300 px and a height of 20 px need more than 380 px.
TEST_F(QtPromptsTest, ABoxIsWideEnoughForItsTitleInATitleBar) {
    for (const QString& title : {QStringLiteral("<<lyalbum>>请您确认"),
                                QStringLiteral("电子相册密码、照片(音乐)名称、文字说明更改")}) {
        SCOPED_TRACE(title.toStdString());
        int width = 0;
        QTimer::singleShot(0, qApp, [&width] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box leaves width at 0, and the EXPECT_GE below fails for it.
            if (!box)
                return;
            width = box->width();
            // reject answers the question with No; only the width matters here.
            box->reject();
        });
        prompts.question("结束这一段 Happy Time？", title);
        // The title set bold, beside the bar's icon and three buttons.
        QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GT(messageBoxWidthForTitle(title), metrics.horizontalAdvance(title) + 4 * metrics.height());
        EXPECT_GE(width, messageBoxWidthForTitle(title));
    }
}

// question shows a Question box with Yes and No, with Yes as the default, and returns true only
// when Yes is clicked.
TEST_F(QtPromptsTest, QuestionsAskYesOrNo) {
    bool answer = false;
    const SeenBox seen = show([&] { answer = prompts.question("确实要清空所有的照片(音乐)吗？", "请确认"); },
                              [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(answer);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.title, "请确认");
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);

    show([&] { answer = prompts.question("结束这一段 Happy Time？"); },
         [](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_FALSE(answer);
    // Closing the box (Escape) is No.
    answer = true;
    show([&] { answer = prompts.question("结束这一段 Happy Time？"); },
         [](QMessageBox& box) { box.reject(); });
    EXPECT_FALSE(answer);
}

// With native dialogs off, the dialog is a QFileDialog widget whose type combo and model can be
// found. The attribute stays set for the rest of the process.
TEST_F(QtPromptsTest, TheOpenDialogListsEveryFilterAndOpensWithTheChosenOne) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FileDialogRequest request;
    request.title = "选照片";
    // The third filter has no name. The second filter holds two patterns separated by a semicolon,
    // and they must reach the model as two name filters.
    request.filters = {
        {"所有文件(*.*)", "*"}, {"图片", "*.jpg;*.png"}, {"", "*.mp3"}, {"岚影mp3清单(*.lylst)", "*.lylst"}};
    // A zero-based index into filters: 1 is the second filter, which the combo must show as
    // current.
    request.selectedFilter = 1;
    request.multiple = true;
    QStringList shown;
    QString selected;
    QStringList listedPatterns;
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        // What the user reads in the list of file types, and the patterns the files are listed by.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            shown << types->itemText(i);
        selected = types ? types->currentText() : QString();
        if (auto* files = dialog->findChild<QFileSystemModel*>())
            listedPatterns = files->nameFilters();
        // Rejecting is a cancel, so openFiles returns an empty list.
        dialog->reject();
    });
    EXPECT_EQ(prompts.openFiles(request), QStringList());
    // The list shows each name without its pattern part, and the nameless filter as its bare
    // pattern.
    EXPECT_EQ(shown, QStringList({"所有文件(*.*)", "图片", "*.mp3", "岚影mp3清单(*.lylst)"}));
    EXPECT_EQ(selected, "图片");
    EXPECT_EQ(listedPatterns, QStringList({"*.jpg", "*.png"}));
}

// fileDialogFilter turns a name and a semicolon-separated pattern into Qt's "name (p1 p2)" form,
// trimming blanks around each pattern. A missing name becomes the pattern itself, and an empty
// pattern gives an empty string whatever the name.
TEST(PromptsTextTest, FileDialogFilters) {
    const struct {
        QString name;
        QString pattern;
        QString expected;
    } cases[] = {
        {"岚影相册文件", "*.alb", "岚影相册文件 (*.alb)"},
        {"图片", "*.jpg;*.bmp", "图片 (*.jpg *.bmp)"},
        {"图片", " *.jpg ; *.bmp ", "图片 (*.jpg *.bmp)"},
        {"", "*.mp3", "*.mp3 (*.mp3)"},
        {"所有文件", "", ""},
    };
    // One request collects every case in order, so the list check below runs on the same five
    // filters.
    FileDialogRequest request;
    QStringList expected;
    for (const auto& c : cases) {
        EXPECT_EQ(fileDialogFilter({c.name, c.pattern}), c.expected) << c.pattern.toStdString();
        request.filters.append({c.name, c.pattern});
        // Empty results stay out of the expected list, as a filter with no pattern is dropped.
        if (!c.expected.isEmpty())
            expected.append(c.expected);
    }
    // A request lists its filters in order, those of no pattern left out, and opens with the one it names.
    EXPECT_EQ(fileDialogFilters(request), expected);
    // Index 1 of the request's five filters is the second case, with pattern "*.jpg;*.bmp".
    request.selectedFilter = 1;
    EXPECT_EQ(selectedFileDialogFilter(request), "图片 (*.jpg *.bmp)");
    // An index past the five filters gives an empty string.
    request.selectedFilter = 9;
    EXPECT_EQ(selectedFileDialogFilter(request), "");
    EXPECT_EQ(promptTitle({}), "岚影音乐电子相册");
    EXPECT_EQ(promptTitle("嘿嘿"), "嘿嘿");
}

// The fake answers each kind of prompt from its own queue, filled in advance and used first in,
// first out, and records every call as an Entry in the order the calls came.
TEST(FakePromptsTest, RecordsEverythingInOrderAndAnswersFromItsQueues) {
    FakePrompts fake;
    Prompts& prompts = fake;
    fake.answerNext(true);
    fake.answerNext(false);
    fake.chooseFilesNext({"/a.jpg", "/b.mp3"});
    // cancelNextFiles queues an empty answer, as a cancelled dialog gives; the second openFiles
    // takes it.
    fake.cancelNextFiles();
    fake.saveFileNext("/out.alb");
    fake.chooseFolderNext("/target");
    fake.chooseColorNext(QColor(1, 2, 3));

    prompts.message(PromptIcon::Exclamation, "还没有任何照片", "嘿嘿");
    EXPECT_TRUE(prompts.question("确实要清空所有的照片(音乐)吗？", "请确认"));
    EXPECT_FALSE(prompts.question("结束这一段 Happy Time？"));
    FileDialogRequest open;
    open.title = "选照片";
    open.filters = {{"", "*.jpg"}};
    EXPECT_EQ(prompts.openFiles(open), QStringList({"/a.jpg", "/b.mp3"}));
    EXPECT_EQ(prompts.openFiles(open), QStringList());
    // A request with no title records empty strings in its entry.
    EXPECT_EQ(prompts.saveFile(FileDialogRequest{}), "/out.alb");
    EXPECT_EQ(prompts.chooseFolder("选文件夹", "/start"), "/target");
    EXPECT_EQ(prompts.chooseColor(Qt::red, "颜色"), QColor(1, 2, 3));
    prompts.message(PromptIcon::Information, "完成");

    using K = FakePrompts::Kind;
    // For messages and questions an Entry holds the text and then the title, with "" when no title
    // is given. For dialogs it holds the title twice.
    const std::vector<FakePrompts::Entry> expected{
        {K::Exclamation, "还没有任何照片", "嘿嘿"},
        {K::Question, "确实要清空所有的照片(音乐)吗？", "请确认"},
        {K::Question, "结束这一段 Happy Time？", ""},
        {K::OpenFiles, "选照片", "选照片"},
        {K::OpenFiles, "选照片", "选照片"},
        {K::SaveFile, "", ""},
        {K::Folder, "选文件夹", "选文件夹"},
        {K::Color, "颜色", "颜色"},
        {K::Information, "完成", ""},
    };
    EXPECT_EQ(fake.entries(), expected);
    // messages() holds only the two message calls, not the questions.
    EXPECT_EQ(fake.messages().size(), 2u);
    // Three requests: the two openFiles and the one saveFile.
    ASSERT_EQ(fake.fileRequests().size(), 3u);
    EXPECT_EQ(fake.fileRequests()[0].filters, (QList<FileFilter>{{"", "*.jpg"}}));
    EXPECT_EQ(fake.folderStarts(), QStringList({"/start"}));
    ASSERT_EQ(fake.colorInitials().size(), 1u);
    EXPECT_EQ(fake.colorInitials()[0], QColor(Qt::red));
}

// The fake is strict by default: an unscripted question or dialog records a nonfatal failure with
// these words and answers No or empty. EXPECT_NONFATAL_FAILURE cannot refer to local variables
// outside its block, so each fake is built inside it.
TEST(FakePromptsTest, AnUnscriptedQuestionFailsTheTestAndAnswersNo) {
    EXPECT_NONFATAL_FAILURE(
        {
            FakePrompts fake;
            EXPECT_FALSE(fake.question("结束这一段 Happy Time？"));
        },
        "unscripted question");
    EXPECT_NONFATAL_FAILURE(
        {
            FakePrompts fake;
            EXPECT_TRUE(fake.chooseFolder("选文件夹").isEmpty());
        },
        "unscripted folder dialog");
    // Lenient: No and cancel, silently.
    FakePrompts lenient;
    // setStrict(false) drops the failures but keeps the No and the empty answers.
    lenient.setStrict(false);
    EXPECT_FALSE(lenient.question("?"));
    EXPECT_TRUE(lenient.openFiles({}).isEmpty());
}

// Nothing in the block asks a question, so the answer is still queued when the fake is destroyed
// at the block's end, and that is where the failure is reported.
TEST(FakePromptsTest, AnAnswerNobodyAskedForFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            FakePrompts fake;
            fake.answerNext(true);
        },
        "never asked for");
}

} // namespace
} // namespace lyalbum::ui
