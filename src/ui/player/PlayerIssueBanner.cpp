/*
 * Builds and sizes the floating issue card and the player's empty-state view. The card keeps its
 * full message in a dynamic property. Each setMessage or fitTo runs fit again: fit measures the
 * message on one line and picks a label width no wider than the room left after margins, symbol
 * and button. fitToLinesNamingFiles then cuts the message to two lines, and the card takes its
 * size from its layout. The empty-state view paints a music-note badge into a double-resolution
 * pixmap and centres it beside two lines of text.
 */
#include "ui/player/PlayerIssueBanner.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonNotice.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/eon/EonSymbolView.h"
#include "ui/eon/EonTextElision.h"
#include "ui/eon/PlainToolTip.h"
#include "ui/eon/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

const QColor& orange()
{
    // The warning colour, used for the triangle symbol and the card's border.
    return eonWarning();
}

// The width `text` takes on one line, in whole pixels, rounded up.
int naturalWidth(const QString& text, const QFont& font)
{
    // Lays the text out on one unbounded line, so the width is that of the whole text; an invalid
    // line gives 0.
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? int(std::ceil(line.naturalTextWidth())) : 0;
}

} // namespace

PlayerIssueBanner::PlayerIssueBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"player.issueBanner"_s);
    // The rounded card is painted in paintEvent, so the corners outside it stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Caps the card at 520 before fitTo narrows it any further.
    setMaximumWidth(maximumCardWidth);
    eonMakeNotice(*this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(9);
    m_symbol = new EonSymbolView(u"exclamationmark.triangle.fill"_s, 12, orange(), this);
    row->addWidget(m_symbol);
    m_text = eonPlainLabel({}, eonFont(eon::textFootnote, QFont::DemiBold), eonTextPrimary(), this);
    m_text->setObjectName(u"player.issueMessage"_s);
    row->addWidget(m_text, 1);
    m_dismiss = new EonSymbolButton(u"xmark"_s, 10, eonTextSecondary(), this);
    m_dismiss->setFixedSize(18, 18);
    m_dismiss->setAccessibleName(u"Dismiss"_s);
    row->addWidget(m_dismiss);
    connect(m_dismiss, &QAbstractButton::clicked, this, &PlayerIssueBanner::dismissed);
}

QString PlayerIssueBanner::message() const
{
    // Read back from the property, so an unset message is an empty string.
    return property("message").toString();
}

QString PlayerIssueBanner::shownText() const
{
    return m_text->text();
}

bool PlayerIssueBanner::isCut() const
{
    // Compares with whitespace normalised, so the line breaks added by fitting do not count as a
    // cut; only a shortened name or a cut ending does.
    return shownText().replace(u'\n', u' ').simplified() != message().simplified();
}

void PlayerIssueBanner::setMessage(const QString& message)
{
    // Compared before storing, so setting the same text again refits the card but does not
    // announce it again.
    const bool changed = message != this->message();
    setProperty("message", message);
    // Heard whole, as the tooltip shows it, not as cut to two lines.
    m_text->setAccessibleName(message);
    m_text->setAccessibleDescription(message);
    setPlainToolTip(*m_text, message);
    // Refits on every call, whether the text is new or not.
    fit();
    if (changed) {
        eonNoticeTextChanged(*this);
    }
}

QSize PlayerIssueBanner::fitTo(int available)
{
    // Kept so that later setMessage calls fit to the same room.
    m_available = available;
    fit();
    return size();
}

void PlayerIssueBanner::fit()
{
    const QString message = this->message();
    const QMargins margins = layout()->contentsMargins();
    // The width not given to text: both 12-point margins, two 9-point spacings, the symbol and
    // dismiss widths, and the label's extra 2.
    const int chrome
        = margins.left() + margins.right() + 9 * 2 + m_symbol->width() + m_dismiss->width() + 2;
    // With 600 available the cap of 520 applies; with 300 it is 300. Both are less chrome, and the
    // line width below never drops under 40 even when this is smaller.
    const int widest = std::min(maximumCardWidth, m_available) - chrome;
    // Measured as it is wrapped, to the fraction of a pixel: a line rounded
    // down would wrap its last word.
    const int lineWidth = std::max(40, std::min(naturalWidth(message, m_text->font()), widest));
    // Two lines at most: a file's name shortened in its middle, the rest cut at the end.
    m_text->setText(fitToLinesNamingFiles(message, m_text->font(), lineWidth, 2));
    // The same 2 that chrome counts, so the label is a little wider than the line it was measured
    // for.
    m_text->setFixedWidth(lineWidth + 2);
    // The card's size follows from the layout and the fixed label width; fitTo returns it.
    adjustSize();
}

void PlayerIssueBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1-pixel border falls on whole pixels.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(eonWithOpacity(orange(), 0.28), 1));
    // Opaque like the window's banners: rows beneath would read through it.
    painter.setBrush(eonSurfaceRaised());
    painter.drawRoundedRect(card, eon::cardCornerRadius, eon::cardCornerRadius);
}

PlayerEmptyStateView::PlayerEmptyStateView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"player.emptyState"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(eon::spaceXL);
    row->addStretch(1);
    auto* badge = new QLabel(this);
    badge->setFixedSize(38, 38);
    // Drawn at twice the 38-point size with a device pixel ratio of 2, so it stays sharp on
    // high-density screens.
    QPixmap pixmap(38 * 2, 38 * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(eonAccentWash());
        painter.drawEllipse(QRectF(0, 0, 38, 38));
        Symbols::paint(painter, QRectF(0, 0, 38, 38), u"music.note"_s, eonAccent(),
            Symbols::sizeForTextSize(eon::textBody));
    }
    badge->setPixmap(pixmap);
    row->addWidget(badge);
    auto* column = new QVBoxLayout;
    column->setSpacing(eon::titleLineSpacing);
    // The column's stretches centre the two lines vertically, and the row's stretches centre the
    // group across.
    column->addStretch(1);
    column->addWidget(eonPlainLabel(
        u"Ready when you are"_s, eonFont(eon::textBody, QFont::DemiBold), eonTextPrimary(), this));
    column->addWidget(eonPlainLabel(u"Choose a track to start listening"_s,
        eonFont(eon::textFootnote, QFont::Medium), eonTextTertiary(), this));
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
}

} // namespace kivo
