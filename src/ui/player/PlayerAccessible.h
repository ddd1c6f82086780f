#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace kivo {

// The waveform seek bar as assistive technology sees it: a slider over the
// track in seconds whose increment and decrement move five seconds. Null for
// any other object; meant for QAccessible::installFactory.
QAccessibleInterface* playerAccessible(const QString& className, QObject* object);

// Gives `control` a new accessible name, for a control whose name tells its
// state (Play and Pause, Mute and Unmute). Nothing when it is the same; when
// the control has the focus, a screen reader is told the new name, which
// Qt's own event leaves out, so Space on it is heard as more than the key.
void renameControl(QWidget& control, const QString& name);

} // namespace kivo
