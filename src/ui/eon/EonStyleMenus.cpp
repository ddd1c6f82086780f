#include "ui/eon/EonStyleMenus.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/EonStyle.h"
#include "ui/eon/EonStyleCommon.h"
#include "ui/eon/KeyModifiers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace kivo::eonstyle {

bool isChoosable(const QAction* action)
{
    return action->isEnabled() && action->isVisible() && !action->isSeparator();
}

bool goToMenuEnd(QMenu& menu, const QKeyEvent& key)
{
    if ((key.key() != Qt::Key_Home && key.key() != Qt::Key_End)
        || (key.modifiers() & keys::anyModifier) != Qt::NoModifier) {
        return false;
    }
    // From no item, Down lands on the first item that can be chosen and Up on
    // the last, as the keyboard's choice: a submenu there stays closed and a
    // screen reader hears the item.
    menu.setActiveAction(nullptr);
    QKeyEvent step(
        QEvent::KeyPress, key.key() == Qt::Key_Home ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &step);
    return true;
}

QColor separatorColour()
{
    return eonWithOpacity(eonTextPrimary(), 0.14);
}

bool isPickerList(const QWidget* widget)
{
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

bool isCompleterList(const QWidget* widget)
{
    // QCompleter makes its list a parentless popup; a picker's list lives in
    // its container.
    return widget && widget->inherits("QAbstractItemView") && !widget->parentWidget()
        && widget->windowType() == Qt::Popup;
}

namespace {

// Rounded only where the window is translucent (EonStyle::polish decides);
// an opaque one fills its corners.
double floatingRadius(const QWidget* widget)
{
    return widget && widget->testAttribute(Qt::WA_TranslucentBackground)
        ? EonStyle::menuCornerRadius
        : 0;
}

} // namespace

const QAction* menuActionAt(const QWidget* widget, const QRect& rect)
{
    const auto* menu = qobject_cast<const QMenu*>(widget);
    return menu ? menu->actionAt(rect.center()) : nullptr;
}

void paintMenuPanel(QPainter* painter, const QStyleOption* option, const QWidget* widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Menus, pickers' and completers' lists are translucent windows where
    // the screen blends them, so their corners can be round; any other panel
    // is square.
    const double radius
        = qobject_cast<const QMenu*>(widget) || isPickerList(widget) || isCompleterList(widget)
        ? floatingRadius(widget)
        : 0;
    // Every floating surface takes the one hairline edge.
    painter->setPen(QPen(eonHairline(), 1));
    painter->setBrush(eonSurfaceRaised());
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

void paintToolTipPanel(QPainter* painter, const QStyleOption* option, const QWidget* widget)
{
    const double radius = floatingRadius(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(eonHairline(), 1));
    painter->setBrush(eonSurfaceRaised());
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

QIcon destructiveIcon(const QIcon& icon)
{
    QIcon tinted;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) {
        sizes = { QSize(16, 16) };
    }
    for (const QSize& size : std::as_const(sizes)) {
        QPixmap pixmap = icon.pixmap(size);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(
            QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()), eonDestructive());
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

QColor menuSelectionColour()
{
    return eonWithOpacity(eonAccent(), 0.24);
}

void paintMenuSelection(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(menuSelectionColour());
    painter->drawRoundedRect(rect, eon::badgeCornerRadius, eon::badgeCornerRadius);
    painter->restore();
}

void paintMenuSeparator(QPainter* painter, const QRect& itemRect)
{
    const QRectF line(itemRect.left() + 8, itemRect.center().y(), itemRect.width() - 16, 1);
    painter->fillRect(line, separatorColour());
}

} // namespace kivo::eonstyle
