#include "platform/AccessibilityBusEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// An accessible object as AT-SPI names it on the bus: (service, path).
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace kivo

Q_DECLARE_METATYPE(kivo::ObjectReference)

namespace kivo {

void AccessibilityBusEvents::sendSelectionChanged(QAccessibleInterface* object)
{
    // The connection Qt's bridge opened under this name, when a client asked for it.
    const QDBusConnection bus(u"a11y"_s);
    if (!object || !QAccessible::isActive() || !bus.isConnected()) {
        return;
    }
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    Q_UNUSED(registered);
    // The path the bridge gives the object, and its event's arguments:
    // kind, two numbers, any data, the sending application.
    const QString path
        = u"/org/a11y/atspi/accessible/"_s + QString::number(QAccessible::uniqueId(object));
    QDBusMessage signal
        = QDBusMessage::createSignal(path, u"org.a11y.atspi.Event.Object"_s, u"SelectionChanged"_s);
    const ObjectReference self { bus.baseService(), QDBusObjectPath(path) };
    const ObjectReference application { bus.baseService(),
        QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s) };
    signal << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(self)))
           << QVariant::fromValue(application);
    bus.send(signal);
}

} // namespace kivo
