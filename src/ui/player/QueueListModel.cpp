#include "ui/player/QueueListModel.h"

#include "ui/eon/TimeText.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Whether `part` is `whole` with some entries taken out; compares from `from`
// to the two lists' ends less `tail`.
bool isSubsequence(const QList<QUuid>& part, const QList<QUuid>& whole, qsizetype from,
    qsizetype partEnd, qsizetype wholeEnd)
{
    qsizetype i = from;
    for (qsizetype j = from; j < wholeEnd && i < partEnd; ++j) {
        if (part[i] == whole[j]) {
            ++i;
        }
    }
    return i == partEnd;
}

// The runs of `whole` that `part` lacks, matched first come first served.
QList<std::pair<qsizetype, qsizetype>> missingRuns(const QList<QUuid>& part,
    const QList<QUuid>& whole, qsizetype from, qsizetype partEnd, qsizetype wholeEnd)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype i = from;
    for (qsizetype j = from; j < wholeEnd; ++j) {
        if (i < partEnd && part[i] == whole[j]) {
            ++i;
        } else if (!runs.isEmpty() && runs.last().first + runs.last().second == j) {
            ++runs.last().second;
        } else {
            runs.push_back({ j, 1 });
        }
    }
    return runs;
}

} // namespace

namespace {

// Ids compared as bytes, a block at a time: a queue of 200,000 songs is
// compared at each song change, and QUuid's own comparison goes field by
// field.
static_assert(sizeof(QUuid) == 16 && std::has_unique_object_representations_v<QUuid>);
constexpr qsizetype compareBlock = 256;

bool sameIDs(const QUuid* a, const QUuid* b, qsizetype count)
{
    return count <= 0 || std::memcmp(a, b, size_t(count) * sizeof(QUuid)) == 0;
}

// How many ids the two runs share from their start (step 1) or from their
// end backwards (step -1), at most `limit`.
qsizetype sharedRun(const QUuid* a, const QUuid* b, qsizetype limit, int step)
{
    qsizetype shared = 0;
    while (shared < limit) {
        const qsizetype block = std::min(compareBlock, limit - shared);
        const qsizetype offset = step > 0 ? shared : -(shared + block - 1);
        if (!sameIDs(a + offset, b + offset, block)) {
            break;
        }
        shared += block;
    }
    while (shared < limit && a[step * shared] == b[step * shared]) {
        ++shared;
    }
    return shared;
}

} // namespace

QList<QueueListEdit> queueListEdits(const QList<QUuid>& before, const QList<QUuid>& after)
{
    if (before.size() == after.size()
        && (before.constData() == after.constData()
            || sameIDs(before.constData(), after.constData(), before.size()))) {
        return {};
    }
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype head = sharedRun(before.constData(), after.constData(), shorter, 1);
    const qsizetype tail = shorter == head
        ? 0
        : sharedRun(before.constData() + before.size() - 1, after.constData() + after.size() - 1,
            shorter - head, -1);
    const qsizetype beforeEnd = before.size() - tail;
    const qsizetype afterEnd = after.size() - tail;
    const qsizetype removed = beforeEnd - head;
    const qsizetype added = afterEnd - head;
    using Edit = QueueListEdit;
    if (removed == 0) {
        return { Edit { Edit::insert, head, added } };
    }
    if (added == 0) {
        return { Edit { Edit::remove, head, removed } };
    }
    // One song moved down or up past the others: a drag, or Alt+Down/Up.
    if (removed == added && removed > 1) {
        const auto same = [&](qsizetype b, qsizetype a, qsizetype n) {
            return std::equal(before.cbegin() + b, before.cbegin() + b + n, after.cbegin() + a);
        };
        if (before[head] == after[afterEnd - 1] && same(head + 1, head, removed - 1)) {
            return { Edit { Edit::move, head, 1, afterEnd - 1 } };
        }
        if (before[beforeEnd - 1] == after[head] && same(head, head + 1, removed - 1)) {
            return { Edit { Edit::move, beforeEnd - 1, 1, head } };
        }
    }
    QList<Edit> edits;
    // Songs taken out here and there (every entry of one song), last first
    // so that each position still stands as given.
    if (added < removed && isSubsequence(after, before, head, afterEnd, beforeEnd)) {
        const auto runs = missingRuns(after, before, head, afterEnd, beforeEnd);
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            edits.push_back(Edit { Edit::remove, run->first, run->second });
        }
        return edits;
    }
    // Songs put in here and there, first first: each lands where it stays.
    if (removed < added && isSubsequence(before, after, head, beforeEnd, afterEnd)) {
        for (const auto& [at, count] : missingRuns(before, after, head, beforeEnd, afterEnd)) {
            edits.push_back(Edit { Edit::insert, at, count });
        }
        return edits;
    }
    // Anything else (a shuffle, a new queue): the rows in between read anew,
    // and the difference in number goes or comes at their end.
    const qsizetype kept = std::min(removed, added);
    edits.push_back(Edit { Edit::change, head, kept });
    if (removed > kept) {
        edits.push_back(Edit { Edit::remove, head + kept, removed - kept });
    } else if (added > kept) {
        edits.push_back(Edit { Edit::insert, head + kept, added - kept });
    }
    return edits;
}

QueueListModel::QueueListModel(QueueEngine& queue, QObject* parent)
    : QAbstractListModel(parent)
    , m_queue(queue)
{
    // Each signal comes with the queue's lists all in place: the edits are
    // told at once, so rows never read what the view was not told of.
    connect(&m_queue, &QueueEngine::currentTrackChanged, this, &QueueListModel::follow);
    connect(&m_queue, &QueueEngine::upcomingChanged, this, &QueueListModel::follow);
    connect(&m_queue, &QueueEngine::historyChanged, this, &QueueListModel::follow);
    // An edit in the library changes what rows show, not which rows there are.
    connect(&m_queue, &QueueEngine::queuedTracksEdited, this, [this] {
        if (m_current) {
            m_current = m_queue.currentTrack().value_or(*m_current);
        }
        noticeChangedRows({});
    });
    m_current = m_queue.currentTrack();
    m_upcoming = m_queue.upcomingIDs();
    m_history = m_queue.historyIDs();
}

QList<QUuid>& QueueListModel::listOf(Section section)
{
    return section == Section::upcoming ? m_upcoming : m_history;
}

int QueueListModel::rowsIn(Section section) const
{
    switch (section) {
    case Section::nowPlaying:
        return m_current ? 1 : 0;
    case Section::upcoming:
        return int(m_upcoming.size());
    case Section::history:
        break;
    }
    return int(m_history.size());
}

int QueueListModel::firstRowOf(Section section) const
{
    int first = 0;
    for (const Section before : { Section::nowPlaying, Section::upcoming }) {
        if (before == section) {
            break;
        }
        first += rowsIn(before);
    }
    return first;
}

void QueueListModel::follow()
{
    const int rowsBefore = rowCount();
    const std::optional<Track> current = m_queue.currentTrack();
    if (current.has_value() != m_current.has_value()) {
        if (current) {
            beginInsertRows({}, 0, 0);
            m_current = current;
            endInsertRows();
        } else {
            beginRemoveRows({}, 0, 0);
            m_current.reset();
            endRemoveRows();
        }
    } else if (current && current->id != m_current->id) {
        // The playing row stays the playing row, with its new song.
        m_current = current;
        Q_EMIT dataChanged(index(0), index(0));
    }
    const bool upcomingChanged = followList(Section::upcoming, m_queue.upcomingIDs());
    const bool historyChanged = followList(Section::history, m_queue.historyIDs());
    if (upcomingChanged || historyChanged || rowCount() != rowsBefore) {
        // What a row says of its place ("Upcoming, 3 of 30", the section's
        // title above it) may change for every row after an edit.
        if (const int rows = rowCount(); rows > 0) {
            Q_EMIT dataChanged(index(0), index(rows - 1),
                { SectionTitleRole, PositionRole, Qt::AccessibleDescriptionRole });
        }
        // Listed once per pass of the event loop, after the change: reading a
        // library-sized queue for new songs costs the panel tens of
        // milliseconds, which a drag, one move per row, would otherwise pay
        // on every move.
        if (!m_listingPending) {
            m_listingPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_listingPending = false;
                    Q_EMIT tracksListed();
                },
                Qt::QueuedConnection);
        }
    }
}

bool QueueListModel::followList(Section section, const QList<QUuid>& now)
{
    QList<QUuid>& shown = listOf(section);
    const QList<QueueListEdit> edits = queueListEdits(shown, now);
    if (edits.isEmpty()) {
        return false;
    }
    for (const QueueListEdit& edit : edits) {
        const int first = firstRowOf(section);
        const int at = first + int(edit.at);
        // The last edit leaves the rows as the queue's list: they take that
        // list itself, shared, and a library-sized list is never copied for
        // the usual single edit of a song change or a move.
        const bool last = &edit == &edits.constLast();
        const auto apply = [&](const auto& change) {
            if (last) {
                shown = now;
            } else {
                change();
            }
        };
        switch (edit.kind) {
        case QueueListEdit::insert:
            beginInsertRows({}, at, at + int(edit.count) - 1);
            apply([&] {
                shown.insert(edit.at, edit.count, QUuid());
                std::copy_n(now.cbegin() + edit.at, edit.count, shown.begin() + edit.at);
            });
            endInsertRows();
            break;
        case QueueListEdit::remove:
            beginRemoveRows({}, at, at + int(edit.count) - 1);
            apply([&] { shown.remove(edit.at, edit.count); });
            endRemoveRows();
            break;
        case QueueListEdit::move: {
            const int to = first + int(edit.to);
            beginMoveRows({}, at, at, {}, to > at ? to + 1 : to);
            apply([&] { shown.move(edit.at, edit.to); });
            endMoveRows();
            break;
        }
        case QueueListEdit::change:
            apply(
                [&] { std::copy_n(now.cbegin() + edit.at, edit.count, shown.begin() + edit.at); });
            Q_EMIT dataChanged(index(at), index(at + int(edit.count) - 1));
            break;
        }
    }
    return true;
}

std::optional<QueueListModel::Row> QueueListModel::rowAt(int row) const
{
    if (row < 0) {
        return std::nullopt;
    }
    qsizetype first = 0;
    for (const auto& [section, count] :
        { std::pair(Section::nowPlaying, qsizetype(m_current ? 1 : 0)),
            std::pair(Section::upcoming, m_upcoming.size()),
            std::pair(Section::history, m_history.size()) }) {
        if (row < first + count) {
            return Row { section, row - first };
        }
        first += count;
    }
    return std::nullopt;
}

bool QueueListModel::startsSection(int row) const
{
    const std::optional<Row> found = rowAt(row);
    return found && found->position == 0;
}

QString QueueListModel::sectionTitle(Section section)
{
    switch (section) {
    case Section::nowPlaying:
        return u"NOW PLAYING"_s;
    case Section::upcoming:
        return u"UPCOMING"_s;
    case Section::history:
        break;
    }
    return u"HISTORY"_s;
}

Track QueueListModel::trackAt(const Row& row) const
{
    if (row.section == Section::nowPlaying) {
        return m_current.value_or(Track {});
    }
    const QList<QUuid>& ids = row.section == Section::upcoming ? m_upcoming : m_history;
    return m_queue.queuedTrack(ids[row.position]);
}

int QueueListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return int((m_current ? 1 : 0) + m_upcoming.size() + m_history.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row row = *rowAt(index.row());
    switch (role) {
    case SectionTitleRole:
        return row.position == 0 ? QVariant(sectionTitle(row.section)) : QVariant();
    case SectionRole:
        return int(row.section);
    case PositionRole:
        return QVariant(row.position);
    case IsCurrentRole:
        return row.section == Section::nowPlaying;
    default:
        break;
    }
    const Track track = trackAt(row);
    const QString artist
        = track.artist && !track.artist->isEmpty() ? *track.artist : u"Unknown Artist"_s;
    switch (role) {
    case Qt::DisplayRole:
        return track.title;
    // Heard as the row shows it; the playing row says so, the others which
    // section they are in.
    case Qt::AccessibleTextRole:
        return row.section == Section::nowPlaying
            ? u"Now playing: %1, %2"_s.arg(track.title, artist)
            : u"%1, %2"_s.arg(track.title, artist);
    // An upcoming song says where it stands among them, so a move by keys
    // is heard with where the song went ("Upcoming, 3 of 30").
    case Qt::AccessibleDescriptionRole:
        return row.section == Section::upcoming
            ? u"Upcoming, %1 of %2"_s.arg(row.position + 1).arg(m_upcoming.size())
            : row.section == Section::history ? u"History"_s
                                              : QVariant();
    case ArtistRole:
        return artist;
    case DurationTextRole:
        return formatTime(track.duration);
    case ThumbnailRole: {
        const auto found = m_thumbnails.constFind(track.id);
        return found != m_thumbnails.cend() ? QVariant(*found) : QVariant();
    }
    default:
        return {};
    }
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<Track> QueueListModel::track(int row) const
{
    const std::optional<Row> found = rowAt(row);
    if (!found) {
        return std::nullopt;
    }
    return trackAt(*found);
}

std::optional<QueueListModel::Section> QueueListModel::section(int row) const
{
    const std::optional<Row> found = rowAt(row);
    return found ? std::optional(found->section) : std::nullopt;
}

std::optional<qsizetype> QueueListModel::position(int row) const
{
    const std::optional<Row> found = rowAt(row);
    if (!found) {
        return std::nullopt;
    }
    return found->position;
}

int QueueListModel::firstUpcomingRow() const
{
    return m_upcoming.isEmpty() ? -1 : (m_current ? 1 : 0);
}

void QueueListModel::tap(int row)
{
    const std::optional<Track> song = track(row);
    if (!song || section(row) == Section::nowPlaying) {
        return;
    }
    const QList<QUuid> upcoming = m_queue.upcomingIDs();
    if (const qsizetype first = upcoming.indexOf(song->id); first >= 0) {
        m_queue.playNowByID(upcoming, first);
        return;
    }
    m_queue.playNow({ *song }, 0);
}

void QueueListModel::moveUpcoming(QList<qsizetype> sources, qsizetype destination)
{
    const qsizetype count = m_upcoming.size();
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    sources.removeIf([count](qsizetype s) { return s < 0 || s >= count; });
    destination = std::clamp<qsizetype>(destination, 0, count);
    // One move per song, in ascending order. A song before the destination
    // has shifted up by one for each earlier song taken from before it; the
    // songs after it land one after another from the destination on.
    qsizetype movedFromBefore = 0;
    qsizetype movedFromAfter = 0;
    for (const qsizetype source : std::as_const(sources)) {
        if (source < destination) {
            m_queue.move(source - movedFromBefore++, destination - 1);
        } else {
            m_queue.move(source, destination + movedFromAfter++);
        }
    }
}

void QueueListModel::removeUpcoming(QList<qsizetype> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const qsizetype position : std::as_const(positions)) {
        m_queue.remove(position);
    }
}

void QueueListModel::setThumbnail(const QUuid& id, const QImage& image)
{
    if (image.isNull()) {
        if (m_thumbnails.remove(id) == 0) {
            return; // a missing image that stays missing changes no row
        }
    } else {
        m_thumbnails.insert(id, image);
    }
    // One notice however many loads end in this pass.
    noticeChangedRows({ ThumbnailRole });
}

void QueueListModel::noticeChangedRows(QList<int> roles)
{
    // No roles stands for all of them, and wins over any list of some.
    if (!m_rowNoticePending) {
        m_changedRoles = std::move(roles);
    } else if (roles.isEmpty()) {
        m_changedRoles.clear();
    } else if (!m_changedRoles.isEmpty()) {
        for (const int role : std::as_const(roles)) {
            if (!m_changedRoles.contains(role)) {
                m_changedRoles.push_back(role);
            }
        }
    }
    if (std::exchange(m_rowNoticePending, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rowNoticePending = false;
            if (const int rows = rowCount(); rows > 0) {
                Q_EMIT dataChanged(index(0), index(rows - 1), std::exchange(m_changedRoles, {}));
            }
        },
        Qt::QueuedConnection);
}

} // namespace kivo
