/*
 * Checks that EonListAccessible, installed for list views, keeps its row objects in step with the
 * model. After a move, insert, in-place rename, removal, reset or model swap, every row object a
 * screen reader already read must still show the name it was read with. A rename of the focused
 * row must call `readAgain` for that row only. Reader stands in for the screen reader: it keeps
 * each row's id and name, then reports any row still alive whose name has changed.
 */
#include "ui/eon/EonListAccessible.h"
#include "support/WaitFor.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QListView>
#include <QStringListModel>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Installed as the accessibility factory; for anything that is not a QListView it returns null,
// which leaves Qt's own interfaces in place.
QAccessibleInterface* rowsOf(const QString&, QObject* object)
{
    auto* list = qobject_cast<QListView*>(object);
    return list ? new EonListAccessible(list) : nullptr;
}

// What a screen reader keeps: every row object it was given, with the name it
// read. A row object that still stands must still show that name: a reader
// reads a new object afresh, an old one never again unless told.
struct Reader {
    // Each row's accessibility id paired with the name read for it.
    QList<std::pair<QAccessible::Id, QString>> read;

    void readAll(QAccessibleInterface* list)
    {
        // Clearing first means only the reading just before a change is checked.
        read.clear();
        for (int i = 0; i < list->childCount(); ++i) {
            read.emplace_back(
                QAccessible::uniqueId(list->child(i)), list->child(i)->text(QAccessible::Name));
        }
    }

    std::string stale() const
    {
        QStringList found;
        for (const auto& [id, name] : read) {
            // A row whose id no longer resolves, or whose interface is invalid, is skipped, since
            // a reader drops it.
            QAccessibleInterface* row = QAccessible::accessibleInterface(id);
            if (row && row->isValid() && row->text(QAccessible::Name) != name) {
                found << u"read \"%1\", shows \"%2\""_s.arg(name, row->text(QAccessible::Name));
            }
        }
        // An empty string means no stale rows, which is what check expects after each change.
        return found.join(u"; "_s).toStdString();
    }
};

} // namespace

TEST(EonListAccessible, RowObjectsFollowMovesInsertsRemovalsResetsAndRenames)
{
    QAccessible::installFactory(rowsOf);
    QStringListModel model({ u"Bolero"_s, u"Aria"_s, u"Canon"_s, u"Dido"_s });
    QListView view;
    view.setModel(&model);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(list);
    Reader reader;
    // Reads every row before the change, then looks for stale names after it.
    const auto check = [&](const char* change, const std::function<void()>& make) {
        reader.readAll(list);
        make();
        EXPECT_EQ(reader.stale(), "") << change;
    };

    // Moving row 2 to the top turns Bolero Aria Canon Dido into Canon Bolero Aria Dido. The insert
    // then adds an empty row at 1, and the rename makes it Elgar. Removing row 0 leaves Elgar
    // Bolero Aria Dido, and the reset leaves Fugue Bolero.
    check("move", [&] { model.moveRows({}, 2, 1, {}, 0); });
    check("insert", [&] { model.insertRows(1, 1); });
    check("rename in place", [&] { model.setData(model.index(1), u"Elgar"_s); });
    check("removal", [&] { model.removeRows(0, 1); });
    check("reset", [&] { model.setStringList({ u"Fugue"_s, u"Bolero"_s }); });
    QStringListModel other({ u"Gigue"_s, u"Hymn"_s });
    check("another model", [&] { view.setModel(&other); });
    // The rows read now name what the list shows.
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        names << list->child(i)->text(QAccessible::Name);
    }
    // After the model swap, the rows name the new model's strings.
    EXPECT_EQ(names.join(u", "_s).toStdString(), "Gigue, Hymn");
}

TEST(EonListAccessible, TheFocusedRowRenamedInPlaceIsReadAgainAndNoOtherRow)
{
    QAccessible::installFactory(rowsOf);
    QStringListModel model({ u"Aria"_s, u"Bolero"_s });
    QListView view;
    view.setModel(&model);
    view.show();
    view.activateWindow();
    view.setFocus();
    KIVO_WAIT_TRUE(view.hasFocus());
    // Row 1 is the focused, current row; renaming row 0 must not call readAgain.
    view.setCurrentIndex(model.index(1));
    auto* list = static_cast<EonListAccessible*>(QAccessible::queryAccessibleInterface(&view));
    QList<int> readAgain;
    list->readAgain = [&](int row) { readAgain << row; };
    // Each row's name is fetched once, so its row object exists before the renames.
    for (int row = 0; row < list->childCount(); ++row) {
        (void)list->child(row)->text(QAccessible::Name); // as a reader reads them
    }
    model.setData(model.index(0), u"Canon"_s);
    model.setData(model.index(1), u"Dido"_s);
    model.setData(model.index(1), u"Dido"_s); // no rename
    // Setting the same name again calls nothing more, so the focused row is read again just once.
    EXPECT_EQ(readAgain, QList<int>({ 1 }));
}
