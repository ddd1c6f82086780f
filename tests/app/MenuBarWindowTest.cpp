/*
 * Drives the main window through its menu bar, toolbar button and keys, on an app started in a
 * temporary folder. SetUp starts the app, checks that bootstrap finished, installs a folder
 * chooser that hands back preset folders, and shows and activates the window. addFolder then
 * triggers the File menu's add-folder command and blocks until the import-finished signal arrives.
 * Each test checks what the window shows or what the engines hold afterwards: the menus and the
 * About window, Space toggling playback, the alerts for failed imports, the workspace and undo
 * items, the settings sheet, and a list, edit, play and remove round with undo.
 */
#include "AppOnTempFolder.h"
#include "app/AboutToolbarButton.h"
#include "app/AboutView.h"
#include "app/DIContainer.h"
#include "app/FolderChooser.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/SettingsControls.h"
#include "app/SettingsView.h"
#include "app/TavrenMediaStudioApp.h"
#include "engines/library/LibraryEngineImpl.h"
#include "engines/playback/AudioEngineImpl.h"
#include "engines/playback/FakeAudioPlayer.h"
#include "engines/playback/QueueEngineImpl.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WavWriter.h"
#include "ui/editing/BulkMetadataEditorSheet.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonPalette.h"
#include "ui/songtable/TrackListOverlaysModifier.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"

#include "app/MainMenuBar.h"
#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers every request with the folders the test chose.
class FixedFolders : public FolderChooser {
public:
    // Calls `done` at once, before returning, with whatever `folders` holds at that moment.
    void chooseFolders(QWidget*, std::function<void(QList<QUrl>)> done) override { done(folders); }
    QList<QUrl> folders;
};

class MenuBarWindowTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Made before the app starts, so the folder already exists when the app first runs.
        QDir().mkpath(path(u"home"_s));
        app = test::startAppIn(dir.path());
        // A fatal failure in SetUp skips the test body, so no test runs against an app whose
        // container is not ready.
        ASSERT_TRUE(app->container().isBootstrapFinished());
        // Installed before any import, so the add-folder command takes its folders from `folders`.
        window().setFolderChooser(&folders);
        window().show();
        // Key clicks and focus checks in the tests need an exposed, active window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
    }

    MainWindow& window() const { return app->mainWindow(); }

    // Adds `folder` through the File menu and waits for the import to end.
    void addFolder(const QString& folder)
    {
        // Replaces the whole list, so each call imports just this one folder.
        folders.folders = { QUrl::fromLocalFile(folder) };
        // The spy is attached before the trigger, so a signal emitted during the trigger is still
        // counted.
        QSignalSpy finished(&window().menuCommands(), &MainMenuBarCommands::folderImportFinished);
        window().action(MenuCommand::addFolder).trigger();
        // The count check covers an import that finished inside trigger(). Without it, wait()
        // would block for up to ten seconds on a signal that has already passed.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    }

    FixedFolders folders;
    // Members are destroyed in reverse order, so the app goes before `folders`, which the window
    // still points at.
    std::unique_ptr<TavrenMediaStudioApp> app;
};

TEST_F(MenuBarWindowTest, TheBarListsItsMenusAndOpensOneAboutWindow)
{
    // Titles keep their ampersands, which mark each menu's mnemonic letter.
    QStringList menus;
    for (QAction* menu : window().menuBar().actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus,
        (QStringList { u"&File"_s, u"&Edit"_s, u"&Playback"_s, u"&Workspace"_s, u"&Help"_s }));
    EXPECT_EQ(window().action(MenuCommand::addFolder).text(), u"Add Folder to Library...");
    EXPECT_EQ(window().action(MenuCommand::addFolder).shortcut(), QKeySequence(u"Ctrl+O"_s));
    // Nothing has been queued yet, so play/pause starts disabled.
    EXPECT_FALSE(window().action(MenuCommand::playPause).isEnabled());

    EXPECT_EQ(window().aboutWindow(), nullptr);
    window().action(MenuCommand::about).trigger();
    AboutView* about = window().aboutWindow();
    // The About window is only created on the first request.
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    window().aboutButton().click();
    // A second request, through the toolbar button, reuses the open window instead of making
    // another.
    EXPECT_EQ(window().aboutWindow(), about);
    EXPECT_EQ(window().findChildren<AboutView*>().size(), 1);
    EXPECT_EQ(window().aboutButton().symbolName(), u"info.circle");
    EXPECT_EQ(window().aboutButton().accessibleName(), u"About KIVO VOVID");

    AboutToolbarButton& button = window().aboutButton();
    // At rest the button's fill is fully transparent.
    EXPECT_EQ(button.look().fill.alpha(), 0);
    // The three points are the local, scene and global positions. The event is sent straight to
    // the button, so no real pointer is needed.
    QEnterEvent enter(QPointF(13, 13), QPointF(13, 13), QPointF(13, 13));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.look().symbol, eonAccentBright());
    EXPECT_GT(button.look().fill.alpha(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    // After the leave event the look is the same as the plain, non-hovered one.
    EXPECT_EQ(button.look(), AboutToolbarButton::lookFor(false));
}

TEST_F(MenuBarWindowTest, FolderImportFillsTheLibraryAndSpacePlaysAndPauses)
{
    QDir().mkpath(path(u"music/inner"_s));
    // Four files at the top and one in `inner`. The five tracks expected below mean the import
    // also walks subfolders.
    for (const QString& name : { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"inner/e"_s }) {
        ASSERT_TRUE(test::writeWav(path(u"music/"_s + name + u".wav"_s), { 8000, 1, 0.5 }));
    }
    addFolder(path(u"music"_s));
    const QList<Track> tracks = app->container().libraryEngine().allTracks();
    EXPECT_EQ(tracks.size(), 5);
    // No alert appears when every file was read.
    EXPECT_TRUE(window().findChildren<EonAlert*>().isEmpty());

    AudioEngine& audio = app->container().audioEngine();
    app->container().queueEngine().playNow(tracks, 0);
    ASSERT_EQ(audio.playbackState(), PlaybackState::playing);
    EXPECT_EQ(window().action(MenuCommand::playPause).text(), u"Pause");
    // Space reaches play/pause from the layout view, and the action's text flips between Pause and
    // Play.
    QTest::keyClick(&window().layoutView(), Qt::Key_Space);
    EXPECT_EQ(audio.playbackState(), PlaybackState::paused);
    EXPECT_EQ(window().action(MenuCommand::playPause).text(), u"Play");
    QTest::keyClick(&window().layoutView(), Qt::Key_Space);
    EXPECT_EQ(audio.playbackState(), PlaybackState::playing);
}

TEST_F(MenuBarWindowTest, AFailingImportShowsTheAlertWithTheEnginesWords)
{
    QDir().mkpath(path(u"broken"_s));
    // The name holds a markup tag and the file holds only 'x' bytes, which makes this import fail.
    QFile bad(path(u"broken/<b>noise.mp3"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    addFolder(path(u"broken"_s));
    const QList<EonAlert*> alerts = window().findChildren<EonAlert*>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->objectName(), u"folderImportAlert");
    EXPECT_EQ(alerts.first()->title(), u"The folder could not be added");
    // The tag has to appear literally in the message. On failure the whole message is printed.
    EXPECT_TRUE(alerts.first()->message().contains(u"<b>noise.mp3"_s))
        << alerts.first()->message().toStdString();
    // Plain text makes the label show `<b>` as written rather than as bold markup.
    EXPECT_EQ(alerts.first()->findChild<QLabel*>(u"alertMessage"_s)->textFormat(), Qt::PlainText);
}

TEST_F(MenuBarWindowTest, AnImportOverACutLibraryNamesTheFileInPlainWords)
{
    QDir().mkpath(path(u"songs"_s));
    ASSERT_TRUE(test::writeWav(path(u"songs/tone.wav"_s), { 8000, 1, 0.2 }));
    // Writes a cut-off tracks.json into the data folder before the import.
    writeFile(u"data/tracks.json"_s, "[{\"id\":");
    addFolder(path(u"songs"_s));
    const QList<EonAlert*> alerts = window().findChildren<EonAlert*>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(),
        u"The file \"tracks.json\" couldn't be read: Its content is damaged."_s);
    QFile kept(path(u"data/tracks.json"_s));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The damaged file is left as it was, not overwritten by the import.
    EXPECT_EQ(kept.readAll(), "[{\"id\":");
}

TEST_F(MenuBarWindowTest, WorkspaceAndUndoItemsActOnTheWindowsOwnState)
{
    window().action(MenuCommand::showLibrarySidebar).trigger();
    // The sidebar starts expanded, so one trigger hides it and unchecks its menu item.
    EXPECT_FALSE(app->panelState().isLeftExpanded());
    EXPECT_FALSE(window().layoutView().sidebarRegion().isVisible());
    EXPECT_FALSE(window().action(MenuCommand::showLibrarySidebar).isChecked());
    window().action(MenuCommand::enableInspector).trigger();
    EXPECT_FALSE(window().layoutView().inspectorRegion().isVisible());
    // With the inspector turned off, its show item is disabled too.
    EXPECT_FALSE(window().action(MenuCommand::showInspector).isEnabled());

    TrackTableLayoutState& columns = app->trackTableLayout();
    // Passing the window's undo manager records the change, and its name feeds the Undo item's
    // text.
    columns.setColumnVisible(TrackTableColumnID::album, false, &window().undoManager());
    EXPECT_EQ(window().action(MenuCommand::undo).text(), u"Undo Remove Song Column");
    // Ctrl+Z sent to the layout view undoes the change, and Redo then carries the same name.
    QTest::keyClick(&window().layoutView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(columns.isVisible(TrackTableColumnID::album));
    EXPECT_EQ(window().action(MenuCommand::redo).text(), u"Redo Remove Song Column");
}

TEST_F(MenuBarWindowTest, SettingsOpenAsOneSheetThatStartsAfreshEachTime)
{
    Q_EMIT window().layoutView().settingsRequested(); // the sidebar's Settings button
    SettingsView* sheet = window().layoutView().settingsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Window modality blocks only this window while the sheet is open.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->compactSwitch().click();
    window().showSettings();
    // A second request returns the sheet already open.
    EXPECT_EQ(window().layoutView().settingsSheet(), sheet);

    QTest::keyClick(sheet, Qt::Key_Escape);
    // Escape closes the sheet with a deferred delete. Flushing the DeferredDelete events here
    // destroys it, so the getter then returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window().layoutView().settingsSheet(), nullptr);
    window().showSettings();
    // The new sheet does not keep the earlier click on the compact switch.
    EXPECT_FALSE(window().layoutView().settingsSheet()->compactSwitch().isChecked());
}

TEST_F(MenuBarWindowTest, AFolderOfFiveSongsCanBeListedEditedPlayedAndRemovedWithUndo)
{
    QDir().mkpath(path(u"music"_s));
    for (const QString& name : { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s }) {
        ASSERT_TRUE(test::writeWav(path(u"music/"_s + name + u".wav"_s), { 8000, 1, 0.5 }));
    }
    addFolder(path(u"music"_s));
    auto* list = window().layoutView().findChild<TrackListView*>();
    ASSERT_NE(list, nullptr);
    TrackListController& songs = list->controller();
    const auto rows = [&songs] { return songs.model().rowCount(); };
    // The row count is polled for up to five seconds, and the count seen is printed on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 5; }, 5000)) << rows();

    QWidget* table = list->table();
    table->setFocus();
    // Ctrl+A on the focused table selects all five rows, which makes the Edit item read in the
    // plural.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(songs.selectionCount(), 5);
    EXPECT_EQ(window().action(MenuCommand::editSelection).text(),
        u"Edit Shared Metadata for Selected Songs\u2026");
    // Ctrl+E opens the shared editor for the selection.
    QTest::keyClick(table, Qt::Key_E, Qt::ControlModifier);
    BulkMetadataEditorSheet* editor = list->overlays().sharedEditorSheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->form().songCount(), 5);
    songs.cancelSharedEditing();
    // The cancelled sheet is deleted before the window is activated again and the table refocused,
    // so later keys reach the table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window().activateWindow();
    table->setFocus();

    AudioEngine& audio = app->container().audioEngine();
    songs.play(songs.sortedTracks().first());
    ASSERT_EQ(audio.playbackState(), PlaybackState::playing);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(audio.playbackState(), PlaybackState::paused);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(audio.playbackState(), PlaybackState::playing);

    // The third song in the table's current sort order.
    const Track removed = songs.sortedTracks().at(2);
    songs.remove(removed, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 4; }, 5000));
    EXPECT_EQ(window().action(MenuCommand::undo).text(), u"Undo Remove Track");
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z brings the row back, and the library holds an equal track again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 5; }, 5000));
    EXPECT_TRUE(app->container().libraryEngine().allTracks().contains(removed));
}

} // namespace
