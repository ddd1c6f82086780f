#include "ui/player/PlayerAccessible.h"

#include "platform/AccessibilityBusEvents.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonListAccessible.h"
#include "ui/player/CompactWaveformSeekView.h"
#include "ui/player/PlayerTransportControls.h"
#include "ui/player/QueueListModel.h"
#include "ui/player/QueueView.h"
#include "ui/player/WaveformSeekGeometry.h"

#include <QAccessibleWidget>
#include <QListView>

namespace kivo {

namespace {

class WaveformAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WaveformAccessible(CompactWaveformSeekView* bar)
        : QAccessibleWidget(bar, QAccessible::Slider)
    {
    }

    CompactWaveformSeekView* bar() const { return static_cast<CompactWaveformSeekView*>(widget()); }

    // One element: the bubble and anything else inside are not its parts.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? bar()->accessibleValue() : QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->displayedSeconds(); }
    void setCurrentValue(const QVariant& value) override { bar()->seekTo(value.toDouble()); }
    QVariant maximumValue() const override { return waveformseek::safeDuration(bar()->duration()); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return waveformseek::accessibilityStepSeconds; }

    // With the widget's own (the focus, which a screen reader's focus move asks for).
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames()
            + QStringList { increaseAction(), decreaseAction() };
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == increaseAction()) {
            bar()->stepBy(1);
        } else if (actionName == decreaseAction()) {
            bar()->stepBy(-1);
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }
};

// An icon button; shuffle, repeat and the hearts, which turn something on
// or off, are check boxes to a screen reader, checked while on. Qt's own
// button interface would toggle such a button's checked state behind the
// engine's back; here a toggle (or a press) clicks, as Space does. Asked
// afresh each time: a button may become an on/off one after it was first met.
class IconButtonAccessible : public QAccessibleWidget {
public:
    explicit IconButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::Role role() const override
    {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        const QStringList own = button()->isCheckable()
            ? QStringList { toggleAction(), pressAction() }
            : QStringList { pressAction() };
        return own + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == toggleAction() || actionName == pressAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }
};

// Play/Pause, heard as disabled while it is unavailable (buffering); it
// keeps the focus then, so Qt's own button interface would call it enabled.
class PlayPauseAccessible : public IconButtonAccessible {
public:
    explicit PlayPauseAccessible(PlayPauseButton* button)
        : IconButtonAccessible(button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = IconButtonAccessible::state();
        state.disabled = state.disabled || !static_cast<PlayPauseButton*>(widget())->isAvailable();
        return state;
    }
};

} // namespace

QAccessibleInterface* playerAccessible(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<CompactWaveformSeekView*>(object)) {
        return new WaveformAccessible(bar);
    }
    // The queue's rows: focused only while the list has the focus; a press
    // plays the row's song, as a click does.
    if (auto* list = qobject_cast<QListView*>(object); list && list->parentWidget()
        && qobject_cast<QueueView*>(list->parentWidget()->parentWidget())) {
        auto* rows = new EonListAccessible(list);
        rows->press = [list](int row) {
            if (auto* model = qobject_cast<QueueListModel*>(list->model())) {
                model->tap(row);
            }
        };
        return rows;
    }
    if (auto* playPause = qobject_cast<PlayPauseButton*>(object)) {
        return new PlayPauseAccessible(playPause);
    }
    if (auto* button = qobject_cast<EonIconButton*>(object)) {
        return new IconButtonAccessible(button);
    }
    return nullptr;
}

void renameControl(QWidget& control, const QString& name)
{
    if (control.accessibleName() == name) {
        return;
    }
    control.setAccessibleName(name);
    if (control.hasFocus()) {
        AccessibilityBusEvents::sendNameChanged(QAccessible::queryAccessibleInterface(&control));
    }
}

} // namespace kivo
