/*
 * These tests check how the dependency container starts up against a temporary data folder, a
 * temporary home folder, a settings file and fake audio players. boot builds the container and
 * waits for bootstrapFinished before any engine is read. storeSession uses a separate
 * TavrenDatabaseManager to write the tracks and playback state a previous run would have left, so
 * a later boot has something to restore. The cases cover which store files a first start creates,
 * the first-run sample import, how a stored session is restored, when a recovery message appears,
 * how damaged session files are set aside, and the process exit when the data folder cannot be
 * made.
 */
#include "app/DIContainer.h"
#include "engines/library/LibraryEngineImpl.h"
#include "engines/library/PlaylistEngine.h"
#include "engines/playback/AudioEngineImpl.h"
#include "engines/playback/FakeAudioPlayer.h"
#include "engines/playback/QueueEngineImpl.h"
#include "model/DatabaseManagerImpl.h"
#include "model/ErrorText.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

class DIContainerTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir().mkpath(path(u"data"_s));
        QDir().mkpath(path(u"home"_s));
        defaults = std::make_shared<SettingsUserDefaults>(path(u"settings.json"_s));
    }

    // The fields go in order: data folder, defaults, player factory and home folder. The first-run
    // test puts its sample under the home folder given here.
    DIContainerOptions options() { return { path(u"data"_s), defaults, players, path(u"home"_s) }; }

    // Builds the container and waits for its start-up task.
    std::unique_ptr<DIContainer> boot()
    {
        auto container = std::make_unique<DIContainer>(options());
        // The wait happens only when bootstrap has not finished yet, because a spy made after the
        // signal fired would never see it. A 10-second timeout fails the test instead of blocking
        // it.
        if (!container->isBootstrapFinished()) {
            QSignalSpy finished(container.get(), &DIContainer::bootstrapFinished);
            EXPECT_TRUE(finished.wait(10000));
        }
        return container;
    }

    Track storedTrack(const QString& name)
    {
        const QString file = path(u"music/"_s + name + u".wav"_s);
        QDir().mkpath(path(u"music"_s));
        // A real file is written, so a restore or import finds the track still on disk.
        test::writeWav(file, { 8000, 1, 0.2 });
        return Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), name + u".wav"_s, name,
            0.2, Date::now());
    }

    // Writes the library and the saved session as a previous run left them.
    void storeSession(const QList<Track>& library, const PlaybackStateSnapshot& session)
    {
        TavrenDatabaseManager store(path(u"data"_s), defaults);
        // saveTracks is awaited because its result arrives later, and the library must be written
        // before the container reads it.
        test::await(store.saveTracks(library));
        store.savePlaybackState(session);
    }

    QByteArray readFile(const QString& relative) const
    {
        QFile file(path(relative));
        // An unreadable file turns into a placeholder text, so a comparison fails and shows that
        // text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    std::shared_ptr<UserDefaults> defaults;
    // The factory is shared with the container, so tests can count openCalls on it.
    std::shared_ptr<test::FakeAudioPlayerFactory> players
        = std::make_shared<test::FakeAudioPlayerFactory>();
};

} // namespace

TEST_F(DIContainerTest, FirstRunWithNothingStoredShowsNothingAndPlaysNothing)
{
    const auto container = boot();
    for (const QString& made :
        QStringList { u"ArtworkCache"_s, u"WaveformCache"_s, u"playlist_records.json"_s }
            + TavrenDatabaseManager::fileNames()) {
        EXPECT_TRUE(QFileInfo::exists(path(u"data/"_s + made))) << made.toStdString();
    }
    EXPECT_FALSE(container->recoveryMessage());
    EXPECT_TRUE(container->libraryEngine().allTracks().isEmpty());
    EXPECT_FALSE(container->queueEngine().currentTrack());
    EXPECT_EQ(players->openCalls, 0);
}

// Every store file is made empty at first start, and one never needed since
// stays so.
TEST_F(DIContainerTest, AFolderOfEmptyStoreFilesStartsCleanAndTakesAnImportAndAPlaylist)
{
    // Every store file, plus the playlist records, is created with zero bytes.
    const QStringList stores = TavrenDatabaseManager::fileNames() << u"playlist_records.json"_s;
    for (const QString& name : stores) {
        writeFile(u"data/"_s + name, QByteArray());
    }
    const Track song = storedTrack(u"song"_s);
    {
        const auto container = boot();
        EXPECT_FALSE(container->recoveryMessage());
        ASSERT_EQ(container->libraryEngine().loadState(), LibraryLoadState::loaded);
        test::await(container->libraryEngine().importFiles({ song.fileURL }));
        ASSERT_EQ(container->libraryEngine().allTracks().size(), 1);
        container->playlistEngine().addTracks(container->libraryEngine().allTracks(),
            container->playlistEngine().createPlaylist(u"Mix"_s).id);
    }
    const auto container = boot();
    EXPECT_FALSE(container->recoveryMessage());
    EXPECT_EQ(container->libraryEngine().allTracks().size(), 1);
    ASSERT_EQ(container->playlistEngine().rootPlaylists().size(), 1);
    EXPECT_EQ(container->playlistEngine().rootPlaylists()[0].trackIDs.size(), 1);
}

TEST_F(DIContainerTest, FirstRunImportsAndPlaysTheFirstSampleThatExists)
{
    const QString folder = path(u"home/Music/Audio Music Apps/Samples/QUICK SAMPLER"_s);
    QDir().mkpath(folder);
    ASSERT_TRUE(test::writeWav(folder + u"/ANALOG B.wav"_s, { 8000, 1, 0.3 }));
    {
        const auto onlyB = boot();
        ASSERT_EQ(onlyB->libraryEngine().allTracks().size(), 1);
        EXPECT_EQ(onlyB->libraryEngine().allTracks()[0].filename, u"ANALOG B.wav"_s);
        EXPECT_TRUE(onlyB->audioEngine().isPlaying());
    }
    // The data folder is wiped so the next boot counts as a first run again. With both samples
    // present, ANALOG A is the one imported and played.
    QDir(path(u"data"_s)).removeRecursively();
    QDir().mkpath(path(u"data"_s));
    ASSERT_TRUE(test::writeWav(folder + u"/ANALOG A.wav"_s, { 8000, 1, 0.3 }));

    const auto container = boot();
    const QList<Track> tracks = container->libraryEngine().allTracks();
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].filename, u"ANALOG A.wav"_s);
    ASSERT_TRUE(container->queueEngine().currentTrack());
    EXPECT_EQ(container->queueEngine().currentTrack()->id, tracks[0].id);
    EXPECT_TRUE(container->audioEngine().isPlaying());
}

TEST_F(DIContainerTest, RestoresTheFirstSurvivingTrackPausedAtTheSavedTime)
{
    const Track kept = storedTrack(u"kept"_s);
    const Track earlier = storedTrack(u"earlier"_s);
    PlaybackStateSnapshot session;
    // The stored current track no longer exists. The upcoming list holds another missing ID and
    // then kept, so kept is the first surviving track and becomes current. That leaves upcoming
    // empty and history with only earlier.
    session.currentTrackID = QUuid::createUuid(); // deleted since
    session.upcomingTrackIDs = { QUuid::createUuid(), kept.id };
    session.historyTrackIDs = { earlier.id, kept.id };
    // The unknown repeat mode comes back as off, a volume of 1.7 comes back as 1.0, and the
    // session resumes paused at 0.1 even though it was saved as playing.
    session.repeatMode = u"sometimes"_s;
    session.shuffleMode = u"standard"_s;
    session.currentTime = 0.1;
    session.isPlaying = true;
    session.volume = 1.7f;
    storeSession({ kept, earlier }, session);

    const auto container = boot();
    EXPECT_FALSE(container->recoveryMessage());
    QueueEngine& queue = container->queueEngine();
    ASSERT_TRUE(queue.currentTrack());
    EXPECT_EQ(queue.currentTrack()->id, kept.id);
    EXPECT_TRUE(queue.upcoming().isEmpty());
    ASSERT_EQ(queue.history().size(), 1);
    EXPECT_EQ(queue.history()[0].id, earlier.id);
    EXPECT_EQ(queue.repeatMode(), RepeatMode::off);
    EXPECT_EQ(queue.shuffleMode(), ShuffleMode::standard);
    EXPECT_EQ(container->audioEngine().volume(), 1.0f);
    EXPECT_FALSE(container->audioEngine().isPlaying());
    EXPECT_NEAR(container->audioEngine().currentTime(), 0.1, 1e-9);
}

TEST_F(DIContainerTest, TheSessionSurvivesSavesBeforeTheRestoreAndYieldsToTheUsersSong)
{
    const Track saved = storedTrack(u"saved"_s);
    const Track chosen = storedTrack(u"chosen"_s);
    PlaybackStateSnapshot session;
    session.currentTrackID = saved.id;
    session.repeatMode = session.shuffleMode = u"off"_s;
    storeSession({ saved, chosen }, session);
    {
        // A save made before the bootstrap reaches the restore (the window
        // losing focus) must not cost the saved session.
        auto container = std::make_unique<DIContainer>(options());
        // The container is built without boot, so this save runs before the restore does.
        container->queueEngine().savePlaybackState(true);
        QSignalSpy finished(container.get(), &DIContainer::bootstrapFinished);
        ASSERT_TRUE(container->isBootstrapFinished() || finished.wait(10000));
        ASSERT_TRUE(container->queueEngine().currentTrack());
        EXPECT_EQ(container->queueEngine().currentTrack()->id, saved.id);
    }
    // The session is written again so the second case starts from the same stored state.
    storeSession({ saved, chosen }, session);
    auto container = std::make_unique<DIContainer>(options());
    // A song chosen before bootstrap finishes must stay current and keep playing, instead of being
    // replaced by the saved session.
    container->queueEngine().playNow({ chosen }, 0);
    QSignalSpy finished(container.get(), &DIContainer::bootstrapFinished);
    ASSERT_TRUE(container->isBootstrapFinished() || finished.wait(10000));
    EXPECT_EQ(container->queueEngine().currentTrack()->id, chosen.id);
    EXPECT_TRUE(container->audioEngine().isPlaying());
}

TEST_F(DIContainerTest, SessionProblemsBecomeTheRecoveryMessage)
{
    {
        PlaybackStateSnapshot gone;
        // The session names a track that no longer exists, and the library is empty. The restore
        // gives up and says so, and dismissRecoveryMessage clears that message.
        gone.currentTrackID = QUuid::createUuid();
        gone.historyTrackIDs = { storedTrack(u"history"_s).id };
        gone.repeatMode = gone.shuffleMode = u"off"_s;
        storeSession({}, gone);
        const auto container = boot();
        EXPECT_EQ(container->recoveryMessage(),
            u"The last track is no longer available. Your library was left unchanged."_s);
        EXPECT_FALSE(container->queueEngine().currentTrack());
        container->dismissRecoveryMessage();
        EXPECT_FALSE(container->recoveryMessage());
    }
    {
        // Saved after an import, before anything was played: nothing to say.
        PlaybackStateSnapshot unplayed;
        unplayed.repeatMode = unplayed.shuffleMode = u"off"_s;
        storeSession({ storedTrack(u"imported"_s) }, unplayed);
        const auto container = boot();
        EXPECT_FALSE(container->recoveryMessage());
        EXPECT_FALSE(container->queueEngine().currentTrack());
    }
    // A folder in the session's place is not set aside: it may hold anything.
    QFile::remove(path(u"data/playback_state.json"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"data/playback_state.json"_s)));
    {
        const auto container = boot();
        EXPECT_EQ(container->recoveryMessage(),
            u"Playback could not be restored: The session file “playback_state.json” could "
            u"not be read. Is a directory. Nothing was changed."_s);
        // Published as the queue's playback error too, with the banner's words.
        EXPECT_EQ(describeError(container->queueEngine().lastPlaybackError()),
            container->recoveryMessage()->mid(u"Playback could not be restored: "_s.size()));
    }
    EXPECT_TRUE(QFileInfo(path(u"data/playback_state.json"_s)).isDir());
    QDir(path(u"data/playback_state.json"_s)).removeRecursively();
}

TEST_F(DIContainerTest, ADamagedSessionIsToldOnceThenSetAsideAndTheNextSessionIsSaved)
{
    const QString aside = u"data/playback_state.damaged.json"_s;
    const QString damagedText = u"Playback could not be restored: The session file "
                                u"“playback_state.json” could not be read. Its content is "
                                u"damaged. It was set aside as “playback_state.damaged.json”."_s;
    const Track song = storedTrack(u"song"_s);
    storeSession({ song }, {});
    // A link in the session's place is set aside itself; what it leads to is
    // left as it is.
    writeFile(u"outside.json"_s, "{linked");
    QFile::remove(path(u"data/playback_state.json"_s));
    // The session file is replaced by a link to a file outside the data folder that holds broken
    // JSON.
    ASSERT_TRUE(QFile::link(path(u"outside.json"_s), path(u"data/playback_state.json"_s)));
    {
        const auto container = boot();
        EXPECT_EQ(container->recoveryMessage(), damagedText);
        EXPECT_EQ(u"Playback could not be restored: "_s
                + describeError(container->queueEngine().lastPlaybackError()),
            damagedText);
    }
    // The link itself is what gets renamed to the aside name. Its target keeps the same path and
    // the same content.
    EXPECT_EQ(QFileInfo(path(aside)).symLinkTarget(), path(u"outside.json"_s));
    EXPECT_EQ(readFile(u"outside.json"_s), "{linked");

    // A later damaged session replaces the one set aside; the session goes on
    // being saved at every change.
    writeFile(u"data/playback_state.json"_s, "{not json");
    {
        const auto container = boot();
        EXPECT_EQ(container->recoveryMessage(), damagedText);
        container->queueEngine().playNow({ song }, 0);
        // After playNow, a new session file appears, showing that saving went on after the damaged
        // one was set aside.
        KIVO_WAIT_TRUE(QFile::exists(path(u"data/playback_state.json"_s)));
        container->audioEngine().pause();
    }
    EXPECT_FALSE(QFileInfo(path(aside)).isSymLink());
    EXPECT_EQ(readFile(aside), "{not json");

    // The session saved in the block above restores on this boot with no recovery message.
    const auto container = boot();
    EXPECT_FALSE(container->recoveryMessage());
    ASSERT_TRUE(container->queueEngine().currentTrack());
    EXPECT_EQ(container->queueEngine().currentTrack()->id, song.id);
}

TEST_F(DIContainerTest, AFileWhereTheDataFolderBelongsIsABootFailure)
{
    writeFile(u"blocked"_s, "x");
    DIContainerOptions blocked = options();
    blocked.dataFolder = path(u"blocked"_s);
    // The threadsafe style runs the death test in a freshly started copy of the test program,
    // instead of forking a process that may already run other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // createOrExit must end the process with EXIT_FAILURE and write this line. EXPECT_EXIT treats
    // the line as a pattern to find in stderr.
    EXPECT_EXIT((void)DIContainer::createOrExit(blocked), testing::ExitedWithCode(EXIT_FAILURE),
        "CRITICAL BOOT FAILURE: Failed to initialize Studio graph: ");
}
