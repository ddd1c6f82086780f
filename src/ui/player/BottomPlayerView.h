#pragma once

#include "engines/artwork/ArtworkCache.h"
#include "ui/player/PlayerBarPresenter.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kivo {

class CompactWaveformSeekView;
class EonIconButton;
class PlayerEmptyStateView;
class PlayerIssueBanner;
class PlayerTrackInfoView;
class PlayerTransportControls;
class PlayerVolumeControl;
class QueueView;
class TrackFavoriteButton;

// The engines and the generator the bar works with; the owner keeps them alive.
struct PlayerBarEngines {
    AudioEngine& audio;
    QueueEngine& queue;
    LibraryEngine& library;
    ArtworkCache& artwork;
    WaveformGenerator& waveforms;
};

// The player bar along the bottom of the window: song, transport, seek bar
// with times, volume and the queue toggle. The queue panel and the issue
// banner float above the bar, so they live in `overlayHost` (the window's
// content), where the bar's own rectangle cannot clip them.
class BottomPlayerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 104;

    BottomPlayerView(PlayerBarEngines engines, QWidget* overlayHost, QWidget* parent = nullptr);
    ~BottomPlayerView() override;

    PlayerBarPresenter& presenter() const { return *m_presenter; }
    PlayerTrackInfoView& trackInfo() const { return *m_trackInfo; }
    TrackFavoriteButton& favoriteButton() const { return *m_favorite; }
    PlayerTransportControls& transport() const { return *m_transport; }
    CompactWaveformSeekView& seekBar() const { return *m_seekBar; }
    PlayerVolumeControl& volume() const { return *m_volume; }
    EonIconButton& queueToggle() const { return *m_queueToggle; }
    QWidget& leftBlock() const { return *m_leftBlock; }
    PlayerEmptyStateView& emptyState() const { return *m_emptyState; }
    // Present while shown.
    QueueView* queuePanel() const;
    // The rounded frame the queue panel floats in, over the window; present while shown.
    QWidget* queueFrame() const { return m_queueFrame.data(); }
    PlayerIssueBanner& banner() const;
    QString elapsedText() const;
    QString totalText() const;

    // The issue banner stands over the bottom of `column` (the window's
    // content), within its width and clear of the open queue panel. Where
    // the panel leaves it too little room, it takes `row` (shown only then,
    // above the content, as tall as the banner needs) instead.
    void setIssueColumn(QWidget* column, QWidget* row = nullptr);

    // The per-tick work: time labels and the seek bar's position.
    void updateTime();

Q_SIGNALS:
    // The queue panel and the issue banner were placed anew over the host,
    // or the banner went.
    void overlaysPlaced();
    // The issue banner went while it had the keyboard focus: the focus goes
    // where the owner puts it (the content), not wherever Qt's chain leads.
    void issueBannerLeftWithFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTrack();
    void updateWaveform();
    void updateQueuePanel(bool visible);
    void updateIssue(const std::optional<QString>& message);
    void placeOverlays();
    // Where the issue banner goes, the bar's top left at `origin` in the
    // host; `rowHeight` is set to the row's height when it goes in the row.
    QRect issuePlace(QPoint origin, int& rowHeight);
    // Fits the issue banner to a place `room` wide; returns its size.
    QSize fitIssue(int room);

    PlayerBarEngines m_engines;
    QPointer<QWidget> m_overlayHost;
    PlayerBarPresenter* m_presenter;
    QWidget* m_content;
    QWidget* m_leftBlock;
    PlayerTrackInfoView* m_trackInfo;
    TrackFavoriteButton* m_favorite;
    PlayerTransportControls* m_transport;
    QLabel* m_elapsed;
    CompactWaveformSeekView* m_seekBar;
    QLabel* m_total;
    PlayerVolumeControl* m_volume;
    EonIconButton* m_queueToggle;
    PlayerEmptyStateView* m_emptyState;
    QPointer<QWidget> m_queueFrame;
    QPointer<QWidget> m_focusBeforeQueue;
    QPointer<PlayerIssueBanner> m_banner;
    QPointer<QWidget> m_issueColumn;
    QPointer<QWidget> m_issueRow;
    double m_totalSeconds = -1;
};

} // namespace kivo
