/*
 * Keeps the library's stores (tracks, playlists, playback history and the playback session) as
 * JSON files in one folder, and keeps preferences as JSON text in the user defaults. The
 * constructor prepares the folder and creates each store file empty if it is missing. Track
 * operations are queued as tasks on a one-thread worker pool, while the playlist, history,
 * preference and session methods run on the caller's thread, each under its file slot's mutex.
 * Before playlists or the session are overwritten, what is stored is decoded first, so content
 * that cannot be read back is not replaced. m_knownState holds the version of the session file
 * this store last wrote or read, which lets a later save skip that check.
 */
#include "model/DatabaseManagerImpl.h"

#include "model/Logging.h"
#include "model/PlaylistStorageImpl.h"
#include "model/RunOnWorker.h"

#include "model/UserDefaults.h"

#include <QCoroFuture>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QtConcurrent>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

using ::qHash;

// ---- DatabaseError -------------------------------------------------------------

DatabaseError::DatabaseError(Case errorCase, QString message)
    : m_case(errorCase)
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

// The four factories differ only in the Case they set; the constructor fills m_what from the
// message once, when the error is built.
DatabaseError DatabaseError::initializationFailed(const QString& message)
{
    return { Case::initializationFailed, message };
}

DatabaseError DatabaseError::readFailed(const QString& message)
{
    return { Case::readFailed, message };
}

DatabaseError DatabaseError::writeFailed(const QString& message)
{
    return { Case::writeFailed, message };
}

DatabaseError DatabaseError::entityNotFound(const QString& message)
{
    return { Case::entityNotFound, message };
}

// ---- helpers -------------------------------------------------------------------

namespace {

// One entry of "playback_history.json"; private to the store.
struct PlaybackHistory {
    QUuid trackID;
    Date timestamp;

    // The two keys written here are the ones fromJson requires, so a stored entry that lacks
    // either one fails the decoding of the whole history list; path tells the reader where the
    // failure was.
    Json toJson() const
    {
        Json object = Json::object();
        json::putUuid(object, "trackID", trackID);
        json::putDate(object, "timestamp", timestamp);
        return object;
    }

    static PlaybackHistory fromJson(const Json& object, const QString& path)
    {
        const json::ObjectReader reader(object, path);
        return { reader.requiredUuid("trackID"), reader.requiredDate("timestamp") };
    }
};

// nlohmann would write a non-finite number as null; refuse it instead.
void requireFinite(const Json& value, const QString& key)
{
    // The check recurses through arrays and objects, but an error always names the top-level key:
    // for example, a NaN nested inside the array stored under "volume" is reported as "volume".
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        throw JsonCodingError(JsonCodingError::Kind::Encoding, key, u"The number is not finite."_s);
    }
    if (value.is_structured()) {
        for (const Json& element : value) {
            requireFinite(element, key);
        }
    }
}

// fileNames lists only the first four; the set-aside session file is not one of the stores.
const QString tracksFileName = u"tracks.json"_s;
const QString playlistsFileName = u"playlists.json"_s;
const QString historyFileName = u"playback_history.json"_s;
const QString stateFileName = u"playback_state.json"_s;
const QString setAsideStateFileName = u"playback_state.damaged.json"_s;

} // namespace

// ---- construction --------------------------------------------------------------

QStringList TavrenDatabaseManager::fileNames()
{
    return { tracksFileName, playlistsFileName, historyFileName, stateFileName };
}

TavrenDatabaseManager::TavrenDatabaseManager(
    const std::optional<QString>& storageDirectory, std::shared_ptr<UserDefaults> defaults)
    : m_defaults(std::move(defaults))
{
    // A null defaults pointer is refused before the folder or any file is touched.
    if (!m_defaults) {
        throw std::invalid_argument("TavrenDatabaseManager needs user defaults");
    }
    m_folder = storefile::prepareFolder(storageDirectory);
    m_databasePath = m_folder + u"/library.sqlite"_s;
    m_tracksFile.path = m_folder + u'/' + tracksFileName;
    m_playlistsFile.path = m_folder + u'/' + playlistsFileName;
    m_historyFile.path = m_folder + u'/' + historyFileName;
    m_stateFile.path = m_folder + u'/' + stateFileName;
    // Of the four files, only the tracks file keeps what createEmptyIfMissing returned.
    m_madeEmptyTracks = storefile::createEmptyIfMissing(m_tracksFile.path);
    for (const FileSlot* file : { &m_playlistsFile, &m_historyFile, &m_stateFile }) {
        storefile::createEmptyIfMissing(file->path);
    }
    // With one thread, no two queued track tasks ever run at the same time.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(u"TavrenDatabaseManager"_s);
}

TavrenDatabaseManager::~TavrenDatabaseManager()
{
    // The queued lambdas capture this, so every one must finish before the members they use are
    // destroyed.
    m_worker.waitForDone();
}

void TavrenDatabaseManager::finishQueuedWork()
{
    m_worker.waitForDone();
}

QUrl TavrenDatabaseManager::databaseURL() const
{
    return QUrl::fromLocalFile(m_databasePath);
}

// ---- asynchronous operations ---------------------------------------------------

QCoro::Task<void> TavrenDatabaseManager::eraseAllData()
{
    return runOnWorker(&m_worker, [this] { eraseAllDataNow(); });
}

QCoro::Task<void> TavrenDatabaseManager::saveTracks(QList<Track> tracks)
{
    return runOnWorker(&m_worker, [this, tracks = std::move(tracks)] { saveTracksNow(tracks); });
}

QCoro::Task<QList<Track>> TavrenDatabaseManager::loadAllTracks()
{
    return runOnWorker(&m_worker, [this] { return loadAllTracksNow(); });
}

QCoro::Task<std::optional<Track>> TavrenDatabaseManager::fetchTrack(QUuid id)
{
    // A lookup loads the whole track list and scans it; the first track with the id is returned,
    // and nullopt when none matches.
    return runOnWorker(&m_worker, [this, id]() -> std::optional<Track> {
        const QList<Track> tracks = loadAllTracksNow();
        const auto it = std::find_if(
            tracks.cbegin(), tracks.cend(), [&](const Track& track) { return track.id == id; });
        return it == tracks.cend() ? std::nullopt : std::optional(*it);
    });
}

QCoro::Task<void> TavrenDatabaseManager::deleteTracks(QList<Track> tracks)
{
    return runOnWorker(&m_worker, [this, tracks = std::move(tracks)] { deleteTracksNow(tracks); });
}

void TavrenDatabaseManager::eraseAllDataNow()
{
    {
        QMutexLocker lock(&m_tracksFile.mutex);
        // The cached track knowledge is dropped under the tracks mutex before any file is removed.
        m_knownTracks.reset();
    }
    const std::initializer_list<FileSlot*> files
        = { &m_tracksFile, &m_playlistsFile, &m_historyFile, &m_stateFile };
    // The first failure, a missing file's too, stops it: nothing is made
    // again in place of what was removed before it.
    for (FileSlot* file : files) {
        QMutexLocker lock(&file->mutex);
        if (file == &m_stateFile) {
            // The session version is forgotten, so the next save checks the file again instead of
            // trusting the removed one.
            m_knownState.reset();
        }
        storefile::remove(file->path);
    }
    for (FileSlot* file : files) {
        QMutexLocker lock(&file->mutex);
        // Every store comes back as an empty file; for the tracks file, the result replaces
        // m_madeEmptyTracks just as it did at construction.
        const std::optional<storefile::FileVersion> made
            = storefile::createEmptyIfMissing(file->path);
        if (file == &m_tracksFile) {
            m_madeEmptyTracks = made;
        }
    }
}

// ---- playlists -----------------------------------------------------------------

void TavrenDatabaseManager::savePlaylists(const QList<Playlist>& playlists)
{
    // Encoding runs before the lock is taken, so an encoding failure leaves the file untouched and
    // holds no lock.
    const QByteArray bytes = storefile::encodeList(playlists);
    QMutexLocker lock(&m_playlistsFile.mutex);
    // Whatever stands in the file's place must be a readable list of
    // playlists: anything else may be the user's and is not overwritten.
    if (const std::optional<QByteArray> stored = storefile::read(m_playlistsFile.path)) {
        (void)storefile::decodingFile(
            m_playlistsFile.path, [&] { return storefile::decodeList<Playlist>(*stored); });
    }
    storefile::writeAtomically(m_playlistsFile.path, bytes);
}

QList<Playlist> TavrenDatabaseManager::loadAllPlaylists()
{
    QMutexLocker lock(&m_playlistsFile.mutex);
    // A missing file yields an empty list; bytes that do not decode fail through decodingFile with
    // the file's path.
    const std::optional<QByteArray> bytes = storefile::readOrNothing(m_playlistsFile.path);
    return storefile::decodingFile(m_playlistsFile.path,
        [&] { return bytes ? storefile::decodeList<Playlist>(*bytes) : QList<Playlist>(); });
}

void TavrenDatabaseManager::deletePlaylist(const QUuid& id)
{
    QMutexLocker lock(&m_playlistsFile.mutex);
    const std::optional<QByteArray> bytes = storefile::read(m_playlistsFile.path);
    QList<Playlist> stored = storefile::decodingFile(m_playlistsFile.path,
        [&] { return bytes ? storefile::decodeList<Playlist>(*bytes) : QList<Playlist>(); });
    // removeIf drops every playlist with the id; an id that is not there still rewrites the same
    // list.
    stored.removeIf([&](const Playlist& playlist) { return playlist.id == id; });
    storefile::writeAtomically(m_playlistsFile.path, storefile::encodeList(stored));
}

// ---- playback history ----------------------------------------------------------

void TavrenDatabaseManager::recordPlayback(const QUuid& trackID, const Date& timestamp)
{
    QMutexLocker lock(&m_historyFile.mutex);
    try {
        // A history that exists but cannot be read or decoded is kept: starting
        // a new one would throw the old one away.
        const std::optional<QByteArray> bytes = storefile::read(m_historyFile.path);
        QList<PlaybackHistory> history
            = bytes ? storefile::decodeList<PlaybackHistory>(*bytes) : QList<PlaybackHistory>();
        // Each playback appends one entry and rewrites the whole file, so the file grows with
        // every play.
        history.push_back({ trackID, timestamp });
        storefile::writeAtomically(m_historyFile.path, storefile::encodeList(history));
    } catch (const std::exception& error) {
        // A failure is only logged, so recording can never stop playback.
        qCWarning(logging::storage).noquote() << u"Playback of %1 was not recorded: %2"_s.arg(
            json::uuidText(trackID), QString::fromUtf8(error.what()));
    }
}

PlaybackStatistics TavrenDatabaseManager::fetchStatistics(const QUuid& trackID)
{
    QList<PlaybackHistory> history;
    {
        QMutexLocker lock(&m_historyFile.mutex);
        try {
            // Only a decoding error is caught here: it is logged and counts as no history, giving
            // playCount 0 and no lastPlayed; other errors propagate.
            const std::optional<QByteArray> bytes = storefile::readOrNothing(m_historyFile.path);
            if (bytes) {
                history = storefile::decodeList<PlaybackHistory>(*bytes);
            }
        } catch (const JsonCodingError& error) {
            qCWarning(logging::storage).noquote() << error.description();
        }
    }
    PlaybackStatistics statistics;
    // The loop works on a local copy after the lock has been released, so counting does not block
    // writers.
    for (const PlaybackHistory& entry : std::as_const(history)) {
        if (entry.trackID != trackID) {
            continue;
        }
        ++statistics.playCount;
        // For example, entries for this track at 10:00, 12:00 and 11:00 give playCount 3 and
        // lastPlayed 12:00.
        if (!statistics.lastPlayed || entry.timestamp > *statistics.lastPlayed) {
            statistics.lastPlayed = entry.timestamp;
        }
    }
    return statistics;
}

// ---- preferences ---------------------------------------------------------------

void TavrenDatabaseManager::setPreferenceJson(const Json& value, const QString& key)
{
    // This check comes first, so a non-finite number leaves the stored preference unchanged rather
    // than being written as null.
    requireFinite(value, key);
    const QByteArray bytes = QByteArray::fromStdString(json::dump(value));
    if (!m_defaults->setValue(key, bytes)) {
        throw StoreFileError(StoreFileError::Case::writeFailed, u"preferences"_s,
            u"The preference \""_s + key + u"\" could not be stored."_s);
    }
}

std::optional<Json> TavrenDatabaseManager::preferenceJson(const QString& key) const
{
    const std::optional<QByteArray> bytes = m_defaults->dataValue(key);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        // A stored value that does not parse is treated the same as a missing one.
        return json::parse(*bytes);
    } catch (const JsonCodingError&) {
        return std::nullopt;
    }
}

// ---- playback state ------------------------------------------------------------

void TavrenDatabaseManager::savePlaybackState(const PlaybackStateSnapshot& snapshot)
{
    // Encoding fails before anything is written, leaving the previous session.
    const QByteArray bytes = snapshot.toJsonText();
    QMutexLocker lock(&m_stateFile.mutex);
    // As for every store: never replace what cannot be read back as a session.
    // The session this store wrote or read itself is known to be one while
    // the file is still that one; any other is read and decoded first.
    const std::optional<storefile::FileVersion> known = std::exchange(m_knownState, std::nullopt);
    // The exchange clears the version first, so if the read, the decoding or the write throws, the
    // next save checks the file again; a file whose version differs from the known one has changed
    // since and is decoded before being replaced.
    if (!known || storefile::versionAt(m_stateFile.path) != known) {
        const std::optional<QByteArray> stored = storefile::read(m_stateFile.path);
        // An empty session file counts as no session and may be overwritten without decoding.
        if (stored && !stored->isEmpty()) {
            (void)storefile::decodingFile(
                m_stateFile.path, [&] { return PlaybackStateSnapshot::fromJsonText(*stored); });
        }
    }
    // Keeps the version just written, so the next save can skip re-reading it.
    m_knownState = storefile::writeAtomically(m_stateFile.path, bytes);
}

QString TavrenDatabaseManager::setAsidePlaybackStateFileName()
{
    return setAsideStateFileName;
}

bool TavrenDatabaseManager::setAsideUnreadablePlaybackState()
{
    QMutexLocker lock(&m_stateFile.mutex);
    const QByteArray native = QFile::encodeName(m_stateFile.path);
    struct stat entry { };
    // lstat does not follow a link; a missing entry, a directory or any other kind of file is left
    // in place and gives false.
    if (::lstat(native.constData(), &entry) != 0
        || !(S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode))) {
        return false;
    }
    try {
        const std::optional<QByteArray> stored = storefile::read(m_stateFile.path);
        if (!stored || stored->isEmpty()) {
            return false;
        }
        (void)PlaybackStateSnapshot::fromJsonText(*stored);
        // The content decodes, so it is not set aside.
        return false; // mended meanwhile
    } catch (const StoreFileError&) {
    } catch (const JsonCodingError&) {
    }
    // The session file is about to move away, so its known version no longer applies.
    m_knownState.reset();
    // rename() follows no link, neither the file's nor the one set aside before.
    const QByteArray aside = QFile::encodeName(m_folder + u'/' + setAsideStateFileName);
    if (::rename(native.constData(), aside.constData()) != 0) {
        // errno is copied at once, before other calls could change it.
        const int code = errno;
        throw StoreFileError(
            StoreFileError::Case::writeFailed, m_stateFile.path, qt_error_string(code));
    }
    return true;
}

std::optional<PlaybackStateSnapshot> TavrenDatabaseManager::loadPlaybackState()
{
    QMutexLocker lock(&m_stateFile.mutex);
    // The version is cleared first and set again only after a successful decode, so a failed load
    // leaves the next save to check the file.
    m_knownState.reset();
    const std::optional<storefile::VersionedBytes> read
        = storefile::readVersioned(m_stateFile.path);
    // A missing or empty file means no saved session, not an error.
    if (!read || read->bytes.isEmpty()) {
        return std::nullopt;
    }
    PlaybackStateSnapshot snapshot = storefile::decodingFile(
        m_stateFile.path, [&] { return PlaybackStateSnapshot::fromJsonText(read->bytes); });
    m_knownState = read->version;
    return snapshot;
}

} // namespace kivo
