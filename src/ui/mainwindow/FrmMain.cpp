#include "FrmMain.h"

#include "FloatTip.h"
#include "NotesBox.h"
#include "PictureControls.h"

#include "core/shell/AppContext.h"
#include "core/shell/CommandLine.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/album/OpenExtractCommands.h"
#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/Twips.h"
#include "ui/shell/TrayIcon.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/WorksetView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace lyalbum::ui {

namespace {

const QColor kListPink(255, 180, 255);
const QColor kBorder(176, 96, 190);

void paintBackground(QWidget* widget, const QColor& color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, color);
    colours.setColor(QPalette::Base, color);
    colours.setColor(QPalette::Button, color);
    widget->setPalette(colours);
}

Canvas* makePanel(QWidget* parent, const QColor& color) {
    auto* panel = new Canvas(parent);
    panel->setBackColor(color);
    panel->clear();
    return panel;
}

} // namespace

FrmMain::FrmMain(shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), menu(this), context_(context), prompts_(prompts),
      desktop_(desktop), workingSet_(context.settings(), context.runSection()) {
    setWindowTitle(kProgramTitle);
    setWindowIcon(QIcon(QStringLiteral(":/lyalbum/lyalbum.ico")));
    setFont(heitiFont(7.5));
    setMouseTracking(true);
    resize(twipsToPixels(design::kWindow.width()), twipsToPixels(design::kWindow.height()));
    placement_ = designPlacement();
    PicIcon = pictures::image(pictures::Picture::TitleIcon);
    createControls();
    worksetView_ = new WorksetView(*this);
    viewer_ = new Viewer(*this);
    makeEditCommands_ = new MakeEditCommands(*this);
    openExtractCommands_ = new OpenExtractCommands(*this);
    connectControls();
}

bool FrmMain::slideshowRunning() const {
    return viewer_ && viewer_->slideshowRunning();
}

FrmMain::~FrmMain() = default;

void FrmMain::createControls() {
    using pictures::Picture;

    PicBack = new PictureBox(this);
    PicBack->setPicture(pictures::pixmap(Picture::Toolbar));
    PicBack->resize(pictures::kToolbarSize);
    SP1 = new HighlightFrame(PicBack);
    SP1->resize(pictures::kToolbarHighlightSize);
    SP1->hide();

    auto* filler = new PictureBox(this);
    filler->setPicture(pictures::pixmap(Picture::ToolbarFiller));
    // The filler continues the toolbar's background: the window is dragged by it.
    filler->setAttribute(Qt::WA_TransparentForMouseEvents);
    filler->lower();
    PicHouBu.push_back(filler);

    PicMM = new PictureBox(this);
    PicMM->setPicture(pictures::pixmap(Picture::WindowButtons));
    PicMM->resize(pictures::kWindowButtonsSize);

    PicK_LST = makePanel(this, kListPink);
    List_LST = new QListWidget(PicK_LST);
    List_LST->setFrameShape(QFrame::NoFrame);
    paintBackground(List_LST, kListPink);
    PicMp3 = makePanel(PicK_LST, kListPink);

    PicK_SLT = makePanel(this, kListPink);
    PicK_SLT->hide();
    CmdLeft = new QPushButton(QStringLiteral("<"), PicK_SLT);
    CmdRight = new QPushButton(QStringLiteral(">"), PicK_SLT);
    QFont arrows = heitiFont(10);
    arrows.setBold(true);
    for (QPushButton* button : {CmdLeft, CmdRight}) {
        button->setFont(arrows);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        paintBackground(button, kListPink);
        button->setAutoFillBackground(true);
    }
    auto* thumbnailTemplate = makePanel(PicK_SLT, Qt::white);
    thumbnailTemplate->resize(design::kThumbnailPixels, design::kThumbnailPixels);
    thumbnailTemplate->hide();
    PicSltA.push_back(thumbnailTemplate);

    PicK_ShowMe = makePanel(this, kListPink);
    PicShowMe = makePanel(PicK_ShowMe, kListPink);
    PicShowMe->setFocusPolicy(Qt::ClickFocus);
    lbl_playMp3 = new ClickableLabel(PicShowMe);
    lbl_playMp3->setAlignment(Qt::AlignCenter);
    lbl_playMp3->hide();

    PicK_ShowLRC = makePanel(this, Qt::white);
    PicK_ShowLRC->hide();
    lblShowLrc_Top = new QLabel(PicK_ShowLRC);
    lblShowLrc_Top->setAlignment(Qt::AlignCenter);
    lblShowLrc.push_back(new QLabel(PicK_ShowLRC));
    lblShowLrc.front()->setAlignment(Qt::AlignCenter);

    TxtMemo = new MemoBox(this);

    const std::array<Picture, 4> moves = {Picture::MoveTop, Picture::MoveUp, Picture::MoveDown,
                                          Picture::MoveBottom};
    for (std::size_t i = 0; i < CmdUpDown.size(); ++i) {
        CmdUpDown[i] = new PictureBox(this);
        CmdUpDown[i]->setPicture(pictures::pixmap(moves[i]));
        CmdUpDown[i]->setCursor(Qt::PointingHandCursor);
    }

    const QColor grey(212, 208, 216);
    OpA = new PictureOption(pictures::layoutButtonIcon('A'), this);
    OpB = new PictureOption(pictures::layoutButtonIcon('B'), this);
    OpC = new PictureOption(pictures::layoutButtonIcon('C'), this);
    OpD = new PictureOption(pictures::layoutButtonIcon('D'), this);
    OpA->setToolTip(QStringLiteral("左上下窗口"));
    OpB->setToolTip(QStringLiteral("左右窗口"));
    OpC->setToolTip(QStringLiteral("上下窗口"));
    OpD->setToolTip(QStringLiteral("全窗口"));
    for (PictureOption* option : {OpA, OpB, OpC, OpD})
        paintBackground(option, grey);
    OpB->setChecked(true);

    PicRB = new PictureBox(this);
    PicRB->setPicture(pictures::pixmap(Picture::ResizeGrip));
    PicRB->setCursor(Qt::SizeAllCursor);
    PicRB->setToolTip(QStringLiteral("按住鼠标拖动可调整窗口大小"));
}

void FrmMain::connectControls() {
    connect(PicBack, &PictureBox::moved, this,
            [this](QMouseEvent* event) { hoverToolbar(event->position()); });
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

    for (std::size_t i = 0; i < CmdUpDown.size(); ++i) {
        connect(CmdUpDown[i], &PictureBox::released, this, [this, i](QMouseEvent* event) {
            if (event->button() == Qt::LeftButton)
                moveItems(static_cast<int>(i));
        });
    }
    connect(CmdLeft, &QPushButton::clicked, this, [this] { pageThumbnails(-1); });
    connect(CmdRight, &QPushButton::clicked, this, [this] { pageThumbnails(1); });

    // The list's Click: a new selection, by the user or by code, shows the selected item.
    connect(List_LST, &QListWidget::currentRowChanged, this, [this] {
        if (startupComplete_ && !workingSet_.listClickSuppressed())
            showSelectedItem();
    });
    // What the working-set view asks of the window's own commands.
    connect(worksetView_, &WorksetView::openAlbumRequested, this, &FrmMain::openAlbum);
    connect(worksetView_, &WorksetView::editRequested, this, &FrmMain::editNamesNotesAndPassword);
    connect(worksetView_, &WorksetView::showSelectedRequested, this, [this] {
        if (startupComplete_ && !workingSet_.listClickSuppressed())
            showSelectedItem();
    });
    connect(worksetView_, &WorksetView::openItemRequested, this, &FrmMain::openItem);

    connect(TxtMemo, &QLineEdit::textChanged, this, &FrmMain::storeNote);
    connect(TxtMemo, &QLineEdit::returnPressed, this, [this] {
        storeNote();
        PicShowMe->setFocus();
    });
    connect(TxtMemo, &MemoBox::doubleClicked, this, &FrmMain::editNote);

    connect(menu.mExit, &QAction::triggered, this, [this] { pressStrip(StripZone::Exit); });
    connect(menu.mSelPic, &QAction::triggered, this, [this] {
        pressToolbarZone(ZoneAddFiles);
        show();
    });
    connect(menu.mOpenXc, &QAction::triggered, this, [this] {
        pressToolbarZone(ZoneOpenAlbum);
        show();
    });
    connect(menu.mReleaseFiles, &QAction::triggered, this, [this] { pressToolbarZone(ZoneExtractAll); });
    connect(menu.mDisLrc, &QAction::triggered, this, &FrmMain::toggleDesktopLyrics);
    connect(menu.mDisMain, &QAction::triggered, this, [this] { showWindowNormal(this); });
    connect(menu.mChgSize, &QAction::triggered, this, &FrmMain::guardBatchResize);
    connect(menu.mChgName, &QAction::triggered, this, &FrmMain::editNamesNotesAndPassword);
    connect(menu.mSavemp3list, &QAction::triggered, this, &FrmMain::savePlaylist);
    connect(menu.mLrcSet, &QAction::triggered, this, &FrmMain::showLyricsSettings);
    connect(menu.mSetFileRealiaty, &QAction::triggered, this, &FrmMain::setFileAssociation);
    // The desktop lyrics can only be switched while a song plays.
    connect(menu.m_Main, &QMenu::aboutToShow, this, [this] { menu.mDisLrc->setEnabled(musicPlaying_); });
}

void FrmMain::load(const QStringList& arguments) {
    setWindowTitle(kProgramTitle);
    startupComplete_ = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    drawPlayerPanel();
    followCommandLine(arguments);
    trayIcon = new TrayIcon(
        windowIcon(), kTrayToolTip, menu.m_Main, [this] { showWindowNormal(this); }, this);
    trayIcon->show();
    startupComplete_ = true;
}

void FrmMain::followCommandLine(const QStringList& arguments) {
    QStringList paths;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty())
            paths.append(argument);
    }
    if (paths == QStringList{QStringLiteral("0")})
        paths.clear();
    commandLine_ = paths;
    for (const QString& path : paths) {
        if (shell::isAlbumPath(path)) {
            openAlbum(path);
        } else {
            workingSet_.setListClickSuppressed(false);
            addPath(path);
            workingSet_.setListClickSuppressed(false);
        }
    }
}

void FrmMain::chooseLayout(Layout layout) {
    if (!startupComplete_)
        return;
    context_.settings().write(u"Default", u"上次窗口", layoutSetting(layout));
    welcomeAfterStateSwitch_.reset();
    layoutPass();
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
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
    if (welcomeAfterStateSwitch_ && List_LST->count() == 0)
        showWelcomePanel(*welcomeAfterStateSwitch_);
    welcomeAfterStateSwitch_.reset();
    refreshRandomPlayLabel();
    if (!firstResizeDone_) {
        firstResizeDone_ = true;
        firstResize();
    }
}

void FrmMain::firstResize() {
    // An album named on the command line starts its first song and shows its first photo.
    if (!commandLine_.isEmpty() && !musicPlaying_) {
        for (int row = 0; row < List_LST->count(); ++row) {
            if (List_LST->item(row)->text().toLower().endsWith(u".mp3")) {
                openItem(row);
                break;
            }
        }
        for (int row = 0; row < List_LST->count(); ++row) {
            const QString text = List_LST->item(row)->text().toLower();
            if (text.endsWith(u".jpg") || text.endsWith(u".bmp")) {
                List_LST->setCurrentRow(row); // selecting shows it
                break;
            }
        }
    }
    PicK_ShowLRC->drawImage(backgroundPicture());
}

void FrmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(QPointF(0, 0), titleBand_);
    painter.setPen(kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.end();
    if (!firstPaintDone_) {
        firstPaintDone_ = true;
        Q_EMIT firstPainted();
    }
}

void FrmMain::mousePressEvent(QMouseEvent* event) {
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
            dragging_ = false;
        } else {
            move(pos() + now - dragFrom_);
            dragFrom_ = now;
        }
    }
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
    if (at.x() != gripFrom_.x() && at.y() != gripFrom_.y())
        showSelectedItem();
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    // Closing from the window system is the exit command, with its question.
    event->ignore();
    QTimer::singleShot(0, this, &FrmMain::exitProgram);
}

QRect FrmMain::screenRect() const {
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    return current ? current->geometry() : QRect(0, 0, 1024, 768);
}

std::optional<QString> FrmMain::selectedItemName() const {
    const QListWidgetItem* item = List_LST->currentItem();
    if (!item || List_LST->currentRow() < 0)
        return std::nullopt;
    const QString text = item->text();
    return text.mid(text.indexOf(u')') + 1);
}

} // namespace lyalbum::ui
