/*
 * Keeps the shared now-playing ticker subscribed only while the table is visible, motion is not
 * reduced and a row in view reports IsPlayingRole. On each tick it repaints a narrow strip at the
 * title column's left edge for each playing row in view. update() must be called again whenever
 * what shows changes, since it alone takes or drops the subscription.
 */
#include "ui/songtable/TrackTableTicking.h"

#include "ui/songtable/NowPlayingIndicator.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"

namespace kivo {

// Parented to the table, so Qt deletes it with the table. A reduce-motion change repaints the
// whole viewport, because every row's bars switch between moving and still.
TrackTableTicking::TrackTableTicking(TrackListTableView& table)
    : QObject(&table)
    , m_table(table)
{
    NowPlayingTicker& ticker = NowPlayingTicker::shared();
    connect(&ticker, &NowPlayingTicker::ticked, this, &TrackTableTicking::tick);
    connect(&ticker, &NowPlayingTicker::reduceMotionChanged, this, [this] {
        m_table.viewport()->update();
        update();
    });
}

TrackTableTicking::~TrackTableTicking()
{
    NowPlayingTicker::shared().unsubscribe(this);
}

// indexAt is invalid where no row sits, so the range falls back to row 0 and the model's last row.
// For example, two rows in a tall viewport give {0, 1}, and an empty model gives {0, -1}, which
// the loops treat as no rows.
std::pair<int, int> TrackTableTicking::visibleRows() const
{
    const QModelIndex first = m_table.indexAt(QPoint(0, 0));
    const QModelIndex last = m_table.indexAt(QPoint(0, m_table.viewport()->height() - 1));
    return { first.isValid() ? first.row() : 0,
        last.isValid() ? last.row() : m_table.trackModel()->rowCount() - 1 };
}

void TrackTableTicking::update()
{
    TrackTableModel* model = m_table.trackModel();
    bool wanted = false;
    if (m_table.isVisible() && !NowPlayingTicker::shared().reduceMotion()
        && model->rowCount() > 0) {
        const auto [from, to] = visibleRows();
        for (int row = from; row <= to && !wanted; ++row) {
            wanted = model->index(row, 0).data(TrackTableModel::IsPlayingRole).toBool();
        }
    }
    // Subscribe and unsubscribe run only when the wanted state flips, so each subscription is
    // paired with one release.
    if (wanted != m_ticking) {
        m_ticking = wanted;
        if (wanted) {
            NowPlayingTicker::shared().subscribe(this);
        } else {
            NowPlayingTicker::shared().unsubscribe(this);
        }
    }
}

void TrackTableTicking::tick()
{
    if (!m_ticking) {
        return;
    }
    // Only the bars move: repaint the indicator slot of each playing row.
    const TrackTableColumnLayout& columns = m_table.layoutState().columns();
    const QList<QRectF> frames = TrackTableGeometry::columnFrames(columns, 1);
    double titleLeft = -1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].id == TrackTableColumnID::title) {
            titleLeft = frames[i].left();
        }
    }
    if (titleLeft < 0) {
        return;
    }
    TrackTableModel* model = m_table.trackModel();
    const int offset = m_table.headerView()->offset();
    const auto [from, to] = visibleRows();
    for (int row = from; row <= to; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(TrackTableModel::IsPlayingRole).toBool()) {
            const QRect rect = m_table.visualRect(index);
            // The strip is the indicator's width plus 2 pixels on each side. For example,
            // titleLeft 300 with offset 100 starts it at x 198.
            m_table.viewport()->update(QRect(int(titleLeft - offset) - 2, rect.top(),
                int(NowPlayingIndicator::width) + 4, rect.height()));
        }
    }
}

} // namespace kivo
