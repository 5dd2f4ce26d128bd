#include "InfoPanels.h"

#include "ui/common/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <span>

namespace lyalbum::ui {

namespace {

const QString kPanelFont = QStringLiteral("楷体_GB2312");
const QString kContactFont = QStringLiteral("Arial Unicode MS");
constexpr qreal kPanelBottomMargin = 2;
constexpr qreal kCoverGap = 12;
constexpr qreal kMinCoverSide = 24;

bool fontInstalled(const QString& family) {
    // Asked for each line of every panel, and each answer costs a fontconfig search: known once
    // per run (on the window's thread only).
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(family); found != known.constEnd())
        return *found;
    bool installed = QFontDatabase::hasFamily(family);
    if (!installed) {
        const QStringList substitutes = QFont::substitutes(family);
        installed = std::any_of(substitutes.begin(), substitutes.end(), [](const QString& substitute) {
            return QFontDatabase::hasFamily(substitute);
        });
    }
    known.insert(family, installed);
    return installed;
}

// Prints into a picture the way a picture box does: the font and colour stay as they were last
// set, and each printed line moves the print position to the next line.
class PanelPrinter {
public:
    explicit PanelPrinter(const PanelSurface& surface) {
        const QSize size(std::max(surface.size.width(), 1), std::max(surface.size.height(), 1));
        const qreal ratio = surface.devicePixelRatio > 0 ? surface.devicePixelRatio : 1.0;
        drawing_.image = QImage(size * ratio, QImage::Format_RGB32);
        drawing_.image.setDevicePixelRatio(ratio);
        drawing_.image.fill(Qt::white);
        width_ = size.width();
        painter_.begin(&drawing_.image);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        if (!surface.background.isNull())
            painter_.drawImage(QRectF(0, 0, size.width(), size.height()), surface.background);
    }

    // A font that is not installed is ignored; the one before stays.
    void setFamily(const QString& family) {
        if (fontInstalled(family))
            font_.setFamily(family);
    }
    void setSize(qreal points) { setDesignPointSize(font_, points); }
    void setBold(bool bold) { font_.setBold(bold); }
    void setUnderline(bool underline) { font_.setUnderline(underline); }
    void setColor(const QColor& color) { color_ = color; }
    std::span<const PrintedLine> lines() const { return drawing_.lines; }
    void setY(qreal y) { y_ = y; }
    void down(qreal pixels) { y_ += pixels; }
    qreal y() const { return y_; }
    int width() const { return width_; }
    const QFont& font() const { return font_; }
    qreal textHeight(const QString& text) const {
        return QFontMetricsF(font_, &drawing_.image).boundingRect(text).height();
    }
    qreal lineHeight() const { return QFontMetricsF(font_, &drawing_.image).height(); }

    void printCentred(const QString& text) {
        const QFontMetricsF metrics(font_, &drawing_.image);
        const qreal textWidth = metrics.horizontalAdvance(text);
        const QRectF rect((width_ - textWidth) / 2, y_, textWidth, metrics.height());
        painter_.setFont(font_);
        painter_.setPen(color_);
        painter_.drawText(QPointF(rect.left(), rect.top() + metrics.ascent()), text);
        drawing_.lines.push_back({text, rect, font_, color_});
        y_ += metrics.height();
    }

    // Picture into the square of side pixels whose top right corner is (right, top), kept whole.
    QRectF drawPicture(const QImage& picture, qreal right, qreal top, qreal side) {
        const QSizeF size = QSizeF(picture.size()).scaled(side, side, Qt::KeepAspectRatio);
        const QRectF rect(right - size.width(), top + (side - size.height()) / 2, size.width(),
                          size.height());
        painter_.drawImage(rect, picture);
        return rect;
    }

    PanelDrawing finish() {
        painter_.end();
        return std::move(drawing_);
    }

private:
    PanelDrawing drawing_;
    QPainter painter_;
    QFont font_;
    QColor color_ = Qt::black;
    qreal y_ = 0;
    int width_ = 0;
};

} // namespace

QString welcomePanelFonts() {
    // A family that is not installed leaves the application's font.
    QStringList families{QGuiApplication::font().family()};
    for (const QString& family : {kPanelFont, kContactFont}) {
        QStringList names{family};
        names += QFont::substitutes(family);
        for (const QString& name : names)
            if (QFontDatabase::hasFamily(name))
                families.append(name);
    }
    return families.join(u'|');
}

WelcomeContact welcomeContact(const QString& version) {
    return {QStringLiteral("使用帮助：单击工具栏上的“帮助”按钮，打开“常见问题”"),
            version.isEmpty() ? QStringLiteral("岚影音乐电子相册") : u"岚影音乐电子相册  版本 " + version};
}

PanelDrawing drawWelcomePanel(const PanelSurface& surface, int firstLineY, const WelcomeContact& contact) {
    struct Line {
        qreal gapBefore; // pixels above the line (the first line: none, it starts at firstLineY)
        QString family;
        qreal points;
        bool bold;
        QColor color;
        QString text;
    };
    const QColor pink(255, 80, 255);
    std::vector<Line> lines = {
        {0, kPanelFont, 17, true, pink, QStringLiteral("欢迎使用《岚影音乐电子相册》")}};
    const QStringList features = {
        QStringLiteral("1.轻轻松松 永久保存"),  QStringLiteral("2.随时调整 顺序由心"),
        QStringLiteral("3.双重保护 高枕无忧"),  QStringLiteral("4.个性说明 浓情倾诉"),
        QStringLiteral("5.相册大小 自由控制"),  QStringLiteral("7.册内改名 随心所欲"),
        QStringLiteral("8.册内照片 随时抽取"),  QStringLiteral("9.幻灯播放 解放双手"),
        QStringLiteral("10.四种窗口 想看就看"),
    };
    for (qsizetype i = 0; i < features.size(); ++i)
        lines.push_back({i == 0 ? 30.0 : 10.0, kPanelFont, 12, false, pink, features[i]});
    lines.push_back({30, kContactFont, 11, false, pink, contact.help});
    lines.push_back({4, kContactFont, 12, false, pink, contact.version});

    // A picture too low for the panel (layout C, a small window) closes the gaps between the
    // lines first and makes the letters smaller only when that is not enough: the last line, the
    // version, is never cut off.
    const auto apply = [](PanelPrinter& printer, const Line& line, qreal fontScale) {
        printer.setFamily(line.family);
        printer.setSize(line.points * fontScale);
        printer.setBold(line.bold);
        printer.setColor(line.color);
    };
    const auto measure = [&](qreal fontScale) {
        PanelPrinter measuring({QSize(1, 1), surface.devicePixelRatio, QImage()});
        qreal height = 0;
        for (const Line& line : lines) {
            apply(measuring, line, fontScale);
            height += measuring.lineHeight();
        }
        measuring.finish();
        return height;
    };
    qreal gaps = 0;
    for (const Line& line : lines)
        gaps += line.gapBefore;
    // A little room under the last line, so that its descenders are not cut either.
    const qreal room = surface.size.height() - firstLineY - kPanelBottomMargin;
    qreal textHeight = measure(1.0);
    qreal gapScale = 1.0;
    qreal fontScale = 1.0;
    if (gaps + textHeight > room) {
        gapScale = gaps > 0 ? std::max<qreal>(0.0, (room - textHeight) / gaps) : 0.0;
        // Font heights do not shrink quite in proportion: measured again until the lines fit.
        for (int tries = 0; tries < 8 && textHeight > room && room > 0; ++tries) {
            fontScale = std::max<qreal>(0.1, fontScale * room / textHeight * 0.98);
            textHeight = measure(fontScale);
        }
    }

    PanelPrinter printer(surface);
    printer.setY(firstLineY);
    for (const Line& line : lines) {
        apply(printer, line, fontScale);
        printer.down(line.gapBefore * gapScale);
        printer.printCentred(line.text);
    }
    return printer.finish();
}

QString musicPlayLine(const QString& playerCaption, const QString& itemName, bool playing) {
    if (!playing)
        return QStringLiteral("双击这里播放");
    const qsizetype close = playerCaption.indexOf(u')');
    const QString songName = close < 0 ? QString() : playerCaption.mid(close + 1);
    if (close >= 0 && songName == itemName)
        return u"正在播放" + playerCaption + u"...";
    return playerCaption + u" 正在播放...";
}

namespace {

// The music panel with its gaps scaled by gapScale and the letters under the play line by
// fontScale (1, 1: as designed).
MusicPanelDrawing drawMusicPanelScaled(const PanelSurface& surface, int firstLineY,
                                       const MusicPanelInput& input, qreal gapScale, qreal fontScale) {
    PanelPrinter printer(surface);
    const auto down = [&printer, gapScale](qreal pixels) { printer.down(pixels * gapScale); };
    printer.setFamily(kPanelFont);
    printer.setSize(12);
    printer.setBold(true);
    printer.setColor(QColor(250, 120, 172));
    printer.setY(firstLineY);
    printer.printCentred(input.rowText);

    MusicPanelDrawing result;
    result.playLine = musicPlayLine(input.playerCaption, input.itemName, input.playing);
    printer.setSize(17);
    printer.setUnderline(true);
    down(20);
    result.playLineFont = printer.font();
    result.playLineColor = QColor(250, 0, 2);
    result.playLineRect = QRectF(0, printer.y(), printer.width(), printer.textHeight(QStringLiteral("A")));

    printer.setColor(QColor(250, 120, 172));
    const bool tagUsable = input.tag && !input.tag->artist.isEmpty() && input.tag->artist != u"?" &&
                           !input.tag->title.trimmed().isEmpty() && input.tag->title != u"?";
    if (!tagUsable) {
        down(25);
    } else {
        const MusicTag& tag = *input.tag;
        printer.setSize(10 * fontScale);
        printer.setUnderline(true);
        down(40);
        const qreal tagTop = printer.y();
        printer.printCentred(u"歌手：" + tag.artist);
        const std::pair<const char16_t*, const QString*> rest[] = {{u"专辑：", &tag.album},
                                                                   {u"音乐名：", &tag.title},
                                                                   {u"年份：", &tag.year},
                                                                   {u"说明：", &tag.comment},
                                                                   {u"流派：", &tag.genre}};
        qreal widest = 0;
        for (const auto& [label, value] : rest) {
            down(5);
            printer.printCentred(QString::fromUtf16(label) + *value);
        }
        for (const PrintedLine& line : printer.lines().last(std::size(rest) + 1))
            widest = std::max(widest, line.rect.width());
        // Left of the lines, as tall as they are, where the panel leaves room for it.
        if (!input.cover.isNull()) {
            const qreal right = (printer.width() - widest) / 2 - kCoverGap;
            const qreal side = std::min(printer.y() - tagTop, right - kCoverGap);
            if (side >= kMinCoverSide)
                result.coverRect = printer.drawPicture(input.cover, right, tagTop, side);
        }
    }

    printer.setColor(QColor(250, 150, 172));
    printer.setSize(11 * fontScale);
    printer.setUnderline(false);
    const std::pair<int, QString> help[] = {
        {20, QStringLiteral("同步显示歌词（歌词文件后缀为 lrc），怎么办？")},
        {15, QStringLiteral("把[歌词文件]与[同名歌曲]放在同一个目录中")},
        {15, QStringLiteral("或统一放在《岚影歌词库》中")},
        {15, input.lyricsLibrary},
        {15, QStringLiteral("如：happySong.flac 与 happySong.lrc")},
        {15, QStringLiteral("这样就可以边工作，边听歌，边瞅瞅歌词啦~~")},
    };
    for (const auto& [gap, line] : help) {
        down(gap);
        printer.printCentred(line);
    }
    result.panel = printer.finish();
    return result;
}

} // namespace

MusicPanelDrawing drawMusicPanel(const PanelSurface& surface, int firstLineY, const MusicPanelInput& input) {
    // A picture too low for the panel (the thumbnail layout, a small window) closes the gaps
    // first and makes the letters under the play line smaller only when that is not enough: the
    // last help line is never cut off.
    const qreal room = surface.size.height() - kPanelBottomMargin;
    const auto bottom = [](const MusicPanelDrawing& drawing) {
        return drawing.panel.lines.empty() ? 0.0 : drawing.panel.lines.back().rect.bottom();
    };
    MusicPanelDrawing drawing = drawMusicPanelScaled(surface, firstLineY, input, 1.0, 1.0);
    const qreal natural = bottom(drawing);
    if (natural <= room)
        return drawing;
    const PanelSurface measuring{QSize(surface.size.width(), 1), surface.devicePixelRatio, QImage()};
    const qreal closed = bottom(drawMusicPanelScaled(measuring, firstLineY, input, 0.0, 1.0));
    if (closed <= room)
        return drawMusicPanelScaled(surface, firstLineY, input, (room - closed) / (natural - closed), 1.0);
    // Font heights do not shrink quite in proportion: measured again until the lines fit.
    const qreal top = firstLineY;
    qreal fontScale = 1.0;
    qreal reached = closed;
    for (int tries = 0; tries < 8 && reached > room && room > top; ++tries) {
        fontScale = std::max<qreal>(0.1, fontScale * (room - top) / (reached - top) * 0.98);
        reached = bottom(drawMusicPanelScaled(measuring, firstLineY, input, 0.0, fontScale));
    }
    return drawMusicPanelScaled(surface, firstLineY, input, 0.0, fontScale);
}

PanelDrawing drawFilePanel(const PanelSurface& surface, int firstLineY, const QString& rowText) {
    PanelPrinter printer(surface);
    printer.setFamily(kPanelFont);
    printer.setSize(17);
    printer.setBold(true);
    printer.setColor(QColor(250, 110, 220));
    printer.setY(firstLineY);
    printer.printCentred(rowText);
    printer.setSize(12);
    printer.setUnderline(true);
    printer.down(20);
    printer.printCentred(QStringLiteral("双击即可打开"));
    printer.setUnderline(false);
    printer.down(25);
    printer.printCentred(QStringLiteral("如文件打开后，您对它进行了改动，请重新打包"));
    return printer.finish();
}

QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int mostLines) {
    QTextLayout layout(text.simplified(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(layout.text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() > mostLines) {
        lines.resize(mostLines);
        const QFontMetricsF metrics(font);
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral("……"), Qt::ElideRight, width);
    }
    return lines;
}

PanelDrawing drawUnshownPhotoPanel(const PanelSurface& surface, int firstLineY, const QString& rowText,
                                   const QString& reason) {
    PanelPrinter printer(surface);
    printer.setFamily(kPanelFont);
    printer.setSize(17);
    printer.setBold(true);
    printer.setColor(QColor(250, 110, 220));
    printer.setY(firstLineY);
    printer.printCentred(rowText);
    printer.setSize(12);
    printer.down(20);
    printer.printCentred(QStringLiteral("这张照片无法显示"));
    printer.setBold(false);
    printer.down(15);
    // A decoder's message can be long: wrapped to the picture's width, at most four lines.
    const QStringList lines = wrappedLines(reason, printer.font(), printer.width() - 20, 4);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            printer.down(4);
        printer.printCentred(lines[i]);
    }
    return printer.finish();
}

} // namespace lyalbum::ui
