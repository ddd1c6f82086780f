#include "AudioEngineTestSupport.h"
#include "support/WaitFor.h"

#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace kivo {
namespace {

using test::AudioEngineTest;

// The position shown is the position heard: from a lost output until it is
// back, it stands still even where the player's own clock runs on.
TEST_F(AudioEngineTest, ThePublishedPositionStandsStillFromALostOutputUntilItIsBack)
{
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    QSignalSpy published(engine.get(), &AudioEngine::currentTimeChanged);
    delegate.take();
    player()->time = 6.0;
    QTest::qWait(200); // four periods of the progress clock
    EXPECT_EQ(engine->currentTime(), 4.2);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_THAT(delegate.take(), IsEmpty());

    Q_EMIT player()->outputAvailable(player());
    player()->time = 6.1; // heard on the new output
    KIVO_WAIT_EQ(engine->currentTime(), 6.1);
}

// After a loss the player is asked every second for an output, and each
// output it finds is tried without a word: the song shows as playing only
// once it is heard, so a try the server never opens leaves the pause and its
// one notice as they were. A loss after the song was heard again is a new one.
TEST_F(AudioEngineTest, ALostOutputIsLookedForEverySecondAndTriedQuietlyUntilHeard)
{
    const QString lost
        = u"fail:The sound output was lost. Playback is paused until it comes back."_s;
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_THAT(delegate.take().filter(u"fail:"_s), ElementsAre(lost));
    EXPECT_EQ(player()->lookCalls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player()->lookCalls >= 2; }, 5000));

    Q_EMIT player()->outputAvailable(player());
    EXPECT_EQ(player()->playCalls, 2);
    Q_EMIT player()->outputAvailable(player()); // one try at a time
    EXPECT_EQ(player()->playCalls, 2);
    player()->loseOutputLater();
    QTest::qWait(120);
    EXPECT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_THAT(delegate.take(), IsEmpty());

    Q_EMIT player()->outputAvailable(player());
    EXPECT_EQ(player()->playCalls, 3);
    player()->time = 4.3;
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::playing);
    EXPECT_THAT(delegate.take(), ElementsAre(u"state:playing"_s, u"time:4.30"_s));
    player()->time = 5.0; // heard again
    QTest::qWait(120);
    const int looks = player()->lookCalls;
    QTest::qWait(1200);
    EXPECT_EQ(player()->lookCalls, looks); // not while it plays
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_THAT(delegate.take().filter(u"fail:"_s), ElementsAre(lost));
}

// A try is heard only once the player's time moves from where it stood: a
// try that plays but stays at its second leaves the pause shown, and tells
// nothing.
TEST_F(AudioEngineTest, ATryShowsAsPlayingOnlyOnceThePlayersTimeMoves)
{
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    delegate.take();

    Q_EMIT player()->outputAvailable(player());
    ASSERT_TRUE(player()->playing);
    QTest::qWait(250); // five periods of the progress clock
    EXPECT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_THAT(delegate.take(), IsEmpty());
    player()->time = 4.25;
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::playing);
}

// A Pause pressed while an output is tried ends the try: the player stops,
// and no output found later starts the song again; Play does.
TEST_F(AudioEngineTest, APausePressedDuringATryEndsItUntilPlay)
{
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    Q_EMIT player()->outputAvailable(player());
    ASSERT_TRUE(player()->playing);
    delegate.take();

    engine->pause();
    EXPECT_FALSE(player()->playing);
    const int plays = player()->playCalls;
    const int looks = player()->lookCalls;
    QTest::qWait(1200); // past the next look for an output
    Q_EMIT player()->outputAvailable(player());
    EXPECT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_EQ(player()->playCalls, plays);
    EXPECT_EQ(player()->lookCalls, looks);
    EXPECT_THAT(delegate.take(), IsEmpty());

    engine->resume();
    EXPECT_EQ(engine->playbackState(), PlaybackState::playing);
    EXPECT_TRUE(player()->playing);
}

// A new song is heard once its own time moves from its start: started after
// a loss with an output there, one that fails unheard adds no second notice.
TEST_F(AudioEngineTest, ANewSongAfterALossCountsAsHeardOnlyOnceItsOwnTimeMoves)
{
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_EQ(delegate.take().filter(u"fail:"_s).size(), 1);

    engine->play(track(u"B"_s));
    ASSERT_EQ(engine->playbackState(), PlaybackState::playing);
    QTest::qWait(250); // its clock stands at its start
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_THAT(delegate.take().filter(u"fail:"_s), IsEmpty());
}

// A Play pressed before the server has told of the loss plays into the
// output that is going and fails unheard: still the one loss, one notice.
TEST_F(AudioEngineTest, APlayThatFailsUnheardAfterALossSaysNothingMore)
{
    engine->play(track(u"A"_s));
    player()->time = 4.2;
    player()->loseOutputLater();
    KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    EXPECT_EQ(delegate.take().filter(u"fail:"_s).size(), 1);

    for (int press = 0; press < 2; ++press) {
        engine->resume();
        EXPECT_EQ(engine->playbackState(), PlaybackState::playing);
        player()->loseOutputLater();
        KIVO_WAIT_EQ(engine->playbackState(), PlaybackState::paused);
    }
    EXPECT_THAT(delegate.take().filter(u"fail:"_s), IsEmpty());
}

} // namespace
} // namespace kivo
