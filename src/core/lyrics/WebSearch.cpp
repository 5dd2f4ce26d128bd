/*
 * Builds the search page address of a lyrics site and takes the search text out of a tooltip;
 * encodeForUrl is the percent-encoder the lyrics service's addresses use as well.
 */
#include "WebSearch.h"

namespace lyalbum::lyrics {

QString encodeForUrl(QStringView text) {
    QString encoded;
    const QByteArray utf8 = text.toUtf8();
    // Each UTF-8 byte yields at most three characters ("%E6"), so one reservation covers the
    // result.
    encoded.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // Only ASCII letters and digits pass; "-", ".", "~" and every byte of a multi-byte
        // character are encoded.
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            encoded += QLatin1Char(static_cast<char>(b));
        } else {
            encoded += u'%';
            encoded += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return encoded;
}

std::optional<QString> searchTextOfTooltip(QStringView tooltip) {
    const qsizetype close = tooltip.lastIndexOf(u'》');
    // The text starts after a five-character prefix; a missing "》" (-1) or one inside the prefix
    // gives nothing, and one at index 5 gives an empty text.
    if (close < 5)
        return std::nullopt;
    return tooltip.mid(5, close - 5).toString();
}

QUrl searchAddress(QStringView base, QStringView searchText) {
    QString site = base.trimmed().toString();
    if (site.isEmpty())
        site = QString::fromLatin1(kDefaultSearchSite);
    while (site.endsWith(u'/'))
        site.chop(1);
    // The keyword is encoded, so an "&" or "=" in a title cannot start another query item.
    return QUrl(site + QStringLiteral("/?keyword=") + encodeForUrl(searchText) +
                    QStringLiteral("&field=lyrics"),
                QUrl::StrictMode);
}

QString browserFailedMessage() {
    return QStringLiteral("调用浏览器出错");
}

} // namespace lyalbum::lyrics
