#pragma once
// The about box frmAbout: title, version, the program's three roles, a slowly scrolling picture
// and four links to help pages.

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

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

// The help page written into the settings folder before a link opens it.
QString helpPagePath(const shell::Folders& folders);
// Writes the page the program carries to helpPagePath, replacing what is there.
bool writeHelpPage(const shell::Folders& folders);

// Opens a page in the user's browser; false when that failed.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener desktopUrlOpener();

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    FrmAbout(const shell::Folders& folders, Prompts& prompts, UrlOpener openUrl, QWidget* parent = nullptr);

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
    QTimer* Timer1 = nullptr;
    QPushButton* Command1 = nullptr;

    // One step of the scrolling picture (the timer's tick).
    void scrollPicture();

private:
    void openLink(const QUrl& url);
    void openLocalQuestions();

    const shell::Folders& folders_;
    Prompts& prompts_;
    UrlOpener openUrl_;
};

} // namespace lyalbum::ui
