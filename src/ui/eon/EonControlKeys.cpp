#include "ui/eon/EonControlKeys.h"

#include "ui/eon/EonPressButtonStyle.h"
#include "ui/eon/KeyModifiers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace kivo {

namespace {

bool isBare(const QKeyEvent& key)
{
    return (key.modifiers() & keys::anyModifier) == Qt::NoModifier;
}

bool isReturn(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A push button in a dialog presses itself on Return (its auto-default).
bool pressesItselfOnReturn(const QAbstractButton& button)
{
    const auto* push = qobject_cast<const QPushButton*>(&button);
    return push && (push->autoDefault() || push->isDefault());
}

// The keyboard's context menu, where Qt puts the Menu key's: at the
// control's cursor (an item view's current item).
void openContextMenu(QWidget& widget, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at), modifiers);
    QCoreApplication::sendEvent(&widget, &menu);
}

// A dialog, sheet or secondary window (About) of another window: closing it
// hands the keys back to that window, as a window manager would.
bool isDialog(const QWidget& widget)
{
    return widget.isWindow() && widget.parentWidget()
        && (widget.windowType() == Qt::Dialog || widget.windowType() == Qt::Sheet
            || widget.windowType() == Qt::Window);
}

// Whether the keys were in `dialog`, in a popup over it (a path completer's
// list, which closes only after the dialog) or in no window at all.
bool hadKeys(const QWidget& dialog)
{
    return !QApplication::activeWindow() || QApplication::activeWindow() == &dialog
        || QApplication::activePopupWidget()
        || (dialog.windowHandle() && QGuiApplication::focusWindow() == dialog.windowHandle());
}

// Gives a control of the active `window` the keys when none has them. Qt
// restores a window's focus as it becomes active, but not while a popup is
// open: a window manager that activates the window before the closed
// dialog's popup has gone leaves no control focused, or one that was hidden
// meanwhile, and Tab goes nowhere.
void focusAControlIn(QWidget& window)
{
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus->window() == &window) {
        return;
    }
    QWidget* control = window.focusWidget();
    if (!control || !control->isVisible() || !control->isEnabled()) {
        control = nullptr;
        for (QWidget* next = window.nextInFocusChain(); next && next != &window;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()
                && next->window() == &window) {
                control = next;
                break;
            }
        }
    }
    if (control) {
        control->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// Whether a modal window other than `window` (or one over it) holds the
// keys now: that one hands them back when it closes.
bool anotherModalHoldsKeys(const QWidget& window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != &window;
}

// Waits for `window` to be active, then gives a control of it the keys. The
// wait is bounded and driven by a short timer, as what ends it differs by
// window manager: without one nothing activates the window unless asked;
// one that counted the window active while a popup was still open sends no
// second activation, though the window has the X focus (Qt ignored the
// first, coming during the popup), so Qt is told of what it missed.
//
// An ask can be lost: the closed dialog's own deactivation may still be on
// its way (X's focus-out, Qt's wait for a focus-in) and land after the
// window was activated, leaving no window active. So the window is asked
// again at once when it loses the activation to no other window while the
// wait lasts; only a window manager that activates nothing gets the slower
// pacing. Asking more often would take the keys from a window of ours
// opening meanwhile. The keys go to a control the moment the window is
// active; the wait ends once it has stayed so for a step, or once another
// window of ours has them.
class KeysHandBack : public QObject {
public:
    explicit KeysHandBack(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &KeysHandBack::step);
        m_timer.start();
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && m_steps > 0) {
            if (event->type() == QEvent::WindowActivate) {
                // After Qt has restored the window's own focus.
                QTimer::singleShot(0, this, [this] {
                    if (m_window.isActiveWindow() && !QApplication::activePopupWidget()) {
                        focusAControlIn(m_window);
                    }
                });
            } else if (event->type() == QEvent::WindowDeactivate && !QApplication::activeWindow()
                && !QApplication::activePopupWidget() && !anotherModalHoldsKeys(m_window)) {
                m_wasActive = false;
                // Once Qt is done deactivating it.
                QTimer::singleShot(0, this, [this] {
                    if (!m_window.isActiveWindow()) {
                        ask();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int maximumSteps = 120; // 3 s at most
    static constexpr int stepInterval = 25;
    static constexpr int stepsBetweenAsks = 20;

    void step()
    {
        m_timer.setInterval(stepInterval);
        if (++m_steps > maximumSteps || !m_window.isVisible() || anotherModalHoldsKeys(m_window)) {
            finish();
            return;
        }
        // A popup still open keeps the keys; it goes with the dialog.
        if (QApplication::activePopupWidget()) {
            return;
        }
        // Another window of ours took the keys meanwhile (one the user or
        // the program opened next): they are not lost, and stay there. Not
        // one this window is a dialog of: this one holds it up.
        if (const QWidget* active = QApplication::activeWindow(); active && active != &m_window
            && active->isVisible() && !active->isAncestorOf(&m_window)) {
            finish();
            return;
        }
        if (m_window.isActiveWindow()) {
            focusAControlIn(m_window);
            if (m_wasActive) {
                finish();
            }
            m_wasActive = true;
            return;
        }
        m_wasActive = false;
        if ((m_steps - 1) % stepsBetweenAsks == 0 || hasTheFocusWindow()) {
            ask();
        }
    }

    bool hasTheFocusWindow() const
    {
        return m_window.windowHandle() && QGuiApplication::focusWindow() == m_window.windowHandle();
    }

    // The window has the platform's focus and Qt has not noticed: Qt is told;
    // else the window manager is asked.
    void ask()
    {
        if (hasTheFocusWindow()) {
            QApplication::setActiveWindow(&m_window);
        } else {
            m_window.activateWindow();
        }
    }

    void finish()
    {
        m_timer.stop();
        m_window.removeEventFilter(this);
        setParent(nullptr);
        deleteLater();
    }

    QWidget& m_window;
    QTimer m_timer;
    int m_steps = 0;
    bool m_wasActive = false;
};

void handBackKeys(QWidget& window)
{
    // One wait per window at a time.
    for (QObject* child : window.children()) {
        if (dynamic_cast<KeysHandBack*>(child)) {
            return;
        }
    }
    new KeysHandBack(window);
}

} // namespace

EonControlKeys::EonControlKeys(QObject* parent)
    : QObject(parent)
{
}

bool EonControlKeys::takesKey(const QWidget& widget, const QKeyEvent& key)
{
    if (!isBare(key) || !widget.isEnabled()) {
        return false;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        // A check box leaves Return to the window; an Eon button that turns
        // something on or off is a button still, pressed by Return too.
        return key.key() == Qt::Key_Space
            || (isReturn(key)
                && (!button->isCheckable() || qobject_cast<const EonPressButton*>(button)));
    }
    if (const auto* picker = qobject_cast<const QComboBox*>(&widget)) {
        return key.key() == Qt::Key_Space && !picker->isEditable();
    }
    return false;
}

bool EonControlKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && watched->isWidgetType()) {
        const auto& widget = static_cast<const QWidget&>(*watched);
        if (isDialog(widget) && hadKeys(widget)) {
            handBackKeys(*widget.parentWidget()->window());
        }
        return false;
    }
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType()
        || watched != QApplication::focusWidget()) {
        return false;
    }
    // Only the first delivery, to the focused control itself, is looked at.
    auto& widget = static_cast<QWidget&>(*watched);
    auto& key = static_cast<QKeyEvent&>(*event);
    if (type == QEvent::ShortcutOverride) {
        if (takesKey(widget, key)) {
            key.accept();
            return true;
        }
        return false;
    }
    if (key.key() == Qt::Key_F10 && (key.modifiers() & keys::anyModifier) == keys::shift) {
        openContextMenu(widget, key.modifiers());
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (button && isReturn(key) && takesKey(widget, key) && !pressesItselfOnReturn(*button)) {
        // Held down, Return presses once.
        if (!key.isAutoRepeat()) {
            button->click();
        }
        return true;
    }
    return false;
}

} // namespace kivo
