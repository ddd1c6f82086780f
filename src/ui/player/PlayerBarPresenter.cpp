/*
 * Backs the player bar: which copy of the current song and which duration it shows, the issue text
 * built from the queue engine's playback and saving errors, the queue panel toggle, and the
 * current song's waveform peaks. Each change of current song starts a numbered waveform run. A
 * run's result is applied only if it is still the newest run and its song still plays. The issue
 * text is re-emitted whenever either error changes or the shown-elsewhere filter is replaced.
 */
#include "ui/player/PlayerBarPresenter.h"

#include "model/ErrorText.h"

#include <QPointer>
#include <algorithm>

namespace kivo {

PlayerBarPresenter::PlayerBarPresenter(AudioEngine& audio, QueueEngine& queue,
    LibraryEngine& library, WaveformGenerator& waveforms, QObject* parent)
    : QObject(parent)
    , m_audio(audio)
    , m_queue(queue)
    , m_library(library)
    , m_waveforms(waveforms)
{
    // Waveform work follows the audio engine's current song; the constructor's last line runs it
    // once for whatever is already loaded.
    connect(&m_audio, &AudioEngine::currentTrackChanged, this,
        &PlayerBarPresenter::currentTrackChanged);
    // One handler serves both errors, because the text depends on both: a saving error shows only
    // while no playback error is shown.
    const auto issueChanged = [this] { Q_EMIT issueMessageChanged(issueMessage()); };
    connect(&m_queue, &QueueEngine::lastPlaybackErrorChanged, this, issueChanged);
    connect(&m_queue, &QueueEngine::lastPersistenceErrorChanged, this, issueChanged);
    // A song that plays again ends the playback issue; a saving issue then shows.
    connect(&m_audio, &AudioEngine::playbackStateChanged, this, [this](PlaybackState state) {
        // Passes null only while a playback error is set, so an ordinary play does not call the
        // engine.
        if (state == PlaybackState::playing && m_queue.lastPlaybackError()) {
            m_queue.reportPlaybackError(nullptr);
        }
    });
    currentTrackChanged(m_audio.currentTrack());
}

double PlayerBarPresenter::leftBlockWidth(double barWidth)
{
    // 22% of the bar, kept within 220...290: a bar of 1000 gives 220, 1200 gives 264 and 1500
    // gives 290.
    return std::clamp(barWidth * 0.22, 220.0, 290.0);
}

Track PlayerBarPresenter::displayTrack(const Track& track) const
{
    // A linear search by id over the whole track list, on every call.
    const QList<Track> tracks = m_library.allTracks();
    const auto found = std::find_if(tracks.cbegin(), tracks.cend(),
        [&track](const Track& candidate) { return candidate.id == track.id; });
    return found != tracks.cend() ? *found : track;
}

double PlayerBarPresenter::displayDuration(const Track& displayTrack) const
{
    const double player = m_audio.duration();
    const double stored = displayTrack.duration;
    // The larger of the two, with a tie taking the stored value. An unmeasured player duration of
    // 0 falls back to the stored one, and a result that is not positive gives 0.
    const double result = player <= stored ? stored : player;
    return result > 0 ? result : 0;
}

std::optional<QString> PlayerBarPresenter::issueMessage() const
{
    // A playback error that another view already shows is skipped, which lets a saving error show
    // instead.
    if (const std::exception_ptr playback = m_queue.lastPlaybackError();
        playback && !(m_shownElsewhere && m_shownElsewhere(playback))) {
        return describeError(playback);
    }
    if (const std::exception_ptr saving = m_queue.lastPersistenceError()) {
        return describeError(saving);
    }
    return std::nullopt;
}

void PlayerBarPresenter::setShownElsewhere(
    std::function<bool(const std::exception_ptr&)> shownElsewhere)
{
    m_shownElsewhere = std::move(shownElsewhere);
    Q_EMIT issueMessageChanged(issueMessage());
}

void PlayerBarPresenter::dismissIssue()
{
    m_queue.clearReportedErrors();
}

void PlayerBarPresenter::toggleQueue()
{
    m_queueVisible = !m_queueVisible;
    Q_EMIT queueVisibleChanged(m_queueVisible);
}

void PlayerBarPresenter::currentTrackChanged(const std::optional<Track>& track)
{
    const std::optional<QUuid> key
        = track ? std::optional<QUuid>(track->id) : std::optional<QUuid>();
    // The same song again is ignored, but only after a first run. Generation 0 means no run has
    // happened, so a first call with no song still sets the empty, non-loading state.
    if (key == m_waveformKey && m_waveformGeneration > 0) {
        return;
    }
    m_waveformKey = key;
    // The number goes up before any early return, so every older run is stale.
    const quint64 generation = ++m_waveformGeneration;
    if (!track) {
        setWaveform({}, false);
        return;
    }
    // Drops the previous song's peaks at once and marks the bar as loading until the run ends.
    setWaveform({}, true);
    // The returned task is not awaited; the run reports back only through setWaveform.
    runWaveform(generation, *track);
}

QCoro::Task<> PlayerBarPresenter::runWaveform(quint64 generation, Track track)
{
    const QPointer<PlayerBarPresenter> self(this);
    QList<float> peaks;
    try {
        peaks = (co_await m_waveforms.generateWaveform(track, waveformPointCount)).peaks;
    } catch (...) {
        peaks.clear(); // not shown: the bar draws its placeholder
    }
    // A destroyed presenter or a newer run drops the result.
    if (!self || generation != m_waveformGeneration) {
        co_return;
    }
    const std::optional<Track> current = m_audio.currentTrack();
    // Even the newest run shows its peaks only while its song is still current; otherwise it ends
    // loading with empty peaks.
    setWaveform(current && current->id == track.id ? peaks : QList<float>(), false);
}

void PlayerBarPresenter::setWaveform(QList<float> peaks, bool loading)
{
    m_peaks = std::move(peaks);
    m_waveformLoading = loading;
    // Emits on every call, without comparing to the old peaks.
    Q_EMIT waveformChanged();
}

} // namespace kivo
