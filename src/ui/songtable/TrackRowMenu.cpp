/*
 * Builds a song row's context menu by wrapping each of the table's row callbacks in a closure that
 * remembers the row and the song's id. The closure resolves the target row only when an item is
 * triggered, using the model's current order. The menu content also gets the selection count and
 * whether a removal is running.
 */
#include "ui/songtable/TrackRowMenu.h"

#include "ui/songtable/TrackContextMenuContent.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackTableModel.h"

namespace kivo {

QMenu* buildTrackRowMenu(TrackListTableView& table, int row)
{
    TrackTableModel* model = table.trackModel();
    const Track& track = model->track(row);
    const QUuid id = track.id;
    // forward takes a pointer to a callback member and reads that member from the table at trigger
    // time, so the callback set on the table at that moment is the one called.
    auto forward = [&table, model, row, id](
                       std::function<void(int)> TrackListTableCallbacks::*member) {
        return [&table, model, row, id, member] {
            const QList<QUuid>& ids = model->orderedIDs();
            // For example, if row 4 showed the song when the menu opened and a re-sort moved it to
            // row 9, row 4 no longer matches, so indexOf gives 9; a song no longer listed gives -1
            // and nothing is called.
            const int target = row < ids.size() && ids[row] == id ? row : int(ids.indexOf(id));
            const std::function<void(int)>& callback = table.callbacks().*member;
            if (target >= 0 && callback) {
                callback(target);
            }
        };
    };
    TrackContextMenuActions actions;
    actions.onPlay = forward(&TrackListTableCallbacks::onPlay);
    actions.onEdit = forward(&TrackListTableCallbacks::onEdit);
    actions.onToggleFavorite = forward(&TrackListTableCallbacks::onToggleFavorite);
    actions.onChooseArtwork = forward(&TrackListTableCallbacks::onChooseArtwork);
    actions.onRemoveArtwork = forward(&TrackListTableCallbacks::onRemoveArtwork);
    actions.onRevealInFileManager = forward(&TrackListTableCallbacks::onRevealInFileManager);
    actions.onRemoveFromPlayer = forward(&TrackListTableCallbacks::onRemoveFromPlayer);
    actions.onRequestPermanentDeletion
        = forward(&TrackListTableCallbacks::onRequestPermanentDeletion);
    const TrackListTableCallbacks& callbacks = table.callbacks();
    // Without a count callback the menu acts as if one song were selected.
    const qint64 count
        = callbacks.metadataSelectionCount ? callbacks.metadataSelectionCount(row) : 1;
    const bool removing = callbacks.isRemovalInFlight && callbacks.isRemovalInFlight(row);
    return TrackContextMenuContent::build(track, count, removing, std::move(actions), &table);
}

} // namespace kivo
