/*
 * Builds the accessible interface of a list view, with one row object per model row, made lazily
 * by makeRow and cached by row number in an EonAccessibleChildren container. Every child lookup
 * first runs followModel, which reconnects to the list's current model and drops all cached rows
 * when the model changes; inserts, removals, moves, resets and layout changes also drop them all.
 * A data change drops only the rows whose name, as last read into m_namesRead, now differs, and
 * may re-announce the focused one through readAgain. Row objects read the view live through
 * closures, so their name, state and bounds follow the list without being rebuilt.
 */
#include "ui/eon/EonListAccessible.h"

#include <QListView>

namespace kivo {

EonListAccessible::EonListAccessible(QListView* list, QAccessible::Role rowRole)
    : QAccessibleWidget(list, QAccessible::List)
    , m_rowRole(rowRole)
    , m_rows(std::make_unique<EonAccessibleChildren>())
{
    // The default readAgain sends a Focus event for that row, and only while an assistive client
    // is active; an owner may replace it.
    readAgain = [list](int row) {
        if (QAccessible::isActive()) {
            QAccessibleEvent focus(list, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        }
    };
    // Connects to the model the list already has, so changes made before the first child request
    // are seen.
    followModel();
}

EonListAccessible::~EonListAccessible()
{
    // The slots capture this and live as long as the list and the model do, so they are cut here
    // before this interface goes.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelWatch)) {
        QObject::disconnect(connection);
    }
}

void EonListAccessible::followModel() const
{
    QAbstractItemModel* model = list()->model();
    // The same model, or null both times, keeps connections and cached rows; m_model is a
    // QPointer, so a deleted model reads as null here.
    if (model == m_model) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(m_modelWatch)) {
        QObject::disconnect(connection);
    }
    m_modelWatch.clear();
    forgetRows();
    m_model = model;
    if (!model) {
        return;
    }
    const auto forget = [this] { forgetRows(); };
    // The list is each slot's context object, so a slot runs only while the list exists.
    m_modelWatch << QObject::connect(model, &QAbstractItemModel::rowsInserted, list(), forget)
                 << QObject::connect(model, &QAbstractItemModel::rowsRemoved, list(), forget)
                 << QObject::connect(model, &QAbstractItemModel::rowsMoved, list(), forget)
                 << QObject::connect(model, &QAbstractItemModel::modelReset, list(), forget)
                 << QObject::connect(model, &QAbstractItemModel::layoutChanged, list(), forget)
                 << QObject::connect(model, &QAbstractItemModel::dataChanged, list(),
                        [this](const QModelIndex& first, const QModelIndex& last) {
                            // Only the row range is used; names come from column 0 whatever
                            // columns changed.
                            noticeRenamedRows(first.row(), last.row());
                        });
}

void EonListAccessible::forgetRows() const
{
    // A fresh container rather than cleared entries, so every row is handed out afterwards as a
    // new object.
    m_rows = std::make_unique<EonAccessibleChildren>();
    m_namesRead.clear();
}

void EonListAccessible::noticeRenamedRows(int first, int last) const
{
    // Only the rows a reader was given objects for; a list may be long.
    QList<int> renamed;
    // Rows are gathered first and removed afterwards, since removing from m_namesRead while
    // iterating it would break the iterator; rows at or past count() are skipped. Example: names
    // read for rows 2 and 7, dataChanged over 0..5: only row 2 is compared.
    for (auto it = m_namesRead.cbegin(); it != m_namesRead.cend(); ++it) {
        if (it.key() >= first && it.key() <= last && it.key() < count()
            && nameOf(it.key()) != it.value()) {
            renamed << it.key();
        }
    }
    for (const int row : std::as_const(renamed)) {
        // With its object forgotten, the next child(row) builds a new one, which a screen reader
        // reads afresh.
        m_rows->forget(quint64(row));
        m_namesRead.remove(row);
        // The row the keys are on is read again, as after a move.
        if (list()->hasFocus() && list()->currentIndex().row() == row && readAgain) {
            readAgain(row);
        }
    }
}

QListView* EonListAccessible::list() const
{
    return static_cast<QListView*>(widget());
}

int EonListAccessible::count() const
{
    // Zero without a model, so child() rejects every index.
    return list()->model() ? list()->model()->rowCount() : 0;
}

QString EonListAccessible::nameOf(int row) const
{
    // Expects the list to have a model.
    const QModelIndex index = list()->model()->index(row, 0);
    const QVariant accessible = index.data(Qt::AccessibleTextRole);
    // Display text is used only when no accessible text is set at all; a set but empty accessible
    // text stays empty.
    return accessible.isValid() ? accessible.toString() : index.data().toString();
}

QAccessibleInterface* EonListAccessible::child(int index) const
{
    // Runs before the range check so that count and cache both belong to the current model.
    followModel();
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return m_rows->get(quint64(index), [this, index] { return makeRow(index); });
}

int EonListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    followModel();
    // A key at or past the current count, a row since removed, answers -1.
    const qint64 index = m_rows->keyOf(child);
    return index < count() ? int(index) : -1;
}

QAccessibleInterface* EonListAccessible::childAt(int x, int y) const
{
    // x and y are global; indexAt works in viewport coordinates.
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
}

EonAccessibleElement* EonListAccessible::makeRow(int row) const
{
    auto* item = new EonAccessibleElement(list(), const_cast<EonListAccessible*>(this), m_rowRole);
    // The index is rebuilt on each call rather than kept, so it always comes from the list's
    // current model.
    const auto index = [this, row] { return list()->model()->index(row, 0); };
    // A row of a model the list no longer shows is gone.
    item->exists = [this, row] { return list()->model() == m_model && row < count(); };
    item->name = [this, row] {
        QString name = nameOf(row);
        // Recording each name read is what lets noticeRenamedRows tell a rename from an unchanged
        // data change.
        m_namesRead.insert(row, name);
        return name;
    };
    item->description = [index] { return index().data(Qt::AccessibleDescriptionRole).toString(); };
    item->bounds = [this, index] {
        // visualRect is in viewport coordinates; shifting by the viewport's position gives the
        // list's own.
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
        // addStates runs last, so it may also change the states set above.
        if (addStates) {
            addStates(at, state);
        }
        return state;
    };
    // press is checked when the row is made; one set later reaches only rows made after it.
    if (press) {
        item->press = [this, row] { press(row); };
    }
    return item;
}

void eonAnnounceCurrentRowSoon(QListView& list)
{
    // Queued so the row's Focus event follows the one being sent now; the conditions are checked
    // again when it runs, and with the list as context it does not run once the list is gone.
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
