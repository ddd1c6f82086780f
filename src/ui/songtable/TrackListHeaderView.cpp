#include "ui/songtable/TrackListHeaderView.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/EonSymbolView.h"
#include "ui/eon/Symbols.h"
#include "ui/songtable/TrackListTitle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent, QLabel* label = nullptr)
{
    if (label) {
        label->setParent(parent);
    } else {
        label = new QLabel(parent);
    }
    // Titles come from the user's files and playlists: never markup.
    eonMakePlainLabel(*label, font, color);
    return label;
}

} // namespace

TrackListHeaderView::TrackListHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_title(new TrackListTitle(this))
    , m_box(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_controls(new QHBoxLayout)
    , m_edit(new QPushButton(this))
    , m_actions(new QHBoxLayout)
    , m_count(plainLabel(eonFont(eon::textBody, QFont::Medium), eonTextTertiary(), this))
{
    plainLabel(eonFont(eon::textLargeTitle, QFont::Bold), eonAccentBright(), this, m_title);
    m_title->setObjectName(u"trackListTitle"_s);
    m_count->setObjectName(u"trackListCount"_s);
    m_edit->setObjectName(u"trackListEditSelection"_s);
    m_edit->setFont(eonFont(eon::textCallout, QFont::DemiBold));
    m_edit->setIcon(
        QIcon(Symbols::pixmap(u"pencil"_s, eonAccent(), Symbols::sizeForTextSize(eon::textCallout),
            int(Symbols::sizeForTextSize(eon::textCallout)) + 2, devicePixelRatioF())));
    m_edit->setToolTip(u"Edit shared metadata for the selected songs"_s);
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: 1px solid %3;"
        u" border-radius: 6px; padding: 3px 10px; }"
        u"QPushButton:pressed { background: %3; }"_s.arg(eonAccent().name(QColor::HexArgb),
            eonAccentWash().name(QColor::HexArgb),
            eonWithOpacity(eonAccent(), 0.45).name(QColor::HexArgb)));
    m_edit->hide();
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_onEditSelection) {
            m_onEditSelection();
        }
    });

    m_box->setContentsMargins(28, 13, 28, 13);
    m_box->setSpacing(eon::spaceXL);
    m_box->addWidget(m_title, 1, Qt::AlignVCenter);
    m_controls->setSpacing(eon::spaceXL);
    // As tall with actions as without: the title stays put between screens.
    m_controls->addStrut(eon::headerActionSize);
    m_controls->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_actions->setSpacing(eon::spaceXL);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_controls->addLayout(m_actions);
    m_controls->addWidget(m_count, 0, Qt::AlignVCenter);
    m_box->addLayout(m_controls);
    m_box->setAlignment(m_controls, Qt::AlignRight);
    // The count's room belongs to the header from the start: while the
    // library loads (no count yet) the actions keep the place they will have.
    QSizePolicy countPolicy = m_count->sizePolicy();
    countPolicy.setRetainSizeWhenHidden(true);
    m_count->setSizePolicy(countPolicy);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int reserved = 0;
    for (int digit = 0; digit <= 9; ++digit) {
        m_count->setText(countText(digit));
        reserved = std::max(reserved, m_count->sizeHint().width());
    }
    m_count->setMinimumWidth(reserved);
    setCounts(0, 0);
}

bool TrackListHeaderView::isTitleOnItsOwnRow() const
{
    return m_box->direction() == QBoxLayout::TopToBottom;
}

void TrackListHeaderView::placeTitle()
{
    // A title too long for one line beside the controls wraps in its place
    // (three lines at most, then cut); only where that place would be too
    // narrow to read, a few letters a line, does it take the whole width
    // above them.
    const QMargins margins = m_box->contentsMargins();
    const int room = width() - margins.left() - eon::spaceXL - m_controls->sizeHint().width()
        - margins.right();
    const int readable = readableTitleLetters * m_title->fontMetrics().averageCharWidth();
    const bool ownRow = m_title->sizeHint().width() > room && room < readable;
    if (ownRow != isTitleOnItsOwnRow()) {
        m_box->setDirection(ownRow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_box->setSpacing(ownRow ? eon::spaceXS : eon::spaceXL);
    }
}

bool TrackListHeaderView::event(QEvent* event)
{
    // Sent after the title, the count or a button changed size or showed.
    if (event->type() == QEvent::LayoutRequest) {
        placeTitle();
    }
    return QWidget::event(event);
}

void TrackListHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTitle();
}

QString TrackListHeaderView::editText(qsizetype selectionCount)
{
    return u"Edit %1 Songs"_s.arg(selectionCount);
}

QString TrackListHeaderView::countText(qsizetype trackCount)
{
    // One form for every count, 0 and 1 included.
    return u"%1 songs"_s.arg(trackCount);
}

void TrackListHeaderView::setTitle(const QString& title)
{
    m_title->setTitle(title);
}

void TrackListHeaderView::setCounts(std::optional<qsizetype> trackCount, qsizetype selectionCount)
{
    m_count->setText(trackCount ? countText(*trackCount) : QString());
    m_count->setAccessibleName(m_count->text());
    m_count->setVisible(trackCount.has_value());
    m_edit->setText(editText(selectionCount));
    m_edit->setVisible(selectionCount >= 2);
}

void TrackListHeaderView::setActions(const QList<QWidget*>& actions)
{
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    for (QWidget* action : actions) {
        m_actions->addWidget(action, 0, Qt::AlignVCenter);
    }
}

void TrackListHeaderView::setOnEditSelection(std::function<void()> onEditSelection)
{
    m_onEditSelection = std::move(onEditSelection);
}

TrackListEmptyStateView::TrackListEmptyStateView(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new EonSymbolView(QString(), 34, eonTextTertiary(), this))
    , m_title(plainLabel(eonFont(eon::textSubheadline, QFont::DemiBold), eonTextSecondary(), this))
    , m_subtitle(plainLabel(eonFont(eon::textCallout, QFont::Medium), eonTextTertiary(), this))
{
    setObjectName(u"trackListEmptyState"_s);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(eon::spaceL);
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    // The texts span the width, so a long subtitle wraps instead of clipping.
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addStretch(1);
}

void TrackListEmptyStateView::setEmptyState(
    const QString& systemImage, const QString& title, const QString& subtitle)
{
    m_symbol->setSymbolName(systemImage);
    m_title->setText(title);
    m_title->setAccessibleName(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setAccessibleName(subtitle);
    // It takes the focus in the table's place when the list empties: heard
    // by what it says, not as an unnamed pane.
    if (accessibleName() != title) {
        setAccessibleName(title);
    }
    if (accessibleDescription() != subtitle) {
        setAccessibleDescription(subtitle);
    }
}

QString TrackListEmptyStateView::symbolName() const
{
    return m_symbol->symbolName();
}

} // namespace kivo
