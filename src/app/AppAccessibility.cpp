/*
 * Supplies custom accessibility interfaces through a factory registered with Qt's accessibility
 * system. appAccessible first handles the main menu bar, then a QSlider whose parent is a
 * SettingsSlider, then a SegmentedPicker. After that it asks the player, library, song-table,
 * editing and notice factories in turn, and the first non-null interface wins. A nullptr result
 * lets Qt fall back to its own interfaces. installAppAccessibility registers the factory at most
 * once per process.
 */
#include "app/AppAccessibility.h"

#include "app/MainMenuBar.h"
#include "app/SettingsControls.h"
#include "ui/eon/EonAccessibleElement.h"
#include "ui/eon/EonNotice.h"

#include "ui/editing/EditingAccessible.h"
#include "ui/library/LibraryAccessible.h"
#include "ui/player/PlayerAccessible.h"
#include "ui/songtable/TrackTableAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QSlider>

namespace kivo {

namespace {

// The menu bar's menus, then its corner (the About button): the stock menu
// bar lists only its menus, which would leave the corner unreachable.
class MenuBarAccessible : public QAccessibleWidget {
public:
    explicit MenuBarAccessible(MainMenuBar* bar)
        : QAccessibleWidget(bar, QAccessible::MenuBar)
    {
    }

    MainMenuBar* bar() const { return static_cast<MainMenuBar*>(widget()); }
    QWidget* corner() const { return bar()->cornerWidget(Qt::TopRightCorner); }
    // This is recomputed on every call and skips hidden and separator actions. Child indices
    // therefore follow the menus as they are shown now, not as they were first seen.
    QList<QAction*> menus() const
    {
        QList<QAction*> shown;
        for (QAction* action : bar()->actions()) {
            if (action->isVisible() && !action->isSeparator()) {
                shown << action;
            }
        }
        return shown;
    }

    // For example, four visible menus and a corner give 5 children, and the corner is index 4.
    int childCount() const override { return int(menus().size()) + (corner() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = menus();
        // The corner is checked before the range test, because its index (the menu count) is out
        // of range for the menus.
        if (index == actions.size() && corner()) {
            return QAccessible::queryAccessibleInterface(corner());
        }
        if (index < 0 || index >= actions.size()) {
            return nullptr;
        }
        QAction* action = actions[index];
        // Elements are cached under the action's address, and the lambda builds one for an action
        // that has no element yet.
        return m_items.get(quintptr(action), [this, action] {
            auto* item = new EonAccessibleElement(
                bar(), const_cast<MenuBarAccessible*>(this), QAccessible::MenuItem);
            // The QPointer turns null if the action is destroyed, so exists reports false instead
            // of reading a dead action.
            QPointer<QAction> guarded(action);
            item->exists = [this, guarded] { return guarded && menus().contains(guarded); };
            // The '&' mnemonic markers are removed, so "&File" is read as "File".
            item->name = [guarded] { return QString(guarded->text()).remove(QLatin1Char('&')); };
            item->bounds = [this, guarded] { return bar()->actionGeometry(guarded); };
            // Pressing opens the menu by making its action the bar's active action.
            item->press = [this, guarded] { bar()->setActiveAction(guarded); };
            return item;
        });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // This is a linear search through child(i), which may build and cache elements along the
        // way.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }

private:
    // mutable because the cache is filled from the const child().
    mutable EonAccessibleChildren m_items;
};

// A settings slider reports the number the sheet shows beside it (78 for
// "78%"), not the positions of the control underneath.
class SettingsSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SettingsSliderAccessible(QSlider* slider, SettingsSlider* owner)
        : QAccessibleWidget(slider, QAccessible::Slider)
        , m_owner(owner)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the Value text comes from the owner, so a screen reader hears the sheet's own value
        // text; name and description stay the widget's.
        return t == QAccessible::Value ? m_owner->valueText() : QAccessibleWidget::text(t);
    }

    // Without this, Qt would not find the value interface and would report none of the shown
    // values below.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return m_owner->shownValue(); }
    void setCurrentValue(const QVariant& value) override
    {
        m_owner->setShownValue(value.toDouble());
    }
    QVariant maximumValue() const override { return m_owner->shownMaximum(); }
    QVariant minimumValue() const override { return m_owner->shownMinimum(); }
    // One step is one unit of the shown scale, for example one percent on a percentage slider.
    QVariant minimumStepSize() const override { return 1.0; }

private:
    QPointer<SettingsSlider> m_owner;
};

QAccessibleInterface* appAccessible(const QString& className, QObject* object)
{
    if (auto* bar = qobject_cast<MainMenuBar*>(object)) {
        return new MenuBarAccessible(bar);
    }
    if (auto* slider = qobject_cast<QSlider*>(object)) {
        // Only sliders whose direct parent is a SettingsSlider get the shown-value interface;
        // other sliders fall through to the later checks.
        if (auto* owner = qobject_cast<SettingsSlider*>(slider->parentWidget())) {
            return new SettingsSliderAccessible(slider, owner);
        }
    }
    // One choice of several: a group of radio buttons, as a screen reader
    // knows it.
    if (auto* picker = qobject_cast<SegmentedPicker*>(object)) {
        return new QAccessibleWidget(picker, QAccessible::Grouping);
    }
    for (auto* factory : { songTableAccessible, playerAccessible, libraryAccessible,
             editingAccessible, eonNoticeAccessible }) {
        if (QAccessibleInterface* made = factory(className, object)) {
            return made;
        }
    }
    return nullptr;
}

} // namespace

void installAppAccessibility()
{
    // A static local is initialised once, even across threads, so repeated calls never register
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(appAccessible);
        return true;
    }();
    // The flag exists only to force the one-time initialiser; Q_UNUSED silences the
    // unused-variable warning.
    Q_UNUSED(installed);
}

} // namespace kivo
