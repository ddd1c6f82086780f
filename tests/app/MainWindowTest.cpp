/*
 * Starts the whole application over a temporary folder, by default with fake audio players, shows
 * its main window and drives it through synthetic mouse events, key clicks and direct calls to the
 * presenter, container and panel state. The checks cover the window's default and minimum sizes,
 * divider drags that are clamped and stored in settings.json, locked panels that ignore gestures,
 * the recovery banner, keyboard playback and the writing of playback_state.json. That file is read
 * back through a separate database manager, so each check sees what reached disk rather than what
 * the running app holds in memory. Every test calls start() before it uses layout() or app.
 */
#include "app/MainWindow.h"
#include "AppOnTempFolder.h"
#include "app/DIContainer.h"
#include "app/MainLayoutView.h"
#include "app/RecoveryBannerView.h"
#include "app/TavrenMediaStudioApp.h"
#include "app/WorkspacePanelDivider.h"
#include "app/WorkspacePanelRevealButton.h"
#include "engines/library/LibraryEngineImpl.h"
#include "engines/playback/FakeAudioPlayer.h"
#include "engines/playback/QueueEngineImpl.h"
#include "model/DatabaseManagerImpl.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/library/SongsView.h"
#include "ui/songtable/TrackListHeaderView.h"
#include "ui/songtable/TrackListView.h"

#include "app/MainMenuBar.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

class MainWindowTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The app's home folder is placed inside the temporary folder, so no real user files are
        // touched.
        QDir().mkpath(path(u"home"_s));
    }

    // The application object over a temporary data folder, home and settings,
    // with its start-up finished.
    TavrenMediaStudioApp& start()
    {
        // `players` is handed to the app at start, so a test that sets it to nullptr beforehand
        // runs without the fake factory.
        app = test::startAppIn(dir.path(), players);
        EXPECT_TRUE(app->container().isBootstrapFinished());
        return *app;
    }

    // Valid only after start(), since it dereferences `app`.
    MainLayoutView& layout() const { return app->mainWindow().layoutView(); }

    std::optional<PlaybackStateSnapshot> savedSession()
    {
        // A second manager with its own settings file reads the data folder straight from disk,
        // independent of the running app's state.
        TavrenDatabaseManager store(path(u"data"_s),
            std::make_shared<SettingsUserDefaults>(path(u"other-settings.json"_s)));
        return store.loadPlaybackState();
    }

    // A left-button mouse event at `x` in `widget`, as the window system sends it.
    static void mouse(QWidget& widget, QEvent::Type type, int x)
    {
        const QPointF local(x, 100);
        const QPointF scene = widget.mapTo(widget.window(), local.toPoint());
        // A release reports no buttons still held; a press or move reports the left button as
        // held.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // Local, window and global positions are all derived from the same point, the way the
        // window system fills a mouse event; sendEvent delivers it synchronously.
        QMouseEvent event(
            type, local, scene, widget.mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    // A fake player factory by default; tests may replace it before calling start().
    std::shared_ptr<AudioPlayerFactory> players = std::make_shared<test::FakeAudioPlayerFactory>();
    std::unique_ptr<TavrenMediaStudioApp> app;
};

TEST_F(MainWindowTest, OpensAtItsDefaultSizeWithEveryRegionAndCannotShrinkBelowItsMinimum)
{
    MainWindow& window = start().mainWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(1320, 820));
    // The menu bar sits above a content that never gets smaller than 900 by 650.
    const int menuHeight = window.menuBar().height();
    // The minimum size is the content's 900 by 650 plus the menu bar's height.
    EXPECT_EQ(window.minimumSize(), QSize(900, 650 + menuHeight));
    EXPECT_EQ(layout().sidebarRegion().width(), 240);
    EXPECT_EQ(layout().inspectorRegion().width(), 340);
    EXPECT_EQ(layout().playerBarRegion().height(), 104);
    EXPECT_EQ(layout().contentTitle(), u"All Songs");
    EXPECT_FALSE(layout().banner().isVisible());

    layout().presenter().setSelection(NavigationDestination::topRated());
    EXPECT_EQ(layout().contentTitle(), u"Top Rated");
    layout().presenter().setSelection(NavigationDestination::playlist(QUuid::createUuid()));
    // A playlist with an unknown id falls back to the All Songs title.
    EXPECT_EQ(layout().contentTitle(), u"All Songs");

    window.resize(500, 400);
    // A request below the minimum is clamped to the minimum, for the window and for the layout
    // under the menu bar alike.
    EXPECT_EQ(window.size(), QSize(900, 650 + menuHeight));
    EXPECT_EQ(layout().size(), QSize(900, 650));
}

TEST_F(MainWindowTest, DraggingADividerStoresItsClampedWidthAndALockedPanelIgnoresEveryGesture)
{
    start().mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->mainWindow()));
    WorkspacePanelDivider& left = layout().divider(WorkspacePanelSide::left);
    mouse(left, QEvent::MouseButtonPress, 6);
    mouse(left, QEvent::MouseMove, 6 - 90); // to 150
    // The default 240 moved left by 90 asks for 150, which is clamped up to 188.
    EXPECT_EQ(app->panelState().leftWidth(), 188);
    // Moves are measured from the press point, not from the previous move, so +260 asks for 500,
    // which is clamped down to 360.
    mouse(left, QEvent::MouseMove, 6 + 260); // to 500, from where the drag began
    EXPECT_EQ(app->panelState().leftWidth(), 360);
    mouse(left, QEvent::MouseButtonRelease, 6 + 260);
    // A fresh state object reading settings.json shows the width was stored when the drag ended.
    EXPECT_EQ(WorkspacePanelState(std::make_shared<SettingsUserDefaults>(path(u"settings.json"_s)))
                  .leftWidth(),
        360);

    WorkspacePanelDivider& right = layout().divider(WorkspacePanelSide::right);
    mouse(right, QEvent::MouseButtonPress, 6);
    mouse(right, QEvent::MouseMove, 6 - 30); // dragging left widens the right panel
    mouse(right, QEvent::MouseButtonRelease, 6 - 30);
    // The default 340 widened by 30 gives 370, since the right panel grows as its divider moves
    // left.
    EXPECT_EQ(app->panelState().rightWidth(), 370);

    layout().presenter().toggleLock(WorkspacePanelSide::left); // the divider's menu
    EXPECT_EQ(left.menuTexts().first(), u"Unlock Width and Visibility");
    mouse(left, QEvent::MouseButtonPress, 6);
    mouse(left, QEvent::MouseMove, 6 - 100);
    mouse(left, QEvent::MouseButtonRelease, 6 - 100);
    // With the panel locked, neither the drag above nor this click changes anything; the button
    // turns into a lock and its tooltip gives the reason.
    QTest::mouseClick(&left.collapseButton(), Qt::LeftButton);
    EXPECT_EQ(left.collapseButton().symbolName(), u"lock.fill");
    EXPECT_EQ(left.collapseButton().toolTip(), u"Unlock Library Sidebar to change it");
    EXPECT_EQ(app->panelState().leftWidth(), 360);
    EXPECT_TRUE(app->panelState().isLeftExpanded());

    // Unlocked just long enough for the click to collapse the right panel, then locked again while
    // it stays collapsed.
    app->panelState().setIsRightLocked(false);
    QTest::mouseClick(
        &layout().divider(WorkspacePanelSide::right).collapseButton(), Qt::LeftButton);
    app->panelState().setIsRightLocked(true);
    WorkspacePanelRevealButton& reveal = layout().revealButton(WorkspacePanelSide::right);
    EXPECT_TRUE(reveal.isVisible());
    EXPECT_EQ(reveal.accessibleName(), u"Now Playing Inspector collapsed and locked");
    // Clicking the reveal button of a locked, collapsed panel leaves it collapsed.
    QTest::mouseClick(&reveal, Qt::LeftButton);
    EXPECT_FALSE(app->panelState().isRightExpanded());
    EXPECT_FALSE(layout().inspectorRegion().isVisible());
}

TEST_F(MainWindowTest, BareRightInTheWindowPlaysTheNextSongEvenAfterAButtonWasClicked)
{
    MainWindow& window = start().mainWindow();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QList<Track> songs;
    for (const QString& title : { u"A"_s, u"B"_s }) {
        const QString file = path(u"music/"_s + title + u".wav"_s);
        QDir().mkpath(path(u"music"_s));
        test::writeWav(file, { 8000, 1, 0.5 });
        songs << Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), title + u".wav"_s,
            title, 0.5, Date::now());
    }
    QueueEngine& queue = app->container().queueEngine();
    // Starts playing the two songs, with A as the current song.
    queue.playNow(songs);
    // The click may move focus to the collapse button; the Right key must still reach the window's
    // shortcut.
    QTest::mouseClick(
        &layout().divider(WorkspacePanelSide::right).collapseButton(), Qt::LeftButton);
    QWidget* focus = QApplication::focusWidget();
    // Falls back to the window itself when no widget has focus.
    QTest::keyClick(focus ? focus : &window, Qt::Key_Right);
    ASSERT_TRUE(queue.currentTrack());
    EXPECT_EQ(queue.currentTrack()->title, u"B");
}

TEST_F(MainWindowTest, TheBannerShowsTheRecoveryTextAsWrittenUntilDismissed)
{
    start().mainWindow().show();
    // Markup-like tags and an ampersand, which must be shown as written rather than interpreted.
    const QString message = u"Playback could not be restored: <b>bad</b> & broken"_s;
    app->container().setRecoveryMessage(message);
    RecoveryBannerView& banner = layout().banner();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.messageLabel().text(), message);
    EXPECT_EQ(banner.messageLabel().textFormat(), Qt::PlainText);
    EXPECT_LE(banner.width(), 540);
    // It takes its own room: the screen's title and header buttons stay whole.
    auto* songs = qobject_cast<SongsView*>(layout().contentScreen());
    ASSERT_NE(songs, nullptr);
    // Lists the object names of visible header children whose rects, mapped into the layout,
    // overlap the banner; an empty list means nothing is covered.
    const auto covered = [&] {
        const QRect shown(banner.mapTo(&layout(), QPoint()), banner.size());
        QStringList parts;
        for (const QWidget* part : songs->trackList().header()->findChildren<QWidget*>()) {
            if (part->isVisible()
                && shown.intersects(QRect(part->mapTo(&layout(), QPoint()), part->size()))) {
                parts << part->objectName();
            }
        }
        return parts.join(u',').toStdString();
    };
    KIVO_WAIT_EQ(covered(), std::string());

    // Closing the banner also clears the container's recovery message.
    QTest::mouseClick(&banner.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(app->container().recoveryMessage());
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(MainWindowTest, LeavingTheActiveStateClosingOrALogoutWritesTheSessionBeforeReturning)
{
    start().mainWindow().show();
    // The session file is removed first, so finding it afterwards proves a fresh write.
    QFile::remove(path(u"data/playback_state.json"_s));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(savedSession()); // readable at once: nothing was put off

    QFile::remove(path(u"data/playback_state.json"_s));
    app->mainWindow().close();
    EXPECT_TRUE(savedSession());

    // The session manager's request before a logout: the library's write
    // under way (long enough to be caught) is on disk too, without a turn of
    // the event loop.
    QFile::remove(path(u"data/playback_state.json"_s));
    QList<Track> songs;
    for (int i = 0; i < 20000; ++i) {
        songs << Track::make(QUuid::createUuid(), QUrl::fromLocalFile(path(u"a.wav"_s)), u"a.wav"_s,
            u"A"_s, 1, Date::now());
    }
    // The save task is kept but not awaited, so the library write is still under way when
    // saveForEnd() runs.
    const QCoro::Task<> saving = app->container().databaseManager().saveTracks(songs);
    app->saveForEnd();
    EXPECT_TRUE(savedSession());
    QFile tracks(path(u"data/tracks.json"_s));
    ASSERT_TRUE(tracks.open(QIODevice::ReadOnly));
    // The last track's id in tracks.json shows the whole list was written before saveForEnd()
    // returned.
    EXPECT_TRUE(tracks.readAll().contains(json::uuidText(songs.last().id).toUtf8()));
}

TEST_F(MainWindowTest, TheRealProgramSavesItsSessionWhenItsWindowCloses)
{
    // The first run plays the sample file through the real (or silent) output.
    const QString sample
        = path(u"home/Music/Audio Music Apps/Samples/QUICK SAMPLER/ANALOG A.wav"_s);
    QDir().mkpath(QFileInfo(sample).path());
    test::writeWav(sample, { 8000, 1, 2.0 });
    // No fake factory, so the app builds its own audio output.
    players = nullptr;
    start().mainWindow().show();
    const std::optional<Track> playing = app->container().queueEngine().currentTrack();
    // The first run starts playing the sample, so there is a current song to save.
    ASSERT_TRUE(playing);

    app->mainWindow().close();
    const std::optional<PlaybackStateSnapshot> saved = savedSession();
    ASSERT_TRUE(saved);
    // The saved session names the song that was playing when the window closed.
    EXPECT_EQ(saved->currentTrackID, playing->id);
}

TEST_F(MainWindowTest, ASecondStartShowsAMinimizedWindowAndASignalQuitsAsClosingDoes)
{
    MainWindow& window = start().mainWindow();
    window.showMinimized();
    // A second start brings a minimized window back, so it is both visible and no longer
    // minimized.
    window.bringToFront();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    QFile::remove(path(u"data/playback_state.json"_s));
    // Quitting hides the window and writes the session, just as closing the window does.
    app->quit();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(savedSession());
}

} // namespace
