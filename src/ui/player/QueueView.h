#pragma once

#include "engines/artwork/ArtworkCache.h"
#include "ui/player/QueueListModel.h"

#include <QHash>
#include <QWidget>

class QListView;
class QStackedLayout;

namespace kivo {

class EonSymbolButton;
class QueueRowsView;

// The queue panel: NOW PLAYING, UPCOMING and HISTORY with thumbnails. A click
// or Return plays a row; UPCOMING rows are dragged (or moved with Alt+Up and
// Alt+Down) to move and removed with Delete or their "Remove" action. Everything goes through the
// queue engine. Thumbnails load for the rows in view.
class QueueView : public QWidget {
    Q_OBJECT
public:
    QueueView(QueueEngine& queue, ArtworkCache& artwork, QWidget* parent = nullptr);

    QueueListModel& model() const { return *m_model; }
    QListView& list() const;
    QWidget& clearButton() const;
    // Where the line that shows a dragged song's landing place runs, while it shows.
    std::optional<int> dropLineY() const;
    bool showsEmptyState() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Artwork is asked for the rows shown and a few around them, never for a
    // whole library-sized queue at once; rows scrolled to ask then.
    static constexpr int thumbnailMarginRows = 12;
    void loadShownThumbnailsSoon();
    void loadShownThumbnails();
    QCoro::Task<> loadThumbnail(QUuid id, quint64 generation, Track track);
    void removeSelected();
    // Makes the row current and selected, as the arrow keys would.
    void markRow(int row);
    // Moves the current upcoming song one place up (-1) or down (1).
    void moveCurrent(int step);
    // The row under a point of the list, not counting a section's title.
    QModelIndex songAt(const QPoint& point) const;
    // Where a dragged song dropped at a point lands: the upcoming position it
    // goes before and the height of the line that shows it.
    struct Drop {
        qsizetype destination;
        int lineY;
    };
    std::optional<Drop> dropAt(const QPoint& point) const;
    void updateContent();
    // Keeps the keys, and what a screen reader hears, with the song they are on.
    void followSongIntoNowPlaying();
    QUuid songID(int row) const;

    ArtworkCache& m_artwork;
    QueueListModel* m_model;
    QueueRowsView* m_list;
    QStackedLayout* m_stack;
    QWidget* m_clear;
    // Newest load per song id: an older load finishing late is dropped.
    QHash<QUuid, quint64> m_thumbnailLoads;
    quint64 m_loadCount = 0;
    bool m_shownLoadPending = false;
    int m_dragRow = -1;
    // The song of the row the keys were on, while its row is being taken away.
    QUuid m_songLeaving;
    // The song of the row the keys are on, as last told.
    QUuid m_keysSong;
};

} // namespace kivo
