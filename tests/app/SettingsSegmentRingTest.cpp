// The settings' segmented picker (Animation Speed) shows the focus ring on
// the segment that Tab or the arrows reached.
#include "app/SettingsControls.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFocusRing.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// The pixels of the ring's colour in `area` of `window`.
int ringPixels(QWidget& window, const QRect& area)
{
    // The grab covers only the given rectangle, so the count describes one segment and its margin
    // rather than the whole window.
    const QImage image = window.grab(area).toImage();
    const QColor ring = EonFocusRing::colour();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A pixel counts when all three channels lie within 39 of the ring colour; for a ring
            // red of 100, reds from 61 to 139 match. Each boolean test adds 0 or 1.
            count += std::abs(colour.red() - ring.red()) < 40
                && std::abs(colour.green() - ring.green()) < 40
                && std::abs(colour.blue() - ring.blue()) < 40;
        }
    }
    return count;
}

TEST(SettingsSegmentRing, TheSegmentReachedByKeysShowsTheRingAndAClickHidesIt)
{
    applyEonAppearance();
    QWidget window;
    // A filled background gives the grab a painted backdrop behind the picker.
    window.setAutoFillBackground(true);
    auto* picker = new SegmentedPicker({ u"Instant"_s, u"Fast"_s, u"Smooth"_s });
    picker->setSelectedIndex(1);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(picker);
    window.show();
    // Keyboard focus and key clicks need an active window, so the test waits for activation before
    // measuring.
    QApplication::setActiveWindow(&window);
    KIVO_WAIT_TRUE(window.isActiveWindow());
    const auto around = [&](int index) {
        QWidget& segment = picker->segment(index);
        // Moves the segment's top-left corner into window coordinates and widens the rectangle by
        // 4 pixels on each side, so a ring drawn just outside the segment is still counted.
        return QRect(segment.mapTo(&window, QPoint()), segment.size()).adjusted(-4, -4, 4, 4);
    };
    // This baseline is taken with no keyboard focus. The later checks ask for at least 40 more
    // ring-coloured pixels than this to count as a visible ring.
    const int before = ringPixels(window, around(1));

    // Focus is cleared first so that the next call is a real focus change with the Tab reason,
    // rather than a call on a widget that already has focus.
    picker->segment(1).clearFocus();
    picker->segment(1).setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(ringPixels(window, around(1)) > before + 40);
    // Right moves the choice and the ring with it.
    QTest::keyClick(&picker->segment(1), Qt::Key_Right);
    EXPECT_EQ(picker->selectedIndex(), 2);
    KIVO_WAIT_TRUE(ringPixels(window, around(2)) > before + 40);
    // Segment 0 must stay at or below the baseline, so the ring moved rather than spread.
    EXPECT_LE(ringPixels(window, around(0)), before);

    // Focus that arrives by mouse must not show the ring, so the count near the clicked segment
    // falls back to the baseline.
    QTest::mouseClick(&picker->segment(0), Qt::LeftButton);
    KIVO_WAIT_TRUE(ringPixels(window, around(0)) <= before);
}

} // namespace
} // namespace kivo
