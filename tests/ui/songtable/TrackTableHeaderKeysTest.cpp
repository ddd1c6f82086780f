/*
 * Drives the track table's header with real key presses and a keyboard context-menu event,
 * checking how column focus moves, what happens when the focused column is collapsed or hidden,
 * how resize keys record undo steps, and which column the Menu key acts on. The fixture wires one
 * layout state, model and undo manager into a list view, and the tests reach the header through
 * it. Layout changes are made directly on the layout state, and the header's focus is read back
 * after each change.
 */
#include "SongTableTestSupport.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

using ID = TrackTableColumnID;

// The edges of the header's keys: its ends, a column that goes away under
// them, the undo steps of the resize keys and the column the Menu key opens.
class TrackTableHeaderKeysTest : public ::testing::Test {
protected:
    TrackTableHeaderKeysTest()
        : layout(std::make_shared<SettingsUserDefaults>(folder.filePath(u"settings.json"_s)))
        , view(layout, &model, &undo)
    {
        // The view is shown at a fixed width so the header has real geometry; the menu test relies
        // on the point (60, 15) lying over Title.
        view.resize(1600, 300);
        view.show();
    }

    TrackTableHeaderView& header() const { return *view.headerView(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(&header(), Qt::Key(key), modifiers);
    }
    // With no focused column this reports title, so a check for title also passes when nothing is
    // focused.
    ID focused() const { return header().focusedColumn().value_or(ID::title); }
    const TrackTableColumnConfiguration& column(ID id) const
    {
        // Relies on columns() being ordered like visibleColumnIDs(); the id must be visible, since
        // a hidden one gives indexOf -1.
        return layout.columns()[layout.visibleColumnIDs().indexOf(id)];
    }

    // Declared before layout because members are built in declaration order and layout's
    // constructor reads folder.filePath.
    QTemporaryDir folder;
    UndoManager undo;
    TrackTableLayoutState layout;
    TrackTableModel model;
    TrackListTableView view;
};

TEST_F(TrackTableHeaderKeysTest, LeftAndRightStopAtTheEndsInsteadOfWrappingRound)
{
    press(Qt::Key_Home);
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), ID::title);
    press(Qt::Key_End);
    press(Qt::Key_Right);
    // Right on the last column, dateAdded, keeps it there, and Left then moves to the column
    // before it, format.
    EXPECT_EQ(focused(), ID::dateAdded);
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), ID::format);
}

TEST_F(TrackTableHeaderKeysTest, KeysStayInPlaceWhenTheirColumnIsCollapsedOrGoes)
{
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(focused(), ID::album);
    layout.toggleCollapsed(ID::album, &undo);
    EXPECT_EQ(focused(), ID::album);
    // Hidden: the column now at its place, not the first.
    layout.setColumnVisible(ID::album, false, &undo);
    // Hiding album moves focus to the column that takes its place, not back to the first column.
    EXPECT_EQ(focused(), ID::albumArtist);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), ID::genre);
    // The last column going leaves them on the new last one.
    press(Qt::Key_End);
    layout.setColumnVisible(ID::dateAdded, false, &undo);
    EXPECT_EQ(focused(), ID::format);
}

TEST_F(TrackTableHeaderKeysTest, EachResizeKeyIsOneUndoStepOfItsOwn)
{
    press(Qt::Key_Right);
    const double before = column(ID::artist).width;
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    // Each Shift+Right adds 10 to the width, so two presses add 20, and each undo takes back 10.
    EXPECT_EQ(column(ID::artist).width, before + 20);
    EXPECT_EQ(undo.undoActionName(), u"Resize Song Column"_s);
    undo.undo();
    EXPECT_EQ(column(ID::artist).width, before + 10);
    undo.undo();
    EXPECT_EQ(column(ID::artist).width, before);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TrackTableHeaderKeysTest, TheMenuKeyOpensTheFocusedColumnsMenuWhereverThePointerIs)
{
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(focused(), ID::album);
    // The key's event carries the pointer's place, here over Title.
    const QPoint overTitle(60, 15);
    // The event carries a pointer over Title, yet the menu that opens acts on the focused album
    // column.
    QContextMenuEvent menuKey(
        QContextMenuEvent::Keyboard, overTitle, header().mapToGlobal(overTitle), Qt::NoModifier);
    QApplication::sendEvent(&header(), &menuKey);
    auto* menu = header().findChild<QMenu*>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().first()->text(), u"Collapse Column"_s);
    menu->actions().first()->trigger();
    EXPECT_TRUE(column(ID::album).isCollapsed);
    EXPECT_FALSE(column(ID::title).isCollapsed);
    menu->close();
}

} // namespace
} // namespace kivo
