#pragma once
// The text panels drawn into the picture PicShowMe when there is no photo to show: the welcome
// panel (empty list), the music information panel and the file information panel. Each is drawn
// over the background picture, line by line centred, starting at the y its caller gives, and
// comes back as an image with the lines it printed.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace lyalbum::ui {

// The picture to draw: its size in pixels, the screen's pixel ratio, and the background picture
// (LYXC_background.jpg), drawn stretched; a null background leaves the picture white.
struct PanelSurface {
    QSize size;
    qreal devicePixelRatio = 1.0;
    QImage background;
};

struct PrintedLine {
    QString text;
    QRectF rect; // pixels in the picture
    QFont font;
    QColor color;
};

struct PanelDrawing {
    QImage image;
    std::vector<PrintedLine> lines;
};

// The two lines that end the welcome panel: where help is found, and the version.
struct WelcomeContact {
    QString help;
    QString version;
};
WelcomeContact welcomeContact(const QString& version);

PanelDrawing drawWelcomePanel(const PanelSurface& surface, int firstLineY, const WelcomeContact& contact);
// The families the welcome panel can print in, as installed now (they decide how it looks).
QString welcomePanelFonts();

// The fields of the music file's best tag.
struct MusicTag {
    QString artist;
    QString album;
    QString title;
    QString year;
    QString comment;
    QString genre;
};

struct MusicPanelInput {
    QString rowText;       // "(音乐)" + file name
    QString itemName;      // the text after the row text's first ")"
    QString playerCaption; // the player's title: "(" number "/" count ")" + song name
    bool playing = false;  // music is playing
    std::optional<MusicTag> tag;
    QImage cover;          // the song's own picture, drawn beside the tag lines
    QString lyricsLibrary; // the lyrics library folder as the user sees it
};

struct MusicPanelDrawing {
    PanelDrawing panel;
    // The play line is a label laid over the picture (it can be double-clicked), not printed.
    QString playLine;
    QRectF playLineRect;
    QFont playLineFont;
    QColor playLineColor;
    QRectF coverRect; // where the cover was drawn; empty when it was not
};

// "正在播放" + caption + "..." when the playing song is the selected item, caption + " 正在播放..."
// when another song plays, "双击这里播放" when nothing plays.
QString musicPlayLine(const QString& playerCaption, const QString& itemName, bool playing);

MusicPanelDrawing drawMusicPanel(const PanelSurface& surface, int firstLineY, const MusicPanelInput& input);

PanelDrawing drawFilePanel(const PanelSurface& surface, int firstLineY, const QString& rowText);

// Text broken into lines of at most width in font, no more than mostLines (the last cut with "…").
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int mostLines);

// The file panel of a photo that cannot be shown (no picture, damaged, unreadable): its row text
// and the reason (wrapped to the picture's width), so that the picture area is never left blank
// without a word.
PanelDrawing drawUnshownPhotoPanel(const PanelSurface& surface, int firstLineY, const QString& rowText,
                                   const QString& reason);

} // namespace lyalbum::ui
