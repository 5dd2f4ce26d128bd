#include "PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace lyalbum::ui {

void setPlainText(QLabel& label, const QString& text) {
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

QString plainToolTip(const QString& text) {
    // Tooltips have no text format of their own: Qt guesses from the text.
    if (!Qt::mightBeRichText(text))
        return text;
    // Every blank, tab and line break kept.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void setPlainToolTip(QWidget& widget, const QString& text) {
    widget.setToolTip(plainToolTip(text));
}

void nameByLabel(QWidget& field, QLabel& label) {
    label.setBuddy(&field);
    QString name = label.text();
    name.remove(u'★').remove(u'&');
    while (name.endsWith(u'：') || name.endsWith(u':') || name.endsWith(u' '))
        name.chop(1);
    field.setAccessibleName(name.simplified());
}

} // namespace lyalbum::ui
