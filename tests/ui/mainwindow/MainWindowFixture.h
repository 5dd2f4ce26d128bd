/*
 * Gives each test a main window built over a fresh temporary documents folder and an app context
 * with a fixed date and time, wired to fake prompts, desktop and song player that the test can
 * inspect. SetUp prepares the context's disk before start() builds, loads and shows the window;
 * the helpers read the settings back. TearDown destroys the window while the context and fakes it
 * was handed still exist.
 */
#pragma once
// A main window on its own temporary documents folder, settings file, scripted prompts and strict
// fake desktop.

#include "Controls.h"
#include "FakeDesktop.h"
#include "FakePrompts.h"
#include "FakeSongPlayer.h"

#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/mainwindow/FrmMain.h"

#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace lyalbum::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installFontSubstitutions();
        ASSERT_TRUE(documents_.isValid());
        context_ = std::make_unique<shell::AppContext>(shell::Folders::forDocuments(documents_.path()),
                                                       QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
        ASSERT_TRUE(context_->prepareDisk().ok());
    }

    void TearDown() override { window_.reset(); }

    // A window after start-up, shown; layout is stored first unless it is null. Its timers come
    // from makeTicker.
    ui::FrmMain& start(const QString& layout = QString(),
                       const tasks::TickerFactory& makeTicker = tasks::timerTickers()) {
        // A null string leaves the stored layout alone; an empty but non-null one is written as it
        // is.
        if (!layout.isNull())
            settings().write(u"Default", u"上次窗口", layout);
        // The window is handed the fixture's context and fakes, which must outlive it.
        window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_, makeTicker);
        window_->load({});
        window_->show();
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    shell::SettingsFile& settings() { return context_->settings(); }
    QString runValue(const QString& key) { return settings().read(context_->runSection(), key); }
    QString settingsFolder() const { return context_->folders().settings(); }
    // A settings file that is absent or cannot be opened reads as empty bytes.
    QByteArray settingsBytes() const {
        QFile file(context_->folders().settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void addRow(ui::FrmMain& window, const QString& text, bool ticked = true) {
        // The list becomes the item's parent and owns it.
        auto* item = new QListWidgetItem(text, control<QListWidget>(window, "List_LST"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    QTemporaryDir documents_;
    std::unique_ptr<shell::AppContext> context_;
    FakePrompts prompts_;
    FakeDesktop desktop_;
    FakeSongPlayer songPlayer_;
    std::unique_ptr<ui::FrmMain> window_;
};

} // namespace lyalbum::test
