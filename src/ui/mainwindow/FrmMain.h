#pragma once
// The main window FrmMain: borderless, its whole face drawn by the program. Its controls carry
// the names the rest of the program knows them by. The work is split by concern:
//   FrmMain.cpp          the form, start-up, mouse on the background, the grip, painting
//   FrmMainLayout.cpp    the layout pass and the information panels it shows
//   FrmMainToolbar.cpp   toolbar, window-button strip, menu, exit, floating tips, notes
//   FrmMainClear.cpp     clearing the working set (CSH)
//   FrmMainCommands.cpp  the commands whose work other parts of the program supply
// Pure pieces live beside it: LayoutPass, Toolbar, TitleBand, InfoPanels, FloatTip, NotesBox.

#include "ClearSteps.h"
#include "FloatTip.h"
#include "InfoPanels.h"
#include "LayoutPass.h"
#include "MainMenu.h"
#include "Toolbar.h"

#include "core/workset/WorkingSet.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::shell {
class AppContext;
}

namespace lyalbum::ui {

class Canvas;
class ClickableLabel;
class HighlightFrame;
class MemoBox;
class PictureBox;
class PictureOption;
class Prompts;
class MakeEditCommands;
class OpenExtractCommands;
class TrayIcon;
class Viewer;
class WorksetView;

inline const QString kProgramTitle = QStringLiteral("岚影音乐电子相册");

class FrmMain : public QWidget {
    Q_OBJECT
public:
    FrmMain(shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop,
            QWidget* parent = nullptr);
    ~FrmMain() override;

    // Start-up once the folders, files and run stamp are ready: the title, the player's first
    // state, the command line (each argument one path: albums are opened, other files added),
    // the tray icon, and the start-up complete flag. The window is centred on its screen.
    void load(const QStringList& arguments);
    bool startupComplete() const { return startupComplete_; }
    // What the command line named ("0" alone counts as nothing), for the album password prompt.
    const QStringList& commandLine() const { return commandLine_; }

    // The title band across the top of the window.
    void prtForm(const QString& title);
    const QString& titleText() const { return titleText_; }

    // Layouts.
    Layout storedLayout() const;
    void layoutPass();
    const LayoutPlacement& placement() const { return placement_; }

    // Information panels drawn into PicShowMe, and the last one drawn.
    void showWelcomePanel(int firstLineY);
    void showMusicPanel(int firstLineY);
    void showFilePanel(int firstLineY);
    const PanelDrawing& shownPanel() const { return shownPanel_; }

    // Floating tips: shows the bubble unless zoom, an automatic song change or a hidden window
    // stands in the way, or the hint is switched off.
    void showFloatTip(const QString& title, const QString& text, const QString& key);
    FrmTip* floatTip() const { return frmTip_; }

    // Toolbar, window-button strip and their commands.
    void hoverToolbar(QPointF position);
    void pressToolbarZone(int zone);
    void pressStrip(StripZone zone);
    void switchWindowState();
    // The exit command: asks, then clears, hides, removes the tray icon and closes.
    void exitProgram();
    void showAbout();

    // Clearing the working set and the run's files (CSH), and its steps in order.
    ClearReport CSH();
    std::vector<ClearStep> clearSteps();

    // Shared flags.
    bool isBusy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    bool slideshowRunning() const;
    bool musicPlaying() const { return musicPlaying_; }
    bool isExiting() const { return exiting_; }

    // What the window works on and with; the list and the strip show the working set.
    workset::WorkingSet& workingSet() { return workingSet_; }
    WorksetView& worksetView() { return *worksetView_; }
    Viewer& viewer() { return *viewer_; }
    MakeEditCommands& makeEditCommands() { return *makeEditCommands_; }
    OpenExtractCommands& openExtractCommands() { return *openExtractCommands_; }
    shell::AppContext& context() { return context_; }
    Prompts& prompts() { return prompts_; }
    platform::Desktop& desktop() { return desktop_; }

    // The item name of the selected row (the text after its first ")"), nothing when none is selected.
    std::optional<QString> selectedItemName() const;

    // Controls, named as the form names them.
    PictureBox* PicBack = nullptr;
    HighlightFrame* SP1 = nullptr;
    std::vector<PictureBox*> PicHouBu;
    PictureBox* PicMM = nullptr;
    QImage PicIcon;
    Canvas* PicK_LST = nullptr;
    QListWidget* List_LST = nullptr;
    Canvas* PicMp3 = nullptr;
    Canvas* PicK_SLT = nullptr;
    std::vector<Canvas*> PicSltA; // element 0 is the template, never an item
    QPushButton* CmdLeft = nullptr;
    QPushButton* CmdRight = nullptr;
    Canvas* PicK_ShowMe = nullptr;
    Canvas* PicShowMe = nullptr;
    ClickableLabel* lbl_playMp3 = nullptr;
    Canvas* PicK_ShowLRC = nullptr;
    QLabel* lblShowLrc_Top = nullptr;
    std::vector<QLabel*> lblShowLrc;
    MemoBox* TxtMemo = nullptr;
    std::array<PictureBox*, 4> CmdUpDown{};
    PictureOption* OpA = nullptr;
    PictureOption* OpB = nullptr;
    PictureOption* OpC = nullptr;
    PictureOption* OpD = nullptr;
    PictureBox* PicRB = nullptr;
    MainMenu menu;
    TrayIcon* trayIcon = nullptr;

Q_SIGNALS:
    // The window has been painted for the first time.
    void firstPainted();
    // The exit command has run to its end.
    void exited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // FrmMain.cpp
    void createControls();
    void connectControls();
    void followCommandLine(const QStringList& arguments);
    void firstResize();
    void pressGrip(QMouseEvent* event);
    void dragGrip(QMouseEvent* event);
    void releaseGrip(QMouseEvent* event);
    void chooseLayout(Layout layout);
    QRect screenRect() const;

    // FrmMainLayout.cpp
    void applyPlacement(const LayoutPlacement& placement);
    void showPanelDrawing(PanelDrawing drawing);
    PanelSurface panelSurface() const;
    QImage backgroundPicture() const;
    void ensureFillers(std::size_t count);

    // FrmMainToolbar.cpp
    void hoverStrip(QMouseEvent* event);
    void askAndClear();
    void guardBatchResize();
    void storeNote();
    void editNote();
    void setFileAssociation();
    QString exitTitle() const;

    // FrmMainClear.cpp
    bool deleteRunTemporaries();
    bool placeDesktopLyrics();
    void unloadOtherWindows();

    // FrmMainCommands.cpp: the commands whose work other parts of the program supply.
    void addFilesThroughDialog(const QString& filter);
    void makeAlbum();
    void openAlbumThroughDialog();
    void openAlbum(const QString& path);
    void addPath(const QString& path);
    void extractAllFromAlbum();
    void extractSelectedItem();
    void toggleSlideshow();
    void batchResize();
    void editNamesNotesAndPassword();
    void savePlaylist();
    void showLyricsSettings();
    void toggleDesktopLyrics();
    void showSelectedItem();
    void openItem(int row);
    void moveItems(int button);
    void pageThumbnails(int direction);
    void drawPlayerPanel();
    void saveOneKeyPlaylist();
    void clearPlayer();
    void refreshLyricsSwitch();
    void refreshRandomPlayLabel();
    void redrawLyricsPage();
    void hideZoomBar();

    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    workset::WorkingSet workingSet_;
    WorksetView* worksetView_ = nullptr; // owned as QObject children
    Viewer* viewer_ = nullptr;
    MakeEditCommands* makeEditCommands_ = nullptr;
    OpenExtractCommands* openExtractCommands_ = nullptr;

    QPointer<FrmTip> frmTip_;
    LayoutPlacement placement_;
    PanelDrawing shownPanel_;
    QImage titleBand_;
    QString titleText_;
    QStringList commandLine_;
    mutable QImage background_;
    mutable QString backgroundKey_;
    std::optional<int> welcomeAfterStateSwitch_;

    bool startupComplete_ = false;
    bool firstResizeDone_ = false;
    bool firstPaintDone_ = false;
    bool busy_ = false;
    bool exiting_ = false;
    bool musicPlaying_ = false;
    bool autoAdvancing_ = false;

    bool dragging_ = false;
    QPoint dragFrom_;
    bool resizing_ = false;
    QPoint gripFrom_;
    QSize sizeAtGrip_;
};

} // namespace lyalbum::ui
