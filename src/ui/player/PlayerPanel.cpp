/*
 * Draws the player's face and the labels laid over it, and turns clicks and drags into signals
 * such as commandClicked, seekRequested and volumeChosen without calling Playback itself. follow
 * draws the current NowPlaying state once and then redraws the face, the markers, the lyrics badge
 * and the times from its signals; Player calls the setters as well. The progress and volume thumbs
 * are ThumbLabels whose drags pass through eventFilter. Clicks on their rows elsewhere on the face
 * arrive in mouseReleaseEvent. playing_ and lengthSeconds_, set by setPlaying, decide whether any
 * seek or volume choice is emitted at all.
 */
#include "PlayerPanel.h"

#include "PlayerKeys.h"
#include "core/player/NowPlaying.h"
#include "core/player/PanelMath.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/LaidOutLabel.h"
#include "ui/common/PanelLook.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"
#include "ui/common/ThumbLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lyalbum::ui {

namespace {

using namespace player;

// kInk and kModeWord hold the same colour.
const QColor kInk(92, 28, 112);
const QColor kAccent(226, 40, 170);
const QColor kModeWord(92, 28, 112);
const QColor kPlayerName(150, 60, 190);

// Sets WindowText in the label's own palette, which colours the label's text.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

pictures::Picture facePicture(PlayerPanel::Face face) {
    return face == PlayerPanel::Face::Playing ? pictures::Picture::PlayerPlaying
                                              : pictures::Picture::PlayerStopped;
}

// The places of the labels over the face (resources/generator/ui_player.cpp draws under them).
constexpr QRect kCommandPlaces[7] = {
    {40, 40, 25, 25},  // play / pause / resume
    {70, 45, 18, 18},  // stop
    {13, 45, 18, 18},  // previous
    {92, 45, 18, 18},  // next
    {114, 48, 17, 15}, // open a list
    {152, 3, 11, 13},  // desktop lyrics switch
    {164, 3, 11, 13},  // panel lyrics switch
};
// The time screen drawn behind lblJD and lblJD2, and their places for times under an hour.
constexpr QRect kTimeScreen{6, 4, 66, 12};
// Elapsed time spans x 7–37 and total time 37–72, so together they fill the screen from x 6 to 72
// when there are no hours.
constexpr QRect kElapsedPlace{7, 4, 30, 12};
constexpr QRect kTotalPlace{37, 4, 35, 12};
// The time font's starting size; fitTimes shrinks it by up to 3 pixels for hours.
constexpr int kTimePixels = 10;
constexpr int kProgressTop = 22;
constexpr QSize kProgressSize{9, 6};
constexpr int kVolumeTop = 47;
constexpr QSize kVolumeSize{6, 9};
constexpr int kNameHeight = 11;
// Shared by sleepMark_ and lblSleep, which lies over it.
constexpr QRect kSleepPlace{163, 44, 13, 14};
// The foot of the face, under its line: the lyrics badge centred, the web search at the right.
constexpr int kFootTop = 68;
constexpr int kFootHeight = 12;
constexpr QRect kFindLyricsPlace{146, kFootTop, 26, kFootHeight};
// The notes and "岚影播放器" the faces print on the foot end before this column
// (resources/generator/ui_player.cpp).
constexpr int kPlayerNameEnd = 72;

} // namespace

// setFace runs before any label is made, so the face and its printed words lie under them.
PlayerPanel::PlayerPanel(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicMp3"));
    setBackColor(kListPink);
    setMouseTracking(true);
    setFixedSize(pictures::kPlayerFaceSize);
    setFace(Face::Stopped);

    lblJD = new QLabel(this);
    lblJD->setObjectName(QStringLiteral("lblJD"));
    lblJD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblJD2 = new QLabel(this);
    lblJD2->setObjectName(QStringLiteral("lblJD2"));
    lblJD2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* time : {lblJD, lblJD2})
        setTextColour(time, Qt::white);
    fitTimes();

    // Width 0 until setSongName sizes the label to its text.
    lblName = makeLabel("lblName", QRect(kProgressLeftMin, kProgressTop + 10, 0, kNameHeight));
    lblName->setFont(heitiPixelFont(10));
    setTextColour(lblName, QColor(230, 0, 40));
    keepLaidOut(*lblName); // it passes by twice a second
    lblName->hide();

    // The desktop lyrics switch, index 5, gets no tooltip here.
    static const char16_t* const tips[7] = {u"播放", u"停止",    u"上一曲", u"下一曲", u"打开mp3听听歌...",
                                            u"",     u"显示歌词"};
    for (int i = 0; i < 7; ++i) {
        lblCmd[i] = makeLabel("lblCmd", kCommandPlaces[i], QString::fromUtf16(tips[i]));
        lblCmd[i]->setProperty("index", i);
        // i is captured by value, so each label emits its own index.
        connect(lblCmd[i], &ClickableLabel::clicked, this, [this, i] { Q_EMIT commandClicked(i); });
    }
    // The lyrics switches show their caption in their frames.
    for (int i : {5, 6}) {
        lblCmd[i]->setAlignment(Qt::AlignCenter);
        lblCmd[i]->setFont(heitiPixelFont(10, true));
        setTextColour(lblCmd[i], kInk);
    }

    auto* progress = new ThumbLabel(this);
    LblProgress = progress;
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    LblProgress->setAccessibleName(QStringLiteral("播放进度（秒）"));
    // The slider reads drawnSeconds_' position, and its range ends at lengthSeconds_ only while
    // playing. Setting it emits a seek in milliseconds, 75 seconds giving 75000, only while
    // playing with a known length.
    progress->setSlider({[this] { return drawnSeconds_ ? int(drawnSeconds_->first) : 0; },
                         [this] { return playing_ ? int(lengthSeconds_) : 0; },
                         [this](int seconds) {
                             if (playing_ && lengthSeconds_ > 0)
                                 Q_EMIT seekRequested(qint64(seconds) * 1000);
                         },
                         5});
    setPlainText(*LblProgress, QStringLiteral("|"));
    LblProgress->setGeometry(QRect(QPoint(kProgressLeftMin, kProgressTop), kProgressSize));
    LblProgress->installEventFilter(this);

    auto* volume = new ThumbLabel(this);
    lblVol = volume;
    lblVol->setObjectName(QStringLiteral("lblVol"));
    lblVol->setAccessibleName(QStringLiteral("音量"));
    // The volume range is 0 to 100. A choice while not playing is dropped, and the thumb does not
    // move either.
    volume->setSlider({[this] { return shownVolume_; }, [] { return 100; },
                       [this](int percent) {
                           if (!playing_)
                               return;
                           showVolume(percent); // placed here, as a drag places it
                           Q_EMIT volumeChosen(percent);
                       },
                       PlayerKeys::kVolumeStep});
    setPlainText(*lblVol, QStringLiteral("|"));
    // The thumb starts at the place for 100.
    lblVol->setGeometry(QRect(QPoint(volumeThumbLeft(100, kVolumeSize.width()), kVolumeTop), kVolumeSize));
    lblVol->installEventFilter(this);
    lblVol2 = new QLabel(this);
    lblVol2->setObjectName(QStringLiteral("lblVol2"));
    // The number beside the groove, shown only while the volume thumb is held.
    lblVol2->setGeometry(139, 36, 22, 10);
    lblVol2->setAlignment(Qt::AlignCenter);
    lblVol2->setFont(heitiPixelFont(9, true));
    setTextColour(lblVol2, kAccent);
    lblVol2->hide();

    // A hidden label that only stores the song's path for songPath.
    lblMp3Name = new QLabel(this);
    lblMp3Name->setObjectName(QStringLiteral("lblMp3Name"));
    lblMp3Name->hide();

    lbl_RNDmp3 = makeLabel("lbl_RNDmp3", QRect(76, 4, 22, 13));
    lbl_RNDmp3->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lbl_RNDmp3->setFont(heitiPixelFont(9, true));
    setTextColour(lbl_RNDmp3, kAccent);
    connect(lbl_RNDmp3, &ClickableLabel::clicked, this, &PlayerPanel::randomClicked);
    // The bar drawn under 循环 while single-song looping is on.
    SP_mp3 = new QWidget(this);
    SP_mp3->setObjectName(QStringLiteral("SP_mp3"));
    SP_mp3->setGeometry(104, 16, 18, 2);
    SP_mp3->setAutoFillBackground(true);
    paintBackground(SP_mp3, kAccent);
    SP_mp3->hide();
    Lbl_DQXH = makeLabel("Lbl_DQXH", QRect(102, 5, 22, 12), QStringLiteral("单曲循环"));
    connect(Lbl_DQXH, &ClickableLabel::clicked, this, &PlayerPanel::loopClicked);
    lbl_onekeymp3 =
        makeLabel("lbl_onekeymp3", QRect(127, 3, 22, 13), QStringLiteral("一键导入上次播放清单！"));
    connect(lbl_onekeymp3, &ClickableLabel::clicked, this, &PlayerPanel::oneKeyReleased);

    // Sleep mode's switch, right of the volume groove: a small "睡" shows where it is, "√" over it
    // while sleep mode is set.
    sleepMark_ = new QLabel(QStringLiteral("睡"), this);
    sleepMark_->setObjectName(QStringLiteral("sleepMark"));
    sleepMark_->setGeometry(kSleepPlace);
    sleepMark_->setAlignment(Qt::AlignCenter);
    sleepMark_->setFont(heitiPixelFont(10));
    setTextColour(sleepMark_, QColor(146, 96, 160));
    lblSleep = makeLabel("lblSleep", kSleepPlace, QStringLiteral("进入临睡音乐状态..."));
    lblSleep->setAlignment(Qt::AlignCenter);
    lblSleep->setFont(heitiPixelFont(12, true));
    setTextColour(lblSleep, QColor(220, 20, 60));
    connect(lblSleep, &ClickableLabel::clicked, this, &PlayerPanel::sleepClicked);
    lblFindLrc = makeLabel("lblFindLrc", kFindLyricsPlace, QStringLiteral("在网络上寻找歌词"));
    // The tooltip comes from makeLabel and the caption is set after it.
    lblFindLrc->setText(QStringLiteral("搜词"));
    lblFindLrc->setAlignment(Qt::AlignCenter);
    lblFindLrc->setFont(heitiPixelFont(9, true));
    setTextColour(lblFindLrc, kAccent);
    connect(lblFindLrc, &ClickableLabel::clicked, this, &PlayerPanel::findLyricsClicked);
    // The badge covers the foot's name while it shows a line, in the foot's own pink.
    lblLRC = makeLabel("lblLRC", QRect(0, kFootTop, 0, kFootHeight));
    lblLRC->setFont(heitiPixelFont(10));
    lblLRC->setAlignment(Qt::AlignCenter);
    lblLRC->setAutoFillBackground(true);
    paintBackground(lblLRC, QColor(242, 156, 225));
    setTextColour(lblLRC, QColor(200, 40, 90));
    lblLRC->installEventFilter(this);
    lblLRC->setFocusPolicy(Qt::NoFocus);
    lblLRC->hide();

    connect(lblName, &ClickableLabel::pressed, this, &PlayerPanel::songNameClicked);
    // The big button lies over the marquee's band: it stays clickable over the passing name.
    lblCmd[0]->raise();
}

// The order of the panel's tab stops.
std::vector<QWidget*> PlayerPanel::tabStops() const {
    return {lblCmd[0], lblCmd[1],     lblCmd[2], lblCmd[3], lblCmd[4], LblProgress, lblVol, lbl_RNDmp3,
            Lbl_DQXH,  lbl_onekeymp3, lblCmd[5], lblCmd[6], lblSleep,  lblFindLrc,  lblName};
}

// Labels take focus by Tab only, never by a click.
ClickableLabel* PlayerPanel::makeLabel(const char* name, const QRect& place, const QString& tooltip) {
    auto* label = new ClickableLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setToolTip(tooltip);
    label->setFocusPolicy(Qt::TabFocus);
    return label;
}

void PlayerPanel::follow(const player::NowPlaying& state) {
    using player::NowPlaying;
    using player::Transport;
    // Re-setting the kept lyric re-centres the badge and applies the new visibility.
    const auto drawTransport = [this, &state](Transport transport) {
        setFace(transport == Transport::Playing ? Face::Playing : Face::Stopped);
        setTransportState(player::transportToolTip(transport));
        // The badge is there while a song is on; its line centred again.
        setLyricsBadgeShown(transport != Transport::Stopped);
        setLyricsLine(lyricsLine());
        // Once a song has stopped, the search label's invitation is gone with it.
        if (transport == Transport::Stopped && state.hasSong())
            setFindLyricsToolTip(state.lyricsSearch());
    };
    // The current state is drawn once, and the connections below only redraw on later changes.
    drawTransport(state.transport());
    setRandomMarker(state.randomMode());
    setLoopMarker(state.singleLoop());
    // Until there is a song the labels keep their first texts (lblFindLrc's invitation).
    if (state.hasSong()) {
        setSongPath(state.song().path);
        setSongName(state.songName());
        setLyricsLine(state.heardLine());
        setFindLyricsToolTip(state.lyricsSearch());
    }

    connect(&state, &NowPlaying::transportChanged, this, drawTransport);
    connect(&state, &NowPlaying::songChanged, this, [this, &state] { setSongPath(state.song().path); });
    connect(&state, &NowPlaying::songNameChanged, this, &PlayerPanel::setSongName);
    connect(&state, &NowPlaying::randomModeChanged, this, &PlayerPanel::setRandomMarker);
    connect(&state, &NowPlaying::singleLoopChanged, this, &PlayerPanel::setLoopMarker);
    connect(&state, &NowPlaying::heardLineChanged, this,
            [this](int, const QString& line) { setLyricsLine(line); });
    connect(&state, &NowPlaying::lyricsSearchChanged, this, &PlayerPanel::setFindLyricsToolTip);

    connect(&state, &NowPlaying::timesChanged, this, [this, &state] { drawTimes(state); });
    connect(&state, &NowPlaying::musicPlayingChanged, this, [this, &state] { drawTimes(state); });
}

// What has been heard while a song is on (the thumb stays under a dragging mouse), empty and at
// the start once it is off. The clock ticks twice a second and its seconds change once: an
// unchanged second is not drawn again.
void PlayerPanel::drawTimes(const player::NowPlaying& state) {
    // Not playing clears everything: the drawn seconds, the seek range, the times and the thumb,
    // which goes back to its leftmost place.
    if (!state.musicPlaying()) {
        drawnSeconds_.reset();
        setPlaying(false, 0);
        setTimes(QString(), QString());
        setProgressLeft(player::kProgressLeftMin);
        return;
    }
    const qint64 position = player::wholeSecondsOf(state.positionMs());
    const qint64 length = player::wholeSecondsOf(state.lengthMs());
    setLengthSeconds(length);
    // During a drag only the length is updated. Resetting drawnSeconds_ makes the first tick after
    // the drag redraw even if the second has not changed.
    if (draggingProgress_) {
        drawnSeconds_.reset(); // drawn again after the drag, where the song is
        return;
    }
    // Two ticks that give the same whole position and length draw nothing the second time.
    if (drawnSeconds_ == std::pair{position, length})
        return;
    drawnSeconds_.emplace(position, length);
    // Total is prefixed with '/', which fitTimes and Player's progress tooltip rely on.
    setTimes(player::secondsToClock(position), u'/' + player::secondsToClock(length));
    setProgressLeft(player::progressThumbLeft(position, length));
}

// Runs at each transport change. clear() wipes what was printed, and the words below are printed
// again over the new picture.
void PlayerPanel::setFace(Face face) {
    face_ = face;
    setPicture(pictures::image(facePicture(face), devicePixelRatioF()));
    clear();
    // The face's words, printed at the screen's own pixels: a word in the picture, scaled with it
    // to 1.25 or 1.5, smears.
    const struct {
        QRectF box;
        const char16_t* text;
        QColor colour;
    } words[] = {
        {{76, 3, 22, 12}, u"随机", kModeWord},
        {{102, 3, 22, 12}, u"循环", kModeWord},
        {{127, 3, 22, 13}, u"一键", kAccent},
        {{19, 68, 60, 12}, u"岚影播放器", kPlayerName},
    };
    setPrintFont(heitiPixelFont(9));
    for (const auto& word : words) {
        setForeColor(word.colour);
        printTextIn(word.box, Qt::AlignCenter, QString::fromUtf16(word.text));
    }
}

// The "睡" mark shows only while the sleep caption is empty; any caption hides it.
void PlayerPanel::setSleepLabel(const QString& caption, const QString& tooltip) {
    lblSleep->setText(caption);
    lblSleep->setToolTip(tooltip);
    sleepMark_->setVisible(caption.isEmpty());
}

QString PlayerPanel::sleepCaption() const {
    return lblSleep->text();
}

QString PlayerPanel::sleepToolTip() const {
    return lblSleep->toolTip();
}

void PlayerPanel::setTransportState(const QString& tooltip) {
    lblCmd[0]->setToolTip(tooltip);
}

QString PlayerPanel::transportState() const {
    return lblCmd[0]->toolTip();
}

QString PlayerPanel::commandToolTip(int index) const {
    // Indexes outside 0–6 give an empty tooltip and are ignored by setCommandLabel.
    return index >= 0 && index < 7 ? lblCmd[index]->toolTip() : QString();
}

void PlayerPanel::setCommandLabel(int index, const QString& caption, const QString& tooltip) {
    if (index < 0 || index >= 7)
        return;
    lblCmd[index]->setText(caption);
    lblCmd[index]->setToolTip(tooltip);
}

void PlayerPanel::setSongPath(const QString& path) {
    setPlainText(*lblMp3Name, path);
}

QString PlayerPanel::songPath() const {
    return lblMp3Name->text();
}

void PlayerPanel::setTimes(const QString& elapsed, const QString& total) {
    if (lblJD->text() == elapsed && lblJD2->text() == total)
        return; // the player's tick comes twice a second; the clock changes once
    lblJD->setText(elapsed);
    lblJD2->setText(total);
    fitTimes();
}

void PlayerPanel::fitTimes() {
    // More than one colon in either time means it has hours.
    const bool hours = lblJD->text().count(u':') > 1 || lblJD2->text().count(u':') > 1;
    // The places depend only on the clock they are fitted for: the same clock is not fitted again
    // each second.
    QString clock = !hours ? QString() : lblJD2->text().count(u':') > 1 ? lblJD2->text() : lblJD->text();
    if (clock.startsWith(u'/'))
        clock.remove(0, 1);
    if (fittedClock_ == clock)
        return;
    fittedClock_ = clock;
    if (!hours) {
        lblJD->setGeometry(kElapsedPlace);
        lblJD2->setGeometry(kTotalPlace);
        for (QLabel* time : {lblJD, lblJD2})
            time->setFont(heitiPixelFont(kTimePixels));
        return;
    }
    // h:mm:ss does not fit the boxes of mm:ss: the two share the whole screen, each as wide as the
    // total needs (the elapsed time never runs longer), in the largest size that fits, so that
    // they stand still while the seconds change.
    QFont font;
    int elapsedWidth = 0;
    int totalWidth = 0;
    // Tries 10, 9, 8, then 7 pixels. If even 7 does not fit, 7 stays, and the labels start at the
    // screen's left and run past it.
    for (int pixels = kTimePixels; pixels >= kTimePixels - 3; --pixels) {
        font = heitiPixelFont(pixels);
        const QFontMetrics metrics(font);
        elapsedWidth = metrics.horizontalAdvance(clock) + 1;
        totalWidth = metrics.horizontalAdvance(u'/' + clock) + 1;
        if (elapsedWidth + totalWidth <= kTimeScreen.width())
            break;
    }
    // Centres the pair: widths of 30 and 32 in the 66-pixel screen give a left of 6 + 2 = 8.
    const int left = kTimeScreen.left() + std::max(0, kTimeScreen.width() - elapsedWidth - totalWidth) / 2;
    lblJD->setGeometry(left, kTimeScreen.top(), elapsedWidth, kTimeScreen.height());
    lblJD2->setGeometry(left + elapsedWidth, kTimeScreen.top(), totalWidth, kTimeScreen.height());
    for (QLabel* time : {lblJD, lblJD2})
        time->setFont(font);
}

QString PlayerPanel::elapsedText() const {
    return lblJD->text();
}

QString PlayerPanel::totalText() const {
    return lblJD2->text();
}

void PlayerPanel::setTotalToolTip(const QString& tooltip) {
    lblJD->setToolTip(tooltip);
}

QString PlayerPanel::totalToolTip() const {
    return lblJD->toolTip();
}

void PlayerPanel::setProgressLeft(int left) {
    LblProgress->move(left, kProgressTop);
}

int PlayerPanel::progressLeft() const {
    return LblProgress->x();
}

void PlayerPanel::setProgressToolTip(const QString& tooltip) {
    // Called at each tick, the tooltip is only reset when its text changes.
    if (LblProgress->toolTip() != tooltip)
        LblProgress->setToolTip(tooltip);
}

QString PlayerPanel::progressToolTip() const {
    return LblProgress->toolTip();
}

void PlayerPanel::showVolume(int percent) {
    shownVolume_ = percent;
    const QString number = QString::number(percent);
    lblVol->setToolTip(number);
    lblVol2->setText(number);
    // The thumb is placed from the number, and the labels show it.
    placeVolumeThumb(volumeThumbLeft(percent, lblVol->width()));
}

void PlayerPanel::placeVolumeThumb(int left) {
    lblVol->move(left, kVolumeTop);
}

int PlayerPanel::volumeLeft() const {
    return lblVol->x();
}

QString PlayerPanel::volumeToolTip() const {
    return lblVol->toolTip();
}

void PlayerPanel::setSongName(const QString& caption) {
    setPlainText(*lblName, caption);
    // The width follows the text and the height stays fixed, which stepMarquee relies on.
    lblName->resize(lblName->sizeHint().width(), kNameHeight);
    setPlainToolTip(*lblName, caption);
}

void PlayerPanel::showSongName(const QString& caption) {
    setSongName(caption);
    lblName->show();
}

void PlayerPanel::hideSongName() {
    lblName->hide();
    // Hiding also clears the tooltip that setSongName set.
    lblName->setToolTip(QString());
}

QString PlayerPanel::songName() const {
    return lblName->text();
}

bool PlayerPanel::songNameShown() const {
    return !lblName->isHidden();
}

void PlayerPanel::setSongNameLeft(int left) {
    lblName->move(left, lblName->y());
}

int PlayerPanel::songNameLeft() const {
    return lblName->x();
}

void PlayerPanel::stepMarquee() {
    // marqueeLeft gives the next left from the name's place and width and the panel's width.
    setSongNameLeft(marqueeLeft(lblName->x(), lblName->width(), width()));
}

void PlayerPanel::setRandomMarker(bool on) {
    // randomMarkerOn tests for exactly this text.
    lbl_RNDmp3->setText(on ? QStringLiteral("___") : QString());
    lbl_RNDmp3->setToolTip(on ? QStringLiteral("转换为顺序播放") : QStringLiteral("转换为随机播放"));
}

bool PlayerPanel::randomMarkerOn() const {
    return lbl_RNDmp3->text() == u"___";
}

void PlayerPanel::setLoopMarker(bool shown) {
    SP_mp3->setVisible(shown);
}

bool PlayerPanel::loopMarkerShown() const {
    return !SP_mp3->isHidden();
}

void PlayerPanel::setPlaying(bool playing, qint64 lengthSeconds) {
    playing_ = playing;
    lengthSeconds_ = lengthSeconds;
    // Stopping ends a progress drag under way, so its release will not seek.
    if (!playing)
        draggingProgress_ = false;
}

void PlayerPanel::setLyricsLine(const QString& line) {
    setPlainText(*lblLRC, line);
    // Auto-sized and centred in the foot between the player's name and the search label, so that
    // it covers neither.
    const int span = kFindLyricsPlace.left() - kPlayerNameEnd;
    const int width = std::min(lblLRC->sizeHint().width(), span);
    lblLRC->setGeometry(kPlayerNameEnd + (span - width) / 2, kFootTop, width, kFootHeight);
    // Shown only while the badge is on and the line is not empty.
    lblLRC->setVisible(lyricsBadgeShown_ && !line.isEmpty());
}

QString PlayerPanel::lyricsLine() const {
    return lblLRC->text();
}

void PlayerPanel::setLyricsBadgeShown(bool shown) {
    lyricsBadgeShown_ = shown;
    lblLRC->setVisible(shown && !lblLRC->text().isEmpty());
}

bool PlayerPanel::lyricsBadgeShown() const {
    return lyricsBadgeShown_;
}

void PlayerPanel::setLyricsBadgeToolTip(const QString& tooltip) {
    lblLRC->setToolTip(tooltip);
}

QString PlayerPanel::lyricsBadgeToolTip() const {
    return lblLRC->toolTip();
}

void PlayerPanel::setFindLyricsToolTip(const QString& tooltip) {
    setPlainToolTip(*lblFindLrc, tooltip);
}

QString PlayerPanel::findLyricsToolTip() const {
    return lblFindLrc->toolTip();
}

void PlayerPanel::setSongNameToolTip(const QString& tooltip) {
    setPlainToolTip(*lblName, tooltip);
}

QString PlayerPanel::songNameToolTip() const {
    return lblName->toolTip();
}

bool PlayerPanel::eventFilter(QObject* watched, QEvent* event) {
    // A left press on the badge emits with whether Ctrl is held. It returns false, so the label
    // still gets the press.
    if (watched == lblLRC && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            Q_EMIT lyricsBadgeClicked(mouse->modifiers().testFlag(Qt::ControlModifier));
        return false;
    }
    if (watched == LblProgress)
        return progressEvent(event);
    if (watched == lblVol)
        return volumeEvent(event);
    return Canvas::eventFilter(watched, event);
}

// Presses and releases on the thumb are always consumed, even while stopped, so they never reach
// mouseReleaseEvent's row click.
bool PlayerPanel::progressEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && playing_) {
            draggingProgress_ = true;
            // The grab point within the thumb, so that the thumb keeps its offset under the
            // pointer.
            grabOffset_ = static_cast<int>(mouse->position().x());
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!draggingProgress_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // For a thumb at 40 grabbed at 3 with the pointer now at 10, the new left is 40 + 10 − 3 =
        // 47, kept within the groove.
        const int left = std::clamp(LblProgress->x() + static_cast<int>(mouse->position().x()) - grabOffset_,
                                    kProgressLeftMin, kProgressLeftMax);
        setProgressLeft(left);
        // While dragging, the times show the seconds under the thumb, and drawTimes leaves them
        // alone.
        setTimes(secondsToClock(thumbSeconds(lengthSeconds_, left)), u'/' + secondsToClock(lengthSeconds_));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Only a drag begun while a song played seeks: a stopped song is not started by it.
        if (!draggingProgress_)
            return true;
        draggingProgress_ = false;
        const int left = LblProgress->x();
        // Seeks to the seconds the thumb's place stands for.
        if (left >= kProgressLeftMin && left <= kProgressLeftMax)
            Q_EMIT seekRequested(thumbSeekTarget(lengthSeconds_, left));
        return true;
    }
    default:
        return false;
    }
}

bool PlayerPanel::volumeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            draggingVolume_ = true;
            // The place and tooltip at the grab, which lets a move back to the start restore the
            // exact number.
            volumeGrabLeft_ = lblVol->x();
            volumeGrabText_ = lblVol->toolTip();
            lblVol2->show();
        }
        return true;
    case QEvent::MouseMove: {
        if (!draggingVolume_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The thumb's middle jumps to the pointer, with no grab offset: a thumb at 100 with the
        // pointer at 4 has its middle at 104, and with width 6 its left becomes 101.
        const int middle = std::clamp(lblVol->x() + static_cast<int>(mouse->position().x()), kVolumeMiddleMin,
                                      kVolumeMiddleMax);
        const int left = middle - lblVol->width() / 2;
        placeVolumeThumb(left);
        // Back where it was grabbed, the thumb still stands for the volume it was placed for.
        const QString number = left == volumeGrabLeft_ ? volumeGrabText_ : QString::number(volumeAt(middle));
        lblVol->setToolTip(number);
        lblVol2->setText(number);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A click without a move chooses nothing: the thumb's pixel is coarser than the volume.
        if (draggingVolume_ && playing_ && lblVol->x() != volumeGrabLeft_)
            Q_EMIT volumeChosen(volumeAt(volumeThumbMiddle(lblVol->x(), lblVol->width())));
        draggingVolume_ = false;
        lblVol2->hide();
        return true;
    default:
        return false;
    }
}

// The clickable range of the groove comes from kProgressClickMin and kProgressClickMax; the height
// comes from the thumb's row.
bool PlayerPanel::overProgressRow(QPoint at) const {
    return at.x() >= kProgressClickMin && at.x() <= kProgressClickMax && at.y() >= LblProgress->y() &&
           at.y() <= LblProgress->geometry().bottom();
}

bool PlayerPanel::overVolumeRow(QPoint at) const {
    return at.x() >= kVolumeMiddleMin && at.x() <= kVolumeMiddleMax && at.y() >= lblVol->y() &&
           at.y() <= lblVol->geometry().bottom();
}

// The face's tooltip is cleared at every move and is set again only over a row while playing.
void PlayerPanel::mouseMoveEvent(QMouseEvent* event) {
    setToolTip(QString());
    if (!playing_)
        return;
    const QPoint at = event->position().toPoint();
    if (overProgressRow(at))
        setToolTip(secondsToClock(clickSeconds(lengthSeconds_, at.x())) + u'/' +
                   secondsToClock(lengthSeconds_));
    else if (overVolumeRow(at))
        setToolTip(QString::number(volumeAt(at.x())));
}

// Only clicks on the bare face reach here; the thumbs consume their own clicks.
void PlayerPanel::mouseReleaseEvent(QMouseEvent* event) {
    Canvas::mouseReleaseEvent(event);
    if (!playing_ || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (overProgressRow(at)) {
        // Seeks to the seconds at the pointer's x.
        Q_EMIT seekRequested(clickSeekTarget(lengthSeconds_, at.x()));
    } else if (overVolumeRow(at)) {
        const int volume = volumeAt(at.x());
        const QString number = QString::number(volume);
        lblVol->setToolTip(number);
        lblVol2->setText(number);
        // The volume thumb is centred under the pointer, and the volume is emitted at once.
        placeVolumeThumb(at.x() - lblVol->width() / 2);
        Q_EMIT volumeChosen(volume);
    }
}

} // namespace lyalbum::ui
