#pragma once
// The main window FrmMain: borderless, its whole face drawn by the program. It is the window and
// the composer: it draws its own face (title band, toolbar, window-button strip, grip), lays out
// the panels that own the other controls (the list column, the thumbnail strip, the picture area,
// the lyrics page, the notes box, the reorder buttons), and wires the controllers that work in
// them, in one place (connectControllers). The work is split by concern:
//   FrmMain.cpp          the form, its panels and controllers, start-up, the mouse, the grip
//   FrmMainLayout.cpp    the layout pass and the information panels it shows
//   FrmMainToolbar.cpp   toolbar, window-button strip, menu, exit, floating tips, notes
//   FrmMainClear.cpp     clearing the working set (CSH)
//   FrmMainCommands.cpp  the commands whose work other parts of the program supply
// Pure pieces live beside it: LayoutPass, Toolbar, TitleBand, InfoPanels; the floating tip and the
// notes box, which other windows use too, are in ui/common.

#include "ClearSteps.h"
#include "InfoPanels.h"
#include "LayoutPass.h"
#include "MainMenu.h"
#include "Toolbar.h"

#include "core/tasks/Ticker.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/FloatTip.h"
#include "ui/common/WindowServices.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDBusConnection;

namespace lyalbum::platform {
class Desktop;
}
namespace lyalbum::player {
class NowPlaying;
}
namespace lyalbum::playback {
class Playback;
class SongPlayer;
} // namespace lyalbum::playback
namespace lyalbum::shell {
class AppContext;
}

namespace lyalbum::ui {

struct WindowKey;

class DesktopLyrics;
class HighlightFrame;
class KeepAwake;
class Mpris;
class SleepMode;
class SleepPlayer;
class ListPanel;
class LyricsController;
class LyricsDownload;
class AlbumSongDetails;
class LyricsPage;
class MakeEditCommands;
class VideoExportCommand;
class MemoBox;
class OpenExtractCommands;
class PictureArea;
class PictureBox;
class PictureOption;
class Player;
class PlayerLyrics;
class PlayerPanel;
class Prompts;
class ReorderButtons;
class ThumbnailStrip;
class TrayIcon;
class Viewer;
class WorksetView;

class FrmMain : public QWidget,
                private WindowTitle,
                private FloatTips,
                private InfoPanels,
                private ToolbarHighlight,
                private ProgramState {
    Q_OBJECT
public:
    // songPlayer is the sound output the player drives (tests hand in a fake they step by hand);
    // makeTicker makes the timers of the window and its controllers (tests step them by hand);
    // clock is the time sleep mode watches (tests set it).
    FrmMain(
        shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop,
        playback::SongPlayer& songPlayer, const tasks::TickerFactory& makeTicker = tasks::timerTickers(),
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); },
        QWidget* parent = nullptr);
    ~FrmMain() override;

    // Offers the player to the desktop over MPRIS on bus (the program: the session bus; tests: a
    // private one); false when the bus refused it.
    bool publishOnBus(const QDBusConnection& bus);

    // Start-up once the folders, files and run stamp are ready: the title, the player's first
    // state, the command line (each argument one path: albums are opened, other files added),
    // the tray icon, and the start-up complete flag. The window is centred on its screen.
    void load(const QStringList& arguments);
    bool startupComplete() const override { return startupComplete_; }
    // What the command line named ("0" alone counts as nothing).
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
    void showMusicPanel(int firstLineY) override;
    void showFilePanel(int firstLineY) override;
    void showUnshownPhotoPanel(int firstLineY, const QString& reason) override;
    const PanelDrawing& shownPanel() const { return shownPanel_; }

    // Floating tips: shows the bubble unless zoom, an automatic song change or a hidden window
    // stands in the way, or the hint is switched off.
    void showFloatTip(const QString& title, const QString& text, const QString& key) override;
    FrmTip* floatTip() const { return frmTip_; }

    // Toolbar, window-button strip and their commands.
    void hoverToolbar(QPointF position);
    void pressToolbarZone(int zone);
    void pressStrip(StripZone zone);
    void offerToolbarsAsButtons();
    void orderTabStops();
    void popUpMainMenu();
    void switchWindowState();
    // The exit command: asks, then ends the program.
    void exitProgram();
    // The system or the session ends the program (a signal, logout): the same end, unasked.
    void endProgramUnasked() { endProgram(); }
    // Stops the work running off the window's thread and waits for it (ending, and going away).
    void finishBackgroundWork();
    void showAbout();
    MainMenu& mainMenu() { return menu_; }
    TrayIcon* trayIcon() const { return trayIcon_; }

    // Clearing the working set and the run's files (CSH), and its steps in order.
    ClearReport CSH();
    std::vector<ClearStep> clearSteps();

    // Shared flags.
    bool isBusy() const { return busy_.isBusy(); }
    bool slideshowRunning() const override;
    bool musicPlaying() const override;
    bool isExiting() const { return exiting_; }

    // What the window works on: the list and the strip show the working set.
    workset::WorkingSet& workingSet() { return workingSet_; }

    // The item name of the selected row (the text after its first ")"), nothing when none is selected.
    std::optional<QString> selectedItemName() const;

Q_SIGNALS:
    // The window has been painted for the first time.
    void firstPainted();
    // A photo has been drawn into the picture area.
    void photoDrawn();
    // The program has ended: its window is cleared, hidden and closed.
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
    // The window services the controllers are handed.
    void showTitle(const QString& title) override { prtForm(title); }
    bool floatTipShown() const override;
    void hideFloatTip() override;
    void showSlideshowHighlight(bool running) override;
    void hideToolbarHighlight() override;
    bool exiting() const override { return exiting_; }

    // The music panel's drawing for the selected row, and again when an album song's tags arrive.
    void drawMusicPanelOf(int firstLineY);
    void showArrivedSongDetails(const QString& memberKey);

    // FrmMain.cpp
    void createControls();
    void createControllers(platform::Desktop& desktop, playback::SongPlayer& songPlayer,
                           const tasks::TickerFactory& makeTicker, std::function<QDateTime()> clock);
    void connectControls();
    void connectControllers();
    // The player, the lyrics and the panels that draw them meet here (FrmMainMusic.cpp).
    void connectPlayerAndLyrics();
    // The player's keys and keeping awake (FrmMainDesktop.cpp).
    void connectDesktop();
    // The window's commands by keyboard (see WindowKeys).
    std::vector<WindowKey> commandKeys();
    void followCommandLine(const QStringList& arguments);
    // The paths still to follow; an album's rows are in before the next path is taken.
    void followArguments(QStringList rest);
    void firstResize();
    // The command line's first song and photo, once its albums are in.
    void startWithCommandLine();
    void pressGrip(QMouseEvent* event);
    void dragGrip(QMouseEvent* event);
    void releaseGrip(QMouseEvent* event);
    void chooseLayout(Layout layout);
    QRect screenRect() const;
    // The one way the program ends: clears the working set, hides the window, removes the tray
    // icon and closes (exit command, or the closed prompt of the command line's album).
    void endProgram();

    // FrmMainLayout.cpp
    void applyPlacement(const LayoutPlacement& placement);
    void showPanelDrawing(PanelDrawing drawing);
    PanelSurface panelSurface() const;
    QString backgroundStamp() const; // the file's path, size and time; empty without one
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
    BusyState busy_;
    workset::WorkingSet workingSet_;
    MainMenu menu_;

    // The window's own face, named as the form names it.
    PictureBox* PicBack = nullptr;
    HighlightFrame* SP1 = nullptr;
    std::vector<PictureBox*> PicHouBu;
    PictureBox* PicMM = nullptr;
    QImage PicIcon;
    PictureOption* OpA = nullptr;
    PictureOption* OpB = nullptr;
    PictureOption* OpC = nullptr;
    PictureOption* OpD = nullptr;
    PictureBox* PicRB = nullptr;
    TrayIcon* trayIcon_ = nullptr;

    // The panels, owned as Qt children; each owns its controls.
    ListPanel* listPanel_ = nullptr;
    PlayerPanel* playerPanel_ = nullptr;
    ThumbnailStrip* thumbnailStrip_ = nullptr;
    PictureArea* pictureArea_ = nullptr;
    LyricsPage* lyricsPage_ = nullptr;
    MemoBox* TxtMemo = nullptr;
    ReorderButtons* reorderButtons_ = nullptr;

    // The controllers, owned as Qt children.
    WorksetView* worksetView_ = nullptr;
    Viewer* viewer_ = nullptr;
    OpenExtractCommands* openExtractCommands_ = nullptr;
    MakeEditCommands* makeEditCommands_ = nullptr;
    VideoExportCommand* videoExport_ = nullptr;
    // What the player is; Playback writes it, the panels and the lyrics draw from it.
    player::NowPlaying* nowPlaying_ = nullptr;
    playback::Playback* playback_ = nullptr;
    Player* player_ = nullptr;
    // Sleep mode turns the player's volume down and keeps its playlist through this.
    std::unique_ptr<SleepPlayer> playerForSleep_;
    SleepMode* sleepMode_ = nullptr;
    LyricsController* lyricsController_ = nullptr;
    DesktopLyrics* desktopLyrics_ = nullptr;
    PlayerLyrics* playerLyrics_ = nullptr;
    LyricsDownload* lyricsDownload_ = nullptr;
    AlbumSongDetails* albumSongDetails_ = nullptr; // album songs' tags for the music panel
    KeepAwake* keepAwake_ = nullptr;
    Mpris* mpris_ = nullptr; // once published

    QPointer<FrmTip> frmTip_;
    tasks::TickerFactory makeTicker_;
    LayoutPlacement placement_;
    PanelDrawing shownPanel_;
    // The welcome panel as last printed, and what it was printed for (welcomePanelKey).
    QByteArray welcomeKey_;
    PanelDrawing welcomeDrawing_;
    int musicPanelLineY_ = 70; // where the music panel shown last began, to draw it again
    QImage titleBand_;
    QString titleText_;
    QStringList commandLine_;
    mutable QImage background_;
    mutable QString backgroundKey_;
    std::optional<int> welcomeAfterStateSwitch_;

    bool startupComplete_ = false;
    bool firstResizeDone_ = false;
    bool commandLineFollowed_ = false;
    bool commandLineStartWaiting_ = false;
    bool firstPaintDone_ = false;
    bool exiting_ = false;

    bool dragging_ = false;
    QPoint dragFrom_;
    bool resizing_ = false;
    QPoint gripFrom_;
    QSize sizeAtGrip_;
};

} // namespace lyalbum::ui
