/*
 * The transport row: shuffle, previous, play/pause, next and repeat, with PlayPauseButton as a
 * control of its own. On every relevant engine signal the row reads one PlayerTransportState from
 * both engines and pushes it onto the buttons; clicks go back to the engines. Play/Pause shows a
 * symbol, a spinner driven by its own 80 ms timer while buffering, or a dimmed look while
 * unavailable. While unavailable it stays enabled so the focus can rest on it, but it ignores
 * mouse hits and press keys. Its accessible name is set in a queued call, so only the settled
 * state is announced.
 */
#include "ui/player/PlayerTransportControls.h"

#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"
#include "ui/player/PlayerAccessible.h"
#include "ui/player/PlayerPressStyle.h"
#include "ui/player/PlayerRepeatButton.h"
#include "ui/player/PlayerTransportState.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimerEvent>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

bool isPressKey(const QKeyEvent& event)
{
    const int key = event.key();
    // The keys that press a focused button, including Select.
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter
        || key == Qt::Key_Select;
}

} // namespace

PlayPauseButton::PlayPauseButton(QWidget* parent)
    : EonPressButton(parent)
    , m_symbolName(u"play.fill"_s)
{
    setObjectName(u"player.playPause"_s);
    // The 42-point circle with a point to spare: the bar's centre column has
    // room for exactly this row, the seek bar and their spacing.
    setFixedSize(44, 44);
    setFocusRingRadius(round);
    setPressAnimation(PlayerPressStyle::durationMs, PlayerPressStyle::springCurve());
}

void PlayPauseButton::paintPressed(QPainter& painter, const QRectF& bounds, double progress)
{
    // paintLabel is passed in as the content drawn inside the pressed look.
    PlayerPressStyle::paint(
        painter, bounds, progress, [this](QPainter& labelPainter, const QRectF& labelBounds) {
            paintLabel(labelPainter, labelBounds);
        });
}

void PlayPauseButton::setState(const QString& symbolName, bool busy)
{
    // The timer starts or stops only when busy changes, so repeated refreshes while buffering do
    // not stack timers.
    if (busy != m_busy) {
        m_busy = busy;
        if (busy) {
            // One tick every 80 ms through 12 steps, so one turn takes 960 ms.
            m_spinTimer = startTimer(80);
        } else if (m_spinTimer != 0) {
            killTimer(m_spinTimer);
            m_spinTimer = 0;
        }
    }
    // The symbol is stored even while busy, ready for when the spinner stops.
    m_symbolName = symbolName;
    update();
}

void PlayPauseButton::setAvailable(bool available)
{
    if (available == m_available) {
        return;
    }
    m_available = available;
    if (!available) {
        // Releases a held press so that a click cannot complete once the button is unavailable.
        setDown(false);
    }
    update();
    // Announces a change of the disabled state. PlayPauseAccessible derives that state from
    // isAvailable, because the widget itself stays enabled.
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool PlayPauseButton::hitButton(const QPoint& point) const
{
    // Mouse presses miss while the button is unavailable, so no click starts.
    return m_available && EonPressButton::hitButton(point);
}

void PlayPauseButton::keyPressEvent(QKeyEvent* event)
{
    // Space and Return do nothing while unavailable, nor go on to the window.
    if (!m_available && isPressKey(*event)) {
        event->accept();
        return;
    }
    EonPressButton::keyPressEvent(event);
}

void PlayPauseButton::keyReleaseEvent(QKeyEvent* event)
{
    // The release is swallowed too, matching the swallowed press.
    if (!m_available && isPressKey(*event)) {
        event->accept();
        return;
    }
    EonPressButton::keyReleaseEvent(event);
}

void PlayPauseButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_spinTimer) {
        // Twelve steps, one per tick, wrapping from 11 back to 0.
        m_spinStep = (m_spinStep + 1) % 12;
        update();
        return;
    }
    // The button's own timers (an assistive "press" animates a click) run here.
    EonPressButton::timerEvent(event);
}

void PlayPauseButton::paintLabel(QPainter& painter, const QRectF& bounds)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Buffering is told by the spinner, which needs the full amber beneath
    // it to stand out; only a button with nothing to play is dimmed.
    if (!m_available && !m_busy) {
        // Multiplies the painter's opacity rather than replacing it.
        painter.setOpacity(painter.opacity() * EonPressButtonStyle::disabledOpacity);
    }
    // A 42-point circle centred in the 44-point button.
    const QRectF circle(bounds.center() - QPointF(21, 21), QSizeF(42, 42));
    painter.setPen(Qt::NoPen);
    painter.setBrush(eonWithOpacity(eonAccent(), 0.18));
    // A faint accent circle 1.5 points lower, drawn beneath as a soft shadow.
    painter.drawEllipse(circle.translated(0, 1.5));
    painter.setBrush(eonAccentGradient().toLinearGradient());
    painter.setPen(QPen(eonWithOpacity(eonAccentBright(), 0.72), 1));
    // Inset by half a point so the 1-point outline lands on whole pixels.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_busy) {
        painter.save();
        painter.translate(circle.center());
        // Twelve ticks 30 degrees apart, each running from 4 to 7.5 points out from the centre.
        for (int i = 0; i < 12; ++i) {
            // The tail fades, yet its faintest tick keeps 3:1 against the amber.
            const QColor tick = eonWithOpacity(
                eonCanvas(), 0.65 + 0.35 * double((i + 12 - m_spinStep) % 12) / 11);
            // Tick i has opacity 0.65 + 0.35 * ((i + 12 - step) % 12) / 11. At step 0, tick 0 is
            // at 0.65 and tick 11 is full, and each step moves the full tick on by one.
            painter.setPen(QPen(tick, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -4), QPointF(0, -7.5));
            painter.rotate(30);
        }
        painter.restore();
        // The spinner replaces the symbol; nothing else is drawn while busy.
        return;
    }
    // The play triangle is nudged 1 point right; other symbols sit centred.
    const double shift = m_symbolName == u"play.fill" ? 1 : 0;
    Symbols::paint(painter, circle.translated(shift, 0), m_symbolName, eonCanvas(),
        Symbols::sizeForTextSize(16));
}

PlayerTransportControls::PlayerTransportControls(
    AudioEngine& audio, QueueEngine& queue, QWidget* parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_queue(queue)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_shuffle = new EonIconButton(u"shuffle"_s, 30, false, u"Shuffle"_s, this);
    m_shuffle->setObjectName(u"player.shuffle"_s);
    // Shuffle is heard and shown as checked while it is active.
    m_shuffle->setTogglesState(true);
    m_previous = new EonIconButton(u"backward.fill"_s, 32, false, u"Previous track"_s, this);
    m_previous->setObjectName(u"player.previous"_s);
    m_previous->setToolTip(u"Previous track"_s);
    m_playPause = new PlayPauseButton(this);
    m_next = new EonIconButton(u"forward.fill"_s, 32, false, u"Next track"_s, this);
    m_next->setObjectName(u"player.next"_s);
    m_next->setToolTip(u"Next track"_s);
    m_repeat = new PlayerRepeatButton(m_queue, this);
    row->addWidget(m_shuffle);
    row->addWidget(m_previous);
    row->addWidget(m_playPause);
    row->addWidget(m_next);
    row->addWidget(m_repeat);

    connect(m_shuffle, &QAbstractButton::clicked, this,
        [this] { PlayerTransportState::toggleShuffle(m_queue); });
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_queue.returnToPrevious(); });
    connect(m_playPause, &QAbstractButton::clicked, this, [this] {
        // Checked again here, because click() and an accessible press reach this signal without
        // going through hitButton or the key handlers.
        if (m_playPause->isAvailable()) {
            PlayerTransportState::playPause(m_audio);
        }
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_queue.advanceToNext(); });

    // Every engine signal that can change any button runs the same full refresh.
    connect(&m_audio, &AudioEngine::playbackStateChanged, this, &PlayerTransportControls::refresh);
    connect(&m_audio, &AudioEngine::currentTrackChanged, this, &PlayerTransportControls::refresh);
    connect(&m_queue, &QueueEngine::currentTrackChanged, this, &PlayerTransportControls::refresh);
    connect(&m_queue, &QueueEngine::upcomingChanged, this, &PlayerTransportControls::refresh);
    connect(&m_queue, &QueueEngine::repeatModeChanged, this, &PlayerTransportControls::refresh);
    connect(&m_queue, &QueueEngine::shuffleModeChanged, this, &PlayerTransportControls::refresh);
    // Fills the buttons before any signal arrives; nameButton then names Play/Pause at once. The
    // call queued by refresh still runs later and changes nothing if the state is the same.
    refresh();
    nameButton();
}

void PlayerTransportControls::refresh()
{
    const PlayerTransportState state = PlayerTransportState::read(m_audio, m_queue);
    m_shuffle->setActive(state.shuffleActive);
    m_shuffle->setToolTip(state.shuffleHelp);
    m_previous->setEnabled(state.previousEnabled);
    // Buffering leaves the button where the focus can stay (see setAvailable).
    m_playPause->setEnabled(state.playPauseEnabled || state.isBuffering);
    // Available only when it can act; while buffering the button is enabled but unavailable.
    m_playPause->setAvailable(state.playPauseEnabled);
    m_playPause->setState(state.playPauseSymbol, state.isBuffering);
    m_playPause->setToolTip(state.playPauseText);
    // A screen reader hears every name set: the name follows once the
    // engines have settled, so a song change (stopped, loading, playing
    // again) is not heard as "Play", then "Pause".
    if (!m_nameQueued) {
        // At most one naming is queued at a time, however many refreshes come first.
        m_nameQueued = true;
        QMetaObject::invokeMethod(this, &PlayerTransportControls::nameButton, Qt::QueuedConnection);
    }
    m_next->setEnabled(state.nextEnabled);
    // The repeat button takes its symbol, look, tooltip and name from the same state.
    m_repeat->showState(state);
}

void PlayerTransportControls::nameButton()
{
    // Cleared first, so a refresh after this point queues a new naming.
    m_nameQueued = false;
    // Reads the state afresh rather than using the one that queued the call.
    renameControl(*m_playPause, PlayerTransportState::read(m_audio, m_queue).playPauseText);
}

} // namespace kivo
