#pragma once
// The about box frmAbout: title, version, the program's three roles, a slowly scrolling picture
// and four links to help pages.

#include "core/tasks/Ticker.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>

class QLabel;
class QPushButton;

namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::ui {

class ClickableLabel;
class Prompts;

// Where the links lead. There is no web site behind the program, so the tutorials and the further
// questions are sections of the help page it carries. Change them here only.
struct AboutLinks {
    QUrl tutorial1;     // 视频教程1
    QUrl tutorial2;     // 视频教程2
    QUrl moreQuestions; // 常见问题2
};
AboutLinks aboutLinks(const QString& helpPagePath);

// The picture PicTu scrolls through, at a screen's ratio of device pixels, its words printed.
QImage aboutScroll(qreal ratio);

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    // The desktop opens the links; Timer1 comes from makeTicker.
    FrmAbout(const shell::Folders& folders, Prompts& prompts, platform::Desktop& desktop,
             QWidget* parent = nullptr, const tasks::TickerFactory& makeTicker = tasks::timerTickers());

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblVersion = nullptr;
    ClickableLabel* lblQ1 = nullptr;
    ClickableLabel* lblQ2 = nullptr;
    ClickableLabel* lblL1 = nullptr;
    ClickableLabel* lblL2 = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QWidget* PicK = nullptr;
    QLabel* PicTu = nullptr;
    QPushButton* Command1 = nullptr;
    // Scrolls the picture once a second while the box is open.
    tasks::Ticker& Timer1() { return *timer1_; }

    // One step of the scrolling picture (the timer's tick).
    void scrollPicture();

private:
    void openLink(const QUrl& url);
    void openLocalQuestions();

    const shell::Folders& folders_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    std::unique_ptr<tasks::Ticker> timer1_;
};

} // namespace lyalbum::ui
