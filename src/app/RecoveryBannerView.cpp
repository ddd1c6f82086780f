/*
 * Shows a recovery notice as one row of icon, message and close button inside an opaque rounded
 * box with a drop shadow. The full message is kept apart from the shown text; setMessage, resizes
 * and fitTo each lay it out again to at most maximumLines lines in the width the label gets. isCut
 * tells whether that fitting shortened it, and the close button reports dismissal through the
 * dismissed signal.
 */
#include "app/RecoveryBannerView.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonNotice.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/eon/EonSymbolView.h"
#include "ui/eon/EonTextElision.h"
#include "ui/eon/PlainToolTip.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;
#include <algorithm>

namespace kivo {

RecoveryBannerView::RecoveryBannerView(QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
    , m_close(new EonSymbolButton(u"xmark"_s, 10, eonTextSecondary(), this))
{
    setObjectName(u"recoveryBanner"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(maximumBannerWidth);
    eonMakeNotice(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 10, 13, 10);
    row->setSpacing(eon::spaceL);
    m_icon = new EonSymbolView(u"arrow.clockwise.circle.fill"_s, 11, eonAccentBright(), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    // The text comes from errors: never read as markup.
    m_message->setObjectName(u"recoveryBanner.message"_s);
    eonMakePlainLabel(*m_message, eonFont(eon::textFootnote, QFont::DemiBold), eonTextPrimary());
    // Its lines are laid out here (fitMessage): a name shortened in its
    // middle, a longer text cut at the end.
    m_message->setMaximumHeight(maximumLines * QFontMetrics(m_message->font()).lineSpacing());
    row->addWidget(m_message, 1, Qt::AlignVCenter);

    m_close->setObjectName(u"recoveryBanner.close"_s);
    m_close->setFixedSize(18, 18);
    m_close->setAccessibleName(u"Dismiss"_s);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QAbstractButton::clicked, this, &RecoveryBannerView::dismissed);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(eonBannerShadow());
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);
}

void RecoveryBannerView::setMessage(const QString& message)
{
    // Compared before m_fullText is overwritten, so the notice is announced as changed only for
    // new text, while the tooltip and accessible texts are refreshed on every call.
    const bool changed = message != m_fullText;
    m_fullText = message;
    m_message->setAccessibleName(message);
    m_message->setAccessibleDescription(message);
    setPlainToolTip(*m_message, message);
    fitMessage();
    if (changed) {
        eonNoticeTextChanged(*this);
    }
}

void RecoveryBannerView::resizeEvent(QResizeEvent*)
{
    fitMessage();
}

// Both sides have line breaks and runs of whitespace collapsed, so wrapping alone never counts as
// cut; only elided text does.
bool RecoveryBannerView::isCut() const
{
    return m_message->text().replace(u'\n', u' ').simplified() != m_fullText.simplified();
}

int RecoveryBannerView::chromeWidth() const
{
    // Everything in the row except the message: both margins, the icon, the close button and the
    // two gaps between the three items.
    const QMargins margins = layout()->contentsMargins();
    return margins.left() + margins.right() + m_icon->width() + m_close->width()
        + 2 * layout()->spacing();
}

QSize RecoveryBannerView::fitTo(int available)
{
    // One unwrapped line of the whole text plus the chrome, with 2 spare pixels.
    const int natural
        = QFontMetrics(m_message->font()).horizontalAdvance(m_fullText) + chromeWidth() + 2;
    // Clamped to the banner's maximum and the available width, but never below chrome plus 40.
    // With chrome 60 and natural 300: available 200 gives 200, and available 50 gives 100.
    const int width
        = std::max(chromeWidth() + 40, std::min({ natural, maximumBannerWidth, available }));
    m_message->setText(
        fitToLinesNamingFiles(m_fullText, m_message->font(), width - chromeWidth(), maximumLines));
    // Invalidated so the height hint reflects the newly fitted text.
    layout()->invalidate();
    return { width, layout()->totalSizeHint().height() };
}

void RecoveryBannerView::fitMessage()
{
    // Activated first so contentsRect gives the label's current width rather than a stale one.
    layout()->activate();
    m_message->setText(fitToLinesNamingFiles(
        m_fullText, m_message->font(), m_message->contentsRect().width(), maximumLines));
}

void RecoveryBannerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel outline falls on pixel centres inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A thick dark material, opaque: the page beneath never shows through
    // the message (text under text cannot be read).
    painter.setPen(QPen(eonWithOpacity(eonAccentBright(), 0.26), 1));
    painter.setBrush(eonSurfaceRaised());
    painter.drawRoundedRect(box, eon::bannerCornerRadius, eon::bannerCornerRadius);
}

} // namespace kivo
