#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace kivo {

// A banner that tells of something that just happened (a damaged file set
// aside, a lost sound output) is a notification to assistive technology: a
// screen reader speaks its text when it shows, without the focus moving.
void eonMakeNotice(QWidget& banner);

// Call after a notice's text changed: shown already, it is announced again,
// as if it had just appeared; hidden, its next show announces it.
void eonNoticeTextChanged(QWidget& banner);

// The notification role for widgets made notices; null for anything else.
// Meant for QAccessible::installFactory.
QAccessibleInterface* eonNoticeAccessible(const QString& className, QObject* object);

} // namespace kivo
