/*
 * Replaces QLabel's painting with a cached QTextLayout through an event filter. The filter is
 * owned by its label and handles only Paint events, and only for labels whose settings and text it
 * can reproduce. It rebuilds the layout only when the text or font differ from the cached ones,
 * then places it by the label's alignment and draws it.
 */
#include "LaidOutLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace lyalbum::ui {
namespace {

bool drawnByLayout(const QLabel& label, const QString& text) {
    return label.textFormat() == Qt::PlainText && !label.wordWrap() && label.margin() == 0 &&
           label.indent() <= 0 && label.contentsRect() == label.rect() && !text.contains(u'\n') &&
           !text.contains(QChar::LineSeparator) && !text.isRightToLeft();
}

class LaidOutLabel : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* label = static_cast<QLabel*>(watched);
        const QString text = label->text();
        if (!drawnByLayout(*label, text))
            return false;
        // setCacheEnabled keeps the shaped glyphs between paints, which is where the work is
        // saved.
        if (laidOut_.text() != text || laidOut_.font() != label->font()) {
            laidOut_.setText(text);
            laidOut_.setFont(label->font());
            laidOut_.setCacheEnabled(true);
            laidOut_.beginLayout();
            laidOut_.createLine().setPosition(QPointF(0, 0));
            laidOut_.endLayout();
        }
        // Where the label puts it: along the line as aligned; across, the line's height centred,
        // with the baseline rounded to a whole pixel.
        const QTextLine line = laidOut_.lineAt(0);
        const qreal width = line.naturalTextWidth();
        const Qt::Alignment along = label->alignment() & Qt::AlignHorizontal_Mask;
        const qreal left = along & Qt::AlignRight     ? label->width() - width
                           : along & Qt::AlignHCenter ? (label->width() - width) / 2
                                                      : 0;
        const Qt::Alignment across = label->alignment() & Qt::AlignVertical_Mask;
        const qreal height = line.ascent() + line.descent();
        // Example: a 20-pixel-high label with ascent 11 and descent 3, centred vertically, gives
        // top (20 − 14) / 2 = 3 and baseline floor(3 + 11 + 0.5) = 14, so the text is drawn from y
        // 3.
        const qreal top = across & Qt::AlignTop      ? 0
                          : across & Qt::AlignBottom ? label->height() - height
                                                     : (label->height() - height) / 2;
        const qreal baseline = std::floor(top + line.ascent() + 0.5);
        QPainter painter(label);
        painter.setPen(label->palette().color(label->foregroundRole()));
        laidOut_.draw(&painter, QPointF(left, baseline - line.ascent()));
        // Returning true stops the paint event, so QLabel does not draw the text a second time.
        return true;
    }

private:
    QTextLayout laidOut_;
};

} // namespace

void keepLaidOut(QLabel& label) {
    label.installEventFilter(new LaidOutLabel(&label));
}

} // namespace lyalbum::ui
