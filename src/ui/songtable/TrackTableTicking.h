#pragma once

#include <QObject>

namespace kivo {

class TrackListTableView;

// The song table's share of the now-playing bars: keeps the shared ticker
// running only while a visible row shows moving bars, and on each tick
// repaints just the bars of the playing rows in view. Owned by the table.
class TrackTableTicking : public QObject {
    Q_OBJECT
public:
    explicit TrackTableTicking(TrackListTableView& table);
    ~TrackTableTicking() override;

    // Looks again at what shows: after scrolling, a new list, a playback change.
    void update();

private:
    void tick();
    // The rows in view, first and last.
    std::pair<int, int> visibleRows() const;

    TrackListTableView& m_table;
    bool m_ticking = false;
};

} // namespace kivo
