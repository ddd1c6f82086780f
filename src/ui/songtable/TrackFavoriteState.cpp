/*
 * Tracks whether one song, shown by a heart, is a favourite, and saves a change to it. setTrack
 * picks the song and refreshCurrent swaps in the library's listed copy of it. toggle shows the new
 * value at once through m_pendingValue and starts write as a detached coroutine. When the library
 * answers, write clears the pending value, the saving flag and, on failure, sets the error, but
 * only if m_generation still matches the song the write began for. Each state change ends in
 * `changed`, which listeners reread.
 */
#include "ui/songtable/TrackFavoriteState.h"

#include "engines/library/LibraryEngine.h"
#include "model/ErrorText.h"
#include "model/StartDetached.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

TrackFavoriteState::TrackFavoriteState(LibraryEngine& library, QObject* parent)
    : QObject(parent)
    , m_library(&library)
{
    connect(&library, &LibraryEngine::tracksChanged, this, [this] {
        refreshCurrent();
        Q_EMIT changed();
    });
}

void TrackFavoriteState::setTrack(std::optional<Track> track)
{
    // A missing track compares as a null id, so setting a fresher copy of the same song keeps a
    // save that is already running.
    const bool otherSong = (track ? track->id : QUuid()) != (m_track ? m_track->id : QUuid());
    m_track = std::move(track);
    if (otherSong) {
        // A write still running for the previous song now finds a different generation and drops
        // its result.
        ++m_generation;
        m_pendingValue.reset();
        m_isSaving = false;
    }
    refreshCurrent();
    Q_EMIT changed();
}

void TrackFavoriteState::refreshCurrent()
{
    m_current = m_track;
    if (!m_track || !m_library) {
        return;
    }
    // The library's copy wins, so a favourite saved from elsewhere shows; a song the library does
    // not list keeps the copy it was given.
    if (std::optional<Track> listed = m_library->listedTrack(m_track->id)) {
        m_current = std::move(listed);
    }
}

bool TrackFavoriteState::isFavorite() const
{
    // While a write runs, the value asked for shows before the library confirms it.
    if (m_pendingValue) {
        return *m_pendingValue;
    }
    return m_current && m_current->isFavorite();
}

void TrackFavoriteState::clearError()
{
    if (m_errorMessage) {
        m_errorMessage.reset();
        Q_EMIT changed();
    }
}

QString TrackFavoriteState::symbolName() const
{
    return isFavorite() ? u"heart.fill"_s : u"heart"_s;
}

QString TrackFavoriteState::label() const
{
    return isFavorite() ? u"Remove from Favorites"_s : u"Add to Favorites"_s;
}

QString TrackFavoriteState::alertTitle()
{
    return u"Favorite Could Not Be Updated"_s;
}

QString TrackFavoriteState::alertMessage(const std::optional<QString>& errorMessage)
{
    return errorMessage && !errorMessage->isEmpty() ? *errorMessage
                                                    : u"The library could not save this change."_s;
}

void TrackFavoriteState::toggle()
{
    // A second press while a save runs is ignored, as is a press with no song or no library.
    if (m_isSaving || !m_current || !m_library) {
        return;
    }
    const bool current = isFavorite();
    Track changed = *m_current;
    changed.rating = changed.toggledFavoriteRating();
    m_pendingValue = !current;
    m_isSaving = true;
    Q_EMIT this->changed();
    startDetached(write(std::move(changed), m_generation));
}

QCoro::Task<> TrackFavoriteState::write(Track changed, quint64 generation)
{
    // Guarded pointers: the state or the library may be destroyed while the update is awaited.
    const QPointer<TrackFavoriteState> self(this);
    const QPointer<LibraryEngine> library = m_library;
    std::optional<QString> failure;
    try {
        QCoro::Task<> updating = library->updateTracks({ changed });
        co_await std::move(updating);
    } catch (...) {
        // A failure with no text of its own gets the alert's general message.
        failure = describeError(std::current_exception(), QString());
    }
    // The heart may be gone, or show another song by now.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    if (failure) {
        self->m_errorMessage = *failure;
    }
    // On failure too the pending value goes, so refreshCurrent brings back the library's unchanged
    // value and the heart flips back.
    self->m_pendingValue.reset();
    self->m_isSaving = false;
    self->refreshCurrent();
    Q_EMIT self->changed();
}

} // namespace kivo
