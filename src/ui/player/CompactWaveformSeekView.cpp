/*
 * Draws the waveform seek bar and turns pointer, key and assistive input into seek requests. Mouse
 * presses, drags and releases go through `m_scrub`, which returns a position in seconds. Keys go
 * through `stepBy` and `seekTo`. Every path ends in `seek`, which calls the `onSeek` callback,
 * moves or hides the floating `ScrubBubble`, tells screen readers the new value and repaints.
 * Painting keeps the bars as two prebuilt images, one in each tint, keyed on device-pixel size and
 * peaks, so a position change only changes where the two images are cut.
 */
#include "ui/player/CompactWaveformSeekView.h"

#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/eon/TimeText.h"
#include "ui/player/PlayerSliderKeys.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace ws = waveformseek;

namespace {

// The time under the pointer while dragging. It floats above the bar, so it
// lives in the bar's parent, where the bar's own rectangle cannot clip it.
class ScrubBubble : public QWidget {
public:
    explicit ScrubBubble(QWidget* parent)
        : QWidget(parent)
    {
        // Mouse events pass through the bubble, so a drag that runs under it still reaches the
        // bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(u"player.waveform.bubble"_s);
    }

    // The box is the text plus 12 px across and 6 px down. It is placed with its bottom-left
    // corner at `leftBottom`, so it rises above that point. For example, a 40 px wide, 14 px tall
    // text gives a 52×20 box whose top is 20 px above `leftBottom`.
    void show(const QString& text, const QPoint& leftBottom)
    {
        m_text = text;
        const QFontMetrics metrics(font());
        const QSize size(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
        setGeometry(QRect(QPoint(leftBottom.x(), leftBottom.y() - size.height()), size));
        // Raising keeps the bubble above its siblings in the parent, the bar among them.
        raise();
        QWidget::show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(eonWithOpacity(eonAccent(), 0.24), 1));
        painter.setBrush(eonSurfaceRaised());
        // Inset by half a pixel so the 1 px pen falls on whole pixels inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
            eon::badgeCornerRadius, eon::badgeCornerRadius);
        painter.setPen(eonTextPrimary());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

CompactWaveformSeekView::CompactWaveformSeekView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"player.waveform"_s);
    setAccessibleName(u"Playback waveform"_s);
    setToolTip(u"Click or drag to seek"_s);
    setMinimumHeight(28);
    // A Tab stop with the slider keys; a click seeks and leaves the focus be.
    setFocusPolicy(Qt::TabFocus);
    setProperty(keys::usesArrowKeysProperty, true);
    setAttribute(Qt::WA_Hover);
}

void CompactWaveformSeekView::setPeaks(const QList<float>& peaks)
{
    // No cache reset is needed here: `paintBar` compares the peaks against the cached copy and
    // rebuilds when they differ.
    m_peaks = peaks;
    update();
}

void CompactWaveformSeekView::setProgress(double progress)
{
    if (progress != m_progress) {
        // Playback moves the position twenty times a second: a screen reader
        // hears the value when the user moves it or comes to the bar, never
        // as the song plays on.
        m_progress = progress;
        update();
    }
}

void CompactWaveformSeekView::setDuration(double duration)
{
    m_duration = duration;
    update();
}

void CompactWaveformSeekView::setLoading(bool loading)
{
    m_loading = loading;
    update();
}

QString CompactWaveformSeekView::accessibleValue() const
{
    return formatTime(displayedSeconds());
}

void CompactWaveformSeekView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBar(painter);
    // The focus ring is painted after the bar so it lies on top of it.
    EonFocusRing::paintFor(painter, *this, eon::plateCornerRadius);
}

void CompactWaveformSeekView::paintBar(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double width = bounds.width();
    // The fraction comes from the scrub state, given the playback progress; the tint split and the
    // playhead both follow it.
    const double fraction = m_scrub.displayedFraction(m_progress);

    painter.setPen(QPen(m_hovering ? eonWithOpacity(eonAccent(), 0.26) : eonHairline(), 1));
    painter.setBrush(eonWithOpacity(eonSurfaceRaised(), m_hovering ? 0.9 : 0.58));
    painter.drawRoundedRect(
        bounds.adjusted(0.5, 0.5, -0.5, -0.5), eon::plateCornerRadius, eon::plateCornerRadius);

    const QRectF canvas = bounds.adjusted(
        ws::horizontalInset, ws::verticalInset, -ws::horizontalInset, -ws::verticalInset);
    const QColor played = eonAccent();
    const QColor unplayed = eonWithOpacity(eonTextTertiary(), 0.26);
    // The bars are drawn once per peaks and size, in both tints; each paint
    // then shows the played copy up to the first unplayed bar and the other
    // copy after it, so a progress tick costs two image blits.
    const QList<ws::Bar> bars = ws::bars(m_peaks, canvas.width(), canvas.height(), fraction);
    // With no paint device the ratio falls back to 1, so the images are built at logical size.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (canvas.size() * ratio).toSize();
    // Progress is not part of the cache key, since each image holds every bar in a single tint.
    // For example, a 300×20 canvas at ratio 2 keys on 600×40.
    if (m_barCache.size != pixels || m_barCache.peaks != m_peaks) {
        m_barCache.size = pixels;
        m_barCache.peaks = m_peaks;
        for (int tint = 0; tint < 2; ++tint) {
            QImage& image = m_barCache.images[tint];
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter barPainter(&image);
            barPainter.setRenderHint(QPainter::Antialiasing);
            barPainter.setPen(Qt::NoPen);
            barPainter.setBrush(tint == 0 ? played : unplayed);
            for (const ws::Bar& bar : bars) {
                const double radius = bar.rect.width() / 2;
                barPainter.drawRoundedRect(bar.rect, radius, radius);
            }
        }
    }
    // The tints meet at the leading edge of the first unplayed bar's cell.
    double split = canvas.width();
    for (const ws::Bar& bar : bars) {
        if (!bar.played) {
            // The split is the bar's centre minus half a cell. With a 300 px canvas and 100 bars,
            // the cell is 3 px, so a bar centred at 151.5 gives a split at 150.
            split = bar.rect.center().x() - canvas.width() / double(bars.size()) / 2;
            break;
        }
    }
    painter.save();
    // Loading dims only the bars. Save and restore keep this opacity and the translation away from
    // the playhead.
    painter.setOpacity(m_loading ? 0.42 : 1.0);
    painter.translate(canvas.topLeft());
    const QRectF playedPart(0, 0, split, canvas.height());
    const QRectF unplayedPart(split, 0, canvas.width() - split, canvas.height());
    // The source rectangles are scaled by the ratio because the images are stored in device pixels
    // while the targets are in logical ones.
    painter.drawImage(playedPart, m_barCache.images[0],
        QRectF(playedPart.topLeft() * ratio, playedPart.size() * ratio));
    painter.drawImage(unplayedPart, m_barCache.images[1],
        QRectF(unplayedPart.topLeft() * ratio, unplayedPart.size() * ratio));
    painter.restore();

    // The playhead starts 4 px down and is never shorter than 4 px. A 1 px, 25% halo is drawn on
    // each side of it.
    const double headHeight = std::max(bounds.height() - 8, 4.0);
    const QRectF head(ws::playheadOffset(fraction, width), 4, 1, headHeight);
    painter.fillRect(head.adjusted(-1, 0, 1, 0), eonWithOpacity(eonAccent(), 0.25));
    painter.fillRect(head, eonAccentBright());
}

void CompactWaveformSeekView::seek(double seconds)
{
    // Seeking works without a callback; the bubble, the accessibility event and the repaint still
    // follow.
    if (m_onSeek) {
        m_onSeek(seconds);
    }
    updateBubble();
    notifyAccessibleValue();
    update();
}

void CompactWaveformSeekView::updateBubble()
{
    const std::optional<double>& scrub = m_scrub.scrubProgress();
    // When no scrub is under way, or the bar has no parent to host the bubble, any existing bubble
    // is hidden.
    if (!scrub || !parentWidget()) {
        if (m_bubble) {
            m_bubble->hide();
        }
        return;
    }
    if (!m_bubble) {
        // The bubble is made the first time it is needed, inside the parent. `m_bubble` is a
        // QPointer, so it clears itself if the parent deletes the bubble.
        auto* bubble = new ScrubBubble(parentWidget());
        bubble->setFont(eonMonoFont(eon::textCaption, QFont::DemiBold));
        m_bubble = bubble;
    }
    // A y of 3 in bar coordinates puts the bubble's bottom 3 px below the bar's top, so most of
    // the bubble sits above the bar.
    const QPoint origin = mapTo(parentWidget(), QPoint(int(ws::bubbleOffset(*scrub, width())), 3));
    static_cast<ScrubBubble*>(m_bubble.data())
        ->show(formatTime(*scrub * ws::safeDuration(m_duration)), origin);
}

void CompactWaveformSeekView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only a left press starts a scrub.
        seek(m_scrub.press(event->position().x(), width(), m_duration));
    }
}

void CompactWaveformSeekView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no scrub under way are ignored, so hovering never seeks.
    if (m_scrub.scrubProgress()) {
        seek(m_scrub.drag(event->position().x(), width(), m_duration));
    }
}

void CompactWaveformSeekView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_scrub.scrubProgress()) {
        seek(m_scrub.release(event->position().x(), width(), m_duration));
    }
}

bool CompactWaveformSeekView::event(QEvent* event)
{
    // Accepting the override for slider keys keeps window shortcuts bound to the same keys from
    // taking them while the bar has focus.
    if (event->type() == QEvent::ShortcutOverride && isSliderKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CompactWaveformSeekView::keyPressEvent(QKeyEvent* event)
{
    if (!isSliderKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The position is read once, before any step, so PageUp and PageDown move from what is shown.
    const double here = displayedSeconds();
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepBy(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepBy(-1);
        break;
    case Qt::Key_PageUp:
        seekTo(here + ws::largeStepSeconds);
        break;
    case Qt::Key_PageDown:
        seekTo(here - ws::largeStepSeconds);
        break;
    case Qt::Key_Home:
        seekTo(0);
        break;
    case Qt::Key_End:
        seekTo(ws::safeDuration(m_duration));
        break;
    default:
        break;
    }
    // Every slider key is accepted, even one with no case here, so none of them travels on to the
    // parent.
    event->accept();
}

void CompactWaveformSeekView::notifyAccessibleValue()
{
    // The event is built only while some assistive client is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, displayedSeconds());
        QAccessible::updateAccessibility(&event);
    }
}

double CompactWaveformSeekView::displayedSeconds() const
{
    return ws::safeDuration(m_duration) * m_scrub.displayedFraction(m_progress);
}

void CompactWaveformSeekView::stepBy(int direction)
{
    seek(ws::accessibilityStep(direction, m_scrub.displayedFraction(m_progress), m_duration));
}

void CompactWaveformSeekView::seekTo(double seconds)
{
    // `std::clamp` would pass a NaN straight through, since every comparison with it is false;
    // that is why it is checked first.
    if (std::isnan(seconds)) {
        return;
    }
    // For example, 200 s on a 180 s track seeks to 180, and −3 seeks to 0.
    seek(std::clamp(seconds, 0.0, ws::safeDuration(m_duration)));
}

void CompactWaveformSeekView::enterEvent(QEnterEvent*)
{
    // Hovering strengthens the plate's border and fill in `paintBar`.
    m_hovering = true;
    update();
}

void CompactWaveformSeekView::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

} // namespace kivo
