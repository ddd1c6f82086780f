/*
 * Shows the library's songs, under a given title and filter, in a track list with an import error
 * line and an add-songs button in its header. A view model holds the tracks, the title, the empty
 * state, the import error and the drop state. The widget copies these in at construction and again
 * on each change signal. Files picked in the chooser and files dropped on the view both go to
 * importAudioURLs, and the result is started detached. A chooser passed in is used as it is; with
 * none, the view owns a dialog chooser.
 */
#include "ui/library/SongsView.h"

#include "model/StartDetached.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/library/DropOverlay.h"
#include "ui/library/DropTarget.h"
#include "ui/library/ImportFileChooser.h"
#include "ui/library/LibraryViewStyle.h"
#include "ui/songtable/TrackListView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The header's "folder.badge.plus" button on its faint rounded fill.
class AddSongsButton : public EonSymbolButton {
public:
    // Sized to the shared header action size. The focus ring uses the same corner radius as the
    // fill painted below.
    explicit AddSongsButton(QWidget* parent)
        : EonSymbolButton(u"folder.badge.plus"_s, 14, eonTextPrimary(), parent)
    {
        setObjectName(u"songsAddSongs"_s);
        setAccessibleName(u"Add songs"_s);
        setFixedSize(eon::headerActionSize, eon::headerActionSize);
        setFocusRingRadius(eon::plateCornerRadius);
    }

protected:
    // Paints a rounded plate of white at 7% opacity behind the symbol, using the button's full
    // bounds.
    void paintBackground(QPainter& painter, const QRectF& bounds) override
    {
        QPainterPath shape;
        shape.addRoundedRect(bounds, eon::plateCornerRadius, eon::plateCornerRadius);
        painter.fillPath(shape, eonWithOpacity(Qt::white, 0.07));
    }
};

} // namespace

SongsView::SongsView(TrackListDependencies dependencies, QString title,
    SongsViewModel::Filter filter, ImportFileChooser* chooser, QWidget* parent)
    : QWidget(parent)
    , m_model(new SongsViewModel(dependencies.library, std::move(title), std::move(filter), this))
    , m_trackList(new TrackListView(dependencies, this))
    , m_ownChooser(chooser ? nullptr : std::make_unique<DialogImportFileChooser>())
    , m_chooser(chooser ? chooser : m_ownChooser.get())
{
    setObjectName(u"songsView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_trackList);

    m_error = library::errorLabel(12, 0.86, false, this);
    m_error->setObjectName(u"songsImportError"_s);
    m_error->setMaximumWidth(360);
    m_addSongs = new AddSongsButton(this);
    library::followImportRefusal(*m_addSongs, dependencies.library, u"Add songs"_s);
    m_trackList->setTitle(m_model->title());
    // The library-empty text is given to the model, and the track list then takes the model's
    // empty state, not this value directly. Later changes arrive through emptyStateChanged.
    m_model->setEmptyLibraryState(emptyState());
    m_trackList->setEmptyState(m_model->emptyState());
    m_trackList->setHeaderActions({ m_error, m_addSongs });
    m_trackList->setTracks(m_model->tracks());
    // The QPointer makes a callback that runs after the model is gone do nothing.
    m_trackList->setOnTracksChanged([model = QPointer(m_model)] {
        if (model) {
            model->reload();
        }
    });
    m_overlay = new DropOverlay(this);

    // With the track list as the context object, the connection is dropped if the track list is
    // destroyed first.
    connect(m_model, &SongsViewModel::tracksChanged, m_trackList,
        [this](const QList<Track>& tracks) { m_trackList->setTracks(tracks); });
    connect(m_model, &SongsViewModel::emptyStateChanged, m_trackList,
        [this](const TrackListEmptyState& empty) { m_trackList->setEmptyState(empty); });
    connect(m_model, &SongsViewModel::importErrorChanged, this,
        [this](const std::optional<QString>& error) { library::showErrorLine(*m_error, error); });
    // The overlay is shown or hidden first and then placed, so it covers the view at its current
    // size.
    connect(m_model, &SongsViewModel::dropTargetedChanged, this, [this](bool targeted) {
        m_overlay->setVisible(targeted);
        m_overlay->place();
    });
    connect(m_addSongs, &QAbstractButton::clicked, this, &SongsView::chooseFiles);
    // Drag enter and leave set the model's targeted flag, which drives the overlay. Dropped URLs
    // take the same import path as the chooser.
    new DropTarget(
        *this, [this](bool targeted) { m_model->setDropTargeted(targeted); },
        [this](QList<QUrl> urls) { startDetached(m_model->importAudioURLs(std::move(urls))); });
}

SongsView::~SongsView() = default;

TrackListEmptyState SongsView::emptyState()
{
    return { u"music.note"_s, u"No songs in library"_s, u"Import songs to get started"_s };
}

// A null chooser switches back to the owned dialog chooser, building it on first need. Only a raw
// pointer to an outside chooser is kept.
void SongsView::setChooser(ImportFileChooser* chooser)
{
    if (!chooser && !m_ownChooser) {
        m_ownChooser = std::make_unique<DialogImportFileChooser>();
    }
    m_chooser = chooser ? chooser : m_ownChooser.get();
}

void SongsView::chooseFiles()
{
    m_chooser->chooseAudioFiles(this, [self = QPointer(this)](QList<QUrl> urls) {
        // The QPointer covers a chooser that answers after the view is gone. An empty list, as
        // from a cancelled dialog, imports nothing.
        if (self && !urls.isEmpty()) {
            startDetached(self->m_model->importAudioURLs(std::move(urls)));
        }
    });
}

void SongsView::resizeEvent(QResizeEvent*)
{
    // Keeps the drop overlay matched to the view's size.
    m_overlay->place();
}

} // namespace kivo
