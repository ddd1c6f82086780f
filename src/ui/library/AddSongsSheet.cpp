/*
 * A modal dialog that lists library songs to tick and add. AddSongsSheetModel owns the ticks and
 * the open state. The sheet shows rows through an AddSongsSheetListModel and draws them with a
 * custom delegate. Clicks, Space, the Cancel and Add buttons and Escape are all forwarded to the
 * model. The model's changed signal refreshes the count label and the Add button, and
 * openChanged(false) closes the dialog. An event filter on the list handles Space and tells screen
 * readers about the current row and tick changes.
 */
#include "ui/library/AddSongsSheet.h"

#include "ui/editing/EditingStyle.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonSheetKeys.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/eon/Symbols.h"
#include "ui/library/AddSongsSheetListModel.h"
#include "ui/library/AddSongsSheetModel.h"
#include "ui/library/LibraryViewStyle.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// One song: tick, title over artist, duration.
class AddSongsRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const bool ticked = index.data(AddSongsSheetListModel::TickedRole).toBool();
        painter->save();
        if (ticked) {
            // A ticked row gets a faint raised wash over the whole row.
            painter->fillRect(option.rect, eonWithOpacity(eonSurfaceRaised(), 0.5));
        }
        const QRect content = option.rect.adjusted(18, 0, -18, 0);
        // The tick takes a 24-wide column at the left of the content, which is inset 18 on each
        // side.
        Symbols::paint(*painter, QRectF(content.left(), content.top(), 24, content.height()),
            ticked ? u"checkmark.circle.fill"_s : u"circle"_s,
            ticked ? eonAccent() : eonTextTertiary(),
            Symbols::sizeForTextSize(eon::textSubheadline));

        const QFont durationFont = eonMonoFont(eon::textCallout, QFont::Medium);
        const QString duration = index.data(AddSongsSheetListModel::DurationRole).toString();
        // The duration is measured first so the title and artist get the width left of it.
        const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
        painter->setFont(durationFont);
        painter->setPen(eonTextTertiary());
        painter->drawText(
            QRect(content.right() - durationWidth, content.top(), durationWidth, content.height()),
            Qt::AlignVCenter | Qt::AlignRight, duration);

        const QFont titleFont = eonFont(eon::textSubheadline, QFont::DemiBold);
        const QFont artistFont = eonFont(eon::textCallout, QFont::Medium);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics artistMetrics(artistFont);
        // The text starts after the 24-wide tick column and a 12 gap, and ends 12 short of the
        // duration. With content from 18 to 501 and a 40-wide duration, left is 54 and width is
        // 501 − 40 − 12 − 54 = 395.
        const int left = content.left() + 24 + 12;
        const int width = content.right() - durationWidth - 12 - left;
        // Title and artist, with 3 pixels between them, are centred as one block in the row's
        // height.
        const int top = content.top()
            + (content.height() - titleMetrics.height() - 3 - artistMetrics.height()) / 2;
        painter->setFont(titleFont);
        painter->setPen(eonTextPrimary());
        painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft,
            titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
        painter->setFont(artistFont);
        painter->setPen(eonTextSecondary());
        painter->drawText(
            QRect(left, top + titleMetrics.height() + 3, width, artistMetrics.height()),
            Qt::AlignLeft,
            artistMetrics.elidedText(
                index.data(AddSongsSheetListModel::ArtistRole).toString(), Qt::ElideRight, width));
        // The row the keys are on, once the keys have moved in the list.
        if ((option.state & QStyle::State_HasFocus) && option.widget
            && EonFocusRing::isShown(*option.widget)) {
            EonFocusRing::paint(
                *painter, QRectF(option.rect).adjusted(4, 1, -4, -1), eon::controlCornerRadius);
        }
        painter->restore();
    }

    // The sheet ticks a row itself (click, Space): no stock check box.
    bool editorEvent(
        QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        // Every event is left unhandled here, so the base class never toggles a check state.
        // Ticking comes from the view's clicked signal and from Space in the sheet's filter.
        return false;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // A fixed 46-pixel row. With uniform item sizes the view reads one row's hint for all.
        return { option.rect.width(), 46 };
    }
};

} // namespace

AddSongsSheet::AddSongsSheet(AddSongsSheetModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_rows(new AddSongsSheetListModel(model, this))
{
    setObjectName(u"addSongsSheet"_s);
    setWindowTitle(u"Add Songs"_s);
    setFixedSize(520, 540);
    // The window role is the Eon surface, and autofill makes the dialog paint it behind the
    // transparent list.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, eonSurface());
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(eon::space3XL, eon::space3XL, eon::space3XL, eon::space3XL);
    header->addWidget(library::sheetTitle(u"Add Songs"_s, this));
    header->addStretch(1);
    auto* cancel = editing::button(u"Cancel"_s, false, this);
    header->addWidget(cancel);
    layout->addLayout(header);
    layout->addWidget(editing::divider(this));

    m_list = new QListView(this);
    m_list->setObjectName(u"addSongsList"_s);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new AddSongsRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Ticks, not selection, mark chosen songs. The current index still moves with the keys and
    // carries focus.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(u"QListView { background: transparent; padding: 8px 0px; }"_s);
    m_list->setAccessibleName(u"Library songs"_s);
    m_list->setAccessibleDescription(
        u"Space ticks or unticks a song; Return adds the ticked songs"_s);
    // The filter handles Space, shows the focus ring on key use, and announces rows.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(editing::divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(eon::space3XL, eon::space3XL, eon::space3XL, eon::space3XL);
    m_count
        = editing::plainLabel({}, eonFont(eon::textBody, QFont::Medium), eonTextSecondary(), this);
    m_count->setObjectName(u"addSongsCount"_s);
    footer->addWidget(m_count);
    footer->addStretch(1);
    m_add = editing::button(u"Add"_s, true, this);
    footer->addWidget(m_add);
    layout->addLayout(footer);

    // A click toggles the song with that row's id in the model. The changed signal then refreshes
    // the footer.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_model.toggle(index.data(AddSongsSheetListModel::IdRole).toUuid());
    });
    // Cancel goes to the model rather than to reject(). The dialog closes when the model reports
    // openChanged(false).
    connect(cancel, &QPushButton::clicked, &m_model, &AddSongsSheetModel::cancel);
    connect(m_add, &QPushButton::clicked, &m_model, &AddSongsSheetModel::add);
    // Return adds what the keys ticked, as Ctrl+Return does.
    new EonSheetKeys(
        this, [this] { reject(); }, m_add, EonSheetKeys::ReturnKey::saves);
    connect(&m_model, &AddSongsSheetModel::changed, this, &AddSongsSheet::refresh);
    connect(&m_model, &AddSongsSheetModel::openChanged, this, [this](bool open) {
        if (!open) {
            // Calls the base reject directly, so closing because the model closed does not call
            // cancel again.
            QDialog::reject();
        }
    });
    // Fills the count and the Add button's state before any change signal arrives.
    refresh();
}

void AddSongsSheet::present()
{
    // Window-modal, and open() returns at once instead of running a local event loop.
    setWindowModality(Qt::WindowModal);
    open();
}

void AddSongsSheet::reject()
{
    // Escape and the window manager's close cancel like the button.
    m_model.cancel();
    QDialog::reject();
}

bool AddSongsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn) {
        // Once the list has made its first row current: a screen reader
        // hears the row the keys are on, not only the list.
        QMetaObject::invokeMethod(this, &AddSongsSheet::announceCurrentRow, Qt::QueuedConnection);
    }
    // Other objects and any event other than a key press in the list go to the base filter.
    if (watched != m_list || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    // A key in the list shows where the keys are, as Tab would.
    if (!testAttribute(Qt::WA_KeyboardFocusChange)) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        m_list->viewport()->update();
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a bare Space is handled here. Any other key returns false so the list keeps its own
    // arrow and paging behaviour.
    if (key->key() != Qt::Key_Space || (key->modifiers() & keys::anyModifier) != Qt::NoModifier) {
        return false;
    }
    const QModelIndex current = m_list->currentIndex();
    // An auto-repeat is ignored so holding Space toggles once. Space is still consumed, so the
    // list's own Space handling never runs.
    if (current.isValid() && !key->isAutoRepeat()) {
        m_model.toggle(current.data(AddSongsSheetListModel::IdRole).toUuid());
        announceTick(current.row());
    }
    return true;
}

void AddSongsSheet::announceCurrentRow()
{
    const QModelIndex current = m_list->currentIndex();
    // Runs queued after focus-in and does nothing unless an assistive tool is active. The list
    // must still have focus and a current row.
    if (QAccessible::isActive() && m_list->hasFocus() && current.isValid()) {
        QAccessibleEvent focus(m_list, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
}

void AddSongsSheet::announceTick(int row)
{
    if (!QAccessible::isActive()) {
        return;
    }
    // The row number is used as the child index of the list's accessible interface. The event
    // reports that the checked state changed.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
    if (QAccessibleInterface* cell = list ? list->child(row) : nullptr) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent tick(cell, changed);
        QAccessible::updateAccessibility(&tick);
    }
}

void AddSongsSheet::refresh()
{
    // Text and enabled state come straight from the model each time it changes.
    m_count->setText(m_model.countText());
    m_add->setEnabled(m_model.canAdd());
}

} // namespace kivo
