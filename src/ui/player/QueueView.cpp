#include "ui/player/QueueView.h"

#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonListAccessible.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/eon/Symbols.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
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
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Between the window's headlines and its titles: the panel is narrow.
constexpr int headerTextSize = 16;
// A song row, and the band above a section's first song with its title.
constexpr int songRowHeight = 48;
constexpr int sectionTitleHeight = 24;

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

// The panel's list. Its rows stand where the queue's three counts put them
// (a song row's height, and a section's title band above its first song),
// so a song change, a move or a deletion in a queue of 200,000 songs lays
// out nothing: the list view's own layout would measure every row again at
// each of them. Tells the panel when the rows it shows may have changed, and
// draws where a dragged song would land.
class QueueRowsView : public QListView {
public:
    QueueRowsView(
        const QueueListModel& rows, std::function<void()> shownRowsMayChange, QWidget* parent)
        : QListView(parent)
        , m_rows(rows)
        , m_shownRowsMayChange(std::move(shownRowsMayChange))
    {
    }

    void setDropLine(std::optional<int> y)
    {
        if (y != m_dropLine) {
            m_dropLine = y;
            viewport()->update();
        }
    }
    std::optional<int> dropLine() const { return m_dropLine; }
    // Told of rows about to go while the current row is still among them.
    std::function<void(int first, int last)> rowsLeaving;

    void setModel(QAbstractItemModel* model) override
    {
        QListView::setModel(model);
        // Rows gone leave no layout to redo, only the scroll range and the picture.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { contentChanged(); });
    }

    QRect visualRect(const QModelIndex& index) const override
    {
        if (!showsRow(index)) {
            return {};
        }
        return { 0, rowTop(index.row()) - verticalOffset(), viewport()->width(),
            rowHeight(index.row()) };
    }
    QModelIndex indexAt(const QPoint& point) const override
    {
        if (model() != &m_rows || point.x() < 0 || point.x() >= viewport()->width()) {
            return {};
        }
        const int row = rowAtY(point.y() + verticalOffset());
        return row >= 0 ? m_rows.index(row) : QModelIndex();
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        if (!showsRow(index)) {
            return;
        }
        const QRect rect = visualRect(index);
        const QRect area = viewport()->rect();
        int by = 0;
        switch (hint) {
        case EnsureVisible:
            by = rect.top() < 0 ? rect.top()
                                : std::max(0, std::min(rect.bottom() - area.bottom(), rect.top()));
            break;
        case PositionAtTop:
            by = rect.top();
            break;
        case PositionAtBottom:
            by = rect.bottom() - area.bottom();
            break;
        case PositionAtCenter:
            by = rect.center().y() - area.center().y();
            break;
        }
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // The focus lands on a song (the first, when the keys were on none),
        // and a screen reader hears that song after the list.
        if (!currentIndex().isValid() && model()->rowCount() > 0) {
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        QListView::focusInEvent(event);
        eonAnnounceCurrentRowSoon(*this);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
        const QRect area = event->rect();
        const int first = rowAtY(std::max(area.top(), 0) + verticalOffset());
        if (first >= 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
            const QModelIndex hovered = viewport()->underMouse() ? indexAt(cursor) : QModelIndex();
            for (int row = first; row < rows; ++row) {
                const QModelIndex index = m_rows.index(row);
                option.rect = visualRect(index);
                if (option.rect.top() > area.bottom()) {
                    break;
                }
                option.state
                    &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
                if (selectionModel()->isSelected(index)) {
                    option.state |= QStyle::State_Selected;
                }
                if (index == currentIndex() && hasFocus()) {
                    option.state |= QStyle::State_HasFocus;
                }
                if (index == hovered) {
                    option.state |= QStyle::State_MouseOver;
                }
                itemDelegateForIndex(index)->paint(&painter, option, index);
            }
        }
        if (!m_dropLine) {
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = 3;
        const QPointF start(20 + radius, *m_dropLine);
        const QPointF end(viewport()->width() - 20, *m_dropLine);
        painter.setPen(QPen(eonAccent(), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(start, end);
        painter.setBrush(eonSurface());
        painter.drawEllipse(start - QPointF(radius, 0), radius, radius);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override
    {
        const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
        const QModelIndex current = currentIndex();
        if (rows == 0) {
            return {};
        }
        if (!current.isValid()) {
            return m_rows.index(0);
        }
        const int row = current.row();
        const int page = viewport()->height();
        int to = row;
        switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = rows - 1;
            break;
        case MovePageUp:
            to = std::max(rowAtY(std::max(rowTop(row) - page, 0)), 0);
            break;
        case MovePageDown: {
            const int below = rowAtY(rowTop(row) + page);
            to = below >= 0 ? below : rows - 1;
            break;
        }
        case MoveLeft:
        case MoveRight:
            break; // one column: nothing beside a row
        }
        return m_rows.index(std::clamp(to, 0, rows - 1));
    }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return verticalScrollBar()->value(); }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override
    {
        const QRect area = rect.normalized();
        const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
        int first = rowAtY(std::max(area.top(), 0) + verticalOffset());
        int last = rowAtY(area.bottom() + verticalOffset());
        if (first < 0 || rows == 0) {
            selectionModel()->select(QItemSelection(), command);
            return;
        }
        last = last < 0 ? rows - 1 : last;
        selectionModel()->select(QItemSelection(m_rows.index(first), m_rows.index(last)), command);
    }
    QRegion visualRegionForSelection(const QItemSelection& selection) const override
    {
        QRegion region;
        for (const QItemSelectionRange& range : selection) {
            const QRect top = visualRect(m_rows.index(range.top()));
            const QRect bottom = visualRect(m_rows.index(range.bottom()));
            region += (top | bottom) & viewport()->rect();
        }
        return region;
    }

    // The list view's own layout, and its passes after rows come or go, are
    // what this view replaces: nothing to measure, the scroll range to set.
    void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        QAbstractItemView::rowsInserted(parent, start, end);
        contentChanged();
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        if (rowsLeaving) {
            rowsLeaving(start, end);
        }
        // Moves the current row off the rows going, as the list view does.
        QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    }
    void updateGeometries() override
    {
        const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
        const int height = rows > 0 ? rowTop(rows - 1) + rowHeight(rows - 1) : 0;
        verticalScrollBar()->setSingleStep(songRowHeight);
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        horizontalScrollBar()->setRange(0, 0);
        QAbstractItemView::updateGeometries();
        m_shownRowsMayChange();
    }
    void scrollContentsBy(int dx, int dy) override
    {
        viewport()->scroll(dx, dy);
        m_shownRowsMayChange();
    }

    // Qt's list tells a screen reader of rows by its own layout's count:
    // here a row's place in the list is its number.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        if (QAccessible::isActive() && current.isValid() && hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(current.row());
            QAccessible::updateAccessibility(&focus);
        }
        QAbstractItemView::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        if (QAccessible::isActive()) {
            for (const auto& [range, event] : { std::pair(selected, QAccessible::SelectionAdd),
                     std::pair(deselected, QAccessible::SelectionRemove) }) {
                if (const QModelIndex first = range.indexes().value(0); first.isValid()) {
                    QAccessibleEvent changed(this, event);
                    changed.setChild(first.row());
                    QAccessible::updateAccessibility(&changed);
                }
            }
        }
        QAbstractItemView::selectionChanged(selected, deselected);
    }

private:
    bool showsRow(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == &m_rows && model() == &m_rows;
    }
    // Where a row starts in the whole list: a section's first row starts
    // with its title band.
    int rowTop(int row) const
    {
        int titles = 0;
        for (const Section section : { Section::nowPlaying, Section::upcoming, Section::history }) {
            titles += m_rows.rowsIn(section) > 0 && m_rows.firstRowOf(section) < row ? 1 : 0;
        }
        return row * songRowHeight + titles * sectionTitleHeight;
    }
    int rowHeight(int row) const
    {
        return songRowHeight + (m_rows.startsSection(row) ? sectionTitleHeight : 0);
    }
    // The row at a height of the whole list, its title band included; -1
    // past the last.
    int rowAtY(int y) const
    {
        if (y < 0) {
            return -1;
        }
        int top = 0;
        for (const Section section : { Section::nowPlaying, Section::upcoming, Section::history }) {
            const int rows = m_rows.rowsIn(section);
            if (rows == 0) {
                continue;
            }
            const int height = sectionTitleHeight + rows * songRowHeight;
            if (y < top + height) {
                return m_rows.firstRowOf(section)
                    + std::max(0, y - top - sectionTitleHeight) / songRowHeight;
            }
            top += height;
        }
        return -1;
    }
    void contentChanged()
    {
        updateGeometries();
        viewport()->update();
    }

    const QueueListModel& m_rows;
    std::function<void()> m_shownRowsMayChange;
    std::optional<int> m_dropLine;
};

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
        const std::optional<Track> song = m_model->track(row);
        m_songLeaving = song ? song->id : QUuid();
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
