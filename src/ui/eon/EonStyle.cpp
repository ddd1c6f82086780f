#include "ui/eon/EonStyle.h"

#include "ui/eon/EonCaret.h"
#include "ui/eon/EonCompositing.h"
#include "ui/eon/EonControlKeys.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonStyleCommon.h"
#include "ui/eon/EonStyleControls.h"
#include "ui/eon/EonStyleHeaders.h"
#include "ui/eon/EonStyleIcons.h"
#include "ui/eon/EonStyleMenus.h"
#include "ui/eon/EonStyleSliders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

using namespace eonstyle;

namespace {

// A window that takes the focus when it shows: a sheet, an alert, a chooser,
// not a menu, a tooltip or a completer's list.
bool opensWithFocus(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet);
}

// Qt scrolls a scroll area to the control Tab reaches only when Tab moved
// within it; from outside (a sheet's header, a wrap round) the control would
// take the focus out of sight.
void bringIntoView(QWidget& focus)
{
    for (QWidget* above = focus.parentWidget(); above && !above->isWindow();
         above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            if (area->widget() && area->widget()->isAncestorOf(&focus)) {
                area->ensureWidgetVisible(&focus);
            }
            return;
        }
    }
}

} // namespace

EonStyle::EonStyle()
    : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
    , m_controlKeys(new EonControlKeys(this))
    , m_caret(new EonCaret(this))
{
}

void EonStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Floating panels are rounded where the screen blends their clear corners;
    // without a compositing manager the corners would show black, so there
    // they stay opaque and square (the painters follow the attribute).
    const auto floatRounded = [](QWidget* panel) {
        if (eonScreenBlendsTranslucentWindows()) {
            panel->setAttribute(Qt::WA_TranslucentBackground);
        }
    };
    if (qobject_cast<QMenu*>(widget)) {
        floatRounded(widget);
    }
    // A tooltip is polished before it first sizes itself: rounded like the
    // menus and padded like their items.
    if (widget->inherits("QTipLabel")) {
        floatRounded(widget);
        widget->setContentsMargins(toolTipExtraHorizontalInset, 0, toolTipExtraHorizontalInset, 0);
    }
    // A picker's open list is a menu in all but name: the menus' rounded
    // raised panel (painted by the container), the list clear over it.
    if (isPickerList(widget)) {
        floatRounded(widget);
        // The rows fill with these before their text: clear, or they would
        // cover the panel's edge at the sides.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Window, Qt::transparent);
        widget->setPalette(palette);
        // The list's own palette, set by the picker, would win otherwise.
        for (auto* list : widget->findChildren<QAbstractItemView*>()) {
            list->setFrameShape(QFrame::NoFrame);
            list->setPalette(palette);
            list->viewport()->setPalette(palette);
            list->viewport()->setAutoFillBackground(false);
        }
    }
    // A completer's list (the file chooser's typed path) too: the panel is its
    // frame; the chosen row is amber like the chooser's own lists.
    if (auto* list = qobject_cast<QAbstractItemView*>(widget); list && isCompleterList(list)) {
        floatRounded(list);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Window, Qt::transparent);
        // Set for every colour group (its window is never the active one);
        // the chosen row's text dark on the amber.
        palette.setColor(QPalette::Highlight, eonAccent());
        palette.setColor(QPalette::HighlightedText, eonSurfaceSunken());
        list->setPalette(palette);
        list->viewport()->setAutoFillBackground(false);
        // Sets the frame's width again, now that the list is a popup.
        list->setFrameShape(QFrame::StyledPanel);
    }
}

void EonStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    // The last installed filter sees an event first: this one notes every
    // key, including those a focused control's keys take for themselves.
    application->installEventFilter(m_controlKeys);
    application->installEventFilter(this);
}

void EonStyle::unpolish(QApplication* application)
{
    application->removeEventFilter(m_controlKeys);
    application->removeEventFilter(this);
    QProxyStyle::unpolish(application);
}

int EonStyle::pixelMetric(
    PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollBarMinimumThumb;
    case PM_SliderLength:
    case PM_SliderControlThickness:
        return sliderHandleSize;
    case PM_SliderThickness:
        return sliderHandleSize + 2 * sliderFocusMargin;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return indicatorSize;
    case PM_MenuPanelWidth:
        return 1;
    case PM_TextCursorWidth:
        // The caret is drawn in the kit's colour by EonCaret; Qt's own would
        // invert what is under it.
        return 0;
    case PM_ToolTipLabelFrameWidth:
        return toolTipFrameWidth;
    case PM_FocusFrameHMargin:
        // Qt adds one to this for an item's text margin.
        if (isFileChooserList(widget)) {
            return fileChooserTextInset - 1;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 4;
    case PM_DefaultFrameWidth:
        // The rows keep clear of a completer panel's rounded corners (the
        // completer sizes its list for a frame of at most 3).
        if (isCompleterList(widget)) {
            return 3;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int EonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    if (hint == SH_UnderlineShortcut) {
        return m_altHeld ? 1 : 0;
    }
    // The stock button icons (a red cross on Cancel) belong to another look.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;
    }
    // A picker's list draws its own rounded edge (paintMenuPanel).
    if (hint == SH_ComboBox_PopupFrameStyle) {
        return QFrame::NoFrame;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize EonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
    const QSize& contents, const QWidget* widget) const
{
    // Fusion gives a long label a few pixels of room; the text keeps clear
    // of the rounded edge.
    // Round the panel, room for the focus ring (see paintPushPanel).
    if (type == CT_PushButton && qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const int ringRoom = 2 * (focusRingOutset - 1);
        return { contents.width() + 2 * pushButtonPadding + ringRoom,
            std::max(contents.height() + 8, pushButtonMinimumHeight) + ringRoom };
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QIcon EonStyle::standardIcon(
    StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Every stock picture in Eon symbols rather than Fusion's coloured ones:
    // the file chooser's tool buttons and places, its "not found" notice.
    const QIcon symbol = standardSymbolIcon(icon);
    return symbol.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : symbol;
}

QRect EonStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
    SubControl subControl, const QWidget* widget) const
{
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        if (control == CC_ScrollBar) {
            return visualRect(slider->direction, slider->rect, scrollBarPart(slider, subControl));
        }
        if (control == CC_Slider) {
            return visualRect(slider->direction, slider->rect, sliderPart(slider, subControl));
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void EonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_PanelMenu:
        paintMenuPanel(painter, option, widget);
        return;
    case PE_FrameMenu:
        // The panel drew the edge with its rounded corners.
        return;
    case PE_PanelTipLabel:
        paintToolTipPanel(painter, option, widget);
        return;
    case PE_IndicatorHeaderArrow:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            paintHeaderArrow(painter, header);
            return;
        }
        break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        paintCheckIndicator(painter, option, widget);
        return;
    case PE_FrameFocusRect:
        // A completer's current row is its amber fill; the field keeps the focus.
        if (isCompleterList(widget)) {
            return;
        }
        if (option->state & State_KeyboardFocusChange) {
            // A push button drawn by a style sheet asks for a ring round its
            // label; it goes round the button, as on the ones drawn here. A
            // check box or a radio button (a segment of a choice) is ringed
            // whole, indicator and label.
            if (qobject_cast<const QPushButton*>(widget)) {
                paintFocusRing(painter, widget->rect(), buttonFocusRingRadius);
            } else if (qobject_cast<const QAbstractButton*>(widget)) {
                paintFocusRing(painter, widget->rect(), eon::controlCornerRadius);
            } else {
                paintFocusRing(painter, option->rect, 4);
            }
        }
        return;
    case PE_FrameLineEdit:
        // A text field shows its focus in the one ring colour, not the
        // accent the stock frame would take from the palette.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            frame && (frame->state & State_HasFocus)) {
            QStyleOptionFrame copy = *frame;
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            paintFocusRing(painter, option->rect, eon::controlCornerRadius);
            return;
        }
        break;
    case PE_PanelButtonCommand:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            paintPushPanel(painter, button, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void EonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const
{
    switch (element) {
    case CE_MenuEmptyArea:
        return;
    case CE_ShapedFrame:
        if (isCompleterList(widget)) {
            paintMenuPanel(painter, option, widget);
            return;
        }
        break;
    case CE_MenuBarItem:
        // Like a menu's own items: a rounded accent wash, never a solid block.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            painter->fillRect(item->rect, item->palette.window());
            if ((item->state & State_Selected) && (item->state & State_Sunken) && isEnabled(item)) {
                paintMenuSelection(painter, QRectF(item->rect).adjusted(1, 2, -1, -2));
            }
            int flags
                = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
            if (!styleHint(SH_UnderlineShortcut, item, widget)) {
                flags |= Qt::TextHideMnemonic;
            }
            drawItemText(painter, item->rect, flags, item->palette, isEnabled(item), item->text,
                QPalette::ButtonText);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                paintMenuSeparator(painter, item->rect);
                return;
            }
            QStyleOptionMenuItem copy = *item;
            if ((item->state & State_Selected) && isEnabled(item)) {
                // A menu insets its items itself; a picker's list spans its rows
                // edge to edge, so its wash keeps the menus' margin.
                const double inset
                    = qobject_cast<const QComboBox*>(widget) ? pixelMetric(PM_MenuHMargin) : 0;
                paintMenuSelection(painter, QRectF(item->rect).adjusted(inset, 0.5, -inset, -0.5));
                copy.state &= ~State_Selected;
            }
            if (isDestructive(menuActionAt(widget, item->rect)) && isEnabled(item)) {
                for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                         QPalette::HighlightedText }) {
                    copy.palette.setColor(role, eonDestructive());
                }
                if (!copy.icon.isNull()) {
                    copy.icon = destructiveIcon(copy.icon);
                }
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_HeaderSection:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            paintHeaderSection(painter, header);
            return;
        }
        break;
    case CE_HeaderLabel:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            QStyleOptionHeader copy = *header;
            copy.palette.setColor(
                QPalette::ButtonText, isSortedHeader(header) ? eonAccent() : eonTextTertiary());
            alignHeaderTitleWithValues(copy, widget);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_Splitter:
        paintSplitterHandle(painter, option);
        return;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton copy = *button;
            copy.palette.setColor(QPalette::ButtonText, pushLabelColour(button, widget));
            painter->save();
            if (!isEnabled(button)) {
                painter->setOpacity(disabledOpacity);
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void EonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
    QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            paintScrollBar(painter, bar);
            return;
        }
    }
    if (control == CC_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            paintSlider(painter, slider);
            return;
        }
    }
    if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            combo && !combo->editable) {
            paintPicker(
                painter, combo, subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget));
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

bool EonStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_keysLastUsed = true;
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
            setAltHeld(event->type() == QEvent::KeyPress);
        }
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::KeyPress
            && goToMenuEnd(*menu, *static_cast<QKeyEvent*>(event))) {
            return true;
        }
        break;
    case QEvent::FocusIn:
        // A dialog that shows sends its focus child a Tab-reason FocusIn of
        // its own before the window has the focus at all: that is no key.
        if (watched->isWidgetType() && watched == QApplication::focusWidget()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            noteFocusReason(static_cast<QWidget*>(watched)->window(), reason);
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                bringIntoView(*static_cast<QWidget*>(watched));
            }
        }
        break;
    case QEvent::Show:
        // A window a key opened shows where its keys are at once; one a click
        // opened waits for Tab.
        if (auto* window = qobject_cast<QWidget*>(watched);
            window && opensWithFocus(*window) && !event->spontaneous()) {
            noteFocusReason(window, m_keysLastUsed ? Qt::TabFocusReason : Qt::MouseFocusReason);
        }
        // A menu the keys opened starts on its first item, as the menu bar's
        // do, so a screen reader has an item to say and Return a choice.
        if (auto* menu = qobject_cast<QMenu*>(watched);
            menu && m_keysLastUsed && !menu->activeAction()) {
            for (QAction* action : menu->actions()) {
                if (isChoosable(action)) {
                    menu->setActiveAction(action);
                    break;
                }
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keysLastUsed = false;
        // Back to the mouse: the ring goes until the keyboard moves the focus again.
        if (watched->isWidgetType()) {
            noteFocusReason(static_cast<QWidget*>(watched)->window(), Qt::MouseFocusReason);
        }
        break;
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        // The release would go to another window.
        setAltHeld(false);
        break;
    default:
        break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

void EonStyle::noteFocusReason(QWidget* window, Qt::FocusReason reason)
{
    // Qt marks a window once the keyboard moves its focus and never unmarks
    // it; here a click does. Other reasons (a window coming back, a popup
    // closing, a view moving the focus itself) leave the mark as it was.
    bool fromKeyboard = false;
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        fromKeyboard = true;
        break;
    case Qt::MouseFocusReason:
        fromKeyboard = false;
        break;
    default:
        return;
    }
    if (window->testAttribute(Qt::WA_KeyboardFocusChange) == fromKeyboard) {
        return;
    }
    window->setAttribute(Qt::WA_KeyboardFocusChange, fromKeyboard);
    // Rings are drawn by the focused control and by overlays beside it.
    window->update();
}

void EonStyle::setAltHeld(bool held)
{
    if (m_altHeld == held) {
        return;
    }
    m_altHeld = held;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->update();
        }
    }
}

} // namespace kivo
