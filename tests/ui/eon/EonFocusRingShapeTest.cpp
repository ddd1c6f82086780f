// The ring round an Eon button, as the window shows it: outside the button,
// which keeps its whole size and look, in the button's own shape.
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonSymbolButton.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// A bare symbol on a rounded square, like the songs header's buttons.
class PlateButton : public EonSymbolButton {
public:
    explicit PlateButton(QWidget* parent)
        : EonSymbolButton(u"plus"_s, 14, Qt::white, parent)
    {
    }

protected:
    void paintBackground(QPainter& painter, const QRectF& bounds) override
    {
        painter.fillRect(bounds, Qt::darkGray);
    }
};

bool isRing(const QColor& colour)
{
    const QColor ring = EonFocusRing::colour();
    return std::abs(colour.red() - ring.red()) < 40 && std::abs(colour.green() - ring.green()) < 40
        && std::abs(colour.blue() - ring.blue()) < 40;
}

class EonFocusRingShape : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyEonAppearance();
        m_window.resize(200, 100);
        m_window.setAutoFillBackground(true);
        m_plate->setGeometry(20, 20, 32, 32);
        m_round->setGeometry(100, 20, 32, 32);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        KIVO_WAIT_TRUE(m_window.isActiveWindow());
    }

    QImage focusByTab(QWidget* button)
    {
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        return m_window.grab().toImage();
    }

    QWidget m_window;
    PlateButton* m_plate = new PlateButton(&m_window);
    EonIconButton* m_round = new EonIconButton(u"play.fill"_s, 32, false, u"Play"_s, &m_window);
};

TEST_F(EonFocusRingShape, AFocusedButtonKeepsItsLookAndTheRingGoesRoundIt)
{
    for (QWidget* button : { static_cast<QWidget*>(m_plate), static_cast<QWidget*>(m_round) }) {
        SCOPED_TRACE(button == m_plate ? "plate" : "round");
        m_window.setFocus();
        const QImage plain = button->grab().toImage();
        const QImage window = focusByTab(button);
        EXPECT_EQ(button->grab().toImage(), plain);
        // The ring: on the middle of each side, just outside the button.
        const QRect place = button->geometry();
        for (const QPoint at : { QPoint(place.center().x(), place.top() - 3),
                 QPoint(place.center().x(), place.bottom() + 3),
                 QPoint(place.left() - 3, place.center().y()),
                 QPoint(place.right() + 3, place.center().y()) }) {
            EXPECT_TRUE(isRing(window.pixelColor(at))) << at.x() << "," << at.y();
        }
    }
}

TEST_F(EonFocusRingShape, TheRingTakesTheButtonsShapeAndIsRoundOnlyOnARoundOne)
{
    // Near the corner of the ring's square, on its diagonal: a rounded
    // square's ring passes there, a circle's further in.
    const auto cornerIsRing = [](const QImage& window, const QRect& place) {
        const QPoint corner = place.topLeft() - QPoint(4, 4);
        for (int step = 0; step < 5; ++step) {
            if (isRing(window.pixelColor(corner + QPoint(step, step)))) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(cornerIsRing(focusByTab(m_plate), m_plate->geometry()));
    EXPECT_FALSE(cornerIsRing(focusByTab(m_round), m_round->geometry()));
    // A click takes the ring away again.
    QTest::mouseClick(&m_window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(isRing(m_window.grab().toImage().pixelColor(
        m_round->geometry().center().x(), m_round->geometry().top() - 3)));
}

} // namespace
} // namespace kivo
