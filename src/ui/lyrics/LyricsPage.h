#pragma once
// The lyrics page PicK_ShowLRC laid over the picture area: a lyrics file's text while no song
// plays, and the lines of the song playing a page at a time, the line heard marked by
// lblShowLrc_Top laid over it.

#include "core/lyrics/LrcList.h"
#include "ui/common/Canvas.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QLabel;

namespace lyalbum::ui {

class LyricsPage : public Canvas {
    Q_OBJECT
public:
    explicit LyricsPage(QWidget* parent = nullptr);

    // Every line label spans lineWidth pixels from x 0; the first stands 50 pixels down.
    void placeLines(int lineWidth);
    // The text of a lyrics file, lines centred one under the other on background (when any).
    void showText(const QStringList& lines, const QImage& background);
    // The text shown last by showText drawn again at the page's present size (after a layout
    // change); nothing when the page shows no text.
    void redrawText();

    // The lyrics of the song playing: its lines, the title shown above them (the song's file
    // name) and the picture under them. Nothing is laid out until showLyricsPage.
    void setSong(lyrics::LrcList list, QString title, QImage background);
    // The song has stopped: the line labels go, the mark and the page are hidden.
    void clearSong();
    // A song without lyrics: cleared, with the title label saying so.
    void showNoLyrics();
    // Lyrics without times for the song playing (a download found no timed ones): their lines
    // as a lyrics file's text, nothing marked; shown unless folded.
    void showUntimedLyrics(const QStringList& lines, const QImage& background);
    // While folded (the panel-lyrics switch reads "+") laying out a page does not show it.
    void setFolded(bool folded) { folded_ = folded; }
    bool folded() const { return folded_; }
    // Whether there is anything to show: a song's lines or a lyrics text.
    bool hasContent() const { return !list_.isEmpty() || !textLines_.isEmpty(); }

    // Lays out the page holding line p (a line index); the page anchor becomes p.
    void showLyricsPage(int p);
    int pageAnchor() const { return anchor_; }
    // Whole lines of 1.5 × the line height below the first line's top of 50.
    int linesPerPage() const;

    // Marks line `heard` (an entry index; none: no mark), turning the page when the line lies on
    // another one. Which line is heard is the lyrics controller's to say. Costs no drawing while
    // the line stays.
    void markLine(std::optional<int> heard);
    // The line the mark stands on; none when no mark is shown.
    std::optional<int> markedLine() const;

private:
    int lineHeight() const;
    void clearToPageGround();
    void hideMark();
    void dropLineLabels();

    QLabel* lblShowLrc_Top = nullptr;
    std::vector<QLabel*> lblShowLrc;

    lyrics::LrcList list_;
    QString title_;
    QImage background_;
    QStringList textLines_; // what showText shows, kept for a layout change
    QImage textBackground_;
    bool folded_ = false;
    int anchor_ = 0;
    // The line the mark stands on, as it was placed since the last layout.
    std::optional<int> marked_;
    bool markPlaced_ = false;
    // Measured once for the font (and the screen's scale) they were measured in.
    mutable int lineHeight_ = 1;
    mutable std::optional<std::pair<QFont, qreal>> lineHeightFor_;
    int starsWidth_ = 0;
    std::optional<QFont> starsWidthFor_;
    // The background as a page shows it, and what it was stretched for.
    struct GroundKey {
        QSize size;
        qreal devicePixelRatio = 0;
        qint64 background = 0;
        QRgb backColor = 0;
        bool operator==(const GroundKey&) const = default;
    };
    QImage pageGround_;
    GroundKey pageGroundFor_;
};

} // namespace lyalbum::ui
