/*
 * Serves the MPRIS object on the bus as a QDBusVirtualObject. Each incoming method call is routed
 * by interface: Properties calls go to answerProperties, Introspect gets XML built from the
 * adaptors' meta-objects, and anything else goes to answerCall, which invokes a public slot of the
 * same name. Adaptors are found by their "D-Bus Interface" class info, and only the properties and
 * methods their own class declares are exposed. A property value or an argument must already have
 * the exact Qt type that was declared, or the reply is InvalidArgs and nothing runs. An answer is
 * sent only when the caller wants a reply.
 */
#include "MprisBusObject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaMethod>
#include <QMetaProperty>

#include <array>

namespace lyalbum::ui {

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

// The object's own interfaces with the standard ones every object has, as a node.
QString wholeIntrospection(const QString& interfaces) {
    // The adaptors' XML goes between the two standard interfaces and the closing node tag, so
    // introspect() must return whole interface elements and nothing more.
    return QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
                          "<node>\n"
                          "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                          "    <method name=\"Introspect\">\n"
                          "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "  </interface>\n"
                          "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
                          "    <method name=\"Get\">\n"
                          "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "    <method name=\"Set\">\n"
                          "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "    <method name=\"GetAll\">\n"
                          "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"values\" type=\"a{sv}\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "    <signal name=\"PropertiesChanged\">\n"
                          "      <arg name=\"interface_name\" type=\"s\"/>\n"
                          "      <arg name=\"changed_properties\" type=\"a{sv}\"/>\n"
                          "      <arg name=\"invalidated_properties\" type=\"as\"/>\n"
                          "    </signal>\n"
                          "  </interface>\n") +
           interfaces + QStringLiteral("</node>\n");
}

// The properties, public slots and signals a class declares itself, not those of QObject.
template <typename Visit> void eachOwnMethod(const QMetaObject& meta, Visit visit) {
    // Starting at methodOffset leaves out QObject's own members such as deleteLater and destroyed,
    // so they are neither introspected nor callable.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        visit(meta.method(i));
}

// typeToSignature gives null for a type with no D-Bus marshalling, and the XML then shows an empty
// type.
QString signatureOf(QMetaType type) {
    const char* signature = QDBusMetaType::typeToSignature(type);
    return signature ? QString::fromLatin1(signature) : QString();
}

// Slot arguments are marked "in" and signal arguments carry no direction; an unnamed parameter
// gets an empty name.
QString argumentsXml(const QMetaMethod& method, bool withDirection) {
    QString xml;
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < method.parameterCount(); ++i) {
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\"%3/>\n")
                   .arg(QString::fromLatin1(names.value(i)), signatureOf(method.parameterMetaType(i)),
                        withDirection ? QStringLiteral(" direction=\"in\"") : QString());
    }
    return xml;
}

QMetaProperty propertyOf(const QObject& adaptor, const QString& name) {
    const QMetaObject* meta = adaptor.metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    // Unknown names (index -1) and QObject's own objectName fall below propertyOffset, so both
    // come back as an invalid property and are answered UnknownProperty.
    return index >= meta->propertyOffset() ? meta->property(index) : QMetaProperty();
}

} // namespace

QString interfaceNameOf(const QObject& adaptor) {
    const QMetaObject* meta = adaptor.metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    // Empty when the class has no such class info.
    return index >= 0 ? QString::fromLatin1(meta->classInfo(index).value()) : QString();
}

MprisBusObject::MprisBusObject(std::vector<QObject*> interfaces, QObject* parent)
    : QDBusVirtualObject(parent), interfaces_(std::move(interfaces)) {}

// A linear scan where the first adaptor whose interface name matches wins; nullptr makes callers
// answer UnknownInterface.
QObject* MprisBusObject::adaptorOf(const QString& interface) const {
    for (QObject* adaptor : interfaces_) {
        if (interfaceNameOf(*adaptor) == interface)
            return adaptor;
    }
    return nullptr;
}

// The path is not used, so every path handed in gets the same XML.
QString MprisBusObject::introspect(const QString&) const {
    QString xml;
    for (const QObject* adaptor : interfaces_) {
        const QMetaObject& meta = *adaptor->metaObject();
        xml += QStringLiteral("  <interface name=\"%1\">\n").arg(interfaceNameOf(*adaptor));
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            // Access is taken from isWritable: LoopStatus reads as readwrite and PlaybackStatus as
            // read.
            xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                       .arg(QString::fromLatin1(property.name()), signatureOf(property.metaType()),
                            property.isWritable() ? QStringLiteral("readwrite") : QStringLiteral("read"));
        }
        eachOwnMethod(meta, [&](const QMetaMethod& method) {
            if (method.access() != QMetaMethod::Public)
                return;
            if (method.methodType() == QMetaMethod::Slot)
                xml += QStringLiteral("    <method name=\"%1\">\n%2    </method>\n")
                           .arg(QString::fromLatin1(method.name()), argumentsXml(method, true));
            else if (method.methodType() == QMetaMethod::Signal)
                xml += QStringLiteral("    <signal name=\"%1\">\n%2    </signal>\n")
                           .arg(QString::fromLatin1(method.name()), argumentsXml(method, false));
        });
        xml += QStringLiteral("  </interface>\n");
    }
    return xml;
}

bool MprisBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Signals and replies are left to Qt, while every method call is claimed by returning true,
    // even when the answer built is an error.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    QDBusMessage answer;
    if (message.interface() == kPropertiesInterface)
        answer = answerProperties(message);
    else if (message.interface() == kIntrospectableInterface && message.member() == u"Introspect")
        answer = message.createReply(wholeIntrospection(introspect(message.path())));
    else
        answer = answerCall(message);
    // A call flagged as needing no reply is still carried out; only the answer is dropped.
    if (message.isReplyRequired())
        connection.send(answer);
    return true;
}

QDBusMessage MprisBusObject::answerProperties(const QDBusMessage& message) const {
    const QVariantList arguments = message.arguments();
    const auto invalid = [&] {
        return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("wrong arguments"));
    };
    // The interface name must be a string before any lookup is made.
    if (arguments.isEmpty() || arguments.at(0).metaType() != QMetaType::fromType<QString>())
        return invalid();
    const QString interface = arguments.at(0).toString();
    QObject* adaptor = adaptorOf(interface);
    if (!adaptor)
        return message.createErrorReply(QDBusError::UnknownInterface, interface);

    // GetAll reads each property through the adaptor's getter at call time, so Metadata and
    // Position reflect that moment. A GetAll with extra arguments falls through to UnknownMethod
    // below.
    if (message.member() == u"GetAll" && arguments.size() == 1) {
        QVariantMap values;
        const QMetaObject& meta = *adaptor->metaObject();
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            values.insert(QString::fromLatin1(meta.property(i).name()), meta.property(i).read(adaptor));
        // The map is the single reply argument and goes out as a{sv}.
        return message.createReply(QVariant::fromValue(values));
    }
    // Get needs exactly the interface and the name, and Set needs the value as well; any other
    // member or count is answered UnknownMethod.
    const bool get = message.member() == u"Get" && arguments.size() == 2;
    const bool set = message.member() == u"Set" && arguments.size() == 3;
    if (!get && !set)
        return message.createErrorReply(QDBusError::UnknownMethod, message.member());
    if (arguments.at(1).metaType() != QMetaType::fromType<QString>())
        return invalid();
    const QString name = arguments.at(1).toString();
    const QMetaProperty property = propertyOf(*adaptor, name);
    if (!property.isValid())
        return message.createErrorReply(QDBusError::UnknownProperty, name);
    // Wrapping the value in QDBusVariant sends it as a variant, as Get's signature requires.
    if (get)
        return message.createReply(QVariant::fromValue(QDBusVariant(property.read(adaptor))));
    if (!property.isWritable())
        return message.createErrorReply(QDBusError::PropertyReadOnly, name);
    if (arguments.at(2).metaType() != QMetaType::fromType<QDBusVariant>())
        return invalid();
    // The value arrives wrapped in a variant and is compared with the property's type after
    // unwrapping: a Shuffle sent as the string "yes" gets InvalidArgs reading "Shuffle takes the
    // type b", and shuffle is untouched.
    const QVariant value = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
    if (value.metaType() != property.metaType())
        return message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes the type %2").arg(name, signatureOf(property.metaType())));
    // The result of write is not checked, and an empty reply follows.
    property.write(adaptor, value);
    return message.createReply();
}

QDBusMessage MprisBusObject::answerCall(const QDBusMessage& message) const {
    QObject* adaptor = adaptorOf(message.interface());
    if (!adaptor)
        return message.createErrorReply(QDBusError::UnknownInterface, message.interface());
    const QVariantList arguments = message.arguments();
    QMetaMethod found;
    // Every own method is scanned and the last public slot with that name is kept, so overloads
    // are not told apart by their arguments.
    eachOwnMethod(*adaptor->metaObject(), [&](const QMetaMethod& method) {
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public &&
            method.name() == message.member().toLatin1())
            found = method;
    });
    if (!found.isValid())
        return message.createErrorReply(QDBusError::UnknownMethod, message.member());
    // Ten is the most arguments this form of invoke takes; the unused entries stay
    // default-constructed.
    std::array<QGenericArgument, 10> passed{};
    // The call fits only with an exact argument count and exact types: Seek takes qlonglong, which
    // D-Bus int64 becomes, so an int32 offset is refused.
    bool fits = arguments.size() == found.parameterCount() && arguments.size() <= int(passed.size());
    for (int i = 0; fits && i < arguments.size(); ++i) {
        fits = arguments.at(i).metaType() == found.parameterMetaType(i);
        // Each argument points into the data of arguments, which lives until invoke returns.
        passed[i] = QGenericArgument(arguments.at(i).typeName(), arguments.at(i).constData());
    }
    if (!fits)
        return message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes %2")
                .arg(message.member(), QString::fromLatin1(found.methodSignature())));
    // A direct invocation runs the slot at once on this thread, before the reply is made; whatever
    // it returns is dropped and the reply is empty.
    found.invoke(adaptor, Qt::DirectConnection, passed[0], passed[1], passed[2], passed[3], passed[4],
                 passed[5], passed[6], passed[7], passed[8], passed[9]);
    return message.createReply();
}

} // namespace lyalbum::ui
