#pragma once
// The program's icon in the notification area, from the end of start-up until exit. A left click
// brings the main window back in its normal state; the right-button menu is the main popup menu.

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace lyalbum::ui {

// The icon's tooltip for the whole run.
inline const QString kTrayToolTip = QStringLiteral("岚影音乐电子相册，声色尽享");

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // showWindow runs on a left click (the work of the menu entry "显示主窗口"). The menu stays
    // the caller's; update its entries (e.g. grey "显示/隐藏浮动歌词" while nothing plays) from
    // its aboutToShow signal, which also fires when the tray opens it.
    TrayIcon(const QIcon& icon, const QString& toolTip, QMenu* menu, std::function<void()> showWindow,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area at all; without one the main window must not
    // hide itself to the tray.
    static bool isAvailable();
    // Makes isAvailable() answer as given, so tests can play a desktop with or without a
    // notification area whatever the machine has; nullopt asks the desktop again.
    static void setAvailabilityOverride(std::optional<bool> available);

    // Adds the icon to the notification area; remove() takes it away (also on destruction).
    void show();
    void remove();
    bool isShown() const;

    QString toolTip() const;
    QMenu* menu() const;

    // The Qt object behind it, for tests that play the desktop's part.
    QSystemTrayIcon* systemTrayIcon() const { return tray_; }

private:
    QSystemTrayIcon* tray_ = nullptr;
    std::function<void()> showWindow_;
};

// Makes window visible in its normal state (not maximised, not minimised) and brings it to
// the front: what a left click on the tray icon and the menu entry "显示主窗口" do.
void showWindowNormal(QWidget* window);

} // namespace lyalbum::ui
