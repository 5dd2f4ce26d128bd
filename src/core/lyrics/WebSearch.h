#pragma once
// Finding lyrics on the web: the search page of a lyrics site for the song's title. The site's
// base address is a setting, so users can point it at the site they use.

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace lyalbum::lyrics {

// Settings section "歌词窗口", key "搜索网址": the base address; empty means kDefaultSearchSite.
inline constexpr char16_t kSearchSiteKey[] = u"搜索网址";
inline constexpr char kDefaultSearchSite[] = "https://lrclib.net";

// Percent-encoded UTF-8: every character but the ASCII letters and digits, a blank as "%20", hex
// digits in upper case ("歌" → "%E6%AD%8C").
QString encodeForUrl(QStringView text);

// The search text a tooltip "在网上找《…》歌词" carries: from its sixth character up to its last
// "》". Nothing when it has no "》" there.
std::optional<QString> searchTextOfTooltip(QStringView tooltip);

// base + "/?keyword=" + encoded text + "&field=lyrics"; an empty base is the default site.
QUrl searchAddress(QStringView base, QStringView searchText);

// The message when the browser cannot be started or the tooltip holds no search text.
QString browserFailedMessage(); // "调用浏览器出错"

} // namespace lyalbum::lyrics
