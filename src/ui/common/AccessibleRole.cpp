/*
 * Gives a widget an accessible role through a dynamic property, which a factory installed once
 * with Qt's accessibility reads.
 */
#include "AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include <mutex>

namespace lyalbum::ui {

namespace {

constexpr const char* kRoleProperty = "lyalbumAccessibleRole";

QAccessibleInterface* accessibleOf(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant role = widget ? widget->property(kRoleProperty) : QVariant();
    // Without the property the factory returns nullptr, so Qt builds its usual interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt())); // Qt's accessibility owns it
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    static std::once_flag installed;
    // The factory is installed on the first call only.
    std::call_once(installed, [] { QAccessible::installFactory(accessibleOf); });
    widget.setProperty(kRoleProperty, int(role));
}

} // namespace lyalbum::ui
