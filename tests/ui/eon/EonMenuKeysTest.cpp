// Keys in an open menu: Home and End land on the first and last item that
// can be chosen, past separators and disabled items.
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

TEST(EonMenuKeys, HomeAndEndGoToTheFirstAndLastItemThatCanBeChosen)
{
    applyEonAppearance();
    QMenu menu;
    menu.addAction(u"Disabled first"_s)->setEnabled(false);
    menu.addAction(u"Play"_s);
    menu.addAction(u"Hidden"_s)->setVisible(false);
    menu.addAction(u"Show in Folder"_s);
    menu.addAction(u"Remove"_s);
    auto* more = new QMenu(u"More"_s, &menu);
    more->addAction(u"Delete Permanently"_s);
    menu.addMenu(more);
    menu.addSeparator();
    menu.addAction(u"Disabled last"_s)->setEnabled(false);
    menu.popup(QPoint(10, 10));
    KIVO_WAIT_TRUE(menu.isVisible());
    const auto active = [&] { return menu.activeAction() ? menu.activeAction()->text() : u""_s; };

    QTest::keyClick(&menu, Qt::Key_End);
    EXPECT_EQ(active(), u"More");
    EXPECT_FALSE(more->isVisible()); // a submenu opens on Right or Return, as from the arrows
    QTest::keyClick(&menu, Qt::Key_End); // already there
    EXPECT_EQ(active(), u"More");
    QTest::keyClick(&menu, Qt::Key_Home);
    EXPECT_EQ(active(), u"Play");
    // The arrows still go on from there, and a modified Home is not Home.
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(active(), u"Show in Folder");
    QTest::keyClick(&menu, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(active(), u"Show in Folder");
    EXPECT_TRUE(menu.isVisible());
}

} // namespace
} // namespace kivo
