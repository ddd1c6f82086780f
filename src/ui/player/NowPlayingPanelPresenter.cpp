/*
 * Decides which song the now-playing panel shows, and supplies its artwork, its edit state and its
 * detail text. The song the engine is playing comes before the selection. The library's listed
 * copy of that song then replaces it, so that saved edits show. Every change from either engine or
 * from the selection runs through updateDisplayedTrack, which emits displayedTrackChanged. Only
 * when the song's id differs does it also clear the artwork and start a load, and each load is
 * numbered by m_artworkGeneration so that only the newest one may set the image. Editing runs
 * beginEditing, then saveEdited or cancelEditing, with the error text kept beside the edited
 * track.
 */
#include "ui/player/NowPlayingPanelPresenter.h"

#include "model/ErrorText.h"
#include "model/StartDetached.h"
#include "model/TrackSortOrder.h"
#include "ui/eon/MediumDateFormatter.h"

#include <QMetaMethod>
#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Shown for every absent detail, so each row keeps its label with a dash.
const QString missingDetail = u"-"_s;

QString textDetail(const std::optional<QString>& value)
{
    // An empty string counts as missing too: a genre of "" shows as "-".
    return value && !value->isEmpty() ? *value : missingDetail;
}

QString numberDetail(const std::optional<qint64>& value, const QString& suffix = {})
{
    // The suffix is added only to a present number: bitrate 320 with " kbps" gives "320 kbps", and
    // no bitrate gives "-".
    return value ? QString::number(*value) + suffix : missingDetail;
}

} // namespace

NowPlayingPanelPresenter::NowPlayingPanelPresenter(
    AudioEngine& audio, LibraryEngine& library, ArtworkCache& artwork, QObject* parent)
    : QObject(parent)
    , m_audio(audio)
    , m_library(library)
    , m_artwork(artwork)
{
    // Either signal re-derives the shown song: the playing song changes, or the library replaces
    // its copy after an edit.
    connect(&audio, &AudioEngine::currentTrackChanged, this,
        &NowPlayingPanelPresenter::updateDisplayedTrack);
    connect(&library, &LibraryEngine::tracksChanged, this,
        &NowPlayingPanelPresenter::updateDisplayedTrack);
    // The connection ends with this presenter, so a notice never reaches a
    // panel that is gone.
    connect(&artwork, &ArtworkCache::cacheVersionChanged, this,
        &NowPlayingPanelPresenter::reloadArtwork);
    // Fills m_displayed and starts the artwork load for whatever is already playing, before any
    // signal arrives.
    updateDisplayedTrack();
}

void NowPlayingPanelPresenter::setSelectedTrack(const std::optional<Track>& track)
{
    // An unchanged selection does no work and emits nothing.
    if (m_selected == track) {
        return;
    }
    m_selected = track;
    updateDisplayedTrack();
}

void NowPlayingPanelPresenter::updateDisplayedTrack()
{
    // The playing song comes first; the selection shows only while nothing plays.
    std::optional<Track> shown = m_audio.currentTrack();
    if (!shown) {
        shown = m_selected;
    }
    if (shown) {
        // Swaps in the library's copy by id, so tags saved since playback began are seen. If the
        // library does not list the song, the engine's or the selection's copy stays.
        if (std::optional<Track> listed = m_library.listedTrack(shown->id)) {
            shown = std::move(listed);
        }
    }
    // An equal copy emits nothing and keeps the loaded artwork.
    if (shown == m_displayed) {
        return;
    }
    // Compares ids only, with no song counted as a value of its own. A tag edit of the same song
    // changes shown but not idChanged, so its artwork is neither cleared nor fetched again.
    const bool idChanged = (shown ? std::optional(shown->id) : std::nullopt)
        != (m_displayed ? std::optional(m_displayed->id) : std::nullopt);
    m_displayed = std::move(shown);
    if (idChanged) {
        // Never another song's artwork under this one, even while it loads.
        setArtworkImage({});
    }
    // Emitted after the artwork is cleared and before the new load starts, so listeners see a
    // blank image with the new song.
    Q_EMIT displayedTrackChanged(m_displayed);
    if (idChanged) {
        reloadArtwork();
    }
}

void NowPlayingPanelPresenter::reloadArtwork()
{
    // Each call takes a new number, which makes any load still in flight stale, even when nothing
    // is displayed.
    const quint64 generation = ++m_artworkGeneration;
    if (!m_displayed) {
        setArtworkImage({});
        return;
    }
    // Passes a copy of the displayed track, because m_displayed may change while the load waits.
    startDetached(loadArtwork(generation, *m_displayed)); // dropped if this goes
}

QCoro::Task<> NowPlayingPanelPresenter::loadArtwork(quint64 generation, Track track)
{
    // Guards the resumption: the presenter may be destroyed while retrieveArtwork is pending.
    const QPointer<NowPlayingPanelPresenter> self(this);
    QCoro::Task<std::optional<QByteArray>> retrieving = m_artwork.retrieveArtwork(track);
    const std::optional<QByteArray> bytes = co_await std::move(retrieving);
    // Discards the result when the presenter is gone, when a newer load has begun, or when the
    // shown song is not the one loaded for. self is checked first, so no member is read after
    // destruction.
    if (!self || generation != m_artworkGeneration || !m_displayed || m_displayed->id != track.id) {
        co_return;
    }
    // Missing bytes and undecodable data both end as a null image, which counts as no artwork.
    setArtworkImage(bytes ? QImage::fromData(*bytes) : QImage());
}

void NowPlayingPanelPresenter::setArtworkImage(const QImage& image)
{
    // Null replacing null emits nothing; every other assignment emits, even an identical non-null
    // image.
    if (image.isNull() && m_artworkImage.isNull()) {
        return;
    }
    m_artworkImage = image;
    Q_EMIT artworkImageChanged(m_artworkImage);
}

void NowPlayingPanelPresenter::beginEditing()
{
    // With nothing shown there is nothing to edit, and the call is ignored.
    if (!m_displayed) {
        return;
    }
    // Clears an error left from an earlier failed save before the editor opens on a copy of the
    // shown song.
    setEditorError(std::nullopt);
    setEditing(m_displayed);
}

void NowPlayingPanelPresenter::cancelEditing()
{
    setEditorError(std::nullopt);
    setEditing(std::nullopt);
}

QCoro::Task<bool> NowPlayingPanelPresenter::saveEdited(Track edited)
{
    const QPointer<NowPlayingPanelPresenter> self(this);
    std::exception_ptr failure;
    try {
        // The exception is caught and held, because the presenter may be gone by the time it would
        // be reported.
        QCoro::Task<> saving = m_library.updateTracks({ edited });
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        // With the presenter destroyed, only the outcome is returned and no member is touched.
        co_return !failure;
    }
    if (failure) {
        // On failure the editor stays open and shows the error text, so the edit can be retried or
        // cancelled.
        setEditorError(describeError(failure));
        co_return false;
    }
    // The selection becomes the edited copy before updateDisplayedTrack runs, so the panel shows
    // the edit even while nothing plays. The editor then closes.
    m_selected = edited;
    Q_EMIT selectedTrackEdited(edited);
    updateDisplayedTrack();
    setEditorError(std::nullopt);
    setEditing(std::nullopt);
    co_return true;
}

void NowPlayingPanelPresenter::setEditing(const std::optional<Track>& track)
{
    if (m_editing == track) {
        return;
    }
    m_editing = track;
    Q_EMIT editingTrackChanged(m_editing);
}

void NowPlayingPanelPresenter::setEditorError(const std::optional<QString>& message)
{
    if (m_editorError == message) {
        return;
    }
    m_editorError = message;
    Q_EMIT editorErrorChanged(m_editorError);
}

double NowPlayingPanelPresenter::artworkSide(double panelWidth)
{
    // Subtracts a 56-point margin and clamps the result to 176...320: a width of 300 gives 244,
    // 200 gives 176 and 500 gives 320.
    return std::min(std::max(panelWidth - 56, 176.0), 320.0);
}

QString NowPlayingPanelPresenter::formatBadge(const Track& track)
{
    const QString format = track.fileFormat();
    // The file format in upper case, or "AUDIO" when the track reports none.
    return format.isEmpty() ? u"AUDIO"_s : format.toUpper();
}

QString NowPlayingPanelPresenter::artistText(const Track& track)
{
    return track.artist.value_or(u"Unknown Artist"_s);
}

QString NowPlayingPanelPresenter::albumText(const Track& track)
{
    return track.album.value_or(u"Unknown Album"_s);
}

QList<NowPlayingDetailRow> NowPlayingPanelPresenter::detailRows(const Track& track)
{
    // Seven rows in a fixed order, each falling back to "-" when absent; a sample rate of 44100
    // reads "44.1 kHz".
    return {
        { u"Album Artist"_s, textDetail(track.albumArtist()) },
        { u"Genre"_s, textDetail(track.genre) },
        { u"Year"_s, numberDetail(track.year) },
        { u"Track #"_s, numberDetail(track.trackNumber) },
        { u"Bitrate"_s, numberDetail(track.bitrate, u" kbps"_s) },
        // asprintf formats in the C locale: always a full stop.
        { u"Sample Rate"_s,
            track.sampleRate ? QString::asprintf("%.1f kHz", double(*track.sampleRate) / 1000.0)
                             : missingDetail },
        { u"Date Added"_s, track.dateAdded ? formatMediumDate(*track.dateAdded) : missingDetail },
    };
}

} // namespace kivo
