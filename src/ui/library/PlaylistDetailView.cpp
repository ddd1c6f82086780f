/*
 * Shows one playlist's songs in a track list, with header buttons to add songs from the library,
 * import files and play the playlist. A view model holds the playlist, its tracks, the import
 * error and the drop state. The constructor fills the widgets from the model's current state, then
 * connects the model's change signals to the widgets and the buttons to the model's actions. Files
 * picked in the chooser and files dropped on the view both go to the model's importAndAddSongs,
 * and the result is started detached. The add-songs sheet is built only when the model's add-songs
 * state reports open.
 */
#include "ui/library/PlaylistDetailView.h"

#include "model/StartDetached.h"
#include "ui/eon/EonIconButton.h"
#include "ui/library/AddSongsSheet.h"
#include "ui/library/AddSongsSheetModel.h"
#include "ui/library/DropOverlay.h"
#include "ui/library/DropTarget.h"
#include "ui/library/ImportFileChooser.h"
#include "ui/library/LibraryViewStyle.h"
#include "ui/songtable/TrackListView.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Builds a 30-point header icon button. The object name lets it be looked up by name, and `tip` is
// passed both to the constructor and as the tooltip.
EonIconButton* headerButton(
    const QString& symbol, bool active, const QString& tip, const QString& name, QWidget* parent)
{
    // Heard by what it does, not by its symbol's name.
    auto* button = new EonIconButton(symbol, 30, active, tip, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

} // namespace

// A chooser passed in is used as it is; with none, the view owns a dialog chooser. m_chooser reads
// m_ownChooser.get(), so the owned chooser has to exist before m_chooser is set.
PlaylistDetailView::PlaylistDetailView(TrackListDependencies dependencies,
    PlaylistEngine& playlists, Playlist playlist, ImportFileChooser* chooser, QWidget* parent)
    : QWidget(parent)
    , m_model(
          new PlaylistDetailViewModel(dependencies.library, playlists, std::move(playlist), this))
    , m_trackList(new TrackListView(dependencies, this))
    , m_ownChooser(chooser ? nullptr : std::make_unique<DialogImportFileChooser>())
    , m_chooser(chooser ? chooser : m_ownChooser.get())
{
    setObjectName(u"playlistDetailView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_trackList);

    m_error = library::errorLabel(12, 0.86, false, this);
    m_error->setObjectName(u"playlistImportError"_s);
    m_error->setMaximumWidth(300);
    m_addSongs = headerButton(
        u"music.note.list"_s, false, u"Add songs from library"_s, u"playlistAddSongs"_s, this);
    m_import = headerButton(
        u"square.and.arrow.down"_s, false, u"Import songs"_s, u"playlistImport"_s, this);
    library::followImportRefusal(*m_import, dependencies.library, u"Import songs"_s);
    m_play = headerButton(u"play.fill"_s, true, u"Play playlist"_s, u"playlistPlay"_s, this);
    // The widgets are filled from the model before any signal is connected, so the view is correct
    // from the start without waiting for a change.
    m_trackList->setTitle(m_model->playlist().name);
    m_trackList->setEmptyState(emptyState());
    m_trackList->setHeaderActions({ m_error, m_addSongs, m_import, m_play });
    m_trackList->setTracks(m_model->tracks());
    m_play->setEnabled(m_model->canPlay());
    // The callback holds the model through a QPointer, so a call that arrives after the model is
    // destroyed does nothing.
    m_trackList->setOnTracksChanged([model = QPointer(m_model)] {
        if (model) {
            model->reload();
        }
    });
    // The overlay is created after the track list, and Qt stacks later siblings above earlier
    // ones, so it covers the list when shown.
    m_overlay = new DropOverlay(this);

    connect(
        m_model, &PlaylistDetailViewModel::tracksChanged, this, [this](const QList<Track>& tracks) {
            m_trackList->setTracks(tracks);
            // canPlay is read again on every track change, so the play button follows the list's
            // contents.
            m_play->setEnabled(m_model->canPlay());
        });
    connect(m_model, &PlaylistDetailViewModel::playlistChanged, this,
        [this](const Playlist& shown) { m_trackList->setTitle(shown.name); });
    connect(m_model, &PlaylistDetailViewModel::importErrorChanged, this,
        [this](const std::optional<QString>& error) { library::showErrorLine(*m_error, error); });
    connect(m_model, &PlaylistDetailViewModel::dropTargetedChanged, this, [this](bool targeted) {
        m_overlay->setVisible(targeted);
        // The overlay is placed after its visibility changes, so it matches the view's current
        // size when it appears.
        m_overlay->place();
    });
    // The sheet is only built when this signal reports open; a close is not handled here.
    connect(&m_model->addSongs(), &AddSongsSheetModel::openChanged, this,
        &PlaylistDetailView::showAddSongsSheet);
    connect(m_addSongs, &QAbstractButton::clicked, &m_model->addSongs(), &AddSongsSheetModel::open);
    connect(m_import, &QAbstractButton::clicked, this, &PlaylistDetailView::chooseFiles);
    connect(m_play, &QAbstractButton::clicked, m_model, &PlaylistDetailViewModel::play);
    // Drag enter and leave set the model's targeted flag, which shows or hides the overlay through
    // dropTargetedChanged. Dropped URLs go to the same import the chooser uses.
    new DropTarget(
        *this, [this](bool targeted) { m_model->setDropTargeted(targeted); },
        [this](QList<QUrl> urls) { startDetached(m_model->importAndAddSongs(std::move(urls))); });
}

PlaylistDetailView::~PlaylistDetailView() = default;

TrackListEmptyState PlaylistDetailView::emptyState()
{
    return { u"music.note.list"_s, u"This playlist is empty"_s,
        u"Add songs from your library to get started"_s };
}

void PlaylistDetailView::setPlaylist(const Playlist& playlist)
{
    m_model->setPlaylist(playlist);
}

AddSongsSheet* PlaylistDetailView::addSongsSheet() const
{
    return m_sheet;
}

// A null chooser switches back to the owned dialog chooser, building it on first need if the view
// started with an outside one. Only a raw pointer to an outside chooser is kept.
void PlaylistDetailView::setChooser(ImportFileChooser* chooser)
{
    if (!chooser && !m_ownChooser) {
        m_ownChooser = std::make_unique<DialogImportFileChooser>();
    }
    m_chooser = chooser ? chooser : m_ownChooser.get();
}

void PlaylistDetailView::chooseFiles()
{
    // The QPointer covers a chooser that answers after the view is gone. An empty list, such as a
    // cancelled dialog, imports nothing.
    m_chooser->chooseAudioFiles(this, [self = QPointer(this)](QList<QUrl> urls) {
        if (self && !urls.isEmpty()) {
            startDetached(self->m_model->importAndAddSongs(std::move(urls)));
        }
    });
}

void PlaylistDetailView::showAddSongsSheet(bool open)
{
    // A false `open` is ignored. While m_sheet is set, opening again does not build a second
    // sheet.
    if (open && !m_sheet) {
        m_sheet = new AddSongsSheet(m_model->addSongs(), this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet->present();
    }
}

void PlaylistDetailView::resizeEvent(QResizeEvent*)
{
    // The overlay is resized along with the view so it keeps covering it.
    m_overlay->place();
}

} // namespace kivo
