/*
 * Shows lyrics on a canvas page in two ways: showText prints untimed text straight onto the
 * canvas, while setSong followed by showLyricsPage lays out one QLabel per line of a page. Element
 * 0 of lblShowLrc serves as the title, and lblShowLrc_Top is laid over the heard line as the mark.
 * markLine is called as lines are heard; it turns the page when the heard line's page differs from
 * the anchor's, then moves the mark. Line labels past element 0 are created on demand and dropped
 * when text or a new song replaces them, but element 0 is kept. Line height, star width and the
 * stretched background are cached against what they were measured for.
 */
#include "LyricsPage.h"

#include "ui/common/Fonts.h"
#include "ui/common/LaidOutLabel.h"
#include "ui/common/PlainText.h"

#include <QLabel>

#include <algorithm>

namespace lyalbum::ui {

namespace {

const QColor kLyricsInk(200, 90, 210);
const QColor kTitleRed(255, 0, 0);
const QColor kMarkInk(250, 25, 0);
constexpr int kFirstLineTop = 50;
constexpr double kLinePitch = 1.5;

// Only the text colour role changes; every other palette role stays as the label had it.
void setInk(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A line longer than its label is cut with "…": a label never grows to fit it.
void showLine(QLabel* label, const QString& text) {
    // Elided against the label's present width, so its geometry has to be set before this is
    // called, as showLyricsPage does.
    setPlainText(*label, label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

void setSize(QLabel* label, int points, bool bold) {
    QFont font = label->font();
    setDesignPointSize(font, points);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// The page starts cleared and hidden with only element 0 in lblShowLrc; clearSong and showText cut
// the vector back to that element but never remove it.
LyricsPage::LyricsPage(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicK_ShowLRC"));
    setBackColor(Qt::white);
    clear();
    hide();
    lblShowLrc_Top = new QLabel(this);
    lblShowLrc_Top->setObjectName(QStringLiteral("lblShowLrc_Top"));
    lblShowLrc_Top->setAlignment(Qt::AlignCenter);
    lblShowLrc_Top->hide();
    // The mark moves over the lines: each is drawn again where it leaves and where it comes.
    keepLaidOut(*lblShowLrc_Top);
    auto* firstLine = new QLabel(this);
    firstLine->setObjectName(QStringLiteral("lblShowLrc"));
    firstLine->setAlignment(Qt::AlignCenter);
    keepLaidOut(*firstLine);
    lblShowLrc.push_back(firstLine);
}

void LyricsPage::placeLines(int lineWidth) {
    QLabel* firstLine = lblShowLrc.front();
    QFont lyricFont = firstLine->font();
    setDesignPointSize(lyricFont, 12);
    lyricFont.setBold(false);
    firstLine->setFont(lyricFont);
    QPalette lyricColour = firstLine->palette();
    lyricColour.setColor(QPalette::WindowText, kLyricsInk);
    firstLine->setPalette(lyricColour);
    firstLine->clear();
    firstLine->show();
    const int lineHeight = firstLine->sizeHint().height();
    // Element 0 stands one and a half line heights above 50: with a 20-pixel line it sits at y 20.
    firstLine->setGeometry(0, static_cast<int>(50 - 1.5 * lineHeight), lineWidth, lineHeight);
    lblShowLrc_Top->setFont(lyricFont);
    // Only x and width change for the mark; markLine sets its y and height.
    lblShowLrc_Top->setGeometry(0, lblShowLrc_Top->y(), lineWidth, lblShowLrc_Top->height());
    // Labels after element 0 keep their position and height; only their width follows.
    for (std::size_t i = 1; i < lblShowLrc.size(); ++i)
        lblShowLrc[i]->resize(lineWidth, lblShowLrc[i]->height());
}

void LyricsPage::showText(const QStringList& lines, const QImage& background) {
    // Song line labels go first and the vector is cut to the title label alone; markPlaced_ is
    // reset so a later markLine places the mark afresh.
    dropLineLabels();
    lblShowLrc.resize(std::min<std::size_t>(lblShowLrc.size(), 1));
    markPlaced_ = false;
    setPicture(QImage());
    clear();
    if (!background.isNull())
        drawImage(background);

    QFont font = lblShowLrc.front()->font();
    setDesignPointSize(font, 12);
    font.setBold(false);
    setPrintFont(font);
    setForeColor(kLyricsInk);
    // Each line first moves down half an "A" height, and printText advances the print position.
    // With halfLine 8, the first line prints at y 18 and the next starts where printing left off.
    qreal y = 10;
    const qreal halfLine = textSize(QStringLiteral("A")).height() / 2;
    const QFontMetrics metrics(font);
    for (const QString& text : lines) {
        if (y > height())
            break; // the rest would fall below the page
        // Cut to the page width, then centred using the width of the cut text.
        const QString line = metrics.elidedText(text, Qt::ElideRight, width());
        y += halfLine;
        setPrintPosition(QPointF((width() - textSize(line).width()) / 2, y));
        printText(line);
        y = printPosition().y();
    }
    lblShowLrc_Top->hide();
    // Kept so redrawText can repeat the drawing at a new size.
    textLines_ = lines;
    textBackground_ = background;
}

void LyricsPage::redrawText() {
    if (textLines_.isEmpty())
        return;
    // Moved out first because showText stores them again at its end, so a redraw leaves them as
    // they were.
    const QStringList lines = std::move(textLines_);
    const QImage background = std::move(textBackground_);
    showText(lines, background);
}

void LyricsPage::setSong(lyrics::LrcList list, QString title, QImage background) {
    list_ = std::move(list);
    title_ = std::move(title);
    background_ = std::move(background);
    textLines_.clear();
    textBackground_ = QImage();
    anchor_ = 0;
    marked_.reset();
    markPlaced_ = false;
}

void LyricsPage::clearSong() {
    dropLineLabels();
    // The dropped labels are already hidden and queued for deletion; the vector simply forgets
    // them.
    lblShowLrc.resize(1);
    // With an empty list, showLyricsPage returns at once until a new song is set.
    setSong({}, {}, {});
    hideMark();
    hide();
}

void LyricsPage::dropLineLabels() {
    // Hidden at once: a message box open meanwhile runs an event loop that does not delete them,
    // and a new song's lines would be drawn over the old ones.
    for (std::size_t i = lblShowLrc.size(); i > 1; --i) {
        lblShowLrc[i - 1]->hide();
        lblShowLrc[i - 1]->deleteLater();
    }
}

void LyricsPage::showNoLyrics() {
    clearSong();
    // clearSong has hidden the page, so this text appears only once the page is shown again.
    lblShowLrc.front()->setText(QStringLiteral("没有歌词文件哦~~"));
}

void LyricsPage::showUntimedLyrics(const QStringList& lines, const QImage& background) {
    clearSong();
    // Clears any earlier "no lyrics" text left in the title label.
    lblShowLrc.front()->clear();
    showText(lines, background);
    if (!folded_) {
        show();
        if (parentWidget())
            raise();
    }
}

int LyricsPage::lineHeight() const {
    // The height of the title label at the lines' size, 10 points, as the layout measures it.
    // Asked at every heard line: measured again only when the font or the screen's scale changes.
    const QFont& labels = lblShowLrc.front()->font();
    const qreal scale = designTextScale();
    if (!lineHeightFor_ || lineHeightFor_->first != labels || lineHeightFor_->second != scale) {
        QFont font = labels;
        setDesignPointSize(font, 10);
        font.setBold(false);
        // At least 1, so linesPerPage never divides by zero.
        lineHeight_ = std::max(1, QFontMetrics(font).height());
        lineHeightFor_.emplace(labels, scale);
    }
    return lineHeight_;
}

int LyricsPage::linesPerPage() const {
    // Example: a page 410 high with 16-pixel lines gives a pitch of 24 and (410 - 50) / 24 = 15
    // lines. A page shorter than 50 still yields 1.
    const int lines = static_cast<int>((height() - kFirstLineTop) / (kLinePitch * lineHeight()));
    return std::max(1, lines);
}

void LyricsPage::clearToPageGround() {
    // Stretched over the page once for its size; a page turn shows that picture again as it is.
    const GroundKey key{size(), devicePixelRatioF(), background_.cacheKey(), backColor().rgba()};
    if (!background_.isNull() && !pageGround_.isNull() && key == pageGroundFor_) {
        // Reuses the stretched picture without drawing the background again.
        setDrawing(Drawing{pageGround_, {}});
        return;
    }
    // Without a background the page is only cleared to its colour, and nothing is cached.
    clear();
    if (background_.isNull())
        return;
    drawImage(background_);
    pageGround_ = image();
    pageGroundFor_ = key;
}

void LyricsPage::showLyricsPage(int p) {
    // The anchor is set and markPlaced_ reset even for an empty list, so the next markLine places
    // the mark again.
    anchor_ = p;
    markPlaced_ = false;
    if (list_.isEmpty())
        return;
    setPicture(QImage());
    clearToPageGround();
    for (std::size_t i = 1; i < lblShowLrc.size(); ++i)
        lblShowLrc[i]->hide();
    if (!folded_) {
        show();
        if (parentWidget())
            raise(); // over the picture area it takes the place of
    }

    const int h = lineHeight();
    const double pitch = kLinePitch * h;
    QLabel* title = lblShowLrc.front();
    // The title label first takes the lines' size and ink, so line labels created in the loop
    // below copy that look.
    setSize(title, 10, false);
    setSize(lblShowLrc_Top, 10, false);
    setInk(title, kLyricsInk);
    title->clear();
    title->setGeometry(0, static_cast<int>(kFirstLineTop - pitch), width(), h);
    title->show();

    const int perPage = linesPerPage();
    // Example: with 15 lines a page and p 32, page is 2, and labels 1 to 15 show entries 30 to 44.
    const int page = std::max(0, p) / perPage;
    const int n = std::min(perPage, list_.size());
    // With fewer than two entries no lines are laid out, and the title label stays empty at the
    // lines' size.
    if (n < 2)
        return;
    for (int i = 1; i <= n; ++i) {
        if (static_cast<std::size_t>(i) >= lblShowLrc.size()) {
            // A new element takes the look of element 0 as it is now: the lines' size and ink.
            auto* line = new QLabel(this);
            line->setObjectName(QStringLiteral("lblShowLrc"));
            line->setAlignment(Qt::AlignCenter);
            keepLaidOut(*line);
            line->setFont(title->font());
            line->setPalette(title->palette());
            lblShowLrc.push_back(line);
        }
        QLabel* line = lblShowLrc[static_cast<std::size_t>(i)];
        // On the last page, entries past the list's end give labels with empty text.
        const int entry = page * perPage + i - 1;
        line->setGeometry(0, static_cast<int>(kFirstLineTop + (i - 1) * pitch), width(), h);
        showLine(line, entry < list_.size() ? list_.text(entry).toString() : QString());
        line->show();
    }
    // Keeps the mark above labels created or shown in this pass.
    lblShowLrc_Top->raise();

    // Only now is the title restyled bold, red and 12 points, and moved to y 15.
    setSize(title, 12, true);
    setInk(title, kTitleRed);
    title->setGeometry(0, 15, width(), h);
    showLine(title, title_);
    // Grows the title's height to the bold font's hint when that is taller than a line.
    title->setGeometry(0, 15, width(), std::max(h, title->sizeHint().height()));
    title->show();
}

void LyricsPage::markLine(std::optional<int> heard) {
    const int perPage = linesPerPage();
    const int current = heard.value_or(0);
    if (!list_.isEmpty() && current / perPage != std::max(0, anchor_) / perPage)
        showLyricsPage(current);
    // showLyricsPage resets markPlaced_, so a page turn always places the mark again, even on the
    // same line.
    if (markPlaced_ && heard == marked_)
        return;

    markPlaced_ = true;
    marked_ = heard;
    // Plus 1 because element 0 is the title: heard 17 with 15 a page lands on label 3.
    const std::size_t label = static_cast<std::size_t>(current % perPage + 1);
    // Hidden when no line is heard, its label is missing or hidden, it shows empty text past the
    // list, or the index is beyond the list; marked_ still records the line.
    if (!heard || label >= lblShowLrc.size() || lblShowLrc[label]->isHidden() ||
        lblShowLrc[label]->text().isEmpty() || *heard >= list_.size()) {
        hideMark();
        return;
    }
    const int h = lineHeight();
    // The same y as the line label below it: 50 plus one pitch per row.
    lblShowLrc_Top->setGeometry(0, static_cast<int>(kLinePitch * h * (current % perPage) + kFirstLineTop),
                                lblShowLrc[label]->width(), h);
    // The stars stay when a long line is cut.
    const QFontMetrics metrics = lblShowLrc_Top->fontMetrics();
    if (starsWidthFor_ != lblShowLrc_Top->font()) {
        starsWidth_ = metrics.horizontalAdvance(QStringLiteral("*  *"));
        starsWidthFor_ = lblShowLrc_Top->font();
    }
    const QString line = metrics.elidedText(list_.text(*heard).toString(), Qt::ElideRight,
                                            lblShowLrc_Top->width() - starsWidth_);
    setPlainText(*lblShowLrc_Top, QStringLiteral("* ") + line + QStringLiteral(" *"));
    setInk(lblShowLrc_Top, kMarkInk);
    lblShowLrc_Top->show();
    lblShowLrc_Top->raise();
}

std::optional<int> LyricsPage::markedLine() const {
    // None whenever the mark is hidden, even when marked_ holds a line.
    if (lblShowLrc_Top->isHidden())
        return std::nullopt;
    return marked_;
}

void LyricsPage::hideMark() {
    lblShowLrc_Top->hide();
    lblShowLrc_Top->clear();
}

} // namespace lyalbum::ui
