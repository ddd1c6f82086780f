/*
 * Builders that give editing panels the Eon look: captions in upper case, fields styled by a style
 * sheet scoped to their own class, buttons the Eon style draws, and one-pixel hairline dividers.
 */
#include "ui/editing/EditingStyle.h"

#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonStyle.h"
#include "ui/eon/KeyModifiers.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kivo::editing {

namespace {

// Formats a colour as a style-sheet rgba() with alpha from 0 to 1 at three decimals: white at
// alpha 128 gives "rgba(255, 255, 255, 0.502)".
QString rgba(const QColor& color)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

} // namespace

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(
        text.toUpper(), eonFont(eon::textCaption, QFont::DemiBold), eonTextTertiary(), parent);
    // Only the shown text is upper case; assistive technology gets the text as written.
    label->setAccessibleName(text);
    return label;
}

void styleField(
    QWidget* field, double fillOpacity, const QColor& outline, double radius, const QFont& font)
{
    field->setFont(font);
    // The selectors name the field's own class, so the rules do not reach other kinds of widget
    // inside it.
    const QString type = QString::fromLatin1(field->metaObject()->className());
    // Each multi-argument arg() fills the lowest placeholders left, in order: the last call puts
    // the accent in %6, tertiary text in %7 and the focus ring in %8, though %8 is written first.
    field->setStyleSheet(
        u"%1 { background: %2; color: %3; border: 1px solid %4;"
        " border-radius: %5px; selection-background-color: %6; }"
        " %1:focus { border-color: %8; }"
        " %1:disabled { color: %7; }"_s
            .arg(type, rgba(eonWithOpacity(Qt::white, fillOpacity)), rgba(eonTextPrimary()),
                rgba(outline))
            .arg(radius)
            // Focus in the one ring colour, as every other control.
            .arg(rgba(eonAccent()), rgba(eonTextTertiary()), rgba(EonFocusRing::colour())));
}

QPushButton* button(const QString& text, bool prominent, QWidget* parent)
{
    auto* push = new QPushButton(text, parent);
    // Not an auto default, so Enter in a dialog does not press it.
    push->setAutoDefault(false);
    push->setDefault(false);
    push->setFont(eonFont(eon::textBody, QFont::Medium));
    // The Eon style draws it: accent fill when prominent, dimmed when disabled.
    push->setProperty(EonStyle::prominentProperty, prominent);
    return push;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, eonHairline());
    line->setPalette(palette);
    return line;
}

} // namespace kivo::editing
