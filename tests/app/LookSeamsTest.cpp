// Where the window's surfaces meet, grabbed offscreen: what floats over the
// page hides it, the song table's scroll bar keeps out of its header, the
// picker's list and the file chooser take the Eon look, only the items that
// destroy are drawn as destructive, and the chooser opens beside what was
// chosen.
#include "AppOnTempFolder.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/RecoveryBannerView.h"
#include "app/WorkspacePanelDivider.h"
#include "platform/UndoManager.h"
#include "support/TempDir.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFileDialog.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonStyle.h"
#include "ui/library/SongsView.h"
#include "ui/songtable/TrackContextMenuContent.h"
#include "ui/songtable/TrackListHeaderView.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds real Eon-styled widgets, or the whole app over a temporary folder, shows them offscreen
// and checks where their surfaces meet, through grabbed pixels, mapped geometry and widget
// properties. SetUp prepares the temporary folder and then applies the Eon appearance, so every
// widget a test creates already carries the style. settle() gives queued show, layout and paint
// events a short turn before a test measures or grabs anything. destructiveItems() reads the
// marker property that EonStyle uses to draw a menu action as destructive, so the menu tests can
// compare text lists instead of pixels.
class LookSeamsTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Runs after the base setup and before any test body, so each widget built in a test is
        // styled from its first paint.
        applyEonAppearance();
    }

    // A fixed 30 ms wait rather than a condition; the grabs and geometry checks that follow it
    // rely on pending events having been handled by then.
    static void settle() { QTest::qWait(30); }

    // The actions of `menu` and its submenus drawn as destructive.
    static QStringList destructiveItems(const QMenu& menu)
    {
        QStringList items;
        // findChildren searches recursively by default, so actions parented under submenus of
        // `menu` are included; the result follows child order.
        for (const QAction* action : menu.findChildren<QAction*>()) {
            if (action->property(EonStyle::destructiveProperty).toBool()) {
                items << action->text();
            }
        }
        return items;
    }
};

TEST_F(LookSeamsTest, ABannerHidesThePageBeneathItAndKeepsItsTextInside)
{
    QWidget page;
    page.resize(640, 140);
    page.setAutoFillBackground(true);
    auto* words = new QLabel(u"0 songs 0 songs 0 songs 0 songs 0 songs 0 songs"_s, &page);
    QFont large = words->font();
    large.setPixelSize(40);
    words->setFont(large);
    // The large repeated text fills the whole page, so whatever the banner covers has visible ink
    // beneath it.
    words->setGeometry(page.rect());
    auto* banner = new RecoveryBannerView(&page);
    banner->setMessage(u"The library file “tracks.json” could not be read: Its content is "
                       "damaged. Nothing was changed."_s);
    // fitTo(560) yields the banner's size at a width of 560, and the banner sits at (40, 14) over
    // the text.
    banner->setGeometry(QRect(QPoint(40, 14), banner->fitTo(560)));
    page.show();
    settle();

    // Inside its edge, the banner looks the same whatever lies beneath.
    const QRect inside = banner->geometry().adjusted(3, 3, -3, -3);
    // Grabbed while the text lies beneath; `inside` is the banner rect shrunk by 3 px on each
    // side, which leaves out its edge and rounded corners.
    const QImage over = page.grab().toImage().copy(inside);
    words->hide();
    settle();
    // Equal images with and without the text show that the banner's inner area is fully opaque.
    EXPECT_TRUE(over == page.grab().toImage().copy(inside));
    // Both rects are in the banner's coordinates, so this checks that the message label is not
    // pushed past the banner's edge.
    EXPECT_TRUE(banner->rect().contains(banner->messageLabel().geometry()));
}

TEST_F(LookSeamsTest, ANarrowBannerKeepsToTwoLinesAndShortensAFilesNameInItsMiddle)
{
    RecoveryBannerView banner;
    banner.setMessage(u"Playback could not be restored: The session file \u201CAurora Lane - "
                      "Glass Horizon (Live at the Harbour, 2019).json\u201D could not be read."_s);
    // Resizes the banner to its fitted size for `across` and returns the label text the banner
    // produced for that width, with any line break and elision applied.
    const auto shown = [&](int across) {
        banner.resize(banner.fitTo(across));
        return banner.messageLabel().text();
    };
    // From the widest banner to the one at the smallest window.
    for (const int across : { 560, 300, 250 }) {
        SCOPED_TRACE(across);
        const QString text = shown(across);
        // At most one newline means at most two lines.
        EXPECT_LE(text.count(u'\n'), 1) << text.toStdString();
        // The opening quote with the name's first letters and the closing extension with its quote
        // both survive, so any shortening happened in the middle of the file name.
        EXPECT_TRUE(text.contains(u"\u201CAu"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"json\u201D"_s)) << text.toStdString();
    }
    const auto inOneLine = [](QString text) { return text.replace(u'\n', u' '); };
    // Joining the lines lets the whole title be found at 560 even when it wraps; at 250 it has to
    // be shortened.
    EXPECT_TRUE(inOneLine(shown(560)).contains(u"Glass Horizon (Live at the Harbour, 2019)"_s));
    EXPECT_FALSE(inOneLine(shown(250)).contains(u"Glass Horizon (Live at the Harbour, 2019)"_s));
    // A text longer than two lines is cut at its end, wide or narrow.
    banner.setMessage(QString(400, u'x'));
    EXPECT_TRUE(shown(560).endsWith(u'\u2026'));
    EXPECT_TRUE(shown(300).endsWith(u'\u2026'));
}

TEST_F(LookSeamsTest, AnUnreadableLibraryShowsNoCountAndRefusesImportsWithTheReason)
{
    QDir().mkpath(path(u"data"_s));
    // A truncated JSON array that cannot be parsed, so the library fails to load at start.
    writeFile(u"data/tracks.json"_s, "[{\"id\":");
    const auto app = test::startAppIn(dir.path());
    app->mainWindow().show();
    // qobject_cast yields nullptr when the content screen is not a SongsView, and the ASSERT then
    // stops the test before it dereferences.
    auto* songs = qobject_cast<SongsView*>(app->mainWindow().layoutView().contentScreen());
    ASSERT_NE(songs, nullptr);
    EXPECT_TRUE(songs->trackList().header()->countLabel()->isHidden());
    EXPECT_FALSE(songs->addSongsButton().isEnabled());
    EXPECT_EQ(songs->addSongsButton().toolTip(),
        u"The library could not be read, so no songs can be added to it."_s);
}

TEST_F(LookSeamsTest, TheHeaderImportButtonKeepsItsPlaceWhenTheCountAppears)
{
    const auto app = test::startAppIn(dir.path());
    app->mainWindow().resize(1000, 700);
    app->mainWindow().show();
    auto* songs = qobject_cast<SongsView*>(app->mainWindow().layoutView().contentScreen());
    ASSERT_NE(songs, nullptr);
    TrackListHeaderView* header = songs->trackList().header();
    const auto buttonX = [&] {
        // Activating the layout applies the new geometry at once, so the button's position is read
        // after the count change takes effect.
        header->layout()->activate();
        return songs->addSongsButton().mapTo(&app->mainWindow(), QPoint()).x();
    };
    header->setCounts(std::nullopt, 0); // loading: no count yet
    const int whileLoading = buttonX();
    header->setCounts(6, 0);
    // The button's x in window coordinates must stay the same whether or not a count is shown.
    EXPECT_EQ(buttonX(), whileLoading);
    EXPECT_FALSE(header->countLabel()->isHidden());
}

TEST_F(LookSeamsTest, AScreensTitleKeepsItsPlaceWithOrWithoutHeaderButtons)
{
    TrackListHeaderView plain;
    TrackListHeaderView withButton;
    auto* button = new QWidget;
    // A button of the standard header action size must not make the header taller than one with no
    // actions.
    button->setFixedSize(eon::headerActionSize, eon::headerActionSize);
    withButton.setActions({ button });
    EXPECT_EQ(plain.sizeHint().height(), withButton.sizeHint().height());
}

TEST_F(LookSeamsTest, TheSongTableScrollBarStartsBelowItsHeaderWhichSpansTheGutter)
{
    // The column layout is kept in a settings file inside the temporary folder, so no state leaks
    // between runs.
    TrackTableLayoutState layout(std::make_shared<SettingsUserDefaults>(path(u"s.json"_s)));
    TrackTableModel model;
    UndoManager undo;
    QList<Track> songs;
    // Forty rows are more than a 300 px table can show, which makes the vertical scroll bar
    // appear.
    for (int n = 0; n < 40; ++n) {
        songs << Track::make(QUuid::createUuid(), QUrl::fromLocalFile(u"/m/%1.mp3"_s.arg(n)),
            u"%1.mp3"_s.arg(n), u"Song %1"_s.arg(n), 60, Date { 0 });
    }
    model.setTracks(songs);
    for (const int width : { 1600, 500 }) { // wider and narrower than the columns
        SCOPED_TRACE(width);
        // A new table for each width, so neither run inherits the other's column sizes.
        TrackListTableView table(layout, &model, &undo);
        table.resize(width, 300);
        table.show();
        settle();
        const QScrollBar* bar = table.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QRect header = table.headerView()->geometry();
        // The scroll bar's rect mapped into table coordinates, the same space as the header's
        // geometry.
        const QRect scrollBar(bar->mapTo(&table, QPoint(0, 0)), bar->size());
        // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row below the header;
        // the bar must start there or lower.
        EXPECT_GE(scrollBar.top(), header.bottom() + 1);
        // The header reaches at least as far right as the scroll bar, covering the gutter above
        // it.
        EXPECT_GE(header.right(), scrollBar.right());
    }
}

TEST_F(LookSeamsTest, AnOpenPickerListIsRoundedWithTheHairlineEdge)
{
    QComboBox picker;
    picker.addItems({ u"ALL"_s, u"ANY"_s });
    picker.show();
    picker.showPopup();
    settle();
    // The popup list lives in its own top-level container window, which is what gets grabbed.
    QWidget* list = picker.view()->window();
    // Converted to ARGB32 so qAlpha reads a real alpha channel whatever format the grab came in.
    const QImage shot = list->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    picker.hidePopup();
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0); // a round corner, clear outside it
    // The edge is the amber hairline, not a grey frame.
    const QColor edge = QColor::fromRgba(shot.pixel(0, shot.height() / 2));
    // A grey frame has red and blue close together, so a red lead of more than 20 shows a warm
    // edge colour at mid-height on the left.
    EXPECT_GT(edge.red() - edge.blue(), 20) << edge.name().toStdString();
}

TEST_F(LookSeamsTest, OnlyTheItemsThatDestroyAreDrawnAsDestructive)
{
    WorkspacePanelDivider divider(WorkspacePanelSide::left, {});
    divider.resize(12, 300);
    divider.show();
    // A mouse context-menu event at (6, 100), inside the 12 px wide divider, sent straight to it.
    QContextMenuEvent click(
        QContextMenuEvent::Mouse, QPoint(6, 100), divider.mapToGlobal(QPoint(6, 100)));
    QCoreApplication::sendEvent(&divider, &click);
    // findChild finds the menu only if the divider parented it to itself; nullptr stops the test.
    const QMenu* dividerMenu = divider.findChild<QMenu*>();
    ASSERT_NE(dividerMenu, nullptr);
    EXPECT_EQ(destructiveItems(*dividerMenu), QStringList { u"Disable Library Sidebar"_s });

    const Track song = Track::make(QUuid::createUuid(), QUrl::fromLocalFile(u"/m/a.mp3"_s),
        u"a.mp3"_s, u"A"_s, 60, Date { 0 });
    // The unique_ptr owns the returned menu and deletes it at the end of the test.
    std::unique_ptr<QMenu> songMenu(TrackContextMenuContent::build(song, 1, false, {}, nullptr));
    EXPECT_EQ(destructiveItems(*songMenu), QStringList { u"Delete Permanently\u2026"_s });
}

TEST_F(LookSeamsTest, TheFileChooserFitsItsColumnsAndOpensBesideWhatWasChosen)
{
    QDir().mkpath(path(u"Music/Live Sets"_s));
    QDir().mkpath(path(u"Elsewhere"_s));
    for (const QString& name : { u"Aurora Lane - Glass Horizon.flac"_s, u"Copper Rain.mp3"_s }) {
        writeFile(u"Music/"_s + name, "x");
    }
    // Remembered chooser folders are kept in s.json from here on, until the store is cleared at
    // the end.
    keepEonFileDialogFoldersIn(std::make_shared<SettingsUserDefaults>(path(u"s.json"_s)));
    QFileDialog* dialog = makeEonFileDialog(nullptr, u"Import Songs"_s, u"look-music"_s);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setDirectory(path(u"Music"_s));
    dialog->resize(1000, 500); // room for every column (a narrow one cuts the others first)
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    // The spy waits up to 2000 ms for the file system model to finish listing the folder.
    QSignalSpy loaded(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded);
    loaded.wait(2000);
    QTest::qWait(200); // the file details arrive after the listing
    // Starts at column 1: the Name column is checked separately, since it takes the leftover
    // width.
    for (int column = 1; column < view->header()->count(); ++column) {
        SCOPED_TRACE(column);
        // sizeHintForColumn is public in QAbstractItemView, and the virtual call still reaches the
        // tree view's own version.
        EXPECT_GE(view->header()->sectionSize(column),
            static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column));
    }
    // Header length equal to the viewport width means the columns neither overflow nor leave a
    // gap.
    EXPECT_EQ(view->header()->length(), view->viewport()->width()); // Name takes the rest

    // A path typed in the name field, in a folder the chooser never showed.
    dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)
        ->setText(path(u"Elsewhere"_s) + u"/Copper Rain.mp3"_s);
    // Written after the text is set but before accept, so the file exists when the chooser checks
    // that existing files were chosen.
    writeFile(u"Elsewhere/Copper Rain.mp3"_s, "x");
    // accept() is virtual, so the QDialog cast still runs QFileDialog::accept, with its validation
    // and the remembering of the folder.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own checks run
    // Made without a parent, so the test deletes it.
    delete dialog;
    // Across a restart: settings read anew. A chosen folder is offered again
    // among its siblings.
    keepEonFileDialogFoldersIn(std::make_shared<SettingsUserDefaults>(path(u"s.json"_s)));
    QFileDialog* files = makeEonFileDialog(nullptr, u"Import Songs"_s, u"look-music"_s);
    // The folder of the typed path is remembered even though the chooser never showed it.
    EXPECT_EQ(files->directory().absolutePath(), path(u"Elsewhere"_s));
    files->setFileMode(QFileDialog::Directory);
    // In Directory mode the chosen item is the Live Sets folder itself.
    files->selectFile(path(u"Music/Live Sets"_s));
    static_cast<QDialog*>(files)->accept();
    delete files;
    QFileDialog* folders = makeEonFileDialog(nullptr, u"Add Folder"_s, u"look-music"_s);
    // The next chooser under the same key opens in Music, the parent of the chosen folder, so the
    // chosen one is shown among its siblings.
    EXPECT_EQ(folders->directory().absolutePath(), path(u"Music"_s));
    delete folders;
    // Clearing the store keeps later tests from reading or writing this test's s.json.
    keepEonFileDialogFoldersIn(nullptr);
}

} // namespace
