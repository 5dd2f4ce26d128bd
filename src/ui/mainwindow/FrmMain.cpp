/*
 * Builds the main window and keeps its start-up, layout switching, window dragging, resize grip
 * and close handling. The constructor runs in a fixed order. Panels come first, because
 * createControllers hands their references to the controllers. The controllers come next, because
 * connectControls wires menu actions to lyricsDownload_, videoExport_ and nowPlaying_. load
 * follows the command line. The flags commandLineFollowed_ and commandLineStartWaiting_ make
 * startWithCommandLine run once both the first resize and the end of the command line have
 * happened, in whichever order they come. startupComplete_ keeps list clicks and layout choices
 * inert until load has finished.
 */
#include "FrmMain.h"

#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"

#include "core/names/SongNames.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/shell/CommandLine.h"
#include "core/workset/AddablePaths.h"
#include "platform/Desktop.h"
#include "playback/Playback.h"
#include "playback/SongPlayer.h"
#include "ui/album/AlbumCommandParts.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/album/OpenExtractCommands.h"
#include "ui/common/Fonts.h"
#include "ui/common/PanelLook.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"
#include "ui/common/Twips.h"
#include "ui/common/ZoneButtons.h"
#include "ui/lyrics/Compositing.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/LyricsDownload.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/lyrics/PlayerLyrics.h"
#include "ui/player/AlbumSongDetails.h"
#include "ui/player/Player.h"
#include "ui/player/PlayerPanel.h"
#include "ui/shell/TrayIcon.h"
#include "ui/sleep/SleepMode.h"
#include "ui/video/VideoExportCommand.h"
#include "ui/viewer/PictureArea.h"
#include "ui/viewer/Viewer.h"
#include "ui/viewer/ZoomBar.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/ReorderButtons.h"
#include "ui/workset/ThumbnailStrip.h"
#include "ui/workset/WorksetView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace lyalbum::ui {

namespace {

// The colour of the one-pixel frame that paintEvent draws around the borderless window.
const QColor kBorder(176, 96, 190);

} // namespace

// The working set is built from the settings and the run section before any control exists,
// because the controllers created later take it by reference.
FrmMain::FrmMain(shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop,
                 playback::SongPlayer& songPlayer, const tasks::TickerFactory& makeTicker,
                 std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), context_(context), prompts_(prompts),
      desktop_(desktop), workingSet_(context.settings(), context.runSection()), menu_(this),
      makeTicker_(makeTicker) {
    setWindowTitle(kProgramTitle);
    setFont(heitiFont(7.5));
    setMouseTracking(true);
    // The design size is kept in twips and converted to pixels here.
    resize(twipsToPixels(design::kWindow.width()), twipsToPixels(design::kWindow.height()));
    // placement_ must be filled before createControls, which reads it to measure the thumbnail
    // strip.
    placement_ = designPlacement();
    PicIcon = pictures::image(pictures::Picture::TitleIcon);
    createControls();
    createControllers(desktop, songPlayer, makeTicker, std::move(clock));
    connectControls();
    connectControllers();
    offerToolbarsAsButtons();
    orderTabStops();
}

void FrmMain::offerToolbarsAsButtons() {
    // The toolbar's commands and the window buttons as buttons, named by their tooltips.
    std::vector<ZoneButton> commands;
    // Each zone's rectangle and tooltip are computed by lambdas each time they are asked for, so
    // they follow the toolbar's current width. If the toolbar were 540 pixels wide with 9 zones,
    // each zone would be 60 wide, and the zone numbered 2 would cover x 120 to 179.
    for (const int zone : {ZoneAddFiles, ZoneMakeAlbum, ZoneOpenAlbum, ZoneClear, ZoneExtractAll,
                           ZoneExtractSelected, ZoneSlideshow, ZoneSettings, ZoneHelp}) {
        commands.push_back(
            {[this, zone] {
                 // Integer division: any pixels left over at the right edge belong to no zone.
                 const int width = PicBack->width() / kToolbarZoneCount;
                 return QRect(zone * width, 0, width, PicBack->height());
             },
             [this, zone] {
                 // The tooltip depends on whether a slideshow runs and on the selected item, so it
                 // is worked out only when asked for.
                 return toolbarHover(zone, PicBack->width(), slideshowRunning(), selectedItemName()).tooltip;
             },
             [this, zone] { pressToolbarZone(zone); }});
    }
    offerZonesAsButtons(*PicBack, std::move(commands));
    PicBack->setAccessibleName(QStringLiteral("工具栏"));
    std::vector<ZoneButton> windowButtons;
    // The order of the three zones is their left-to-right order on the strip. third indexes both
    // the rectangle and the zone.
    const StripZone strip[] = {StripZone::Minimise, StripZone::SwitchState, StripZone::Exit};
    for (int third = 0; third < 3; ++third) {
        const StripZone zone = strip[third];
        windowButtons.push_back({[this, third] {
                                     const int width = PicMM->width() / 3;
                                     return QRect(third * width, 0, width, PicMM->height());
                                 },
                                 [zone] { return stripTooltip(zone); }, [this, zone] { pressStrip(zone); }});
    }
    offerZonesAsButtons(*PicMM, std::move(windowButtons));
    PicMM->setAccessibleName(QStringLiteral("窗口按钮"));
}

void FrmMain::orderTabStops() {
    // As the eye reads the window: the toolbar, the list and what moves its rows, the picture and
    // its note, the player, the layouts; Shift+Tab from the toolbar reaches the window buttons
    // beside it.
    std::vector<QWidget*> stops = {PicBack, &listPanel_->listWidget()};
    const auto add = [&stops](auto&& widgets) { stops.insert(stops.end(), widgets.begin(), widgets.end()); };
    add(reorderButtons_->tabStops());
    add(std::initializer_list<QWidget*>{&pictureArea_->picture(), &pictureArea_->zoomBar(), TxtMemo});
    add(playerPanel_->tabStops());
    add(std::initializer_list<QWidget*>{OpA, OpB, OpC, OpD, PicMM});
    // Links neighbours pairwise, so each stop's Tab leads to the next one in the vector.
    for (std::size_t i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
    for (PictureOption* option : {OpA, OpB, OpC, OpD})
        option->takeTabIfChecked();
    // The list takes the first focus, so arrow keys move through the rows at once.
    listPanel_->listWidget().setFocus();
}

bool FrmMain::slideshowRunning() const {
    // viewer_ stays null until createControllers runs, so earlier callers get false.
    return viewer_ && viewer_->slideshowRunning();
}

bool FrmMain::musicPlaying() const {
    // Like slideshowRunning: false while nowPlaying_ has not been created.
    return nowPlaying_ && nowPlaying_->musicPlaying();
}

FrmMain::~FrmMain() {
    // Nothing still working may outlive the window's busy flag and working set.
    finishBackgroundWork();
}

void FrmMain::createControls() {
    using pictures::Picture;

    PicBack = new PictureBox(this);
    PicBack->setObjectName(QStringLiteral("PicBack"));
    PicBack->setPicture(pictures::pixmap(Picture::Toolbar));
    PicBack->resize(pictures::kToolbarSize);
    // The highlight is a child of the toolbar, so its position is relative to the toolbar. It
    // stays hidden until hovering or a slideshow shows it.
    SP1 = new HighlightFrame(PicBack);
    SP1->setObjectName(QStringLiteral("SP1"));
    SP1->resize(pictures::kToolbarHighlightSize);
    SP1->hide();

    auto* filler = new PictureBox(this);
    filler->setObjectName(QStringLiteral("PicHouBu"));
    filler->setPicture(pictures::pixmap(Picture::ToolbarFiller));
    // The filler continues the toolbar's background: the window is dragged by it.
    filler->setAttribute(Qt::WA_TransparentForMouseEvents);
    // lower() puts the filler beneath its siblings, so it never covers the other controls.
    filler->lower();
    PicHouBu.push_back(filler);

    PicMM = new PictureBox(this);
    PicMM->setObjectName(QStringLiteral("PicMM"));
    PicMM->setPicture(pictures::pixmap(Picture::WindowButtons));
    PicMM->resize(pictures::kWindowButtonsSize);

    listPanel_ = new ListPanel(this);
    // The player panel is a child of the list panel, so it moves and hides with the list column.
    playerPanel_ = new PlayerPanel(listPanel_);
    thumbnailStrip_ = new ThumbnailStrip(this);
    // The strip is sized from the design placement; the height is converted from twips to pixels.
    thumbnailStrip_->setMeasures(placement_.cmdLeft.width(), twipsToPixels(placement_.picKSlt.height()));
    pictureArea_ = new PictureArea(this);
    lyricsPage_ = new LyricsPage(this);
    TxtMemo = new MemoBox(this);
    TxtMemo->setObjectName(QStringLiteral("TxtMemo"));
    TxtMemo->setAccessibleName(QStringLiteral("备注"));
    reorderButtons_ = new ReorderButtons(this);

    const QColor grey(212, 208, 216);
    OpA = new PictureOption(pictures::layoutButtonIcon('A'), this);
    OpB = new PictureOption(pictures::layoutButtonIcon('B'), this);
    OpC = new PictureOption(pictures::layoutButtonIcon('C'), this);
    OpD = new PictureOption(pictures::layoutButtonIcon('D'), this);
    OpA->setObjectName(QStringLiteral("OpA"));
    OpB->setObjectName(QStringLiteral("OpB"));
    OpC->setObjectName(QStringLiteral("OpC"));
    OpD->setObjectName(QStringLiteral("OpD"));
    OpA->setToolTip(QStringLiteral("左上下窗口"));
    OpB->setToolTip(QStringLiteral("左右窗口"));
    OpC->setToolTip(QStringLiteral("上下窗口"));
    OpD->setToolTip(QStringLiteral("全窗口"));
    for (PictureOption* option : {OpA, OpB, OpC, OpD}) {
        paintBackground(option, grey);
        option->setAccessibleName(option->toolTip()); // a picture alone says nothing to a screen reader
    }
    // B is only the initial choice; resizeEvent checks whichever button matches the stored layout.
    OpB->setChecked(true);

    PicRB = new PictureBox(this);
    PicRB->setObjectName(QStringLiteral("PicRB"));
    PicRB->setPicture(pictures::pixmap(Picture::ResizeGrip));
    // The grip's press, move and release are wired to pressGrip, dragGrip and releaseGrip in
    // connectControls.
    PicRB->setCursor(Qt::SizeAllCursor);
    PicRB->setToolTip(QStringLiteral("按住鼠标拖动可调整窗口大小"));
}

namespace {

// What sleep mode asks of the player.
class PlayerForSleep final : public SleepPlayer {
public:
    // Adapts Playback to the narrow interface that sleep mode needs; each call is forwarded
    // unchanged.
    explicit PlayerForSleep(playback::Playback& playback) : playback_(playback) {}
    int volume() const override { return playback_.outputVolume(); }
    void setVolume(int percent) override { playback_.setOutputVolume(percent); }
    void saveOneKeyPlaylist() override { playback_.saveOneKeyPlaylist(); }

private:
    playback::Playback& playback_;
};

} // namespace

// Creation order follows dependencies. WorksetView comes before Viewer and the album commands.
// OpenExtractCommands comes before MakeEditCommands. NowPlaying comes before Playback, Player and
// every lyrics part. Playback comes before the sleep adapter, and LyricsController comes before
// PlayerLyrics and LyricsDownload. The window itself is passed several times as different service
// interfaces, the ones it privately inherits.
void FrmMain::createControllers(platform::Desktop& desktop, playback::SongPlayer& songPlayer,
                                const tasks::TickerFactory& makeTicker, std::function<QDateTime()> clock) {
    worksetView_ = new WorksetView(*listPanel_, *thumbnailStrip_, *reorderButtons_, workingSet_, context_,
                                   prompts_, busy_, *this, *this, this);
    viewer_ = new Viewer(ViewerPanels{*pictureArea_, *lyricsPage_, *listPanel_, *TxtMemo}, *worksetView_,
                         workingSet_, context_, prompts_, desktop,
                         ViewerServices{busy_, *this, *this, *this, *this, *this}, makeTicker, this);
    connect(viewer_, &Viewer::photoDrawn, this, &FrmMain::photoDrawn);
    const AlbumCommandParts albumParts{*this,   *worksetView_, workingSet_, context_, prompts_,
                                       desktop, busy_,         *this,       *this};
    openExtractCommands_ = new OpenExtractCommands(albumParts, this);
    makeEditCommands_ = new MakeEditCommands(
        albumParts, *openExtractCommands_, *TxtMemo, [this] { return viewer_->albumNameProposal(); }, this);
    videoExport_ =
        new VideoExportCommand(VideoExportParts{*this, workingSet_, context_, prompts_, busy_, *this}, this);
    nowPlaying_ = new player::NowPlaying(this);
    playerPanel_->follow(*nowPlaying_);
    playback_ =
        new playback::Playback(playback::PlaybackParts{workingSet_, context_, songPlayer, *nowPlaying_,
                                                       [&desktop] { return desktop.hasAudioOutput(); }},
                               makeTicker, this);
    player_ = new Player(PlayerParts{*playerPanel_, *listPanel_, *pictureArea_, *worksetView_, workingSet_,
                                     context_, prompts_, *playback_, *nowPlaying_, *this, *this, busy_},
                         this);
    // The adapter is owned by the window; SleepMode only holds a reference to it.
    playerForSleep_ = std::make_unique<PlayerForSleep>(*playback_);
    sleepMode_ = new SleepMode(SleepModeParts{context_.settings(), desktop, prompts_, *playerForSleep_,
                                              makeTicker, std::move(clock), this},
                               this);
    // The lyrics follow what the listener hears of the song.
    lyricsController_ =
        new LyricsController(LyricsParts{*lyricsPage_, context_, prompts_, desktop, makeTicker,
                                         [&songPlayer] { return songPlayer.positionMs(); }, *nowPlaying_},
                             this);
    desktopLyrics_ = new DesktopLyrics(context_.settings(), prompts_, makeTicker,
                                       compositorRunning() ? FrmLrc::Transparency::Translucent
                                                           : FrmLrc::Transparency::ShapeMask,
                                       this, [](QDialog& dialog) { dialog.exec(); });
    // Makes the desktop lyrics a Qt child of the window, so it is deleted with it.
    desktopLyrics_->setParent(this);
    playerLyrics_ = new PlayerLyrics(PlayerLyricsParts{*nowPlaying_, *lyricsController_, *desktopLyrics_},
                                     makeTicker, this);
    lyricsDownload_ =
        new LyricsDownload(LyricsDownloadParts{*nowPlaying_, *lyricsController_, context_, *this}, {}, this);
    albumSongDetails_ = new AlbumSongDetails(context_.keyring(), this);
    // When an album song's tags arrive, the music panel is drawn again with them.
    connect(albumSongDetails_, &AlbumSongDetails::arrived, this, &FrmMain::showArrivedSongDetails);
}

void FrmMain::connectControls() {
    // Hovering updates the toolbar highlight and tooltip from the pointer position.
    connect(PicBack, &PictureBox::moved, this,
            [this](QMouseEvent* event) { hoverToolbar(event->position()); });
    // A toolbar command acts on the left button's release; the zone is found from x and the
    // current toolbar width.
    connect(PicBack, &PictureBox::released, this, [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            pressToolbarZone(toolbarZone(event->position().x(), PicBack->width()));
    });
    connect(PicMM, &PictureBox::moved, this, &FrmMain::hoverStrip);
    connect(PicMM, &PictureBox::released, this, [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            pressStrip(stripZone(event->position().x(), PicMM->width()));
    });
    connect(PicRB, &PictureBox::pressed, this, &FrmMain::pressGrip);
    connect(PicRB, &PictureBox::moved, this, &FrmMain::dragGrip);
    connect(PicRB, &PictureBox::released, this, &FrmMain::releaseGrip);

    connect(OpA, &QAbstractButton::clicked, this, [this] { chooseLayout(Layout::A); });
    connect(OpB, &QAbstractButton::clicked, this, [this] { chooseLayout(Layout::B); });
    connect(OpC, &QAbstractButton::clicked, this, [this] { chooseLayout(Layout::C); });
    connect(OpD, &QAbstractButton::clicked, this, [this] { chooseLayout(Layout::D); });

    // The note is stored on every keystroke. Enter stores it again and hands focus back to the
    // picture.
    connect(TxtMemo, &QLineEdit::textChanged, this, &FrmMain::storeNote);
    connect(TxtMemo, &QLineEdit::returnPressed, this, [this] {
        storeNote();
        pictureArea_->picture().setFocus();
    });
    connect(TxtMemo, &MemoBox::doubleClicked, this, &FrmMain::editNote);

    // The menu's Exit goes through the same path as the strip's exit button, so it asks the same
    // question.
    connect(menu_.mExit, &QAction::triggered, this, [this] { pressStrip(StripZone::Exit); });
    connect(menu_.mSelPic, &QAction::triggered, this, [this] {
        // The main menu also serves the tray icon, so the window is shown after the command in
        // case it was hidden.
        pressToolbarZone(ZoneAddFiles);
        show();
    });
    connect(menu_.mOpenXc, &QAction::triggered, this, [this] {
        pressToolbarZone(ZoneOpenAlbum);
        show();
    });
    connect(menu_.mReleaseFiles, &QAction::triggered, this, [this] { pressToolbarZone(ZoneExtractAll); });
    connect(menu_.mExportVideo, &QAction::triggered, this, [this] {
        showWindowNormal(this);
        videoExport_->exportVideo();
    });
    // Greyed while there is nothing to make a video of.
    connect(menu_.m_Main, &QMenu::aboutToShow, this,
            [this] { menu_.mExportVideo->setEnabled(videoExport_->available()); });
    connect(menu_.mDisLrc, &QAction::triggered, this, &FrmMain::toggleDesktopLyrics);
    connect(menu_.mDisMain, &QAction::triggered, this, [this] { showWindowNormal(this); });
    connect(menu_.mChgSize, &QAction::triggered, this, &FrmMain::guardBatchResize);
    connect(menu_.mChgName, &QAction::triggered, this, &FrmMain::editNamesNotesAndPassword);
    connect(menu_.mSavemp3list, &QAction::triggered, this, &FrmMain::savePlaylist);
    connect(menu_.mLrcSet, &QAction::triggered, this, &FrmMain::showLyricsSettings);
    connect(menu_.mDownloadLrc, &QAction::triggered, lyricsDownload_, &LyricsDownload::downloadNow);
    // Set before toggled is connected, so this first check does not call setAutomatic.
    menu_.mAutoDownloadLrc->setChecked(lyricsDownload_->automatic());
    connect(menu_.mAutoDownloadLrc, &QAction::toggled, lyricsDownload_, &LyricsDownload::setAutomatic);
    // Greyed while no song plays or the song is a password album's; decided again as the menu
    // opens, for the tray too.
    const auto offerDownload = [this] { menu_.mDownloadLrc->setEnabled(lyricsDownload_->canDownload()); };
    offerDownload();
    connect(nowPlaying_, &player::NowPlaying::songChanged, this, offerDownload);
    connect(nowPlaying_, &player::NowPlaying::musicPlayingChanged, this, offerDownload);
    connect(menu_.m_Main, &QMenu::aboutToShow, this, offerDownload);
    connect(menu_.mMenu, &QMenu::aboutToShow, this, offerDownload);
    connect(menu_.mMenu, &QMenu::aboutToShow, this, [this] {
        // Blocks toggled while the check is resynced, so the current state is not written back as
        // a change.
        const QSignalBlocker quiet(menu_.mAutoDownloadLrc);
        menu_.mAutoDownloadLrc->setChecked(lyricsDownload_->automatic());
    });
    connect(menu_.mSetFileRealiaty, &QAction::triggered, this, &FrmMain::setFileAssociation);
}

// Who reacts to what: the controllers' requests go to the commands of the window or of another
// controller here, so that no controller reaches another through the window.
void FrmMain::connectControllers() {
    // The list's Click: a new selection, by the user or by code, shows the selected item.
    connect(listPanel_, &ListPanel::currentRowChanged, this, [this] {
        // Rows that change while load follows the command line, or while the grip suppresses
        // clicks, do not each redraw the picture.
        if (startupComplete_ && !workingSet_.listClickSuppressed())
            showSelectedItem();
    });
    connect(worksetView_, &WorksetView::openAlbumRequested, this, &FrmMain::openAlbum);
    connect(worksetView_, &WorksetView::editRequested, this, &FrmMain::editNamesNotesAndPassword);
    connect(worksetView_, &WorksetView::showSelectedRequested, this, [this] {
        if (startupComplete_ && !workingSet_.listClickSuppressed())
            showSelectedItem();
    });
    connect(worksetView_, &WorksetView::openItemRequested, this, &FrmMain::openItem);
    connect(worksetView_, &WorksetView::emptied, this, [this] {
        // Signals are blocked so that clearing the box does not run storeNote with no row left.
        const QSignalBlocker quiet(TxtMemo);
        TxtMemo->clear();
        showWelcomePanel(placement_.welcomeFirstLine);
    });
    connect(openExtractCommands_, &OpenExtractCommands::programEndRequested, this, &FrmMain::endProgram);
    connect(playerPanel_, &PlayerPanel::sleepClicked, sleepMode_, &SleepMode::labelClicked);
    connect(sleepMode_, &SleepMode::labelChanged, playerPanel_, &PlayerPanel::setSleepLabel);
    connectPlayerAndLyrics();
    connectDesktop();
    // The picture's keys work wherever the focus is in the window.
    viewer_->watchKeys(this);
}

void FrmMain::load(const QStringList& arguments) {
    setWindowTitle(kProgramTitle);
    startupComplete_ = false;
    // With no primary screen the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The player panel is drawn before the command line, which may start a song.
    drawPlayerPanel();
    followCommandLine(arguments);
    // The tray gets the main menu; activating it shows the window normally.
    trayIcon_ = new TrayIcon(
        windowIcon(), kTrayToolTip, menu_.m_Main, [this] { showWindowNormal(this); }, this);
    trayIcon_->show();
    // Only from here on do list clicks and layout choices take effect.
    startupComplete_ = true;
}

void FrmMain::followCommandLine(const QStringList& arguments) {
    // Empty arguments are dropped first. For example, the arguments {"", "0"} become {"0"}, which
    // then counts as nothing.
    QStringList paths;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty())
            paths.append(argument);
    }
    if (paths == QStringList{QStringLiteral("0")})
        paths.clear();
    // A name without its folder is taken against the current folder, as every program does.
    for (QString& path : paths)
        path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Paths containing a line break are reported in one message and dropped; only the addable ones
    // go on.
    workset::SortedPaths sorted = workset::sortOutLineBreaks(paths);
    if (!sorted.withLineBreak.isEmpty())
        prompts_.message(PromptIcon::Exclamation, workset::lineBreakMessage(sorted.withLineBreak));
    paths = std::move(sorted.addable);
    // The filtered absolute paths are kept for commandLine() and handed to the open/extract
    // commands.
    commandLine_ = paths;
    openExtractCommands_->setCommandLine(paths);
    followArguments(paths);
}

void FrmMain::followArguments(QStringList rest) {
    // The limit message counts only what this call added, since count() is taken at entry.
    const int before = workingSet_.count();
    while (!rest.isEmpty()) {
        const QString path = rest.takeFirst();
        // Opening an album is asynchronous, so the rest of the list is captured by value and taken
        // up in the callback. The return also keeps commandLineFollowed_ unset until the last path
        // is done. For example, with photo P, album Q and song S: P is added, Q is opened and the
        // call returns; once Q's members are in, followArguments({S}) adds S and marks the command
        // line followed.
        if (shell::isAlbumPath(path)) {
            // Its members arrive while the window runs; the paths after it follow them.
            openExtractCommands_->openAlbum(path, [this, rest](int) { followArguments(rest); });
            return;
        }
        // A full working set stops the loop: the paths after it are dropped, but the command line
        // still counts as followed.
        if (workingSet_.roomLeft() == 0) {
            prompts_.message(PromptIcon::Information,
                             workset::itemLimitMessage(workingSet_.capacity(), workingSet_.count() - before));
            break;
        }
        // The flag is cleared before and after each add, so a suppression set elsewhere, such as
        // by the grip, cannot block showSelectedItem during or after it.
        workingSet_.setListClickSuppressed(false);
        addPath(path);
        workingSet_.setListClickSuppressed(false);
    }
    commandLineFollowed_ = true;
    // The first resize came earlier and is waiting, so the start happens now.
    if (commandLineStartWaiting_) {
        commandLineStartWaiting_ = false;
        startWithCommandLine();
    }
}

void FrmMain::chooseLayout(Layout layout) {
    // User clicks before load has finished change nothing.
    if (!startupComplete_)
        return;
    // The choice is written to the settings, where storedLayout finds it.
    context_.settings().write(u"Default", u"上次窗口", layoutSetting(layout));
    // A pending welcome position from a window-state switch does not carry over to a new layout.
    welcomeAfterStateSwitch_.reset();
    layoutPass();
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Checks the button of the stored layout on every resize, so the buttons always mirror the
    // setting.
    switch (storedLayout()) {
    case Layout::A:
        OpA->setChecked(true);
        break;
    case Layout::B:
        OpB->setChecked(true);
        break;
    case Layout::C:
        OpC->setChecked(true);
        break;
    case Layout::D:
        OpD->setChecked(true);
        break;
    }
    layoutPass();
    // After the window-state switch the welcome panel starts lower in a maximised window.
    if (welcomeAfterStateSwitch_ && listPanel_->rowCount() == 0)
        showWelcomePanel(*welcomeAfterStateSwitch_);
    // Reset on every resize, so a state switch's welcome position is used at most once.
    welcomeAfterStateSwitch_.reset();
    refreshRandomPlayLabel();
    // firstResize runs on the first resize only.
    if (!firstResizeDone_) {
        firstResizeDone_ = true;
        firstResize();
    }
}

void FrmMain::firstResize() {
    // First: a song started from the command line may draw its untimed lyrics over it.
    lyricsPage_->drawImage(backgroundPicture());
    // Whichever comes second, this first resize or the end of followArguments, starts the command
    // line's song and photo.
    if (commandLineFollowed_)
        startWithCommandLine();
    else
        commandLineStartWaiting_ = true;
}

void FrmMain::startWithCommandLine() {
    // An album named on the command line starts its first song and shows its first photo.
    if (!commandLine_.isEmpty() && !musicPlaying()) {
        for (int row = 0; row < listPanel_->rowCount(); ++row) {
            if (names::isSongName(listPanel_->rowText(row))) {
                openItem(row);
                break;
            }
        }
        for (int row = 0; row < listPanel_->rowCount(); ++row) {
            if (workset::kindOf(listPanel_->rowText(row)) == workset::ItemKind::Photo) {
                listPanel_->setCurrentRow(row); // selecting shows it
                break;
            }
        }
    }
}

void FrmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame rectangle is shrunk by one pixel so the one-pixel pen stays inside: for an 800 by
    // 600 window it runs from 0 to 799 and from 0 to 599.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(QPointF(0, 0), titleBand_);
    painter.setPen(kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.end();
    // firstPainted is emitted only on the very first paint.
    if (!firstPaintDone_) {
        firstPaintDone_ = true;
        Q_EMIT firstPainted();
    }
}

void FrmMain::mousePressEvent(QMouseEvent* event) {
    // These handlers get only presses that no child took, so the window is dragged by its bare
    // areas and the filler.
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->globalPosition().toPoint();
    }
    event->accept();
}

void FrmMain::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const QPoint now = event->globalPosition().toPoint();
        // The window system moves the window where it can (Wayland allows nothing else); it is
        // asked only once the pointer really moves, so that a double-click still arrives.
        if ((now - dragFrom_).manhattanLength() >= QApplication::startDragDistance() && windowHandle() &&
            windowHandle()->startSystemMove()) {
            // Once the window system has taken the move, it follows the pointer itself, so the
            // manual drag ends.
            dragging_ = false;
        } else {
            // Below the drag distance, or when the system move is refused, the window moves by the
            // pointer's delta. dragFrom_ is rebased so each event adds only the new motion: a
            // 2-pixel move shifts the window 2 pixels.
            move(pos() + now - dragFrom_);
            dragFrom_ = now;
        }
    }
    // Moving over the window body clears the toolbar tooltip. The highlight is hidden too, but
    // stays while a slideshow runs.
    PicBack->setToolTip(QString());
    if (!slideshowRunning())
        SP1->hide();
    event->accept();
}

void FrmMain::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    event->accept();
}

void FrmMain::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click ends any drag, and the left button switches the window state.
    dragging_ = false;
    if (event->button() == Qt::LeftButton)
        switchWindowState();
    event->accept();
}

void FrmMain::pressGrip(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    resizing_ = true;
    gripFrom_ = event->globalPosition().toPoint();
    // The new size is the size at the press plus the total pointer offset: 800 by 600 dragged by
    // (+30, −20) gives 830 by 580. std::max keeps each side at least 1 pixel.
    sizeAtGrip_ = size();
    // Each step lays the window out again; the selected item is shown anew only at the end.
    workingSet_.setListClickSuppressed(true);
}

void FrmMain::dragGrip(QMouseEvent* event) {
    if (!resizing_)
        return;
    const QPoint moved = event->globalPosition().toPoint() - gripFrom_;
    resize(std::max(1, sizeAtGrip_.width() + moved.x()), std::max(1, sizeAtGrip_.height() + moved.y()));
}

void FrmMain::releaseGrip(QMouseEvent* event) {
    if (!resizing_)
        return;
    resizing_ = false;
    workingSet_.setListClickSuppressed(false);
    const QPoint at = event->globalPosition().toPoint();
    // The selected item is shown again only when the pointer ends away from its start on both
    // axes.
    if (at.x() != gripFrom_.x() && at.y() != gripFrom_.y())
        showSelectedItem();
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // Once exiting_ is set, the close is accepted and the window really closes.
    if (exiting_) {
        event->accept();
        return;
    }
    // Closing from the window system is the exit command, with its question.
    event->ignore();
    // A zero-delay timer runs exitProgram after this event has returned, so its question is not
    // asked inside the close event.
    QTimer::singleShot(0, this, &FrmMain::exitProgram);
}

QRect FrmMain::screenRect() const {
    // Falls back to the primary screen, and to 1024 by 768 when there is no screen at all.
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    return current ? current->geometry() : QRect(0, 0, 1024, 768);
}

std::optional<QString> FrmMain::selectedItemName() const {
    if (listPanel_->currentRow() < 0)
        return std::nullopt;
    const QString text = listPanel_->currentRowText();
    // The name is the text after the first ")": "(3)sea.jpg" gives "sea.jpg". Without a ")"
    // indexOf returns −1, so the whole text is returned.
    return text.mid(text.indexOf(u')') + 1);
}

} // namespace lyalbum::ui
