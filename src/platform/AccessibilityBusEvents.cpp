#include "platform/AccessibilityBusEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <functional>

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

namespace {

// Sends an object event of `member` (kind, two numbers, any data, the sending
// application) from the path the bridge gives `object`.
void sendObjectEvent(QAccessibleInterface* object, const QString& member, const QString& kind,
    const std::function<QVariant(const QString& service, const QString& path)>& data)
{
    // The connection Qt's bridge opened under this name, when a client asked for it.
    const QDBusConnection bus(u"a11y"_s);
    if (!object || !QAccessible::isActive() || !bus.isConnected()) {
        return;
    }
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    Q_UNUSED(registered);
    const QString path
        = u"/org/a11y/atspi/accessible/"_s + QString::number(QAccessible::uniqueId(object));
    QDBusMessage signal
        = QDBusMessage::createSignal(path, u"org.a11y.atspi.Event.Object"_s, member);
    const ObjectReference application { bus.baseService(),
        QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s) };
    signal << kind << 0 << 0 << QVariant::fromValue(QDBusVariant(data(bus.baseService(), path)))
           << QVariant::fromValue(application);
    bus.send(signal);
}

} // namespace

void AccessibilityBusEvents::sendSelectionChanged(QAccessibleInterface* object)
{
    sendObjectEvent(
        object, u"SelectionChanged"_s, QString(), [](const QString& service, const QString& path) {
            return QVariant::fromValue(ObjectReference { service, QDBusObjectPath(path) });
        });
}

namespace {

// "object:property-change:<property>" carrying the object's new `text`.
void sendTextChanged(QAccessibleInterface* object, const QString& property, QAccessible::Text text)
{
    const QString value = object ? object->text(text) : QString();
    sendObjectEvent(object, u"PropertyChange"_s, property,
        [&value](const QString&, const QString&) { return QVariant(value); });
}

} // namespace

void AccessibilityBusEvents::sendDescriptionChanged(QAccessibleInterface* object)
{
    sendTextChanged(object, u"accessible-description"_s, QAccessible::Description);
}

void AccessibilityBusEvents::sendNameChanged(QAccessibleInterface* object)
{
    sendTextChanged(object, u"accessible-name"_s, QAccessible::Name);
}

} // namespace kivo
