#pragma once
// The player panel PicMp3 in the list column, under the list: a 177 × 81 face (PicM1 while
// stopped or paused, PicM2 while playing) with transparent labels laid over its drawn buttons:
// the transport lblCmd(0…6), the progress thumb LblProgress, the times lblJD and lblJD2, the
// volume thumb lblVol with its number lblVol2, the scrolling song name lblName, the mode labels
// lbl_RNDmp3, Lbl_DQXH with its marker SP_mp3, lbl_onekeymp3, the hidden lblMp3Name that
// holds the current song's path, and on the foot the lyrics badge lblLRC and the web search
// lblFindLrc.
//
// The panel does the mouse work of its thumbs and rows at their pixel constants (dragging clamps,
// the tooltips a row shows under the pointer) and reports what the user chose: a command, a seek
// target, a volume. What that means for the song is Playback's.

#include "ui/common/Canvas.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLabel;

namespace lyalbum::player {
class NowPlaying;
}

namespace lyalbum::ui {

class ClickableLabel;

class PlayerPanel : public Canvas {
    Q_OBJECT
public:
    explicit PlayerPanel(QWidget* parent = nullptr);

    enum class Face { Stopped, Playing }; // PicM1, PicM2

    // From now on the panel draws what the player is: the face and lblCmd(0)'s tooltip, the
    // hidden song path, the song name, the mode markers, the times and the progress thumb, the
    // lyrics badge with the line heard, and the web search's tooltip. Drawn at once, then at every
    // change.
    void follow(const player::NowPlaying& state);
    void setFace(Face face);
    Face face() const { return face_; }

    // The controls the keyboard's focus goes through, in that order: the transport first.
    std::vector<QWidget*> tabStops() const;

    // The transport state, kept in the tooltip of lblCmd(0): "播放", "暂停" or "继续播放".
    void setTransportState(const QString& tooltip);
    QString transportState() const;
    // Tooltip and caption of lblCmd(index) (0…6).
    QString commandToolTip(int index) const;
    void setCommandLabel(int index, const QString& caption, const QString& tooltip);

    // The hidden lblMp3Name: the path of the current song, empty when none.
    void setSongPath(const QString& path);
    QString songPath() const;

    // The elapsed and total times (lblJD, lblJD2) and the total's tooltip on lblJD.
    void setTimes(const QString& elapsed, const QString& total);
    QString elapsedText() const;
    QString totalText() const;
    void setTotalToolTip(const QString& tooltip);
    QString totalToolTip() const;

    // The progress thumb: its left edge (9 … 135) and tooltip.
    void setProgressLeft(int left);
    int progressLeft() const;
    void setProgressToolTip(const QString& tooltip);
    QString progressToolTip() const;

    // The volume thumb at a volume (its tooltip and lblVol2 show the number), as start-up places it.
    void showVolume(int percent);
    int volumeLeft() const;
    QString volumeToolTip() const;

    // The marquee lblName: caption and tooltip (shown or not as it was), or both and shown;
    // hidden with its tooltip cleared.
    void setSongName(const QString& caption);
    void showSongName(const QString& caption);
    void hideSongName();
    QString songName() const;
    bool songNameShown() const;
    void setSongNameLeft(int left);
    int songNameLeft() const;
    // One marquee step: 5 pixels left, back in from the right once it has gone by.
    void stepMarquee();

    // The lyrics badge lblLRC: the line heard, centred in the panel; shown while a song is on.
    void setLyricsLine(const QString& line);
    QString lyricsLine() const;
    void setLyricsBadgeShown(bool shown);
    bool lyricsBadgeShown() const;
    void setLyricsBadgeToolTip(const QString& tooltip);
    QString lyricsBadgeToolTip() const;
    // lblFindLrc: its tooltip carries the web search text ("在网上找《…》歌词").
    void setFindLyricsToolTip(const QString& tooltip);
    QString findLyricsToolTip() const;
    void setSongNameToolTip(const QString& tooltip);
    QString songNameToolTip() const;

    // Random mode marker ("___" in lbl_RNDmp3) and the single-track loop marker SP_mp3.
    void setRandomMarker(bool on);
    bool randomMarkerOn() const;
    void setLoopMarker(bool shown);
    bool loopMarkerShown() const;

    // While a song plays the thumbs and rows take the mouse; the length (seconds) is what their
    // positions stand for.
    void setPlaying(bool playing, qint64 lengthSeconds);
    void setLengthSeconds(qint64 lengthSeconds) { lengthSeconds_ = lengthSeconds; }
    // lblSleep: "√" while sleep mode is set, and its tooltip (sleep mode says both).
    void setSleepLabel(const QString& caption, const QString& tooltip);
    QString sleepCaption() const;
    QString sleepToolTip() const;

    bool draggingProgress() const { return draggingProgress_; }
    bool draggingVolume() const { return draggingVolume_; }

Q_SIGNALS:
    // A click on lblCmd(index): 0 play/pause/resume, 1 stop, 2 previous, 3 next, 4 open a list,
    // 5 the desktop lyrics switch, 6 the panel lyrics switch.
    void commandClicked(int index);
    // lblLRC pressed: copy the lyrics, with their times when Ctrl is held.
    void lyricsBadgeClicked(bool withTimes);
    void findLyricsClicked();
    void randomClicked();
    void loopClicked();
    void oneKeyReleased();
    // lblName pressed: the list should show the playing song.
    void songNameClicked();
    // The progress thumb released, or a click on the progress row: seek to ms.
    void seekRequested(qint64 ms);
    // A volume chosen on the volume row or by the thumb (only while a song plays).
    void volumeChosen(int percent);
    // lblSleep clicked: sleep mode's dialog, or cancelling it.
    void sleepClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ClickableLabel* makeLabel(const char* name, const QRect& place, const QString& tooltip = {});
    bool progressEvent(QEvent* event);
    bool volumeEvent(QEvent* event);
    bool overProgressRow(QPoint at) const;
    bool overVolumeRow(QPoint at) const;
    void placeVolumeThumb(int left);
    // The time boxes for their texts: as they always were under an hour, wider for h:mm:ss.
    void fitTimes();
    void drawTimes(const player::NowPlaying& state);

    ClickableLabel* lblCmd[7] = {};
    QLabel* LblProgress = nullptr;
    QLabel* lblJD = nullptr;
    QLabel* lblJD2 = nullptr;
    QLabel* lblVol = nullptr;
    QLabel* lblVol2 = nullptr;
    ClickableLabel* lblName = nullptr;
    QLabel* lblMp3Name = nullptr;
    ClickableLabel* lbl_RNDmp3 = nullptr;
    ClickableLabel* Lbl_DQXH = nullptr;
    QWidget* SP_mp3 = nullptr;
    ClickableLabel* lbl_onekeymp3 = nullptr;
    QLabel* sleepMark_ = nullptr; // the "睡" under lblSleep, so that it can be found when off
    ClickableLabel* lblSleep = nullptr;
    ClickableLabel* lblLRC = nullptr;
    ClickableLabel* lblFindLrc = nullptr;

    Face face_ = Face::Stopped;
    bool playing_ = false;
    qint64 lengthSeconds_ = 0;
    int shownVolume_ = 100; // the volume the thumb was placed for
    bool draggingProgress_ = false;
    bool draggingVolume_ = false;
    int grabOffset_ = 0;
    int volumeGrabLeft_ = 0; // where the volume thumb was when grabbed
    QString volumeGrabText_; // and the volume it showed
    bool lyricsBadgeShown_ = false;
    std::optional<std::pair<qint64, qint64>> drawnSeconds_; // position and length drawn
    std::optional<QString> fittedClock_;                    // the clock the times' places fit
};

} // namespace lyalbum::ui
