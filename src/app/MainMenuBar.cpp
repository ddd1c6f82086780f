#include "app/MainMenuBar.h"

#include "app/AboutToolbarButton.h"
#include "ui/eon/EonMetrics.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Menu texts show "&" as itself, never as a mnemonic marker.
QString actionText(const QString& title)
{
    QString text = title;
    return text.replace(u'&', u"&&"_s);
}

} // namespace

MainMenuBar::MainMenuBar(MainMenuBarCommands& commands, QWidget* parent)
    : QMenuBar(parent)
    , m_commands(commands)
    , m_aboutButton(new AboutToolbarButton(this))
{
    setObjectName(u"menuBar"_s);
    setNativeMenuBar(false);
    auto* corner = new QWidget(this);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, eon::spaceM, 0);
    cornerLayout->addWidget(m_aboutButton);
    setCornerWidget(corner, Qt::TopRightCorner);

    for (const MenuDescription& description : MainMenuBarCommands::menus()) {
        QMenu* menu = addMenu(description.title);
        m_menus << menu;
        // A menu opened after a change nobody announced still shows the truth.
        connect(menu, &QMenu::aboutToShow, this, &MainMenuBar::refresh);
        for (const std::optional<MenuCommand>& entry : description.entries) {
            if (!entry) {
                menu->addSeparator();
                continue;
            }
            const MenuCommand command = *entry;
            auto* action = new QAction(menu);
            action->setShortcutContext(Qt::WindowShortcut);
            // Triggering re-checks the condition; the checkmark is then read
            // back from the state, not left as Qt toggled it.
            connect(action, &QAction::triggered, this, [this, command] {
                m_commands.trigger(command);
                refresh();
            });
            menu->addAction(action);
            m_actions.insert(command, action);
        }
    }
    connect(&commands, &MainMenuBarCommands::itemsChanged, this, &MainMenuBar::refresh);
    connect(m_aboutButton, &QAbstractButton::clicked, this,
        [this] { m_commands.trigger(MenuCommand::about); });
    refresh();
}

void MainMenuBar::refresh()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const MenuItemState state = m_commands.item(it.key());
        QAction* action = it.value();
        action->setText(actionText(state.title));
        action->setShortcut(state.shortcut);
        action->setEnabled(state.isEnabled);
        action->setCheckable(state.isCheckable);
        action->setChecked(state.isChecked);
    }
}

bool MainMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // A lone Alt takes the menu bar on its release, as the user presses it.
    // A screen reader's bridge holds each key back and sends a copy on later,
    // out of step with the keys around it (and a copied Alt press reads as
    // Alt's release): the menu bar would take an Alt chord for a lone Alt.
    // It follows the real presses only, which it sees before the bridge.
    // The copies carry no time of their own.
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)
        && !event->spontaneous()) {
        const auto* press = static_cast<const QKeyEvent*>(event);
        if ((press->key() == Qt::Key_Alt || press->key() == Qt::Key_Meta)
            && press->timestamp() == 0) {
            return false;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

} // namespace kivo
