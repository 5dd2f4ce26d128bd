#pragma once
// A lyrics page and its controller on a fake clock: the heard position is whatever the test says,
// the follower ticks when the test says so.

#include "FakePrompts.h"
#include "ManualTicker.h"
#include "support/FakeDesktop.h"
#include "support/TestSupport.h"

#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/LyricsPage.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lyalbum::test {

class LyricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        context_ = std::make_unique<shell::AppContext>(shell::Folders::forDocuments(documents_.path()),
                                                       QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
        ASSERT_TRUE(context_->folders().makeStartupFolders());
        prompts_.setStrict(true);
    }

    // A page tall enough for linesPerPage whole lines, and its controller.
    void makeController(int linesPerPage = 8) {
        page_ = std::make_unique<ui::LyricsPage>();
        QFont font = page_->findChild<QLabel*>("lblShowLrc")->font();
        font.setPointSize(10);
        const int h = QFontMetrics(font).height();
        page_->resize(400, 50 + static_cast<int>(std::ceil(linesPerPage * 1.5 * h)) + 1);
        controller_ = std::make_unique<ui::LyricsController>(ui::LyricsParts{
            *page_, *context_, prompts_, desktop_, tasks::manualTickers(), [this] { return now_; }, state_});
        lines_ = std::make_unique<QSignalSpy>(&state_, &player::NowPlaying::heardLineChanged);
    }

    tasks::ManualTicker& follower() { return tasks::manual(controller_->Timer3()); }

    // The visible line labels, top to bottom (the title aside).
    QStringList shownLines() const {
        QStringList texts;
        const QList<QLabel*> labels = page_->findChildren<QLabel*>("lblShowLrc");
        for (QLabel* label : labels) {
            if (!label->isHidden() && label->y() >= 50)
                texts << label->text();
        }
        return texts;
    }
    QLabel* mark() const { return page_->findChild<QLabel*>("lblShowLrc_Top"); }
    QString markText() const { return mark()->isHidden() ? QString() : mark()->text(); }
    QLabel* title() const { return page_->findChildren<QLabel*>("lblShowLrc").front(); }

    // Entries "line0", "line1" … at 1 s, 2 s …
    static lyrics::LrcList numberedLyrics(int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("[00:%1.00]line%2\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i);
        return lyrics::LrcList::fromText(text);
    }

    QTemporaryDir documents_;
    std::unique_ptr<shell::AppContext> context_;
    FakePrompts prompts_;
    FakeDesktop desktop_;
    qint64 now_ = 0;
    std::unique_ptr<ui::LyricsPage> page_;
    std::unique_ptr<ui::LyricsController> controller_;
    // Where the controller publishes the heard line; lines_ records (index, text).
    player::NowPlaying state_;
    std::unique_ptr<QSignalSpy> lines_;
};

} // namespace lyalbum::test
