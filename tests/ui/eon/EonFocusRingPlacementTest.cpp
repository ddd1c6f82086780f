// Where the Eon style draws the focus ring: clear of a control's own edge, so
// the control keeps its look and size, and whole where the control sits.
#include "ui/eon/EonAppearance.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

constexpr QStyle::State keyboardFocus = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;

TEST(EonFocusRingPlacement, APushButtonsRingLeavesItsPanelAsItWas)
{
    applyEonAppearance();
    QStyle* style = QApplication::style();
    QPushButton button(u"Add Songs"_s);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.rect = QRect(QPoint(), button.sizeHint());
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    const auto render = [&](QStyle::State extra) {
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionButton copy = option;
        copy.state |= extra;
        style->drawControl(QStyle::CE_PushButton, &copy, &painter, &button);
        return image;
    };
    const QImage plain = render({});
    const QImage focused = render(keyboardFocus);
    int panel = 0;
    int covered = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Where the panel shows (not the faint edge of its antialiasing).
            if (plain.pixelColor(x, y).alpha() > 32) {
                ++panel;
                covered += plain.pixel(x, y) != focused.pixel(x, y);
            }
        }
    }
    ASSERT_GT(panel, 100);
    EXPECT_EQ(covered, 0) << "of " << panel << " pixels of the panel";
    // The ring itself is there, round the panel.
    const QColor edge = focused.pixelColor(0, focused.height() / 2);
    EXPECT_GT(edge.alpha(), 0);
}

TEST(EonFocusRingPlacement, ASlidersRingIsWholeAtItsEnds)
{
    applyEonAppearance();
    QStyle* style = QApplication::style();
    for (const int value : { 0, 100 }) {
        QStyleOptionSlider option;
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 100;
        option.sliderPosition = option.sliderValue = value;
        option.rect = QRect(0, 0, 120, style->pixelMetric(QStyle::PM_SliderThickness));
        option.state = QStyle::State_Enabled | keyboardFocus;
        const QRect handle
            = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
        // The ring runs round the handle at the width of the ring and its band.
        const QRect ring = handle.adjusted(-3, -3, 3, 3);
        EXPECT_TRUE(option.rect.contains(ring))
            << value << " " << QDebug::toString(ring).toStdString();
    }
}

} // namespace
} // namespace kivo
