#pragma once
// A started main window whose player drives the hand-stepped FakeSongPlayer on manual timers,
// with songs ("mp3" files whose bytes the fake never decodes), photos and albums to play from.

#include "ui/viewer/ViewerFixture.h"

#include "QtPrinters.h"

#include "core/player/NowPlaying.h"
#include "playback/Playback.h"
#include "ui/player/Player.h"
#include "ui/player/PlayerPanel.h"
#include "ui/workset/ListPanel.h"

#include <QApplication>
#include <QMouseEvent>

namespace lyalbum::test {

class PlayerTest : public ViewerTest {
protected:
    ui::FrmMain& startPlayer() { return startViewer(QStringLiteral("B")); }

    ui::Player& player() { return controller<ui::Player>(*window_); }
    playback::Playback& playback() { return controller<playback::Playback>(*window_); }
    ui::PlayerPanel& panel() { return *control<ui::PlayerPanel>(*window_, "PicMp3"); }
    tasks::ManualTicker& timer2() { return static_cast<tasks::ManualTicker&>(playback().Timer2()); }
    QLabel* label(const char* name) { return control<QLabel>(panel(), name); }
    // lblCmd(index): the control array's members carry their index.
    ui::ClickableLabel* command(int index) {
        for (ui::ClickableLabel* label : controls<ui::ClickableLabel>(panel(), "lblCmd")) {
            if (label->property("index").toInt() == index)
                return label;
        }
        ADD_FAILURE() << "no lblCmd(" << index << ")";
        return nullptr;
    }

    // A song file: only its name and existence matter to the fake player.
    QString song(const QString& name, const QByteArray& bytes = QByteArray("not decoded")) {
        return writeFile(name, bytes);
    }
    // Selects item n and double-clicks it, as the user starts a song.
    void doubleClick(int n) {
        select(n);
        Q_EMIT control<ui::ListPanel>(*window_, "PicK_LST")->rowDoubleClicked(n - 1);
    }
    // What the player is.
    const player::NowPlaying& state() { return *window_->findChild<player::NowPlaying*>(); }
    void click(QWidget* widget, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    // Mouse events sent straight to a widget: a drag needs its buttons held in every move.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    QString lastPlayed() const {
        return songPlayer_.playedFiles.isEmpty() ? QString() : songPlayer_.playedFiles.constLast();
    }
};

} // namespace lyalbum::test
