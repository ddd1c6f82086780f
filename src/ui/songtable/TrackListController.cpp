/*
 * Drives a song table: it feeds a TrackTableModel with songs, selection and the playing mark, and
 * turns clicks, keys and commands into selection changes and playback requests to the audio and
 * queue engines. Each selection change goes through storeSelection, which bumps
 * m_selectionRequest, pushes the ids to the model, updates command counts and emits
 * selectionChanged. The selected song and the inspector's visibility go through bound functions
 * when set, or through the controller's own fields otherwise. Lists at or above
 * m_backgroundThreshold play by id and gather select-all on a worker.
 */
#include "ui/songtable/TrackListController.h"

#include "engines/playback/AudioEngine.h"
#include "engines/playback/QueueEngine.h"
#include "model/RunOnWorker.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/songtable/TrackListSelectionCommands.h"
#include "ui/songtable/TrackTableModel.h"

#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

TrackListController::TrackListController(
    TrackListDependencies dependencies, QObject* parent, int backgroundThreshold)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_model(new TrackTableModel(this))
    , m_commandTarget(new TrackListSelectionCommandTarget(this))
    , m_editing(new TrackListEditing(*this))
    , m_actions(new TrackListSongActions(*this))
    , m_removal(new TrackListRemoval(*this))
    , m_backgroundThreshold(backgroundThreshold)
{
    // Select all, deselect all and edit selection arrive here as commands.
    connect(m_commandTarget, &TrackListSelectionCommandTarget::commandSent, this,
        &TrackListController::handleCommand);
    // Both a new song and a play/pause change redraw the model's playing mark.
    connect(&m_deps.audio, &AudioEngine::currentTrackChanged, this,
        &TrackListController::updateCurrentTrack);
    connect(&m_deps.audio, &AudioEngine::playbackStateChanged, this,
        &TrackListController::updateCurrentTrack);
    connect(m_editing, &TrackListEditing::editingTrackChanged, this,
        &TrackListController::editingTrackChanged);
    connect(m_editing, &TrackListEditing::editorErrorChanged, this,
        &TrackListController::editorErrorChanged);
    connect(
        m_removal, &TrackListRemoval::overlaysChanged, this, &TrackListController::overlaysChanged);
    connect(
        m_editing, &TrackListEditing::overlaysChanged, this, &TrackListController::overlaysChanged);
    connect(m_actions, &TrackListSongActions::alertChanged, this,
        &TrackListController::overlaysChanged);
    // Marks a song already playing when the screen opens.
    updateCurrentTrack();
}

// The collaborators keep what must outlive the screen (undo steps, a running
// removal or shared save) themselves.
TrackListController::~TrackListController() = default;

void TrackListController::setTitle(const QString& title)
{
    if (m_title != title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
}

void TrackListController::setTracks(QList<Track> tracks)
{
    // Read-only access: both lists are usually shared with the library's, and
    // a writable one would copy every song.
    bool sameIDs = tracks.size() == m_tracks.size();
    // Order counts: the same songs sorted differently are not the same ids, and the selection is
    // pruned.
    for (qsizetype i = 0; sameIDs && i < tracks.size(); ++i) {
        sameIDs = tracks.at(i).id == m_tracks.at(i).id;
    }
    m_tracks = std::move(tracks);
    m_model->setTracks(m_tracks);
    // Nothing selected and no anchor: nothing to prune (a new screen's first list).
    const bool nothingToPrune = m_selection.selectedIDs().isEmpty() && !m_selection.anchorID();
    if (!sameIDs && !nothingToPrune) {
        // Only what the selection holds is looked for: a set of every row
        // would cost a library-sized list tens of milliseconds on each change
        // while one song is selected.
        const QSet<QUuid> held = m_selection.heldIDs();
        QSet<QUuid> visible;
        for (const Track& track : std::as_const(m_tracks)) {
            if (held.contains(track.id)) {
                visible.insert(track.id);
                // Stops once every held id is found; one selected song may end the walk at its own
                // row.
                if (visible.size() == held.size()) {
                    break;
                }
            }
        }
        TrackSelectionState pruned = m_selection;
        pruned.retainVisible(visible);
        // Not a newer selection: a select-all being gathered goes on, over
        // the new list.
        const quint64 pending = m_selectionRequest;
        // storeSelection bumps m_selectionRequest; putting the old value back keeps a select-all
        // that a worker is gathering from being dropped as stale.
        storeSelection(std::move(pruned));
        m_selectionRequest = pending;
    }
    // Runs even when the selection is untouched, since the song count may have changed.
    updateCommandCounts();
    Q_EMIT tracksChanged(m_tracks);
}

void TrackListController::setEmptyState(TrackListEmptyState emptyState)
{
    if (!(m_emptyState == emptyState)) {
        m_emptyState = std::move(emptyState);
        Q_EMIT emptyStateChanged(m_emptyState);
    }
}

void TrackListController::setOnTracksChanged(std::function<void()> onTracksChanged)
{
    m_onTracksChanged = std::move(onTracksChanged);
}

void TrackListController::setSelectedTrackBinding(
    std::function<std::optional<Track>()> get, std::function<void(std::optional<Track>)> set)
{
    // Empty functions make selectedTrack and setSelectedTrack fall back to m_ownSelectedTrack.
    m_getSelectedTrack = std::move(get);
    m_setSelectedTrack = std::move(set);
}

void TrackListController::setInspectorVisibleBinding(
    std::function<bool()> get, std::function<void(bool)> set)
{
    m_getInspectorVisible = std::move(get);
    m_setInspectorVisible = std::move(set);
}

const TrackSortOrder& TrackListController::sortOrder() const
{
    return m_model->sortOrder();
}

void TrackListController::setSortOrder(const TrackSortOrder& order)
{
    m_model->setSortOrder(order);
}

QList<Track> TrackListController::sortedTracks() const
{
    QList<Track> sorted;
    const int rows = m_model->rowCount();
    sorted.reserve(rows);
    // Rows come in the model's current sort order, one copied Track each.
    for (int row = 0; row < rows; ++row) {
        sorted.push_back(m_model->track(row));
    }
    return sorted;
}

QList<Track> TrackListController::selectedTracks() const
{
    QList<Track> selected;
    if (m_selection.selectedIDs().isEmpty()) {
        return selected;
    }
    QSet<QUuid> seen;
    const QList<QUuid>& ids = m_model->orderedIDs();
    // Walking the model's order gives the selection in shown order; with ids A, B, A and A
    // selected, A comes once.
    for (qsizetype row = 0; row < ids.size(); ++row) {
        // A song listed twice is one selected song.
        if (m_selection.isSelected(ids[row]) && !seen.contains(ids[row])) {
            seen.insert(ids[row]);
            selected.push_back(m_model->track(int(row)));
        }
    }
    return selected;
}

// MARK: selected song and inspector

std::optional<Track> TrackListController::selectedTrack() const
{
    return m_getSelectedTrack ? m_getSelectedTrack() : m_ownSelectedTrack;
}

void TrackListController::setSelectedTrack(std::optional<Track> track)
{
    if (m_setSelectedTrack) {
        m_setSelectedTrack(std::move(track));
    } else {
        m_ownSelectedTrack = std::move(track);
    }
}

void TrackListController::showInspector()
{
    if (m_setInspectorVisible) {
        // Every call is written to the settings: a key held down in the
        // table would write them at each press.
        if (!m_getInspectorVisible || !m_getInspectorVisible()) {
            m_setInspectorVisible(true);
        }
    } else {
        m_ownInspectorVisible = true;
    }
}

void TrackListController::storeSelection(TrackSelectionState selection)
{
    // Equality decides whether the model and listeners hear of it.
    const bool changed = !(selection == m_selection);
    storeSelection(std::move(selection), changed);
}

void TrackListController::storeSelection(TrackSelectionState selection, bool changed)
{
    // A select-all still being gathered gives way to this one.
    ++m_selectionRequest;
    // The lead may move while the selection stays.
    m_selection = std::move(selection);
    // An unchanged selection is still stored and still bumps the request counter, but the model
    // and listeners are not told.
    if (!changed) {
        return;
    }
    m_model->setSelectedIDs(m_selection.selectedIDs());
    updateCommandCounts();
    Q_EMIT selectionChanged();
}

void TrackListController::updateCommandCounts()
{
    // The command target gets the row and selection counts.
    m_commandTarget->update(int(m_tracks.size()), int(m_selection.selectedIDs().size()));
}

void TrackListController::updateCurrentTrack()
{
    const std::optional<Track> current = m_deps.audio.currentTrack();
    // A paused current song keeps its mark with playing false; no current song clears it.
    m_model->setCurrentTrack(current ? std::optional(current->id) : std::nullopt,
        m_deps.audio.playbackState() == PlaybackState::playing);
}

// MARK: clicks and commands

void TrackListController::select(const Track& track, Qt::KeyboardModifiers modifiers)
{
    // The design's Control and Option do not change a click.
    selectAt(-1, track, selectionModeFor(modifiers & ~keys::control));
}

int TrackListController::moveSelection(TrackListKeyMove move, bool extend, int pageRows)
{
    const int rows = m_model->rowCount();
    // An empty list returns -1 and leaves the selection alone.
    if (rows == 0) {
        return -1;
    }
    const int lead = leadRow();
    // A page size below 1 moves one row.
    const int step = std::max(pageRows, 1);
    // With no lead, forward moves start above the first row and backward ones below the last: down
    // gives row 0, up gives row rows - 1.
    const auto from = [lead, rows](bool forward) { return lead >= 0 ? lead : forward ? -1 : rows; };
    int target = 0;
    switch (move) {
    case TrackListKeyMove::up:
        target = from(false) - 1;
        break;
    case TrackListKeyMove::down:
        target = from(true) + 1;
        break;
    case TrackListKeyMove::pageUp:
        target = from(false) - step;
        break;
    case TrackListKeyMove::pageDown:
        target = from(true) + step;
        break;
    case TrackListKeyMove::home:
        target = 0;
        break;
    case TrackListKeyMove::end:
        target = rows - 1;
        break;
    }
    // Keeps the target in the list: page down by 20 from row 95 of 100 lands on 99.
    target = std::clamp(target, 0, rows - 1);
    selectAt(target, m_model->track(target),
        extend ? TrackSelectionMode::range : TrackSelectionMode::single);
    return target;
}

int TrackListController::leadRow() const
{
    return int(m_selection.leadRow(m_model->orderedIDs()));
}

void TrackListController::selectRow(int row)
{
    if (row >= 0 && row < m_model->rowCount()) {
        selectAt(row, m_model->track(row), TrackSelectionMode::single);
    }
}

void TrackListController::selectAt(int row, const Track& track, TrackSelectionMode mode)
{
    TrackSelectionState next = m_selection;
    // A known row selects by position; the -1 passed by select looks the song up by id.
    if (row >= 0) {
        next.select(row, m_model->orderedIDs(), mode);
    } else {
        next.select(track.id, m_model->orderedIDs(), mode);
    }
    storeSelection(std::move(next));
    // If the clicked song ends up selected it becomes the selected song and opens the inspector;
    // if it was toggled off, the last selected song in shown order takes its place, or none.
    if (m_selection.isSelected(track.id)) {
        setSelectedTrack(track);
        showInspector();
    } else {
        const QList<Track> selected = selectedTracks();
        setSelectedTrack(selected.isEmpty() ? std::nullopt : std::optional(selected.last()));
    }
}

void TrackListController::selectAndPlay(const Track& track)
{
    // The selection narrows to this song before it plays.
    selectOnly(track.id);
    play(track);
}

void TrackListController::play(const Track& track)
{
    setSelectedTrack(track);
    showInspector();
    const qsizetype index = m_model->orderedIDs().indexOf(track.id);
    // A song not in this list plays on its own.
    if (index < 0) {
        m_deps.queue.playNow({ track }, 0);
        return;
    }
    // Below the threshold the queue gets a copy of the songs as sorted, with the position to start
    // at.
    if (m_model->rowCount() < m_backgroundThreshold) {
        m_deps.queue.playNow(sortedTracks(), index);
        return;
    }
    // A long list goes by id, in the order shown now: a copy of its songs
    // would stall the window and hold a second library until it is freed.
    m_deps.queue.playNowByID(m_model->orderedIDs(), index);
}

void TrackListController::togglePlayback(const Track& track)
{
    const std::optional<Track> current = m_deps.audio.currentTrack();
    // Only the same song, playing now, pauses; a paused or different song goes to play.
    if (current && current->id == track.id
        && m_deps.audio.playbackState() == PlaybackState::playing) {
        m_deps.audio.pause();
        return;
    }
    play(track);
}

void TrackListController::selectAll()
{
    const QList<QUuid>& ids = m_model->orderedIDs();
    if (ids.isEmpty()) {
        return;
    }
    // Short lists are selected at once on the main thread.
    if (ids.size() < m_backgroundThreshold) {
        TrackSelectionState next = m_selection;
        next.selectAll(ids);
        const bool changed = !(next == m_selection);
        adoptSelectAll(std::move(next), changed);
        return;
    }
    // Gathering a large list's ids into a set would stall the window: a
    // worker does it from the rows as shown now. Any selection made
    // meanwhile is newer and wins; a list changed meanwhile is selected again.
    struct Selected {
        TrackSelectionState next;
        bool changed = false;
    };
    // Any storeSelection after this point bumps the counter, so the worker's result is dropped at
    // the check below.
    const quint64 request = m_selectionRequest;
    // The worker gets its own copies of the ids and of the selection as it stands now.
    continueOnMain(QtConcurrent::task([ids, current = m_selection] {
        auto selected = std::make_shared<Selected>(Selected { current, false });
        selected->next.selectAll(ids);
        selected->changed = !(selected->next == current);
        return selected;
    }).spawn(),
        this, [this, request, ids](std::shared_ptr<Selected> selected) {
            if (request != m_selectionRequest) {
                return;
            }
            // If the model no longer holds the same list data, select-all runs again over the new
            // list, possibly on a worker again.
            if (!m_model->orderedIDs().isSharedWith(ids)) {
                selectAll();
                return;
            }
            adoptSelectAll(std::move(selected->next), selected->changed);
        });
}

void TrackListController::adoptSelectAll(TrackSelectionState next, bool changed)
{
    storeSelection(std::move(next), changed);
    const std::optional<Track> selected = selectedTrack();
    // The selected song stays if it is in the selection; otherwise the first row becomes it.
    if (!selected || !m_selection.isSelected(selected->id)) {
        setSelectedTrack(m_model->track(0));
    }
    showInspector();
}

void TrackListController::deselectAll()
{
    // A default state holds no ids and no anchor.
    storeSelection(TrackSelectionState());
    setSelectedTrack(std::nullopt);
}

void TrackListController::editSelection()
{
    // Edits the first selected song in shown order.
    const QList<Track> selected = selectedTracks();
    if (!selected.isEmpty()) {
        edit(selected.first());
    }
}

void TrackListController::handleCommand(TrackListSelectionCommand command)
{
    switch (command) {
    case TrackListSelectionCommand::selectAll:
        selectAll();
        break;
    case TrackListSelectionCommand::deselectAll:
        deselectAll();
        break;
    case TrackListSelectionCommand::editSelection:
        editSelection();
        break;
    }
}

// MARK: for the collaborators

TrackListController::Wait TrackListController::beginWait() const
{
    const std::optional<Track> selected = selectedTrack();
    // The Wait records this screen and the id selected now, for stillShowing to compare later.
    return { const_cast<TrackListController*>(this),
        selected ? std::optional(selected->id) : std::nullopt };
}

bool TrackListController::stillShowing(const Wait& wait)
{
    // A screen that is gone no longer shows anything.
    if (!wait.screen) {
        return false;
    }
    const std::optional<Track> selected = wait.screen->selectedTrack();
    // True only when the same id is still selected; no song then and no song now also counts as a
    // match.
    return (selected ? std::optional(selected->id) : std::nullopt) == wait.selectedID;
}

void TrackListController::selectOnly(const QUuid& id)
{
    TrackSelectionState only;
    // A fresh state drops the anchor and every other selected id.
    only.select(id, m_model->orderedIDs(), TrackSelectionMode::single);
    storeSelection(std::move(only));
}

void TrackListController::deselect(const QUuid& id)
{
    TrackSelectionState next = m_selection;
    next.deselect(id);
    storeSelection(std::move(next));
}

void TrackListController::tracksWereChanged()
{
    // The callback is optional; without one nothing happens.
    if (m_onTracksChanged) {
        m_onTracksChanged();
    }
}

} // namespace kivo
