/*
 * Accessible interfaces for parts a widget paints itself. EonAccessibleChildren keeps, per part
 * key, the id under which Qt's accessibility cache holds a made interface, so a part keeps its id
 * across requests. EonAccessibleElement answers each query by calling the function fields its
 * owner set, when asked, and gives empty text, no children or no action when a field is unset or
 * the element is invalid.
 */
#include "ui/eon/EonAccessibleElement.h"

#include <QWindow>

namespace kivo {

EonAccessibleChildren::~EonAccessibleChildren()
{
    for (const QAccessible::Id id : std::as_const(m_ids)) {
        // At exit the cache may have deleted them already.
        if (QAccessible::accessibleInterface(id)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

QAccessibleInterface* EonAccessibleChildren::get(
    quint64 key, const std::function<QAccessibleInterface*()>& make)
{
    const auto found = m_ids.constFind(key);
    if (found != m_ids.cend()) {
        // An id whose interface the cache no longer holds falls through, and a new interface
        // replaces it under the same key.
        if (QAccessibleInterface* existing = QAccessible::accessibleInterface(*found)) {
            return existing;
        }
    }
    QAccessibleInterface* made = make();
    // Registering hands the interface to Qt's cache, which owns it from then on.
    m_ids.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void EonAccessibleChildren::forget(quint64 key)
{
    const auto found = m_ids.constFind(key);
    if (found == m_ids.cend()) {
        return;
    }
    if (QAccessible::accessibleInterface(*found)) {
        QAccessible::deleteAccessibleInterface(*found);
    }
    m_ids.erase(found);
}

qint64 EonAccessibleChildren::keyOf(const QAccessibleInterface* child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (it.value() == id) {
            return qint64(it.key());
        }
    }
    return -1;
}

EonAccessibleElement::EonAccessibleElement(
    QWidget* owner, QAccessibleInterface* parent, QAccessible::Role role)
    : m_owner(owner)
    , m_parent(parent)
    , m_role(role)
{
}

bool EonAccessibleElement::isValid() const
{
    // False once the owner widget is deleted, which the QPointer notes, or once exists says the
    // part is gone; with no exists set, a live owner is enough.
    return m_owner && (!exists || exists());
}

QWindow* EonAccessibleElement::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface* EonAccessibleElement::child(int index) const
{
    return makeChild && isValid() && index >= 0 && index < childCount() ? makeChild(index)
                                                                        : nullptr;
}

int EonAccessibleElement::childCount() const
{
    return countChildren && isValid() ? countChildren() : 0;
}

int EonAccessibleElement::indexOfChild(const QAccessibleInterface* wanted) const
{
    // Each index goes through child(), so a search may have makeChild make children not asked for
    // before.
    for (int i = 0; i < childCount(); ++i) {
        if (child(i) == wanted) {
            return i;
        }
    }
    return -1;
}

QAccessibleInterface* EonAccessibleElement::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* candidate = child(i);
        if (candidate && candidate->rect().contains(x, y)) {
            return candidate;
        }
    }
    return nullptr;
}

QString EonAccessibleElement::text(QAccessible::Text t) const
{
    if (!isValid()) {
        return {};
    }
    switch (t) {
    case QAccessible::Name:
        return name ? name() : QString();
    case QAccessible::Value:
        return value ? value() : QString();
    case QAccessible::Description:
        return description ? description() : QString();
    default:
        return {};
    }
}

QRect EonAccessibleElement::rect() const
{
    if (!isValid() || !bounds) {
        return {};
    }
    const QRect local = bounds();
    // Bounds are in the owner's coordinates, the reported rect in screen ones: bounds at (10, 20)
    // in an owner whose origin is at (100, 200) on screen start at (110, 220).
    return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State EonAccessibleElement::state() const
{
    QAccessible::State result = states && isValid() ? states() : QAccessible::State();
    // A hidden or deleted owner makes every part invisible; only a showing owner can report a part
    // off screen, when the part's bounds miss the visible area.
    if (!m_owner || !m_owner->isVisible()) {
        result.invisible = true;
    } else if (bounds && isValid()
        && !bounds().intersects(visibleArea ? visibleArea() : m_owner->rect())) {
        result.offscreen = true;
    }
    if (m_owner && !m_owner->isEnabled()) {
        result.disabled = true;
    }
    return result;
}

void* EonAccessibleElement::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface && press) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList EonAccessibleElement::actionNames() const
{
    return press && isValid() && m_owner->isEnabled() ? QStringList { pressAction() }
                                                      : QStringList();
}

void EonAccessibleElement::doAction(const QString& actionName)
{
    // Checked again through actionNames, so a press is ignored while the element is invalid or its
    // owner disabled.
    if (actionName == pressAction() && actionNames().contains(actionName)) {
        press();
    }
}

} // namespace kivo
