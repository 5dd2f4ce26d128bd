/*
 * Wraps a QSystemTrayIcon that this object owns. The caller's menu becomes its context menu, a
 * plain left-click activation runs the showWindow callback, and the icon is hidden on destruction.
 * A file-wide override can force the availability answer. showWindowNormal clears the minimised,
 * maximised and full-screen states, then shows, raises and activates the window.
 */
#include "TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace lyalbum::ui {

TrayIcon::TrayIcon(const QIcon& icon, const QString& toolTip, QMenu* menu, std::function<void()> showWindow,
                   QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(icon, this)), showWindow_(std::move(showWindow)) {
    tray_->setToolTip(toolTip);
    // Handing the menu to the tray (rather than popping it up on a right click) also serves
    // desktops whose notification area asks for the menu over D-Bus.
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger runs the callback; double clicks, middle clicks and context requests do
        // not. An empty callback is skipped.
        if (reason == QSystemTrayIcon::Trigger && showWindow_)
            showWindow_();
    });
}

TrayIcon::~TrayIcon() {
    remove();
}

namespace {
// Shared by every TrayIcon. When empty, the desktop is asked instead.
std::optional<bool> availabilityOverride;
} // namespace

bool TrayIcon::isAvailable() {
    return availabilityOverride.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayIcon::setAvailabilityOverride(std::optional<bool> available) {
    availabilityOverride = available;
}

void TrayIcon::show() {
    tray_->show();
}

void TrayIcon::remove() {
    tray_->hide();
}

bool TrayIcon::isShown() const {
    return tray_->isVisible();
}

QString TrayIcon::toolTip() const {
    return tray_->toolTip();
}

QMenu* TrayIcon::menu() const {
    return tray_->contextMenu();
}

void showWindowNormal(QWidget* window) {
    if (!window)
        return;
    // Only these three state flags are cleared and any others stay. A window minimised from
    // maximised therefore comes back at its normal size.
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace lyalbum::ui
