#include "AudioEngineTestSupport.h"
#include "support/WaitFor.h"

#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::Literals::StringLiterals;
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
    KIVO_WAIT_EQ(engine->currentTime(), 6.0);
}

} // namespace
} // namespace kivo
