/*
 * Drives the main window's bottom player bar with the mouse. SetUp starts the app in a temporary
 * folder, writes three files named A, B and C, and builds a Track for each by hand instead of
 * importing them. The tests hand those tracks to the queue engine, click the bar's controls, and
 * check both the audio engine's state and what the bar and its queue panel show.
 */
#include "AppOnTempFolder.h"
#include "app/DIContainer.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/TavrenMediaStudioApp.h"
#include "engines/playback/AudioEngineImpl.h"
#include "engines/playback/FakeAudioPlayer.h"
#include "engines/playback/QueueEngineImpl.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WavWriter.h"
#include "ui/eon/EonIconButton.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/CompactWaveformSeekView.h"
#include "ui/player/PlayerTrackInfoView.h"
#include "ui/player/PlayerTransportControls.h"
#include "ui/player/QueueView.h"

#include <QDir>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

class PlayerBarWindowTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir().mkpath(path(u"home"_s));
        QDir().mkpath(path(u"music"_s));
        app = test::startAppIn(dir.path());
        ASSERT_TRUE(app->container().isBootstrapFinished());
        app->mainWindow().show();
        for (const QString& title : { u"A"_s, u"B"_s, u"C"_s }) {
            const QString file = path(u"music/"_s + title + u".wav"_s);
            test::writeWav(file, { 8000, 1, 0.5 });
            // The title is the bare letter, which the bar's track info shows.
            songs << Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), title + u".wav"_s,
                title, 10, Date::now());
        }
    }

    BottomPlayerView& bar() const { return app->mainWindow().layoutView().bottomPlayer(); }
    AudioEngine& audio() const { return app->container().audioEngine(); }
    QueueEngine& queue() const { return app->container().queueEngine(); }

    std::unique_ptr<TavrenMediaStudioApp> app;
    QList<Track> songs;
};

TEST_F(PlayerBarWindowTest, TheBarShowsAndDrivesWhatPlays)
{
    // Before anything plays, the track info is hidden inside the bar.
    EXPECT_FALSE(bar().trackInfo().isVisibleTo(&bar()));
    queue().playNow(songs, 0);
    EXPECT_EQ(bar().trackInfo().title(), u"A");
    EXPECT_EQ(bar().trackInfo().status(), u"NOW PLAYING");

    PlayPauseButton& playPause = bar().transport().playPauseButton();
    QTest::mouseClick(&playPause, Qt::LeftButton);
    EXPECT_EQ(audio().playbackState(), PlaybackState::paused);
    EXPECT_EQ(bar().trackInfo().status(), u"READY TO RESUME");
    QTest::mouseClick(&playPause, Qt::LeftButton);
    EXPECT_EQ(audio().playbackState(), PlaybackState::playing);

    CompactWaveformSeekView& seekBar = bar().seekBar();
    // Clicks at half the bar's width. The tolerance is 10.0 divided by that width, so on a
    // 200-pixel bar it is 0.05.
    QTest::mouseClick(&seekBar, Qt::LeftButton, {}, QPoint(seekBar.width() / 2, 14));
    EXPECT_NEAR(audio().currentTime(), 5.0, 10.0 / seekBar.width());
    // Releasing the mouse ends the scrub.
    EXPECT_FALSE(seekBar.scrubProgress());

    audio().seek(0);
    QTest::mouseClick(&bar().transport().nextButton(), Qt::LeftButton);
    EXPECT_EQ(bar().trackInfo().title(), u"B");
    QTest::mouseClick(&bar().transport().previousButton(), Qt::LeftButton);
    EXPECT_EQ(bar().trackInfo().title(), u"A");
}

TEST_F(PlayerBarWindowTest, TheQueuePanelListsWhatComesAndRemovesByRow)
{
    // B is listed twice so the test can tell a removal by row from a removal by track.
    queue().playNow(songs + QList<Track> { songs[1] }, 0); // B is listed twice
    QTest::mouseClick(&bar().queueToggle(), Qt::LeftButton);
    QueueView* panel = bar().queuePanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // The panel sits in the same top-level window as the bar.
    EXPECT_EQ(panel->window(), bar().window());
    QStringList rows;
    for (int row = 0; row < panel->model().rowCount(); ++row) {
        rows << panel->model().index(row).data().toString();
    }
    // The first row is the song playing, followed by the three still to come.
    EXPECT_EQ(rows.join(u','), u"A,B,C,B");

    // Select the second B and press Delete: that row, not the first B, goes.
    QListView& list = panel->list();
    // Row 3 is the second B. After Delete, the songs to come are B and C.
    list.setCurrentIndex(panel->model().index(3));
    QTest::keyClick(&list, Qt::Key_Delete);
    ASSERT_EQ(queue().upcoming().size(), 2);
    EXPECT_EQ(queue().upcoming()[0].title, u"B");
    EXPECT_EQ(queue().upcoming()[1].title, u"C");

    QTest::mouseClick(&bar().queueToggle(), Qt::LeftButton);
    // A second click closes the panel, and the getter then returns null.
    EXPECT_FALSE(bar().queuePanel());
}

} // namespace
