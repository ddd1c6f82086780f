// The tracks behind the queue's ids, and the values the engine publishes:
// the current track, the lists, the errors and the modes.

#include "engines/playback/QueueEngineImpl.h"

namespace kivo {

// ---- tracks of the ids ----------------------------------------------------------

const Track* TavrenQueueEngine::find(const QUuid& id) const
{
    // The library's lookup is asked first, so an edit made in the library shows in the queue; the
    // kept copy is used only for ids the lookup does not know (or for every id when there is no
    // lookup), and null means neither has the id.
    if (m_lookup) {
        if (const Track* track = m_lookup(id)) {
            return track;
        }
    }
    const auto kept = m_kept.constFind(id);
    return kept != m_kept.cend() ? &*kept : nullptr;
}

Track TavrenQueueEngine::trackOf(const QUuid& id) const
{
    // A null result becomes a track carrying the id alone: an upcoming list of three ids whose
    // middle track left the library reads as three tracks, the middle one blank but for its id.
    if (const Track* track = find(id)) {
        return *track;
    }
    Track gone;
    gone.id = id;
    return gone;
}

QList<Track> TavrenQueueEngine::tracksOf(const QList<QUuid>& ids) const
{
    QList<Track> tracks;
    tracks.reserve(ids.size());
    for (const QUuid& id : ids) {
        tracks.push_back(trackOf(id));
    }
    return tracks;
}

QList<QUuid> TavrenQueueEngine::enter(const QList<Track>& tracks)
{
    QList<QUuid> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) {
        ids.push_back(track.id);
        // Only tracks unknown to the lookup are kept as values; an id entered twice keeps the
        // later track's value.
        if (!m_lookup || !m_lookup(track.id)) {
            m_kept.insert(track.id, track);
        }
    }
    return ids;
}

std::optional<Track> TavrenQueueEngine::currentTrack() const
{
    // The library's version wins over the track as it was started; m_currentTrack is returned as
    // stored when there is no lookup or it does not know the id.
    if (m_currentTrack && m_lookup) {
        if (const Track* track = m_lookup(m_currentTrack->id)) {
            return *track;
        }
    }
    return m_currentTrack;
}

std::optional<Track> TavrenQueueEngine::upcomingTrack(qsizetype position) const
{
    // Out of range gives no track: with 3 upcoming ids, position 3 or -1 yields nullopt.
    if (position < 0 || position >= m_upcoming.size()) {
        return std::nullopt;
    }
    return trackOf(m_upcoming[position]);
}

std::optional<Track> TavrenQueueEngine::historyTrack(qsizetype position) const
{
    if (position < 0 || position >= m_history.size()) {
        return std::nullopt;
    }
    return trackOf(m_history[position]);
}

// ---- published values -----------------------------------------------------------

void TavrenQueueEngine::publishCurrentTrack(const std::optional<Track>& track)
{
    m_currentTrack = track;
    // The signal carries currentTrack()'s reading, which may be the library's track rather than
    // the argument.
    Q_EMIT currentTrackChanged(currentTrack());
}

void TavrenQueueEngine::publishUpcoming(const QList<QUuid>& ids)
{
    m_upcoming = ids;
    // A wholesale replacement ends the shortcut, so a later move copies the queued order instead
    // of moving the id in both lists.
    m_queuedOrderIsUpcoming = false;
    Q_EMIT upcomingChanged(m_upcoming);
}

void TavrenQueueEngine::publishHistory(const QList<QUuid>& ids)
{
    m_history = ids;
    Q_EMIT historyChanged(m_history);
}

void TavrenQueueEngine::setUpcoming(const QList<Track>& tracks)
{
    // A worker's pending lists are published first, then the play order stops following the queue
    // so it keeps the lists as they stood before this edit.
    settleReordering();
    stopFollowingQueue();
    publishUpcoming(enter(tracks));
}

void TavrenQueueEngine::setLastPlaybackError(const std::exception_ptr& error)
{
    // exception_ptr compares by the exception object, so a fresh error with the same text still
    // emits.
    if (error == m_lastPlaybackError) {
        return;
    }
    m_lastPlaybackError = error;
    Q_EMIT lastPlaybackErrorChanged(m_lastPlaybackError);
}

void TavrenQueueEngine::setLastPersistenceError(const std::exception_ptr& error)
{
    if (error == m_lastPersistenceError) {
        return;
    }
    m_lastPersistenceError = error;
    Q_EMIT lastPersistenceErrorChanged(m_lastPersistenceError);
}

void TavrenQueueEngine::reportPlaybackError(const std::exception_ptr& error)
{
    setLastPlaybackError(error);
}

void TavrenQueueEngine::clearReportedErrors()
{
    setLastPlaybackError(nullptr);
    setLastPersistenceError(nullptr);
}

void TavrenQueueEngine::setRepeatMode(RepeatMode mode)
{
    // Setting the same mode does nothing: no signal and no save.
    if (mode == m_repeatMode) {
        return;
    }
    m_repeatMode = mode;
    Q_EMIT repeatModeChanged(mode);
    // While a session is being restored nothing is saved.
    if (!m_isRestoringSession) {
        savePlaybackState(false);
    }
}

void TavrenQueueEngine::setShuffleMode(ShuffleMode mode)
{
    if (mode == m_shuffleMode) {
        return;
    }
    // The worker's result is published first, so the shuffle is applied to the lists it left.
    settleReordering();
    m_shuffleMode = mode;
    Q_EMIT shuffleModeChanged(mode);
    applyShuffleMode();
    if (!m_isRestoringSession) {
        savePlaybackState(false);
    }
}

} // namespace kivo
