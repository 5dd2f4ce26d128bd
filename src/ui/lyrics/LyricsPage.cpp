#include "LyricsPage.h"

#include <QLabel>

namespace lyalbum::ui {

namespace {

const QColor kLyricsInk(200, 90, 210);

} // namespace

LyricsPage::LyricsPage(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicK_ShowLRC"));
    setBackColor(Qt::white);
    clear();
    hide();
    lblShowLrc_Top = new QLabel(this);
    lblShowLrc_Top->setObjectName(QStringLiteral("lblShowLrc_Top"));
    lblShowLrc_Top->setAlignment(Qt::AlignCenter);
    auto* firstLine = new QLabel(this);
    firstLine->setObjectName(QStringLiteral("lblShowLrc"));
    firstLine->setAlignment(Qt::AlignCenter);
    lblShowLrc.push_back(firstLine);
}

void LyricsPage::placeLines(int lineWidth) {
    QLabel* firstLine = lblShowLrc.front();
    QFont lyricFont = firstLine->font();
    lyricFont.setPointSize(12);
    lyricFont.setBold(false);
    firstLine->setFont(lyricFont);
    QPalette lyricColour = firstLine->palette();
    lyricColour.setColor(QPalette::WindowText, kLyricsInk);
    firstLine->setPalette(lyricColour);
    firstLine->clear();
    firstLine->show();
    const int lineHeight = firstLine->sizeHint().height();
    firstLine->setGeometry(0, static_cast<int>(50 - 1.5 * lineHeight), lineWidth, lineHeight);
    lblShowLrc_Top->setFont(lyricFont);
    lblShowLrc_Top->setGeometry(0, lblShowLrc_Top->y(), lineWidth, lblShowLrc_Top->height());
    for (std::size_t i = 1; i < lblShowLrc.size(); ++i)
        lblShowLrc[i]->resize(lineWidth, lblShowLrc[i]->height());
}

void LyricsPage::showText(const QStringList& lines, const QImage& background) {
    for (std::size_t i = lblShowLrc.size(); i > 1; --i)
        lblShowLrc[i - 1]->deleteLater();
    lblShowLrc.resize(std::min<std::size_t>(lblShowLrc.size(), 1));
    setPicture(QImage());
    clear();
    if (!background.isNull())
        drawImage(background);

    QFont font = lblShowLrc.front()->font();
    font.setPointSize(12);
    font.setBold(false);
    setPrintFont(font);
    setForeColor(kLyricsInk);
    qreal y = 10;
    const qreal halfLine = textSize(QStringLiteral("A")).height() / 2;
    for (const QString& line : lines) {
        y += halfLine;
        setPrintPosition(QPointF((width() - textSize(line).width()) / 2, y));
        printText(line);
        y = printPosition().y();
    }
    lblShowLrc_Top->hide();
}

} // namespace lyalbum::ui
