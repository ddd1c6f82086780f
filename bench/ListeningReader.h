#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

namespace kivo::bench {

// A screen reader listening, inside the process: Qt's accessibility is on, as
// when an AT-SPI client has registered for events, and every event Qt sends
// is read the way a reader reads it (what the event changed, and the object's
// name, description, role and states; for a focus event also where the
// object stands in its parent), where the accessibility bridge would carry
// it out. What the bridge adds on the wire is left out: the program's own
// cost is what is measured.
class ListeningReader {
public:
    static void start()
    {
        QAccessible::installUpdateHandler(&ListeningReader::read);
        QAccessible::setActive(true);
    }
    static qint64 eventsRead() { return s_events; }

private:
    static void read(QAccessibleEvent* event)
    {
        ++s_events;
        QAccessibleInterface* object = event->accessibleInterface();
        if (!object || !object->isValid()) {
            return;
        }
        (void)object->text(QAccessible::Name);
        (void)object->text(QAccessible::Description);
        (void)object->role();
        (void)object->state();
        if (event->type() == QAccessible::Focus) {
            if (QAccessibleInterface* parent = object->parent()) {
                (void)parent->indexOfChild(object);
                (void)parent->childCount();
            }
        }
        if (auto* value = object->valueInterface()) {
            (void)value->currentValue();
        }
    }

    static inline qint64 s_events = 0;
};

} // namespace kivo::bench
