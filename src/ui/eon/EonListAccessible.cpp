#include "ui/eon/EonListAccessible.h"

#include <QListView>
#include <QPointer>

namespace kivo {

EonListAccessible::EonListAccessible(QListView* list, QAccessible::Role rowRole)
    : QAccessibleWidget(list, QAccessible::List)
    , m_rowRole(rowRole)
{
}

QListView* EonListAccessible::list() const
{
    return static_cast<QListView*>(widget());
}

int EonListAccessible::count() const
{
    return list()->model() ? list()->model()->rowCount() : 0;
}

QAccessibleInterface* EonListAccessible::child(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return m_rows.get(quint64(index), [this, index] { return makeRow(index); });
}

int EonListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const qint64 index = m_rows.keyOf(child);
    return index < count() ? int(index) : -1;
}

QAccessibleInterface* EonListAccessible::childAt(int x, int y) const
{
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
}

EonAccessibleElement* EonListAccessible::makeRow(int row) const
{
    auto* item = new EonAccessibleElement(list(), const_cast<EonListAccessible*>(this), m_rowRole);
    const auto index = [this, row] { return list()->model()->index(row, 0); };
    item->exists = [this, row] { return row < count(); };
    item->name = [index] {
        const QVariant accessible = index().data(Qt::AccessibleTextRole);
        return accessible.isValid() ? accessible.toString() : index().data().toString();
    };
    item->description = [index] { return index().data(Qt::AccessibleDescriptionRole).toString(); };
    item->bounds = [this, index] {
        return list()->visualRect(index()).translated(list()->viewport()->pos());
    };
    item->visibleArea = [this] { return list()->viewport()->geometry(); };
    item->states = [this, index] {
        QAccessible::State state;
        const QModelIndex at = index();
        state.focusable = true;
        state.selectable = (at.flags() & Qt::ItemIsSelectable)
            && list()->selectionMode() != QAbstractItemView::NoSelection;
        state.selected = list()->selectionModel() && list()->selectionModel()->isSelected(at);
        state.focused = list()->hasFocus() && list()->currentIndex() == at;
        if (addStates) {
            addStates(at, state);
        }
        return state;
    };
    if (press) {
        item->press = [this, row] { press(row); };
    }
    return item;
}

void eonAnnounceCurrentRowSoon(QListView& list)
{
    QMetaObject::invokeMethod(
        &list,
        [&list] {
            if (list.hasFocus() && QAccessible::isActive() && list.currentIndex().isValid()) {
                QAccessibleEvent focus(&list, QAccessible::Focus);
                focus.setChild(list.currentIndex().row());
                QAccessible::updateAccessibility(&focus);
            }
        },
        Qt::QueuedConnection);
}

} // namespace kivo
