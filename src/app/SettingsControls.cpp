/*
 * Builds the settings sheet's controls as QAbstractButton and QWidget subclasses that paint
 * themselves with the Eon palette, fonts and metrics; SettingsSection and SettingsSlider make
 * their labels through settingsText. SettingsSlider maps its real range onto an integer QSlider of
 * `steps` positions and keeps m_value as the source of truth for the value label and valueChanged:
 * setValue moves the slider without signalling, while setShownValue signals. SegmentedPicker puts
 * one Segment per title into an exclusive QButtonGroup whose ids are the titles' indices.
 * ColorWell opens a colour dialog whose choice comes back through setColor.
 */
#include "app/SettingsControls.h"

#include "ui/eon/EonFocusHalo.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/Symbols.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// One segment of a picker; paints itself: accent wash when chosen. Reached
// by Tab or the arrows, it shows the ring round its own shape.
class Segment : public QAbstractButton {
public:
    explicit Segment(QWidget* parent)
        : QAbstractButton(parent)
    {
        // The halo is parented to the segment and given the same badge radius that the checked
        // wash is drawn with, so the ring follows the segment's shape.
        new EonFocusHalo(this, eon::badgeCornerRadius);
    }
    // The width is the title's advance plus 14 on each side, and the height stays 24 whatever the
    // font; a 60-pixel title gives 88 by 24.
    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(text()) + 28, 24 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(QPen(eonWithOpacity(eonAccent(), 0.5), 1));
            painter.setBrush(eonWithOpacity(eonAccent(), 0.24));
            // Inset by half a pixel so that the 1-pixel pen falls wholly inside the widget rather
            // than being clipped at its edges.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                eon::badgeCornerRadius, eon::badgeCornerRadius);
        }
        // The text is drawn after the wash so it sits on top: primary for the chosen segment,
        // secondary for the others.
        painter.setPen(isChecked() ? eonTextPrimary() : eonTextSecondary());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QLabel* settingsText(const QString& words, double size, QFont::Weight weight, const QColor& color,
    QWidget* parent, bool mono)
{
    QLabel* label = eonPlainLabel(
        words, mono ? eonMonoFont(size, weight) : eonFont(size, weight), color, parent);
    label->setAccessibleName(words);
    return label;
}

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // This is the gap between the heading and the content layout; the content's own spacing is set
    // separately below.
    column->setSpacing(eon::space3XL);
    QLabel* heading
        = settingsText(title, eon::textFootnote, QFont::DemiBold, eonTextTertiary(), this);
    QFont font = heading->font();
    // Only the letter spacing changes, a fixed 1.2 pixels; the font is taken from the label, so
    // its size and weight are kept.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    heading->setFont(font);
    column->addWidget(heading);
    // Made without a parent; addLayout below hands it to `column`, which then owns it, and
    // content() returns a reference to it.
    m_content = new QVBoxLayout;
    m_content->setSpacing(eon::space2XL);
    column->addLayout(m_content);
}

SettingsSwitch::SettingsSwitch(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFont(eonFont(eon::textBody, QFont::Medium));
    // Expanding across so that the switch, painted against the right edge, sits at the far end of
    // its row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsSwitch::sizeHint() const
{
    // The 60 covers the 48 kept clear of the text on the right (the 36-wide track, 2 from the
    // edge, with a 10 gap) plus 12 spare; 22 fits the 20-high track.
    return { fontMetrics().horizontalAdvance(text()) + 60, 22 };
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(eonTextPrimary());
    painter.setFont(font());
    painter.drawText(rect().adjusted(0, 0, -48, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    // A 36 by 20 track, 2 from the right edge and centred vertically; at height 22 its top is at
    // 1.
    const QRectF track(width() - 38, (height() - 20) / 2.0, 36, 20);
    painter.setPen(QPen(eonHairline(), 1));
    painter.setBrush(isChecked() ? eonAccent() : eonWithOpacity(eonSurfaceRaised(), 0.95));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The 16-pixel knob sits 2 inside the track: its left edge is 2 from the left end when off,
    // and its right edge is 2 from the right end when on.
    const double x = isChecked() ? track.right() - 18 : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? eonTextPrimary() : eonTextSecondary());
    painter.drawEllipse(QRectF(x, track.top() + 2, 16, 16));
    if (EonFocusRing::isShown(*this)) {
        // Grown by 2 on every side, with its radius grown by 2 as well, so the ring stays
        // concentric with the capsule.
        EonFocusRing::paint(painter, track.adjusted(-2, -2, 2, 2), track.height() / 2 + 2);
    }
}

SettingsCheckBox::SettingsCheckBox(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFont(eonFont(eon::textCallout, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsCheckBox::sizeHint() const
{
    // 22 is the 13-pixel box plus a 9-pixel gap, the same offset paintEvent gives the text; the
    // height is at least 16 so the box fits under a small font.
    return { 22 + fontMetrics().horizontalAdvance(text()), std::max(16, fontMetrics().height()) };
}

void SettingsCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 13-pixel square centred as if 14 high and shifted by half a pixel, so that its 1-pixel
    // border lands on whole pixels.
    const QRectF box(0.5, (height() - 14) / 2.0 + 0.5, 13, 13);
    painter.setPen(QPen(isChecked() ? eonAccent() : eonWithOpacity(eonTextTertiary(), 0.8), 1));
    painter.setBrush(isChecked() ? eonAccent() : eonWithOpacity(eonSurfaceRaised(), 0.95));
    painter.drawRoundedRect(box, eon::checkboxCornerRadius, eon::checkboxCornerRadius);
    if (isChecked()) {
        // The tick is drawn in the canvas colour so it shows against the accent fill.
        Symbols::paint(painter, box, u"checkmark"_s, eonCanvas(), 12);
    }
    if (EonFocusRing::isShown(*this)) {
        EonFocusRing::paint(
            painter, box.adjusted(-2.5, -2.5, 2.5, 2.5), eon::checkboxCornerRadius + 2);
    }
    painter.setPen(eonTextSecondary());
    painter.setFont(font());
    // The text starts at 22, the same width that sizeHint reserves for the box.
    painter.drawText(rect().adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

SettingsSlider::SettingsSlider(const QString& title, double minimum, double maximum,
    SettingsValueFormat format, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum)
    , m_format(std::move(format))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(eon::spaceM);
    auto* row = new QHBoxLayout;
    row->addWidget(settingsText(title, eon::textBody, QFont::Medium, eonTextPrimary(), this));
    row->addStretch(1);
    // Monospaced, so the value's digits keep their width as they change.
    m_valueLabel = settingsText({}, eon::textCallout, QFont::Medium, eonTextTertiary(), this, true);
    row->addWidget(m_valueLabel);
    column->addLayout(row);
    m_slider = new QSlider(Qt::Horizontal, this);
    // The slider only ever holds whole positions 0 to 1000; the lambda below maps a position
    // linearly onto the real range.
    m_slider->setRange(0, steps);
    m_slider->setAccessibleName(title);
    column->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // Dragging to an end gives exactly that end, never a rounding of it.
        const double value = position == steps
            ? m_maximum
            : m_minimum + (m_maximum - m_minimum) * position / double(steps);
        // For a range of 0 to 2, position 250 gives 0 + 2 × 250 / 1000 = 0.5. A position that maps
        // to the current value updates nothing and emits nothing.
        if (value != m_value) {
            m_value = value;
            m_valueLabel->setText(valueText());
            Q_EMIT valueChanged(m_value);
        }
    });
    // Puts the slider at position 0 under setValue's signal blocker, so construction emits no
    // valueChanged.
    setValue(minimum);
    m_valueLabel->setText(valueText());
}

void SettingsSlider::setValue(double value)
{
    // Clamped first, so m_value always lies within the range whatever a caller passes.
    m_value = std::clamp(value, m_minimum, m_maximum);
    // While the blocker lives, the slider's valueChanged cannot reach the lambda, so a
    // programmatic set never emits; setShownValue emits on its own.
    const QSignalBlocker quiet(m_slider);
    // The position is rounded to the nearest step (0.5 in 0 to 2 gives 250), but m_value keeps the
    // exact value rather than that step's value.
    m_slider->setValue(qRound((m_value - m_minimum) / (m_maximum - m_minimum) * steps));
    m_valueLabel->setText(valueText());
}

QString SettingsSlider::valueText() const
{
    return m_format.text(m_value);
}

void SettingsSlider::setShownValue(double shown)
{
    // A NaN would pass through std::clamp unchanged, so it is dropped here before it can reach
    // m_value.
    if (std::isnan(shown)) {
        return;
    }
    // The shown value is divided by the format's scale; with a scale of 100, a shown 78 becomes
    // 0.78 before clamping.
    const double value = std::clamp(shown / m_format.scale, m_minimum, m_maximum);
    if (value == m_value) {
        return;
    }
    setValue(value);
    // Unlike a plain setValue, this emits, as a user's drag would; an unchanged value has already
    // returned above.
    Q_EMIT valueChanged(m_value);
}

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(eon::space2XS, eon::space2XS, eon::space2XS, eon::space2XS);
    row->setSpacing(eon::space2XS);
    for (const QString& title : titles) {
        auto* segment = new Segment(this);
        segment->setText(title);
        segment->setAccessibleName(title);
        segment->setCheckable(true);
        // Heard as a radio button; the arrows choose among the segments.
        segment->setAutoExclusive(true);
        segment->setFont(eonFont(eon::textCallout, QFont::Medium));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is the count of segments before this one, so ids run 0, 1, 2 in title order;
        // selectedIndex and setSelectedIndex rely on that.
        m_group->addButton(segment, m_group->buttons().size());
        row->addWidget(segment);
    }
    m_group->setExclusive(true);
    // idClicked follows clicks, not setChecked, so setSelectedIndex does not emit
    // selectedIndexChanged.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::selectedIndexChanged);
    // idToggled fires on every change of the checked segment, including programmatic ones, so the
    // Tab stop also moves with setSelectedIndex.
    connect(m_group, &QButtonGroup::idToggled, this, &SegmentedPicker::keepOneTabStop);
}

void SegmentedPicker::keepOneTabStop()
{
    // One Tab stop, on the chosen segment, as a radio group has; the arrows
    // move among the segments.
    for (QAbstractButton* each : m_group->buttons()) {
        each->setFocusPolicy(each->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

int SegmentedPicker::selectedIndex() const
{
    // QButtonGroup gives -1 while no segment is checked.
    return m_group->checkedId();
}

void SegmentedPicker::setSelectedIndex(int index)
{
    // An index with no segment finds no button and leaves the choice as it is.
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    }
}

QAbstractButton& SegmentedPicker::segment(int index) const
{
    // `index` must name an existing segment, because button() gives null for any other id.
    return *m_group->button(index);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(eonHairline(), 1));
    painter.setBrush(eonWithOpacity(eonSurfaceRaised(), 0.9));
    // The capsule behind the segments; the row's 2XS margins keep the segments inside its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), eon::plateCornerRadius,
        eon::plateCornerRadius);
}

ColorWell::ColorWell(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setAccessibleName(u"Manual Accent Color"_s);
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 44 by 24 of sizeHint.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, &ColorWell::choose);
}

void ColorWell::setColor(const QColor& color)
{
    // Invalid colours and the current colour are ignored, so colorChanged fires only on a real
    // change.
    if (color.isValid() && color != m_color) {
        m_color = color;
        update();
        Q_EMIT colorChanged(m_color);
    }
}

void ColorWell::choose()
{
    // Parented to the well and deleted when closed; open() returns at once, so the chosen colour
    // arrives later through colorSelected and setColor.
    auto* dialog = new QColorDialog(m_color, this);
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, &ColorWell::setColor);
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(eonHairline(), 1));
    painter.setBrush(eonSurfaceRaised());
    painter.drawRoundedRect(frame, eon::controlCornerRadius, eon::controlCornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // The swatch is inset by 3 inside the frame with a smaller radius; a colour with alpha shows
    // the raised surface through it.
    painter.drawRoundedRect(
        frame.adjusted(3, 3, -3, -3), eon::compactCornerRadius, eon::compactCornerRadius);
    EonFocusRing::paintFor(painter, *this, eon::controlCornerRadius);
}

} // namespace kivo
