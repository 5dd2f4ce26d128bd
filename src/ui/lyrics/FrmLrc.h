#pragma once
// FrmLrc: the desktop lyrics window. The line heard floats over the desktop in large letters, the
// upper half of each letter in colour 1 and the lower half in colour 2, with three small dots
// wandering below it; everything else is see-through. It has no frame, no taskbar entry, stays on
// top, is dragged with the left button and remembers where it was left ("Center", "Top").

#include "core/tasks/Ticker.h"
#include "core/video/VideoExport.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;

namespace lyalbum::shell {
class SettingsFile;
}

namespace lyalbum::ui {

class InputBand;

class FrmLrc : public QWidget {
    Q_OBJECT
public:
    // Translucent where a compositor runs; a shape cut from the letters and dots where none does.
    enum class Transparency { Translucent, ShapeMask };
    // Where the window is see-through on a desktop that keys a colour: never a text colour.
    static inline const QColor kKeyColour{216, 116, 216};
    static constexpr int kSizeCount = 20; // the size list 1号 … 20号
    static constexpr int kDefaultSizeIndex = 12;

    FrmLrc(shell::SettingsFile& settings, const tasks::TickerFactory& tickers, Transparency transparency);
    ~FrmLrc() override;

    Transparency transparency() const { return transparency_; }
    tasks::Ticker& Timer1() { return *helpTimer_; } // help texts while a song has no lyrics
    tasks::Ticker& Timer2() { return *dotTimer_; }  // the dots

    // Whether a song without lyrics wants the help texts. Both timers run only while the window
    // is on the desktop: a hidden window has nothing to animate.
    void setHelpTextsWanted(bool wanted);
    bool helpTextsWanted() const { return helpWanted_; }

    // The line heard (t): the window fits it and stands at its remembered place.
    void showLine(const QString& t);
    // A song starts: its file name is shown, and a position that was never stored is stored.
    void prepareForSong(const QString& songName);
    // Fits the window to its text and moves it to the remembered place (brought back onto the
    // nearest screen when that place lies off every screen).
    void placeLyricsWindow();
    // The caption the help texts give way to every 24 seconds (the song name with its number).
    void setSongCaption(const QString& caption) { songCaption_ = caption; }
    QString text() const;

    // Where the desktop places windows itself (Wayland): a drag asks it to move the window, and
    // the window's place, which the program cannot know there, is never stored.
    void setPlacedByDesktop(bool placed) { placedByDesktop_ = placed; }
    bool placedByDesktop() const { return placedByDesktop_; }

    QColor colour1() const { return colour1_; }
    QColor colour2() const { return colour2_; }
    // Colours as the user picks them; the key colour is nudged so it never vanishes.
    void setColour1(const QColor& colour);
    void setColour2(const QColor& colour);

    // The size list's index (0 = 1号, 30 points … 19 = 20号, 11 points).
    int sizeIndex() const { return sizeIndex_; }
    // Applies a size without storing it.
    void applySizeIndex(int index);
    // The size list's choice: applied, stored as "fontSize", the window moved (750 twips down
    // when no top is stored) and its place stored.
    void chooseSizeIndex(int index);

    // The mask cut from the letters and dots (empty while translucent).
    QRegion shape() const { return shape_; }
    // The dots' places inside the window.
    std::array<QPointF, 3> dotPlaces() const { return dots_; }
    // Cut to its letters, the window has the band across its line take the mouse, so a drag may
    // begin between the strokes (none while translucent: the whole window takes it there).
    InputBand* inputBand() const { return inputBand_.get(); }

Q_SIGNALS:
    void switchRequested(); // a click with any button but the left one
    void searchRequested(); // a double click: the web lyrics search

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setText(const QString& t);
    int widestLine() const;
    void fit();
    void place(double topWhenUnsetTwips);
    void storePlace();
    void updateShape();
    void applyShape();
    // The line as its two labels draw it, into the picture the window paints (and, cut to its
    // letters, into the shape).
    void drawLine();
    QImage renderLine(qreal pixelRatio) const;
    QImage onGround(const QImage& letters) const;
    void helpTick();
    void dotTick();
    void readPlace();
    void coverLine();
    void runTimersWhileShown();

    shell::SettingsFile& settings_;
    Transparency transparency_;
    std::unique_ptr<tasks::Ticker> helpTimer_;
    std::unique_ptr<tasks::Ticker> dotTimer_;
    std::unique_ptr<InputBand> inputBand_;

    QLabel* lblLrc = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QWidget*, 3> dotWidgets_{};
    std::array<QPointF, 3> dots_{};
    double heading_ = 0;

    QColor colour1_;
    QColor colour2_;
    int sizeIndex_ = kDefaultSizeIndex;
    double center_ = 0; // twips; 0 = centred on the screen
    double top_ = 0;    // twips; 0 = near the top
    QString songCaption_;
    QString line_; // as given, before it is cut to the screen
    int helpCount_ = 0;
    bool helpWanted_ = false;
    // The labels hold the line and its look but do not paint: the window paints this picture of
    // them, so that a dot passing over the line does not lay out its text again.
    QImage linePicture_;
    QRegion textShape_;
    QRegion shape_;

    bool placedByDesktop_ = false;
    bool dragging_ = false;
    bool lineStale_ = true; // the line changed while the window was hidden
    QPoint pressGlobal_;
    QPoint pressWindow_;
};

// The font size of a size-list index: 31 − (index + 1) points for 1号 … 20号, else 2.
int lyricsPointSize(int sizeIndex);
// A colour as the settings keep it: red in the low byte ("255" is red).
qint64 colourValue(const QColor& colour);
QColor colourOfValue(qint64 value);
// "RGB(255,0,0)".
QString rgbText(const QColor& colour);
// The desktop lyrics' colours and font as the settings keep them: how an exported video draws its
// lyrics.
video::LyricsLook desktopLyricsLook(const shell::SettingsFile& settings);

} // namespace lyalbum::ui
