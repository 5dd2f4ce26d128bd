// The window's and the dialogs' texts are shown whole at every screen scale, and with the fonts made
// larger while the scale stays 1 (tests/xvfb/larger-fonts.sh): no caption is cut by its place.
#include "ui/mainwindow/MainWindowFixture.h"

#include "ui/album/FrmChgName.h"
#include "ui/album/FrmPsdAdd.h"
#include "ui/common/NotesBox.h"
#include "ui/common/ThumbLabel.h"
#include "ui/mainwindow/FrmAbout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Every caption (label or button) shown in dialog whose text needs more room than it has.
QStringList cutTexts(QWidget& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList cut;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // A thumb keeps its old caption ("|") but shows a picture.
        if (!widget->isVisibleTo(&dialog) || qobject_cast<ui::ThumbLabel*>(widget))
            continue;
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        if (text.isEmpty() || text.startsWith(u'<'))
            continue;
        // A push button's hint asks for the style's least width; what counts is its words.
        const QFontMetrics metrics = widget->fontMetrics();
        const QSize needed =
            qobject_cast<QPushButton*>(widget)
                ? QSize(metrics.horizontalAdvance(QString(text).remove(u'&')) + 6, metrics.height())
                : widget->sizeHint();
        if (needed.width() > widget->width() + 1 || needed.height() > widget->height() + 2)
            cut << QStringLiteral("%1 \"%2\" needs %3×%4, has %5×%6")
                       .arg(widget->objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(widget->width())
                       .arg(widget->height());
    }
    return cut;
}

} // namespace

TEST_F(MainWindowTest, DialogsShowTheirTextsWhole) {
    ui::keepDefaultFontToTheLayouts(); // as the program does at its start
    ui::MakeDialogSetup make;
    make.tipLine = QStringLiteral("★共12个文件，勾选的12个将被装入电子相册。");
    make.maxSizeText = QStringLiteral("800");
    make.screenPixels = QSize(1920, 1080);
    ui::FrmPsdAdd makeDialog(make, *context_, prompts_, desktop_);
    makeDialog.activate();
    EXPECT_EQ(cutTexts(makeDialog).join(u'\n').toStdString(), "") << "make dialog";

    ui::ChgNameSetup names;
    names.number = 3;
    names.name = QStringLiteral("海边的日落.jpg");
    ui::FrmChgName namesDialog(names, prompts_);
    namesDialog.activate();
    EXPECT_EQ(cutTexts(namesDialog).join(u'\n').toStdString(), "") << "names dialog";

    ui::FrmAbout about(context_->folders(), prompts_, desktop_);
    EXPECT_EQ(cutTexts(about).join(u'\n').toStdString(), "") << "about window";

    ui::FrmMemo memo(QStringLiteral("第一行/第二行"), prompts_);
    EXPECT_EQ(cutTexts(memo).join(u'\n').toStdString(), "") << "notes editor";
}

TEST_F(MainWindowTest, TheWindowShowsItsTextsWhole) {
    ui::keepDefaultFontToTheLayouts();
    ui::FrmMain& window = start();
    const QString file = documents_.filePath(QStringLiteral("(4000*3000)海边的日落.doc"));
    QFile(file).open(QIODevice::WriteOnly);
    window.load({file});
    EXPECT_EQ(cutTexts(window).join(u'\n').toStdString(), "");
    auto* list = control<QListWidget>(window, "List_LST");
    const QRect row = list->visualItemRect(list->item(0));
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(0)->text()),
              list->viewport()->width() - row.left())
        << "the row is cut";
    EXPECT_GE(row.height(), list->fontMetrics().height());
}
