#pragma once

class QAccessibleInterface;
class QString;

namespace kivo {

// Events assistive technology expects that Qt's own AT-SPI bridge (Qt 6.4)
// does not send, sent on the bridge's own connection to the accessibility
// bus so that clients take them as the program's. Nothing happens while no
// client listens (the bridge has no connection then).
struct AccessibilityBusEvents {
    // "object:selection-changed" on `object`, a table or list whose
    // selection changed (the bridge drops QAccessible::SelectionWithin).
    static void sendSelectionChanged(QAccessibleInterface* object);
    // "object:property-change:accessible-description" on `object` carrying
    // its new description, which a screen reader speaks for the focused
    // object (the bridge sends the object's path in its place).
    static void sendDescriptionChanged(QAccessibleInterface* object);
    // "object:property-change:accessible-name" likewise, carrying the new
    // name (a control whose name tells its state, such as Repeat's mode).
    static void sendNameChanged(QAccessibleInterface* object);
};

} // namespace kivo
