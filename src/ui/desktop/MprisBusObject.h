#pragma once
// The MPRIS object as the bus sees it: the interfaces' properties, methods and signals are those of
// the adaptor objects handed in (a "D-Bus Interface" class info names each), served here rather
// than by Qt's own adaptor handling, which converts whatever a client writes to the property's
// type ("yes" to true, "0.9" to 0.9) and answers InternalError where it cannot. Here a value or an
// argument of another type is refused with InvalidArgs and changes nothing.

#include <QDBusVirtualObject>

#include <vector>

namespace lyalbum::ui {

class MprisBusObject : public QDBusVirtualObject {
    Q_OBJECT
public:
    // The adaptors stay theirs; they outlive this object.
    explicit MprisBusObject(std::vector<QObject*> interfaces, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QObject* adaptorOf(const QString& interface) const;
    QDBusMessage answerProperties(const QDBusMessage& message) const;
    QDBusMessage answerCall(const QDBusMessage& message) const;

    std::vector<QObject*> interfaces_;
};

// The interface an adaptor serves.
QString interfaceNameOf(const QObject& adaptor);

} // namespace lyalbum::ui
