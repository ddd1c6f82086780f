#include "ui/eon/EonNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kivo {

namespace {

constexpr const char* noticeProperty = "eonNotice";

} // namespace

void eonMakeNotice(QWidget& banner)
{
    banner.setProperty(noticeProperty, true);
}

void eonNoticeTextChanged(QWidget& banner)
{
    if (!banner.isVisible()) {
        return;
    }
    // Screen readers speak a notification when it becomes showing; Qt sends
    // that only on a real show, so a shown banner's new text is sent as one.
    QAccessibleEvent shown(&banner, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface* eonNoticeAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(noticeProperty).toBool()) {
        return nullptr;
    }
    // Unnamed: the screen reader reads the notice's labels, so a name would
    // have the text said twice.
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

} // namespace kivo
