#include "platform/AudioPlayer.h"
#include "platform/FfmpegAudioPlayer.h"
#include "platform/SoundServer.h"

#include "AudioPlayerFixtures.h"
#include "support/ChildProcess.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

constexpr int rate = 44100;
constexpr double probeFrequency = 1000; // other tests play quiet 440 Hz tones
constexpr int window = rate / 10; // 100 whole cycles of the probe

// Plays through a stream of its own into the sound server and records what
// came out of the default sink's monitor. Tests running at the same time may
// play into the same sink, so only the probe's own frequency is measured.
// Needs a PulseAudio server (the test script starts one); skipped without one.
class AudioPlayerSinkTest : public test::AudioFileTest {
protected:
    void SetUp() override
    {
        test::AudioFileTest::SetUp();
        if (!QTest::qWaitFor([] { return SoundServer::instance().hasSink(); }, 3000)) {
            GTEST_SKIP() << "no audio output device";
        }
        if (QStandardPaths::findExecutable(u"parec"_s).isEmpty()) {
            GTEST_SKIP() << "parec is not installed";
        }
    }

    void TearDown() override
    {
        recorder.kill();
        recorder.waitForFinished(5000);
    }

    // Starts recording; false when the server does not answer.
    bool startRecording()
    {
        test::endWithThisProcess(recorder);
        recorder.start(u"parec"_s,
            { u"--device=@DEFAULT_MONITOR@"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=44100"_s,
                u"--channels=2"_s, u"--latency-msec=20"_s });
        return recorder.waitForStarted(5000)
            && QTest::qWaitFor([&] { return recorder.bytesAvailable() > 0; }, 5000);
    }

    // The left channel of what was recorded.
    std::vector<float> stopRecording()
    {
        recorder.terminate();
        recorder.waitForFinished(5000);
        const QByteArray bytes = recorder.readAllStandardOutput();
        std::vector<float> left(size_t(bytes.size() / 4));
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = float(qFromLittleEndian<qint16>(bytes.constData() + 4 * i)) / 32768.0f;
        }
        return left;
    }

    // The amplitude of the probe frequency in `count` samples from `start`.
    static double probeAmplitude(const std::vector<float>& samples, size_t start, size_t count,
        double frequency = probeFrequency)
    {
        double re = 0;
        double im = 0;
        for (size_t n = 0; n < count; ++n) {
            const double phase = 2 * std::numbers::pi * frequency * double(n) / rate;
            re += samples[start + n] * std::cos(phase);
            im -= samples[start + n] * std::sin(phase);
        }
        return 2 * std::hypot(re, im) / double(count);
    }

    // What the server says of this process's stream ("pactl list sink-inputs"),
    // or an empty text while there is none.
    static QString ourStream()
    {
        QProcess pactl;
        test::endWithThisProcess(pactl);
        pactl.start(u"pactl"_s, { u"list"_s, u"sink-inputs"_s });
        if (!QTest::qWaitFor([&] { return pactl.state() == QProcess::NotRunning; }, 10000)) {
            return {};
        }
        const QString ours = u"application.process.id = \""_s
            + QString::number(QCoreApplication::applicationPid()) + u'"';
        const QStringList streams
            = QString::fromUtf8(pactl.readAllStandardOutput()).split(u"Sink Input #"_s);
        for (const QString& stream : streams) {
            if (stream.contains(ours)) {
                return stream;
            }
        }
        return {};
    }

    QProcess recorder;
};

TEST_F(AudioPlayerSinkTest, SoundComesOutOfTheDeviceAtTheSetVolume)
{
    const QString file = makeAudioFile(u"probe.wav"_s,
        test::WavSpec { .sampleRate = rate,
            .channels = 2,
            .seconds = 1.0,
            .frequency = probeFrequency,
            .amplitude = 0.8 });
    const auto player = FfmpegAudioPlayer::open(QUrl::fromLocalFile(file));
    ASSERT_FALSE(player->isSilent());
    if (!startRecording()) {
        GTEST_SKIP() << "the sound server's monitor cannot be recorded";
    }
    int ends = 0;
    QObject::connect(player.get(), &AudioPlayer::finished, player.get(), [&] { ++ends; });
    player->setVolume(0.5f);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 15000));
    QTest::qWait(300);
    const auto samples = stopRecording();

    double loudest = 0;
    int loudWindows = 0;
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        const double amplitude = probeAmplitude(samples, start, window);
        loudest = std::max(loudest, amplitude);
        loudWindows += amplitude > 0.2 ? 1 : 0;
    }
    EXPECT_NEAR(loudest, 0.4, 0.02); // 0.8 of full scale at half volume
    EXPECT_NEAR(loudWindows, 9.5, 1.5); // about a second of it, windows cut at its ends
}

// A pause corks the stream, so what the server holds is kept for the resume
// rather than played out, and the position kept is the one heard: as much of
// the song as came out of the sink, not what was written ahead of it.
TEST_F(AudioPlayerSinkTest, APauseCorksTheStreamAtThePositionHeard)
{
    constexpr double frequency = 1500; // the other test's probe may play meanwhile
    constexpr int slice = rate / 100; // 15 whole cycles
    const QString file = makeAudioFile(u"pause.wav"_s,
        test::WavSpec { .sampleRate = rate,
            .channels = 2,
            .seconds = 5.0,
            .frequency = frequency,
            .amplitude = 0.8 });
    const auto player = FfmpegAudioPlayer::open(QUrl::fromLocalFile(file));
    ASSERT_FALSE(player->isSilent());
    if (!startRecording()) {
        GTEST_SKIP() << "the sound server's monitor cannot be recorded";
    }
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentTime() > 0.8; }, 10000));
    player->pause();
    const double position = player->currentTime();
    KIVO_WAIT_TRUE(ourStream().contains(u"Corked: yes"_s));
    QTest::qWait(300); // what still came out is recorded by now
    const auto samples = stopRecording();
    int loudSlices = 0;
    for (size_t start = 0; start + slice <= samples.size(); start += slice) {
        loudSlices += probeAmplitude(samples, start, slice, frequency) > 0.4 ? 1 : 0;
    }
    const double heard = loudSlices / 100.0;
    EXPECT_LT(position, heard + 0.03) << "ahead of what was heard";
    EXPECT_GT(position, heard - 0.25) << "behind what was heard";

    ASSERT_TRUE(player->play());
    KIVO_WAIT_TRUE(ourStream().contains(u"Corked: no"_s));
    player->stop();
}

// The server mixes a song down to the sink's channels itself: the stream
// keeps every channel of the file.
TEST_F(AudioPlayerSinkTest, SongsOfThreeToEightChannelsKeepThemAll)
{
    for (const int channels : { 3, 6, 8 }) {
        const QString file = makeAudioFile(u"%1.wav"_s.arg(channels),
            test::WavSpec { .sampleRate = rate, .channels = channels, .seconds = 2.0 });
        const auto player = FfmpegAudioPlayer::open(QUrl::fromLocalFile(file));
        ASSERT_TRUE(player->play());
        QString stream;
        KIVO_WAIT_TRUE(!(stream = ourStream()).isEmpty());
        EXPECT_TRUE(stream.contains(u"Sample Specification: float32le %1ch"_s.arg(channels)))
            << stream.toStdString();
        player->stop();
    }
}

} // namespace
} // namespace kivo
