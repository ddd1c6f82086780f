#include "ui/player/QueueView.h"

#include "ui/player/QueueRowsView.h"

#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonListAccessible.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/eon/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Between the window's headlines and its titles: the panel is narrow.
constexpr int headerTextSize = 16;
constexpr int songRowHeight = QueueRowsView::songRowHeight;
constexpr int sectionTitleHeight = QueueRowsView::sectionTitleHeight;

using Section = QueueListModel::Section;

// Draws song rows, and a section's title above its first song.
class QueueRowDelegate : public QStyledItemDelegate {
public:
    QueueRowDelegate(const QueueListModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The list places rows by itself; this is for whoever else asks.
        return { 0, songRowHeight + (m_model.startsSection(index.row()) ? sectionTitleHeight : 0) };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect song = option.rect;
        if (const QVariant title = index.data(QueueListModel::SectionTitleRole); title.isValid()) {
            const QRect band(song.topLeft(), QSize(song.width(), sectionTitleHeight));
            song.setTop(band.bottom() + 1);
            QFont font = eonFont(eon::textCaption, QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            painter->setFont(font);
            painter->setPen(eonTextTertiary());
            painter->drawText(QRectF(band).adjusted(20, 4, -20, -4),
                Qt::AlignLeft | Qt::AlignBottom, title.toString());
        }
        const QRectF row = QRectF(song).adjusted(20, 0, -20, 0);
        const auto section = Section(index.data(QueueListModel::SectionRole).toInt());
        const bool current = index.data(QueueListModel::IsCurrentRole).toBool();
        if (section == Section::history) {
            painter->setOpacity(0.5);
        }
        // The highlight and the ring of the row the keys are on share one
        // shape: the ring runs along the highlight's edge, clear of the
        // panel's border.
        const QRectF mark = QRectF(song).adjusted(eon::spaceS, 0, -eon::spaceS, 0);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QPainterPath highlight;
            highlight.addRoundedRect(mark, eon::compactCornerRadius, eon::compactCornerRadius);
            painter->fillPath(highlight,
                (option.state & QStyle::State_Selected) ? eonAccentWash()
                                                        : eonWithOpacity(eonSurfaceRaised(), 0.6));
        }
        // The only ring while the keys are on the list: the list draws none of its own.
        if ((option.state & QStyle::State_HasFocus) && option.widget
            && EonFocusRing::isShown(*option.widget)) {
            painter->save();
            painter->setOpacity(1);
            EonFocusRing::paint(*painter, mark, eon::compactCornerRadius);
            painter->restore();
        }
        const QRectF thumb(row.left(), row.center().y() - 18, 36, 36);
        QPainterPath clip;
        clip.addRoundedRect(thumb, eon::compactCornerRadius, eon::compactCornerRadius);
        const QImage image = index.data(QueueListModel::ThumbnailRole).value<QImage>();
        if (!image.isNull()) {
            painter->save();
            painter->setClipPath(clip);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF size = image.size().scaled(QSize(36, 36), Qt::KeepAspectRatioByExpanding);
            painter->drawImage(
                QRectF(thumb.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
            painter->restore();
        } else {
            painter->fillPath(clip, QColor::fromRgbF(1, 1, 1, 0.06f));
            if (current) {
                Symbols::paint(*painter, thumb, u"waveform"_s, eonAccent(),
                    Symbols::sizeForTextSize(eon::textCallout));
            } else {
                Symbols::paint(*painter, thumb, u"music.note"_s, eonTextTertiary(),
                    Symbols::sizeForTextSize(eon::textCaption));
            }
        }
        const QFont durationFont = eonMonoFont(eon::textFootnote, QFont::Medium);
        const QString duration = index.data(QueueListModel::DurationTextRole).toString();
        const double durationWidth = QFontMetricsF(durationFont).horizontalAdvance(duration);
        const QRectF text(thumb.right() + 12, row.top(),
            row.right() - thumb.right() - 24 - durationWidth, row.height());
        const QFont titleFont = eonFont(eon::textBody, current ? QFont::Bold : QFont::Medium);
        const QFont artistFont = eonFont(eon::textFootnote, QFont::Medium);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF artistMetrics(artistFont);
        const double blockHeight = titleMetrics.height() + 2 + artistMetrics.height();
        const double top = row.center().y() - blockHeight / 2;
        painter->setFont(titleFont);
        painter->setPen(current ? eonAccent() : eonTextPrimary());
        painter->drawText(QRectF(text.left(), top, text.width(), titleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setFont(artistFont);
        painter->setPen(eonTextSecondary());
        painter->drawText(QRectF(text.left(), top + titleMetrics.height() + 2, text.width(),
                              artistMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            artistMetrics.elidedText(
                index.data(QueueListModel::ArtistRole).toString(), Qt::ElideRight, text.width()));
        painter->setFont(durationFont);
        painter->setPen(eonTextTertiary());
        painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, duration);
        painter->restore();
    }

private:
    const QueueListModel& m_model;
};

} // namespace

QueueView::QueueView(QueueEngine& queue, ArtworkCache& artwork, QWidget* parent)
    : QWidget(parent)
    , m_artwork(artwork)
    , m_model(new QueueListModel(queue, this))
{
    setObjectName(u"player.queue"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The Clear button's padding makes up the right margin's last 10 points.
    header->setContentsMargins(20, 10, 10, 10);
    header->addWidget(
        eonPlainLabel(u"Queue"_s, eonFont(headerTextSize, QFont::Bold), eonTextPrimary(), this));
    header->addStretch(1);
    auto* clear = new QPushButton(u"Clear"_s, this);
    clear->setObjectName(u"player.queue.clear"_s);
    clear->setFlat(true);
    // Tab reaches it; a click leaves the focus where it was.
    clear->setFocusPolicy(Qt::TabFocus);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFont(eonFont(eon::textFootnote, QFont::DemiBold));
    // The padding keeps the focus ring, drawn round the button, clear of its letters.
    clear->setStyleSheet(
        u"QPushButton { border: none; padding: 4px 10px; color: %1; background: transparent; }"_s
            .arg(eonTextTertiary().name(QColor::HexArgb)));
    connect(clear, &QPushButton::clicked, m_model, &QueueListModel::clearUpcoming);
    m_clear = clear;
    header->addWidget(clear);
    column->addLayout(header);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, eonHairline());
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    // A plain holder, not a stacked widget: a screen reader entering the rows
    // would otherwise hear an unnamed "layered pane" first.
    auto* pages = new QWidget(this);
    m_stack = new QStackedLayout(pages);
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto* empty = new QWidget(pages);
    empty->setObjectName(u"player.queue.empty"_s);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(eon::spaceL);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(Symbols::pixmap(u"music.note.list"_s, eonTextTertiary(), 30, 36, 2));
    symbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(symbol);
    for (QLabel* label : { eonPlainLabel(u"Queue is empty"_s,
                               eonFont(eon::textBody, QFont::DemiBold), eonTextSecondary(), empty),
             eonPlainLabel(u"Play a song to start building your queue"_s,
                 eonFont(eon::textFootnote, QFont::Medium), eonTextTertiary(), empty) }) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch(1);
    m_stack->addWidget(empty);

    m_list = new QueueRowsView(
        *m_model, [this] { loadShownThumbnailsSoon(); }, pages);
    m_list->setObjectName(u"player.queue.list"_s);
    m_list->setAccessibleName(u"Queue"_s);
    m_list->setItemDelegate(new QueueRowDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_stack->addWidget(m_list);
    column->addWidget(pages, 1);

    connect(m_list, &QListView::clicked, this,
        [this](const QModelIndex& index) { m_model->tap(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = songAt(point);
        if (m_model->section(index.row()) != Section::upcoming || !m_model->position(index.row())) {
            return;
        }
        const qsizetype position = *m_model->position(index.row());
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(
            u"Remove"_s, this, [this, position] { m_model->removeUpcoming({ position }); });
        menu->popup(m_list->viewport()->mapToGlobal(point));
    });
    connect(m_model, &QueueListModel::tracksListed, this, &QueueView::loadShownThumbnailsSoon);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QueueView::updateContent);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QueueView::updateContent);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QueueView::updateContent);
    followSongIntoNowPlaying();
    updateContent();
    loadShownThumbnailsSoon();
}

QListView& QueueView::list() const
{
    return *m_list;
}

std::optional<int> QueueView::dropLineY() const
{
    return m_list->dropLine();
}

QWidget& QueueView::clearButton() const
{
    return *m_clear;
}

bool QueueView::showsEmptyState() const
{
    return m_stack->currentIndex() == 0;
}

void QueueView::updateContent()
{
    m_stack->setCurrentIndex(m_model->isEmpty() ? 0 : 1);
    m_clear->setVisible(m_model->hasUpcoming());
}

void QueueView::followSongIntoNowPlaying()
{
    // The keys stay on their song through every edit (rows keep their
    // identity as they move); a row taken away hands them to the row that
    // took its place, unless the song went to play: the next song leaves
    // UPCOMING before it becomes the one playing, and the keys go with it.
    m_list->rowsLeaving = [this](int first, int last) {
        const int row = m_list->currentIndex().row();
        if (row < first || row > last) {
            return;
        }
        m_songLeaving = songID(row);
        // Only for the rest of this change: a song deleted now and
        // played later does not pull the keys back.
        QMetaObject::invokeMethod(
            this, [this] { m_songLeaving = {}; }, Qt::QueuedConnection);
    };
    // The song may start before or after its row goes.
    const auto followIfPlaying = [this] {
        if (m_songLeaving.isNull() || m_model->section(0) != Section::nowPlaying) {
            return;
        }
        if (const std::optional<Track> playing = m_model->track(0);
            playing && playing->id == m_songLeaving) {
            m_songLeaving = {};
            m_list->selectionModel()->setCurrentIndex(
                m_model->index(0), QItemSelectionModel::ClearAndSelect);
        }
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, followIfPlaying);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [followIfPlaying](const QModelIndex& first) {
            if (first.row() == 0) {
                followIfPlaying();
            }
        });
    // A screen reader hears the row the keys are on again only when another
    // song takes it (the playing row at a song change): rows that only
    // moved or were renumbered stay quiet.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { m_keysSong = songID(current.row()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& first, const QModelIndex& last) {
            const int row = m_list->currentIndex().row();
            if (row < first.row() || row > last.row()) {
                return;
            }
            if (const QUuid song = songID(row); song != m_keysSong) {
                m_keysSong = song;
                eonAnnounceCurrentRowSoon(*m_list);
            }
        });
}

QUuid QueueView::songID(int row) const
{
    const std::optional<Track> song = m_model->track(row);
    return song ? song->id : QUuid();
}

void QueueView::loadShownThumbnailsSoon()
{
    // Once per pass of the event loop: a layout and a scroll often come together.
    if (std::exchange(m_shownLoadPending, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_shownLoadPending = false;
            loadShownThumbnails();
        },
        Qt::QueuedConnection);
}

void QueueView::loadShownThumbnails()
{
    const int rows = m_model->rowCount();
    if (rows == 0 || m_list->isHidden()) {
        return;
    }
    const QRect area = m_list->viewport()->rect();
    const QModelIndex first = m_list->indexAt(area.topLeft());
    if (!first.isValid()) {
        return; // not laid out yet: the layout asks again
    }
    const QModelIndex last = m_list->indexAt(area.bottomLeft());
    const int from = std::max(first.row() - thumbnailMarginRows, 0);
    const int to
        = std::min((last.isValid() ? last.row() : rows - 1) + thumbnailMarginRows, rows - 1);
    for (int row = from; row <= to; ++row) {
        const std::optional<Track> track = m_model->track(row);
        if (!track || m_thumbnailLoads.contains(track->id)) {
            continue;
        }
        const quint64 generation = ++m_loadCount;
        m_thumbnailLoads.insert(track->id, generation);
        loadThumbnail(track->id, generation, *track);
    }
}

QCoro::Task<> QueueView::loadThumbnail(QUuid id, quint64 generation, Track track)
{
    const QPointer<QueueView> self(this);
    ArtworkCache& artwork = m_artwork;
    const std::optional<QByteArray> bytes = co_await artwork.retrieveArtwork(track);
    if (!self || m_thumbnailLoads.value(id) != generation) {
        co_return;
    }
    QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    if (!image.isNull()) {
        // Rows draw 36-point squares: keep a small copy, not the full artwork.
        image = image.scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    m_model->setThumbnail(id, image);
}

void QueueView::removeSelected()
{
    QList<qsizetype> positions;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) {
        if (m_model->section(index.row()) == Section::upcoming && m_model->position(index.row())) {
            positions.append(*m_model->position(index.row()));
        }
    }
    if (positions.isEmpty()) {
        return;
    }
    const int row = m_list->currentIndex().row();
    m_model->removeUpcoming(positions);
    // The keys stay on the list: on the song that took the removed one's
    // place, or the one before it at the end.
    const int rows = m_model->rowCount();
    if (rows > 0) {
        const int first = m_model->firstUpcomingRow();
        int next = std::min(row, rows - 1);
        if (first < 0 || m_model->section(next) != Section::upcoming) {
            next = first >= 0 ? first + int(m_model->upcomingCount()) - 1 : std::max(row - 1, 0);
        }
        markRow(std::min(next, rows - 1));
    }
}

void QueueView::markRow(int row)
{
    const QModelIndex index = m_model->index(row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void QueueView::moveCurrent(int step)
{
    const int row = m_list->currentIndex().row();
    const std::optional<qsizetype> position = m_model->position(row);
    if (m_model->section(row) != Section::upcoming || !position) {
        return;
    }
    const qsizetype to = *position + step;
    if (to < 0 || to >= m_model->upcomingCount()) {
        return;
    }
    // The same move a drag makes: the destination counts the song itself.
    m_model->moveUpcoming({ *position }, step < 0 ? to : to + 1);
    markRow(m_model->upcomingRow(to));
    // The row the keys are on moved with its song, so the current row did
    // not change: a screen reader is told where the song went.
    eonAnnounceCurrentRowSoon(*m_list);
}

QModelIndex QueueView::songAt(const QPoint& point) const
{
    // The section title above a section's first song is not the song.
    const QModelIndex index = m_list->indexAt(point);
    if (index.isValid() && m_model->startsSection(index.row())
        && point.y() < m_list->visualRect(index).top() + sectionTitleHeight) {
        return {};
    }
    return index;
}

std::optional<QueueView::Drop> QueueView::dropAt(const QPoint& point) const
{
    const QModelIndex target = m_list->indexAt(point);
    if (!target.isValid() || target.row() == m_dragRow
        || m_model->section(target.row()) != Section::upcoming
        || !m_model->position(target.row())) {
        return std::nullopt;
    }
    QRect rect = m_list->visualRect(target);
    if (m_model->startsSection(target.row())) {
        rect.setTop(rect.top() + sectionTitleHeight);
    }
    // The half of the row the point is in says before or after it.
    const bool after = point.y() > rect.center().y();
    return Drop { *m_model->position(target.row()) + (after ? 1 : 0),
        after ? rect.bottom() + 1 : rect.top() };
}

bool QueueView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & keys::anyModifier;
        const bool remove
            = modifiers == Qt::NoModifier && (key == Qt::Key_Delete || key == Qt::Key_Backspace);
        // Alt with Up or Down moves the song the keys are on, as list editors do.
        const bool move = modifiers == keys::option && (key == Qt::Key_Up || key == Qt::Key_Down);
        const bool play = modifiers == Qt::NoModifier
            && (key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid();
        if (event->type() == QEvent::ShortcutOverride) {
            if (remove || move || play) {
                event->accept();
                return true;
            }
        } else if (remove) {
            removeSelected();
            return true;
        } else if (move) {
            moveCurrent(key == Qt::Key_Up ? -1 : 1);
            return true;
        } else if (play) {
            // Return plays the row the keys are on, as a click does.
            m_model->tap(m_list->currentIndex().row());
            return true;
        }
    }
    if (watched == m_list->viewport()) {
        // A drag within UPCOMING moves one song; a line shows where it lands.
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = songAt(point);
            if (!index.isValid()) {
                return true; // a section's title: nothing to press
            }
            const int row = index.row();
            m_dragRow
                = m_model->section(row) == Section::upcoming && m_model->position(row) ? row : -1;
        } else if (event->type() == QEvent::MouseMove && m_dragRow >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const std::optional<Drop> drop = (mouse->buttons() & Qt::LeftButton)
                ? dropAt(mouse->position().toPoint())
                : std::nullopt;
            m_list->setDropLine(drop ? std::optional(drop->lineY) : std::nullopt);
            // The dragged song stays the selected one.
            return mouse->buttons() & Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const std::optional<Drop> drop = dropAt(mouse->position().toPoint());
            const int from = m_dragRow;
            m_dragRow = -1;
            m_list->setDropLine(std::nullopt);
            if (drop) {
                m_model->moveUpcoming({ *m_model->position(from) }, drop->destination);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QueueView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), eonSurface());
}

} // namespace kivo
