#include "platform/AudioPipeline.h"
#include "platform/FfmpegDecoder.h"
#include "platform/PulseAudioOutput.h"
#include "platform/SoundServer.h"

#include "AudioPlayerFixtures.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivo {
namespace {

// The output on the sound server. Its end handler runs on the server
// connection's thread, so a test can keep that thread from feeding the
// stream, as a busy machine does, until the stream runs dry.
class PulseAudioOutputTest : public test::AudioFileTest {
protected:
    void SetUp() override
    {
        test::AudioFileTest::SetUp();
        if (!QTest::qWaitFor([] { return SoundServer::instance().hasSink(); }, 3000)) {
            GTEST_SKIP() << "no sound server";
        }
    }
};

TEST_F(PulseAudioOutputTest, PlaysOnAfterTheStreamRanDryAtTheEndOfASong)
{
    const QString file = makeAudioFile(u"tone.wav"_s,
        test::WavSpec { .sampleRate = 44100, .channels = 2, .seconds = 0.3, .amplitude = 0.05 });
    auto decoder = FfmpegDecoder::open(file);
    decoder->setOutputFormat(0, 0);
    AudioPipeline pipeline(std::move(decoder), 0, false, 1);
    std::atomic<int> ends = 0;
    std::atomic<int> stallMs = 0;
    std::atomic<int> losses = 0;
    PulseAudioOutput output(
        SoundServer::instance(), pipeline, 0.5f,
        [&](AudioPipeline::End end) {
            EXPECT_TRUE(end.successfully);
            ++ends;
            // Stalls around the stream's buffer length end at every stage of
            // its underrun.
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs.load()));
        },
        [&] { ++losses; });
    output.start();
    for (int round = 1; round <= 8; ++round) {
        stallMs = 40 + 20 * round;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.load() == round; }, 10000))
            << "stuck after a stall of " << 20 + 20 * round << " ms";
        output.pause();
        pipeline.seek(0.1);
        output.start();
    }
    EXPECT_EQ(losses.load(), 0);
}

TEST_F(PulseAudioOutputTest, AnOutputMadeWithoutAServerIsLostAtOnceAndSafeToUse)
{
    // A context that is not ready stands for no server: made before the
    // loop has connected is not something a test can arrange, so a stream
    // of a sample format no server takes is refused the same way.
    const QString file = makeAudioFile(u"tone.wav"_s,
        test::WavSpec { .sampleRate = 44100, .channels = 2, .seconds = 0.3, .amplitude = 0.05 });
    auto decoder = FfmpegDecoder::open(file);
    decoder->setOutputFormat(1000000, 0); // a rate beyond what a stream may have
    AudioPipeline pipeline(std::move(decoder), 0, false, 1);
    std::atomic<int> losses = 0;
    {
        PulseAudioOutput output(
            SoundServer::instance(), pipeline, 1.0f, [](AudioPipeline::End) {}, [&] { ++losses; });
        output.start();
        output.setVolume(0.2f);
        output.pause();
        output.start();
    }
    EXPECT_EQ(losses.load(), 1);
}

} // namespace
} // namespace kivo
