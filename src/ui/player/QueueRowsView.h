#pragma once

#include "ui/player/QueueListModel.h"

#include <QListView>
#include <functional>
#include <optional>

namespace kivo {

// The panel's list. Its rows stand where the queue's three counts put them
// (a song row's height, and a section's title band above its first song),
// so a song change, a move or a deletion in a queue of 200,000 songs lays
// out nothing: the list view's own layout would measure every row again at
// each of them. Tells the panel when the rows it shows may have changed, and
// draws where a dragged song would land.
class QueueRowsView : public QListView {
public:
    // A song row, and the band above a section's first song with its title.
    static constexpr int songRowHeight = 48;
    static constexpr int sectionTitleHeight = 24;

    QueueRowsView(
        const QueueListModel& rows, std::function<void()> shownRowsMayChange, QWidget* parent);

    void setDropLine(std::optional<int> y);
    std::optional<int> dropLine() const { return m_dropLine; }
    // Told of rows about to go while the current row is still among them.
    std::function<void(int first, int last)> rowsLeaving;

    void setModel(QAbstractItemModel* model) override;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

    void paintEvent(QPaintEvent* event) override;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    // The list view's own layout, and its passes after rows come or go, are
    // what this view replaces: nothing to measure, the scroll range to set.
    void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    // Qt's list tells a screen reader of rows by its own layout's count:
    // here a row's place in the list is its number.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(
        const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    bool showsRow(const QModelIndex& index) const;
    // Where a row starts in the whole list: a section's first row starts
    // with its title band.
    int rowTop(int row) const;
    int rowHeight(int row) const;
    // The row at a height of the whole list, its title band included; -1
    // past the last.
    int rowAtY(int y) const;
    void contentChanged();

    const QueueListModel& m_rows;
    std::function<void()> m_shownRowsMayChange;
    std::optional<int> m_dropLine;
};

} // namespace kivo
