/*
 * Builds the player's volume row: a mute symbol button beside a horizontal slider whose integer
 * positions 0..sliderSteps stand for volume 0..1. A click or slider move goes to the presenter and
 * then calls refresh, which redraws from the presenter's volume. The engine's time and state
 * signals also call refresh, so the symbol, the spoken label and the slider keep following the
 * presenter. A drag is bracketed by sliderEditingChanged(true/false).
 */
#include "ui/player/PlayerVolumeControl.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/player/PlayerAccessible.h"
#include "ui/player/PlayerSliderKeys.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

PlayerVolumeControl::PlayerVolumeControl(AudioEngine& audio, QueueEngine& queue, QWidget* parent)
    : QWidget(parent)
    , m_presenter(audio, queue)
{
    setObjectName(u"player.volume"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    m_mute = new EonSymbolButton(u"speaker.wave.3.fill"_s, 11, eonTextSecondary(), this);
    m_mute->setObjectName(u"player.mute"_s);
    m_mute->setFixedSize(18, 24);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(u"player.volumeSlider"_s);
    m_slider->setAccessibleName(u"Volume"_s);
    m_slider->setAccessibleDescription(u"Playback volume"_s);
    // Keys step the slider by a twentieth of the range; Page Up/Down step by a fifth.
    m_slider->setRange(0, sliderSteps);
    m_slider->setSingleStep(sliderSteps / 20);
    m_slider->setPageStep(sliderSteps / 5);
    m_slider->setFixedWidth(88);
    // A Tab stop, not a click target: a click on it leaves the focus where it was.
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_slider->setProperty(keys::usesArrowKeysProperty, true);
    m_slider->installEventFilter(this);
    row->addWidget(m_mute);
    row->addWidget(m_slider);

    // Refresh straight after toggling, so the symbol and label change before the next engine tick.
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        m_presenter.toggleMute();
        refresh();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_presenter.sliderChanged(double(value) / sliderSteps);
        refresh();
    });
    connect(m_slider, &QSlider::sliderPressed, this,
        [this] { m_presenter.sliderEditingChanged(true); });
    connect(m_slider, &QSlider::sliderReleased, this,
        [this] { m_presenter.sliderEditingChanged(false); });
    connect(&audio, &AudioEngine::currentTimeChanged, this, &PlayerVolumeControl::refresh);
    connect(&audio, &AudioEngine::playbackStateChanged, this, &PlayerVolumeControl::refresh);
    refresh();
}

// Accepting ShortcutOverride for the slider's own keys makes Qt deliver them to the slider as key
// presses instead of firing an application shortcut bound to the same key.
bool PlayerVolumeControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::ShortcutOverride
        && isSliderKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerVolumeControl::refresh()
{
    // Called on every playback tick: a screen reader hears every name set.
    const float volume = m_presenter.volume();
    const QString symbol = PlayerVolumePresenter::symbolName(volume);
    if (m_mute->symbolName() != symbol) {
        m_mute->setSymbolName(symbol);
    }
    // Space on Mute is heard as "Unmute", and the other way round.
    renameControl(*m_mute, PlayerVolumePresenter::muteLabel(volume));
    // While the user drags, the knob is left alone so a tick does not pull it back under the
    // pointer.
    if (!m_slider->isSliderDown()) {
        // Without the blocker, setValue would emit valueChanged and send the rounded value back to
        // the presenter as a user edit.
        const QSignalBlocker blocker(m_slider);
        // With sliderSteps at 100, a volume of 0.456 rounds to 46.
        m_slider->setValue(int(std::lround(double(volume) * sliderSteps)));
    }
}

} // namespace kivo
