/*
 * The bottom player bar has track info and a favourite button on the left; transport controls,
 * elapsed and total times and a waveform seek bar in the centre; and volume and a queue toggle on
 * the right. An empty-state view replaces all of it when nothing is playing. A PlayerBarPresenter
 * holds queue visibility, the issue message and the waveform. The bar listens to it and to the
 * audio and library engines, and updates only the part that changed. The queue panel and the issue
 * banner are children of an overlay host, which is the bar itself if none is given, so they can
 * float above the bar. placeOverlays places them from the bar's position in the host, and runs
 * again when the bar, the host, the issue column or the issue row changes.
 */
#include "ui/player/BottomPlayerView.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/EonSheetKeys.h"
#include "ui/eon/TimeText.h"
#include "ui/player/CompactWaveformSeekView.h"
#include "ui/player/PlayerIssueBanner.h"
#include "ui/player/PlayerTrackInfoView.h"
#include "ui/player/PlayerTransportControls.h"
#include "ui/player/PlayerVolumeControl.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackFavoriteButton.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The queue panel's fixed size. placeOverlays uses it to put the panel above the bar's right end.
constexpr QSize queuePanelSize(390, 360);

// The rounded, outlined panel the queue floats in.
class QueueFrame : public QWidget {
public:
    // Takes over the QueueView as a child. The mask is built from the rounded rectangle of the
    // fixed size, so the content is clipped to rounded corners. A polygon mask has no
    // anti-aliasing, which is why FrameOutline draws the smooth edge on top.
    QueueFrame(QueueView* queue, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"player.queuePanel"_s);
        setFixedSize(queuePanelSize);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        queue->setParent(this);
        layout->addWidget(queue);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), eon::panelCornerRadius, eon::panelCornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    // Finds the QueueView that was moved in by the constructor.
    QueueView& queue() const { return *findChild<QueueView*>(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(eonPanelGradient().toLinearGradient());
        painter.drawRect(rect());
    }
};

// The frame's outline, drawn over its content.
class FrameOutline : public QWidget {
public:
    // Covers the frame and lets clicks pass through to the queue. It is created after the queue,
    // so it stacks above it. Its geometry is set once, which holds because the frame's size is
    // fixed.
    explicit FrameOutline(QWidget* frame)
        : QWidget(frame)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(frame->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(eonAccentGlow(), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
            eon::panelCornerRadius, eon::panelCornerRadius);
    }
};

// Builds a time label 42 points wide. The fixed width keeps the seek bar from changing width as
// the time text changes.
QLabel* timeLabel(Qt::Alignment alignment, QWidget* parent)
{
    QLabel* label = eonPlainLabel(
        u"0:00"_s, eonMonoFont(eon::textCaption, QFont::Medium), eonTextTertiary(), parent);
    label->setFixedWidth(42);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

BottomPlayerView::BottomPlayerView(PlayerBarEngines engines, QWidget* overlayHost, QWidget* parent)
    : QWidget(parent)
    , m_engines(engines)
    , m_overlayHost(overlayHost ? overlayHost : this)
    , m_presenter(new PlayerBarPresenter(
          engines.audio, engines.queue, engines.library, engines.waveforms, this))
{
    setObjectName(u"player.bar"_s);
    setFixedHeight(barHeight);
    // paintEvent fills the whole rectangle, starting with black, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(22, 12, 22, 12);
    row->setSpacing(eon::space3XL);

    m_leftBlock = new QWidget(m_content);
    auto* left = new QHBoxLayout(m_leftBlock);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(eon::spaceS);
    m_trackInfo = new PlayerTrackInfoView(engines.artwork, m_leftBlock);
    left->addWidget(m_trackInfo, 1);
    m_favorite = new TrackFavoriteButton(engines.library, 34, m_leftBlock);
    m_favorite->setObjectName(u"player.favorite"_s);
    left->addWidget(m_favorite);
    row->addWidget(m_leftBlock);

    auto* centre = new QWidget(m_content);
    centre->setMinimumWidth(330);
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    centreColumn->setSpacing(eon::spaceM);
    m_transport = new PlayerTransportControls(engines.audio, engines.queue, centre);
    centreColumn->addWidget(m_transport, 0, Qt::AlignHCenter);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(9);
    m_elapsed = timeLabel(Qt::AlignRight, centre);
    m_elapsed->setObjectName(u"player.elapsed"_s);
    m_seekBar = new CompactWaveformSeekView(centre);
    m_seekBar->setFixedHeight(28);
    // The callback holds the presenter, which is a child of this bar.
    m_seekBar->setOnSeek([presenter = m_presenter](double seconds) { presenter->seek(seconds); });
    m_total = timeLabel(Qt::AlignLeft, centre);
    m_total->setObjectName(u"player.total"_s);
    timeRow->addWidget(m_elapsed);
    timeRow->addWidget(m_seekBar, 1);
    timeRow->addWidget(m_total);
    centreColumn->addLayout(timeRow);
    row->addWidget(centre, 1);

    auto* right = new QHBoxLayout;
    right->setSpacing(eon::spaceXL);
    m_volume = new PlayerVolumeControl(engines.audio, engines.queue, m_content);
    right->addWidget(m_volume);
    m_queueToggle = new EonIconButton(u"list.bullet"_s, 34, false, u"Playback queue"_s, m_content);
    m_queueToggle->setObjectName(u"player.queueToggle"_s);
    // Shown or hidden, as a screen reader hears it.
    m_queueToggle->setTogglesState(true);
    m_queueToggle->setToolTip(u"Show queue"_s);
    right->addWidget(m_queueToggle);
    row->addLayout(right);
    stack->addWidget(m_content);

    m_emptyState = new PlayerEmptyStateView(this);
    stack->addWidget(m_emptyState);

    // The banner lives in the host so it can draw outside the bar. It stays hidden until an issue
    // message arrives.
    m_banner = new PlayerIssueBanner(m_overlayHost);
    m_banner->hide();
    auto* bannerShadow = new QGraphicsDropShadowEffect(m_banner);
    bannerShadow->setColor(eonBannerShadow());
    bannerShadow->setBlurRadius(24);
    bannerShadow->setOffset(0, 6);
    m_banner->setGraphicsEffect(bannerShadow);

    connect(
        m_queueToggle, &QAbstractButton::clicked, m_presenter, &PlayerBarPresenter::toggleQueue);
    connect(
        m_banner, &PlayerIssueBanner::dismissed, m_presenter, &PlayerBarPresenter::dismissIssue);
    connect(m_presenter, &PlayerBarPresenter::queueVisibleChanged, this,
        &BottomPlayerView::updateQueuePanel);
    connect(m_presenter, &PlayerBarPresenter::issueMessageChanged, this,
        &BottomPlayerView::updateIssue);
    connect(
        m_presenter, &PlayerBarPresenter::waveformChanged, this, &BottomPlayerView::updateWaveform);
    connect(
        &engines.audio, &AudioEngine::currentTrackChanged, this, &BottomPlayerView::updateTrack);
    connect(
        &engines.audio, &AudioEngine::playbackStateChanged, this, &BottomPlayerView::updateTrack);
    connect(&engines.audio, &AudioEngine::currentTimeChanged, this, &BottomPlayerView::updateTime);
    connect(&engines.library, &LibraryEngine::tracksChanged, this, &BottomPlayerView::updateTrack);
    // Only a separate host needs watching: its resizes move the bar's place within it.
    if (m_overlayHost != this) {
        m_overlayHost->installEventFilter(this);
    }

    // Fills the bar from the engines' current state, because no change signal has fired yet.
    updateTrack();
    updateWaveform();
    updateIssue(m_presenter->issueMessage());
}

BottomPlayerView::~BottomPlayerView()
{
    // The overlays live in the host, which may outlive the bar.
    delete m_queueFrame.data();
    delete m_banner.data();
}

// Returns null while the queue panel is closed.
QueueView* BottomPlayerView::queuePanel() const
{
    return m_queueFrame ? static_cast<QueueFrame*>(m_queueFrame.data())->findChild<QueueView*>()
                        : nullptr;
}

PlayerIssueBanner& BottomPlayerView::banner() const
{
    return *m_banner;
}

QString BottomPlayerView::elapsedText() const
{
    return m_elapsed->text();
}

QString BottomPlayerView::totalText() const
{
    return m_total->text();
}

// Switches between the content and the empty state. m_totalSeconds is set to -1 so the next
// updateTime reads the new track's duration.
void BottomPlayerView::updateTrack()
{
    const std::optional<Track> current = m_engines.audio.currentTrack();
    m_content->setVisible(current.has_value());
    m_emptyState->setVisible(!current);
    if (current) {
        const Track shown = m_presenter->displayTrack(*current);
        m_trackInfo->setTrack(shown, m_engines.audio.playbackState());
        m_favorite->setTrack(shown);
    }
    m_totalSeconds = -1;
    updateTime();
}

// After a reset, the total comes from the presenter's display duration. After that it only grows,
// to the engine's duration. For example, a shown total of 180 becomes 183.4 once the engine
// reports 183.4, while a smaller reported value is ignored. The elapsed label is only set when its
// text changes, so updates within the same second leave it alone.
void BottomPlayerView::updateTime()
{
    const std::optional<Track> current = m_engines.audio.currentTrack();
    if (!current) {
        return;
    }
    if (m_totalSeconds < 0) {
        m_totalSeconds = m_presenter->displayDuration(m_presenter->displayTrack(*current));
        m_total->setText(formatTime(m_totalSeconds));
        m_seekBar->setDuration(m_totalSeconds);
    } else {
        // The player's duration can grow once the file is open.
        const double duration = m_engines.audio.duration();
        if (duration > m_totalSeconds) {
            m_totalSeconds = duration;
            m_total->setText(formatTime(duration));
            m_seekBar->setDuration(duration);
        }
    }
    const QString elapsed = formatTime(m_engines.audio.currentTime());
    if (elapsed != m_elapsed->text()) {
        m_elapsed->setText(elapsed);
    }
    m_seekBar->setProgress(m_engines.audio.progress());
}

void BottomPlayerView::updateWaveform()
{
    m_seekBar->setPeaks(m_presenter->waveformPeaks());
    m_seekBar->setLoading(m_presenter->isWaveformLoading());
}

// Closing deletes the panel. If the panel held focus, focus goes back to the widget that had it
// before the panel opened. Opening builds the panel, places it, shows it and gives the queue list
// focus. The banner is raised again so the new panel never covers it.
void BottomPlayerView::updateQueuePanel(bool visible)
{
    m_queueToggle->setActive(visible);
    m_queueToggle->setToolTip(visible ? u"Hide queue"_s : u"Show queue"_s);
    if (!visible) {
        const bool hadFocus
            = m_queueFrame && m_queueFrame->isAncestorOf(QApplication::focusWidget());
        delete m_queueFrame.data();
        if (hadFocus && m_focusBeforeQueue) {
            m_focusBeforeQueue->setFocus(Qt::OtherFocusReason);
        }
        placeOverlays();
        return;
    }
    const bool opening = !m_queueFrame;
    if (opening) {
        // A new panel each time: its thumbnails start afresh.
        auto* frame
            = new QueueFrame(new QueueView(m_engines.queue, m_engines.artwork), m_overlayHost);
        new FrameOutline(frame);
        // Escape goes through the presenter, so the toggle button and the presenter's state change
        // with the panel. The visibility check keeps the key from opening a closed queue.
        new EonSheetKeys(frame, [this] {
            if (m_presenter->isQueueVisible()) {
                m_presenter->toggleQueue();
            }
        });
        m_queueFrame = frame;
    }
    // The panel is placed before it is shown, so it first appears in the right spot. Placing also
    // checks the banner against the panel's new geometry.
    placeOverlays();
    m_queueFrame->show();
    m_queueFrame->raise();
    if (opening) {
        // The panel takes the keys while open, so Escape closes it at once.
        m_focusBeforeQueue = QApplication::focusWidget();
        static_cast<QueueFrame*>(m_queueFrame.data())
            ->queue()
            .list()
            .setFocus(Qt::OtherFocusReason);
    }
    if (m_banner->isVisible()) {
        m_banner->raise();
    }
}

// Moves the event filters from the old column and row to the new ones. The row starts hidden;
// placeOverlays shows it only when the banner needs it.
void BottomPlayerView::setIssueColumn(QWidget* column, QWidget* row)
{
    for (QWidget* old : { m_issueColumn.data(), m_issueRow.data() }) {
        if (old) {
            old->removeEventFilter(this);
        }
    }
    m_issueColumn = column;
    m_issueRow = row;
    for (QWidget* now : { column, row }) {
        if (now) {
            now->installEventFilter(this);
        }
    }
    if (row) {
        row->hide();
    }
    placeOverlays();
}

void BottomPlayerView::updateIssue(const std::optional<QString>& message)
{
    // With no message, the banner and the row are hidden. If focus was on the banner or inside it,
    // issueBannerLeftWithFocus tells the owner that focus has to go somewhere else.
    if (!message) {
        const QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus && m_banner->isVisible()
            && (focus == m_banner || m_banner->isAncestorOf(focus));
        m_banner->hide();
        if (m_issueRow) {
            m_issueRow->hide();
        }
        Q_EMIT overlaysPlaced();
        if (hadFocus) {
            Q_EMIT issueBannerLeftWithFocus();
        }
        return;
    }
    m_banner->setMessage(*message);
    // Shown, then placed in the same turn: its place depends on its showing.
    m_banner->show();
    placeOverlays();
    m_banner->raise();
}

void BottomPlayerView::placeOverlays()
{
    // The bar's top-left corner in host coordinates. The panel sits 16 points in from the bar's
    // right edge and 18 points above its top. For a bar at (0, 600) that is 1000 wide, the panel
    // goes to (1000 − 16 − 390, 600 − 18 − 360) = (594, 222).
    const QPoint origin = m_overlayHost == this ? QPoint() : mapTo(m_overlayHost, QPoint());
    if (m_queueFrame) {
        m_queueFrame->move(origin.x() + width() - 16 - queuePanelSize.width(),
            origin.y() - 18 - queuePanelSize.height());
    }
    if (m_banner) {
        int rowHeight = 0;
        // issuePlace sets rowHeight above 0 only when the banner goes into the issue row.
        m_banner->setGeometry(issuePlace(origin, rowHeight));
        // After the banner has its place: the row's change places it again.
        if (m_issueRow) {
            if (rowHeight > 0) {
                m_issueRow->setFixedHeight(rowHeight);
            }
            // setVisible is only called when the row's state differs from the one wanted, so a row
            // that is already right does not trigger another resize and another placement.
            if (m_issueRow->isHidden() == (rowHeight > 0)) {
                m_issueRow->setVisible(rowHeight > 0);
            }
        }
    }
    Q_EMIT overlaysPlaced();
}

QRect BottomPlayerView::issuePlace(QPoint origin, int& rowHeight)
{
    // Over the content column when there is one, else over the bar.
    int left = origin.x();
    int across = width();
    if (m_issueColumn && m_issueColumn->isVisible() && m_overlayHost) {
        left = m_issueColumn->mapTo(m_overlayHost, QPoint()).x();
        across = m_issueColumn->width();
    }
    // Centres the fitted banner horizontally within the `room` points that start at `from`. The
    // `top` function picks the vertical position from the fitted size.
    const auto placeIn = [&](int from, int room, const std::function<int(QSize)>& top) {
        const QSize size = fitIssue(room);
        return QRect(QPoint(from + (room - size.width()) / 2, top(size)), size);
    };
    // The banner's bottom sits 14 points above the bar's top.
    const auto aboveBar = [&](QSize size) { return origin.y() - 14 - size.height(); };
    QRect place = placeIn(left, across, aboveBar);
    // Clear of the open queue panel's songs: beside it where it says there
    // all it says across the column; else in the row above the content,
    // where it covers no title or button (above the panel it would).
    if (m_queueFrame && !m_banner->isHidden() && place.intersects(m_queueFrame->geometry())) {
        const auto words = [](QString text) { return text.replace(u'\n', u' ').simplified(); };
        // The words shown when the banner is fitted across the whole column. Newlines become
        // spaces so that only a change in wording counts, not a change in wrapping.
        const QString whole = words(m_banner->shownText());
        const QRect queue = m_queueFrame->geometry();
        // Fits the banner into the space left of the panel, minus spaceM. This refits the banner,
        // so shownText changes if the narrower card has to cut words.
        const QRect beside = placeIn(left, queue.left() - eon::spaceM - left, aboveBar);
        // The place beside the panel is used only if it shows the same words as the full-width
        // fit.
        if (words(m_banner->shownText()) == whole) {
            place = beside;
        } else if (m_issueRow) {
            // Placed again once the row has its place (see eventFilter).
            const int rowTop = m_issueRow->mapTo(m_overlayHost, QPoint()).y();
            place
                = placeIn(left, across, [rowTop](QSize) { return rowTop + eon::bannerTopMargin; });
            // The row is sized to the banner plus its top and bottom margins, so the banner fits
            // inside it.
            rowHeight = eon::bannerTopMargin + place.height() + eon::bannerBottomMargin;
        } else {
            // With no issue row, the banner's bottom sits spaceM above the panel's top.
            place = placeIn(left, across,
                [&](QSize size) { return queue.top() - eon::spaceM - size.height(); });
        }
    }
    return place;
}

// Fits the banner at the usual side margins first. If the text is cut, it tries the narrower
// spaceM margins. If the text is still cut, it fits again at the usual margins, so the banner's
// state matches the size that is returned.
QSize BottomPlayerView::fitIssue(int room)
{
    // The usual margins, unless narrower ones let the card say all of its
    // message (the smallest window's column): the words are kept, the card
    // made to fit them.
    const QSize usual = m_banner->fitTo(room - 2 * eon::bannerSideMargin);
    if (!m_banner->isCut()) {
        return usual;
    }
    const QSize wider = m_banner->fitTo(room - 2 * eon::spaceM);
    return m_banner->isCut() ? m_banner->fitTo(room - 2 * eon::bannerSideMargin) : wider;
}

void BottomPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient ends slightly translucent: lay it on black, never on what was drawn before.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), eonPlayerBarGradient().toLinearGradient());
    // A 1-point line along the top edge that fades from transparent at both ends to accent at 34%
    // opacity in the middle.
    QLinearGradient hairline(0, 0, width(), 0);
    hairline.setColorAt(0, Qt::transparent);
    hairline.setColorAt(0.5, eonWithOpacity(eonAccent(), 0.34));
    hairline.setColorAt(1, Qt::transparent);
    painter.fillRect(QRect(0, 0, width(), 1), hairline);
}

void BottomPlayerView::resizeEvent(QResizeEvent*)
{
    // The presenter derives the left block's width and whether volume shows from the bar's width
    // alone.
    m_leftBlock->setFixedWidth(int(PlayerBarPresenter::leftBlockWidth(width())));
    m_volume->setVisible(PlayerBarPresenter::showsVolume(width()));
    placeOverlays();
}

void BottomPlayerView::moveEvent(QMoveEvent*)
{
    // The overlays sit in host coordinates, so they have to follow the bar when it moves.
    placeOverlays();
}

// Host resizes always place the overlays again. Resizes and moves of the issue column or row only
// do so while the banner is shown. The base class result is returned, so the event still reaches
// its target.
bool BottomPlayerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_overlayHost && event->type() == QEvent::Resize) {
        placeOverlays();
    } else if ((watched == m_issueColumn || watched == m_issueRow) && m_banner
        && !m_banner->isHidden()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeOverlays();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo
