#pragma once

#include "engines/playback/QueueEngine.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>

namespace kivo {

// How one list of ids became another, as the few edits a view is told of:
// rows inserted, removed, moved or changed in place, each at a position of
// the list as the edits before it left it. Positions, not ids: a song may be
// listed twice. Common ends are found first, so a song change or a move at
// library size costs one comparing pass and no allocation per row.
struct QueueListEdit {
    enum Kind { insert, remove, move, change } kind;
    qsizetype at; // insert, remove, change: the first row; move: the row taken
    qsizetype count; // insert, remove, change; move: 1
    qsizetype to = 0; // move: where the row ends up
};
QList<QueueListEdit> queueListEdits(const QList<QUuid>& before, const QList<QUuid>& after);

// The queue panel's list: one row per position of the queue engine's lists,
// never per song id (a song may be listed twice). Rows are songs only, so a
// screen reader counts the songs; the first row of each section carries the
// section's title, which the panel draws above it. Every action goes through
// the queue engine; the list follows its signals with the rows that changed,
// never a reset, so the row the keys are on stays theirs through a song
// change.
class QueueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Section { nowPlaying, upcoming, history };
    enum Role {
        SectionTitleRole = Qt::UserRole + 1, // on a section's first row only
        SectionRole, // Section as int
        PositionRole, // index into the section's list
        IsCurrentRole,
        ArtistRole, // the artist, or "Unknown Artist"
        DurationTextRole,
        ThumbnailRole, // QImage, absent when none was loaded
    };

    explicit QueueListModel(QueueEngine& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isEmpty() const { return rowCount() == 0; }
    bool hasUpcoming() const { return !m_upcoming.isEmpty(); }
    qsizetype upcomingCount() const { return m_upcoming.size(); }
    // The rows of a section, and the row it starts at (where it would start
    // when it has none).
    int rowsIn(Section section) const;
    int firstRowOf(Section section) const;
    // The song of a row.
    std::optional<Track> track(int row) const;
    std::optional<Section> section(int row) const;
    // Whether the row opens its section (and shows its title): what the
    // panel's layout asks of every row, without the item data's checks.
    bool startsSection(int row) const;
    std::optional<qsizetype> position(int row) const;
    // The rows of UPCOMING start here; -1 when none.
    int firstUpcomingRow() const;
    // The row of an upcoming position.
    int upcomingRow(qsizetype position) const { return firstUpcomingRow() + int(position); }
    static QString sectionTitle(Section section);

    // Plays the row's song: from its first upcoming position when it is
    // upcoming, else alone. The NOW PLAYING row does nothing.
    void tap(int row);
    // Moves the upcoming songs at `sources` to stand together before
    // `destination` (counted before the move). The final order is computed
    // first and reached with single moves, so several rows land as chosen.
    void moveUpcoming(QList<qsizetype> sources, qsizetype destination);
    // Removes upcoming positions, highest first, so each one is the one chosen.
    void removeUpcoming(QList<qsizetype> positions);
    void clearUpcoming() { m_queue.clearUpcoming(); }

    // The panel's decoded artwork by song id; `image` null removes it.
    void setThumbnail(const QUuid& id, const QImage& image);
    const QHash<QUuid, QImage>& thumbnails() const { return m_thumbnails; }

Q_SIGNALS:
    // The songs listed changed; the panel loads artwork for new ids. Sent
    // once per pass of the event loop, however many changes came in it.
    void tracksListed();

private:
    struct Row {
        Section section = Section::nowPlaying;
        qsizetype position = 0;
    };
    // Brings the rows to the queue's lists, telling the view each edit.
    void follow();
    // Whether any row of the section changed.
    bool followList(Section section, const QList<QUuid>& now);
    QList<QUuid>& listOf(Section section);
    // Tells the view that every row may read differently, once per pass of
    // the event loop: a notice over a long queue costs the list view a pass
    // over every row.
    void noticeChangedRows(QList<int> roles);
    // Rows follow from the three lists, so a queue of 200,000 songs needs no
    // table of rows. The lists are the queue's own (shared, not copied), as
    // the view was last told of them: a row reads as it did until its edit
    // is announced, whatever the queue holds meanwhile.
    std::optional<Row> rowAt(int row) const;
    Track trackAt(const Row& row) const;

    QueueEngine& m_queue;
    std::optional<Track> m_current;
    QList<QUuid> m_upcoming;
    QList<QUuid> m_history;
    QHash<QUuid, QImage> m_thumbnails;
    bool m_rowNoticePending = false;
    QList<int> m_changedRoles;
    bool m_listingPending = false;
};

} // namespace kivo
