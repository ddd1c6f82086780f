// Where the focus ring shows on the real window: on the focused control of a
// window a key opened, whole and one colour where a control meets the
// window's edge, and round the panels that float over a control, never
// under them.
#include "AppOnTempFolder.h"
#include "app/MainLayoutPresenter.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/WorkspacePanelRevealButton.h"
#include "engines/playback/QueueEngine.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFocusHalo.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackListController.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// Whether `seen` is the ring's colour.
bool isRing(const QColor& seen)
{
    const QColor accent = EonFocusRing::colour();
    return std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green())
        + std::abs(seen.blue() - accent.blue())
        < 90;
}

// The ring across a side the window's edge cuts, from the edge inwards at
// `y`: one colour, not blended with anything the window draws on its edge
// ("" when so).
std::string bandAtEdge(const QImage& shown, int y, bool left)
{
    int ring = 0;
    QStringList mixed;
    for (int step = 0; step < 5; ++step) {
        const int x = left ? step : shown.width() - 1 - step;
        const QColor seen = shown.pixelColor(x, y);
        if (isRing(seen)) {
            ++ring;
        } else if (seen.green() > 120) { // bright, but not the ring's colour
            mixed << seen.name();
        }
    }
    return ring >= 2 && mixed.isEmpty()
        ? ""
        : u"%1 ring pixels, mixed: %2"_s.arg(ring).arg(mixed.join(u' ')).toStdString();
}

// The ring's pixels inside `area` of `image`.
int ringPixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += isRing(image.pixelColor(x, y));
        }
    }
    return count;
}

class FocusRingPlacesTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        applyEonAppearance();
        app = test::startAppIn(dir.path());
        ASSERT_TRUE(test::importTones(*app, dir.path(), { u"Aria"_s }, 0.5));
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        list = layout().contentScreen()->findChild<TrackListView*>();
        ASSERT_TRUE(list);
        KIVO_WAIT_EQ(list->table()->model()->rowCount(), 1);
    }

    MainWindow& window() const { return app->mainWindow(); }
    MainLayoutView& layout() const { return window().layoutView(); }
    // Where a real key press goes: an open popup first, then the focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        target = target ? target : QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key(key), modifiers);
    }
    // The focused control of the modal window that opened, once it has the keys.
    static QWidget* focusIn(const QString& windowName)
    {
        const auto opened = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* focus = QApplication::focusWidget();
            return modal && modal->objectName() == windowName && focus && modal->isAncestorOf(focus)
                ? focus
                : nullptr;
        };
        (void)QTest::qWaitFor([&] { return opened() != nullptr; }, 5000);
        return opened();
    }

    std::unique_ptr<TavrenMediaStudioApp> app;
    TrackListView* list = nullptr;
};

TEST_F(FocusRingPlacesTest, AWindowAKeyOpenedShowsTheRingOnItsFocusedControl)
{
    // The Delete alert, from the row's menu.
    list->table()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Home);
    press(Qt::Key_F10, Qt::ShiftModifier);
    // Down to Delete, Right into it, down to Delete Permanently…, Return.
    const auto pick = [](const QString& text) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(pick(u"Delete"_s));
    press(Qt::Key_Right);
    KIVO_WAIT_TRUE(pick(u"Delete Permanently\u2026"_s));
    press(Qt::Key_Return);
    QWidget* focus = focusIn(u"deleteTrackConfirmation"_s);
    ASSERT_TRUE(focus);
    EXPECT_TRUE(EonFocusRing::isShown(*focus)) << qPrintable(focus->objectName());
    press(Qt::Key_Escape);
    KIVO_WAIT_TRUE(!QApplication::activeModalWidget() && QApplication::focusWidget());

    // The chooser's Folder Not Found alert, after a path typed and Return.
    press(Qt::Key_O, Qt::ControlModifier);
    KIVO_WAIT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), dir.path() + u"/Nowhere"_s);
    press(Qt::Key_Return);
    focus = focusIn(u"chooserNotFound"_s);
    ASSERT_TRUE(focus);
    EXPECT_TRUE(EonFocusRing::isShown(*focus)) << qPrintable(focus->objectName());
    press(Qt::Key_Escape);
    KIVO_WAIT_TRUE(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
    QApplication::activeModalWidget()->close();
}

TEST_F(FocusRingPlacesTest, ARingAtTheWindowsEdgeIsDrawnWholeInsideIt)
{
    // The ⓘ in the menu bar's corner at the top, the tabs that bring a
    // collapsed panel back at the sides.
    layout().presenter().collapse(WorkspacePanelSide::left);
    layout().presenter().collapse(WorkspacePanelSide::right);
    for (QWidget* control :
        std::initializer_list<QWidget*> { window().findChild<QWidget*>(u"aboutToolbarButton"_s),
            &layout().revealButton(WorkspacePanelSide::left),
            &layout().revealButton(WorkspacePanelSide::right) }) {
        SCOPED_TRACE(control->objectName().toStdString());
        KIVO_WAIT_TRUE(control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        QWidget* layer = control->findChild<EonFocusHalo*>()->layer();
        ASSERT_TRUE(layer && layer->isVisible());
        const QRect ring(layer->mapTo(&window(), QPoint()), layer->size());
        EXPECT_TRUE(window().rect().contains(ring));
        // The ring's colour in the middle of each of its four sides.
        const QImage shown = window().grab().toImage();
        const auto ringAt = [&](QPoint point) {
            return ringPixelsIn(shown, QRect(point - QPoint(1, 1), QSize(3, 3))) > 0;
        };
        const QPoint middle = ring.center();
        EXPECT_TRUE(ringAt(QPoint(middle.x(), ring.top() + 1)));
        EXPECT_TRUE(ringAt(QPoint(middle.x(), ring.bottom() - 1)));
        EXPECT_TRUE(ringAt(QPoint(ring.left() + 1, middle.y())));
        EXPECT_TRUE(ringAt(QPoint(ring.right() - 1, middle.y())));
        // One colour where the window's edge cuts it.
        const int outline = eon::windowOutlineWidth + 1;
        if (control != window().findChild<QWidget*>(u"aboutToolbarButton"_s)) {
            if (ring.left() <= outline) {
                EXPECT_EQ(bandAtEdge(shown, middle.y(), true), "");
            }
            if (ring.right() >= window().width() - 1 - outline) {
                EXPECT_EQ(bandAtEdge(shown, middle.y(), false), "");
            }
        }
    }
    // The song table, wall to wall, on both edges once the panels are in.
    TrackListTableView* table = list->table();
    KIVO_WAIT_EQ(table->mapTo(&window(), QPoint(table->width(), 0)).x(), window().width());
    table->setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(EonFocusRing::isShown(*table));
    const QImage shown = window().grab().toImage();
    const int y = table->mapTo(&window(), QPoint(0, table->height() / 4)).y();
    EXPECT_EQ(bandAtEdge(shown, y, true), "");
    EXPECT_EQ(bandAtEdge(shown, y, false), "");
}

TEST_F(FocusRingPlacesTest, TheSongTablesRingTurnsRoundThePanelsOverIt)
{
    // The left reveal tab on the window's edge and the queue panel over the
    // table's right edge, the table reached by the keys.
    layout().presenter().collapse(WorkspacePanelSide::left);
    app->container().queueEngine().playNow(list->controller().sortedTracks(), 0);
    BottomPlayerView& bar = layout().bottomPlayer();
    QTest::mouseClick(&bar.queueToggle(), Qt::LeftButton);
    ASSERT_TRUE(bar.queuePanel());
    TrackListTableView* table = list->table();
    KIVO_WAIT_EQ(table->mapTo(&window(), QPoint()).x(), 0);
    table->setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(EonFocusRing::isShown(*table));
    // What the table draws, its ring included, without what floats over it.
    const QImage drawn = table->grab().toImage();
    QStringList under;
    for (QWidget* panel : std::initializer_list<QWidget*> {
             &layout().revealButton(WorkspacePanelSide::left), bar.queuePanel()->parentWidget() }) {
        KIVO_WAIT_TRUE(panel->isVisible());
        const QRect place(
            table->mapFrom(&window(), panel->mapTo(&window(), QPoint())), panel->size());
        ASSERT_TRUE(place.intersects(table->rect())) << qPrintable(panel->objectName());
        if (const int pixels = ringPixelsIn(drawn, place); pixels > 0) {
            under << u"%1: %2"_s.arg(panel->objectName()).arg(pixels);
        }
    }
    EXPECT_EQ(under.join(u", "_s).toStdString(), "");
    // Whole everywhere else: down the left edge above the tab.
    EXPECT_GT(ringPixelsIn(drawn, QRect(0, 40, 4, 40)), 40);
}

} // namespace
} // namespace kivo
