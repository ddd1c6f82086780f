#pragma once

#include "ui/eon/EonAccessibleElement.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QListView;
class QModelIndex;

namespace kivo {

// A list view's rows as assistive technology sees them: named by the model's
// accessible text (else its display text), described by its accessible
// description, selected as the view's selection says, and focused only
// while the list itself has the focus and the row is its current one. Qt's
// own list items call the current row focused even while the list is not,
// so a screen reader would hear that row wherever the focus really is.
// Rows are positions: once rows move, come or go, every row is a new object,
// and so is a row whose name changes in place (a screen reader keeps what it
// read of an object until that object says it changed, and reads a new one
// afresh).
class EonListAccessible : public QAccessibleWidget {
public:
    EonListAccessible(QListView* list, QAccessible::Role rowRole = QAccessible::ListItem);
    ~EonListAccessible() override;

    QListView* list() const;
    int count() const;

    // What a row's press action does (the row's number); none: no action.
    std::function<void(int)> press;
    // States a row adds to the ones above (a check box's checked state).
    std::function<void(const QModelIndex&, QAccessible::State&)> addStates;
    // Tells a screen reader to read the focused row afresh once it was
    // renamed in place: its focus event, while a reader listens.
    std::function<void(int)> readAgain;

    int childCount() const override { return count(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    EonAccessibleElement* makeRow(int row) const;
    QString nameOf(int row) const;
    // Watches the list's model, again whenever the list is given another.
    void followModel() const;
    void forgetRows() const;
    void noticeRenamedRows(int first, int last) const;

    QAccessible::Role m_rowRole;
    mutable std::unique_ptr<EonAccessibleChildren> m_rows;
    // Each row object's name as last read, to tell a rename from other changes.
    mutable QHash<int, QString> m_namesRead;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QList<QMetaObject::Connection> m_modelWatch;
};

// Call from a list's focusInEvent, after the base class: once the list's own
// focus event has gone out, a screen reader hears the row the keys are on
// after the list (Qt tells of the list alone).
void eonAnnounceCurrentRowSoon(QListView& list);

} // namespace kivo
