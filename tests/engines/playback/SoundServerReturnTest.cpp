#include "engines/playback/AudioEngineImpl.h"
#include "platform/SoundServer.h"

#include "AudioEngineTestSupport.h"
#include "SoundServerSupport.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// The sound server goes away, changes its sinks or starts late while a song
// plays, as it does on a real desktop: the song pauses once with the player
// bar's message, plays on by itself from the same second when a sink is there
// again, and the main thread never stands still meanwhile. Each scenario runs
// in a child process of this binary, started with PULSE_SERVER naming the
// test's own socket, so that the program's server connection is made to that
// server from the start.
class SoundServerReturnTest : public test::OwnServerCaseTest { };

// One song playing on the test's own server, watched as a user would: the
// engine's notices, whether the main thread ever stood still, what the
// server's monitor hears.
class Scenario {
public:
    explicit Scenario(const QString& folder)
        : server(folder)
        , m_folder(folder)
    {
        // Written before the watch starts: the test's own work is not the
        // program's stall.
        songs.insert(u"Song"_s, makeSong(u"Song"_s));
        songs.insert(u"Next"_s, makeSong(u"Next"_s));
        stalls.start();
    }

    // The program's engine, and with it its sound server connection: after
    // the server, as on most desktops, or before it.
    void startProgram()
    {
        engine = std::make_unique<TavrenAudioEngine>();
        engine->setDelegate(&delegate);
        QObject::connect(engine.get(), &AudioEngine::playbackStateChanged, engine.get(),
            [this](PlaybackState state) {
                if (state == PlaybackState::playing) {
                    lastStartedAt = engine->currentTime();
                }
                states.push_back({ state, engine->currentTime() });
            });
    }

    Track song(const QString& title) const { return songs.value(title); }

    Track makeSong(const QString& title) const
    {
        const QString file = m_folder + u'/' + title + u".wav"_s;
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(test::makeWav(test::WavSpec {
                .sampleRate = 44100, .channels = 2, .seconds = 60, .amplitude = 0.3 }));
        }
        return Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), title + u".wav"_s, title,
            60, Date::now());
    }

    // Plays until some of the song has been heard on a stream of the server.
    ::testing::AssertionResult playSong()
    {
        if (!engine) {
            startProgram();
        }
        engine->play(song(u"Song"_s));
        if (!QTest::qWaitFor(
                [&] { return engine->currentTime() > 1.5 && !server.streams().isEmpty(); },
                30000)) {
            return ::testing::AssertionFailure() << "time " << engine->currentTime() << ", streams "
                                                 << server.streams().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // Waits for the pause a lost output brings, and gives the second it kept.
    ::testing::AssertionResult waitForLoss()
    {
        if (!QTest::qWaitFor(
                [&] { return engine->playbackState() == PlaybackState::paused; }, 10000)) {
            return ::testing::AssertionFailure()
                << "still " << test::stateText(engine->playbackState()).toStdString() << " at "
                << engine->currentTime();
        }
        lostAt = engine->currentTime();
        lastStartedAt.reset();
        return ::testing::AssertionSuccess();
    }

    // Waits until the song plays again and the server's monitor hears it.
    ::testing::AssertionResult waitForSound()
    {
        if (!QTest::qWaitFor([&] { return lastStartedAt.has_value(); }, 20000)) {
            return ::testing::AssertionFailure()
                << "not resumed: " << test::stateText(engine->playbackState()).toStdString();
        }
        test::MonitorRecorder recorder;
        if (!recorder.start(server)) {
            return ::testing::AssertionFailure() << "the monitor cannot be recorded";
        }
        if (!QTest::qWaitFor([&] { return recorder.heardSound(); }, 10000)) {
            return ::testing::AssertionFailure()
                << "nothing heard; streams: " << server.streams().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // For a loss the song may come back from before a look at its state:
    // waits for a pause and a start after it in the states it went through,
    // with the seconds they kept, from the `from`th on, and for the monitor
    // to hear it.
    ::testing::AssertionResult waitForLossAndSound(size_t from)
    {
        std::optional<size_t> paused;
        const bool back = QTest::qWaitFor(
            [&] {
                for (size_t i = from; i < states.size(); ++i) {
                    if (!paused && states[i].first == PlaybackState::paused) {
                        paused = i;
                    } else if (paused && states[i].first == PlaybackState::playing) {
                        return true;
                    }
                }
                return false;
            },
            20000);
        if (!paused) {
            return ::testing::AssertionFailure() << "never paused";
        }
        lostAt = states[*paused].second;
        if (!back) {
            return ::testing::AssertionFailure()
                << "not resumed: " << test::stateText(engine->playbackState()).toStdString();
        }
        return waitForSound();
    }

    QStringList notices() const { return delegate.events.filter(u"fail:"_s); }
    static QStringList oneLossNotice()
    {
        return { u"fail:The sound output was lost. Playback is paused until it comes back."_s };
    }

    test::StallWatch stalls;
    test::OwnSoundServer server;
    QHash<QString, Track> songs;
    test::RecordingDelegate delegate;
    std::unique_ptr<TavrenAudioEngine> engine;
    std::optional<double> lastStartedAt;
    std::vector<std::pair<PlaybackState, double>> states;
    double lostAt = -1;

private:
    QString m_folder;
};

TEST_F(SoundServerReturnTest, ASongPausesWhenTheServerGoesAndPlaysOnFromThereWhenItComesBack)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.playSong());

    scenario.server.kill();
    ASSERT_TRUE(scenario.waitForLoss());
    EXPECT_GT(scenario.lostAt, 1.5);
    QTest::qWait(2000);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.waitForSound());
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

TEST_F(SoundServerReturnTest, AServerThatComesBackWithAnotherSinkOrItsSinkLateIsUsed)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start(u"first"_s));
    ASSERT_TRUE(scenario.playSong());

    // Back under another sink's name.
    scenario.server.kill();
    ASSERT_TRUE(scenario.waitForLoss());
    ASSERT_TRUE(scenario.server.start(u"second"_s));
    ASSERT_TRUE(scenario.waitForSound());
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);

    // Back with no sink at first, then one: 3 s later under a new name, 5 s
    // later under the first one's.
    for (const auto& [late, sink] : { std::pair { 3000, u"third"_s }, { 5000, u"first"_s } }) {
        QTest::qWait(1000);
        scenario.server.kill();
        ASSERT_TRUE(scenario.waitForLoss());
        ASSERT_TRUE(scenario.server.start(std::nullopt));
        QTest::qWait(late);
        EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::paused);
        ASSERT_TRUE(scenario.server.loadSink(sink));
        ASSERT_TRUE(scenario.waitForSound()) << "sink " << sink.toStdString();
        EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    }

    EXPECT_EQ(scenario.notices().size(), 3) << scenario.notices().join(u'\n').toStdString();
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

TEST_F(SoundServerReturnTest, TheOnlySinkGoingPausesOnceAndPauseSeekPlayAndNextWaitForIt)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.playSong());

    ASSERT_TRUE(scenario.server.unloadSinks());
    ASSERT_TRUE(scenario.waitForLoss());
    EXPECT_GT(scenario.lostAt, 1.5);
    // Everything a user may press while nothing can be heard.
    scenario.engine->pause();
    scenario.engine->resume();
    scenario.engine->seek(10);
    scenario.engine->setVolume(0.5f);
    scenario.engine->togglePlayback();
    scenario.engine->play(scenario.song(u"Next"_s));
    QTest::qWait(1000);
    EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::paused);
    EXPECT_EQ(scenario.engine->currentTrack()->title, u"Next"_s);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());

    ASSERT_TRUE(scenario.server.loadSink(u"back"_s));
    ASSERT_TRUE(scenario.waitForSound());
    EXPECT_EQ(*scenario.lastStartedAt, 0); // the next song, from its start
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// A song that tells by ear where it is: a tone for its first two seconds,
// silence until the sixth, then the tone again.
Track songThatTellsWhereItIs(const QString& folder)
{
    constexpr int rate = 44100;
    std::vector<qint16> samples(size_t(20 * rate * 2));
    for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
        const double t = double(frame) / rate;
        const bool loud = t < 2 || t >= 6;
        const auto value = qint16(loud ? 10000 * std::sin(2 * std::numbers::pi * 440 * t) : 0);
        samples[2 * frame] = samples[2 * frame + 1] = value;
    }
    const QString file = folder + u"/Telling.wav"_s;
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(test::makeWavFromSamples(samples, rate, 2));
    }
    return Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), u"Telling.wav"_s,
        u"Telling"_s, 20, Date::now());
}

TEST_F(SoundServerReturnTest, AServerThatStartsAfterTheProgramTakesTheSongWhereItIs)
{
    KIVO_IN_OWN_SERVER(folder);
    const Track song = songThatTellsWhereItIs(folder); // before the stall watch starts
    Scenario scenario(folder);
    scenario.startProgram();
    scenario.engine->play(song);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.engine->currentTime() > 3.0; }, 10000))
        << "the silent output does not move on";
    ASSERT_TRUE(scenario.server.start());
    test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start(scenario.server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scenario.server.streams().isEmpty(); }, 10000))
        << "the song never moved to the server";
    const double movedAt = scenario.engine->currentTime();
    EXPECT_GT(movedAt, 3.0);
    // Its quiet middle first: a song started again would be heard at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.heardSound(); }, 15000));
    EXPECT_GT(scenario.engine->currentTime(), 5.5) << "heard from its start again";
    EXPECT_LT(scenario.engine->currentTime(), movedAt + 10) << "the song skipped ahead";
    EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::playing);
    EXPECT_TRUE(scenario.notices().isEmpty());
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// Losses with the sink there the whole time, or back at once: the song plays
// on from the second heard with no key pressed, after one notice.
TEST_F(SoundServerReturnTest, ASongPlaysOnByItselfWhenTheOnlySinkIsReplacedOrTheServerEndsIt)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start(u"first"_s));
    ASSERT_TRUE(scenario.playSong());

    size_t before = scenario.states.size();
    ASSERT_TRUE(scenario.server.replaceSinks(u"second"_s));
    ASSERT_TRUE(scenario.waitForLossAndSound(before)) << "after the sink was replaced";
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());

    QTest::qWait(1500);
    before = scenario.states.size();
    ASSERT_TRUE(scenario.server.killStreams()) << scenario.server.streams().toStdString();
    ASSERT_TRUE(scenario.waitForLossAndSound(before)) << "after the server ended the stream";
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    EXPECT_EQ(scenario.notices().size(), 2) << scenario.notices().join(u'\n').toStdString();
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// A server that does not answer for 5 s while the next song starts: the new
// stream is given up once, the song starts when the server answers again,
// and the stream given up while it was being made does not stay behind.
TEST_F(SoundServerReturnTest, ANextSongStartedWhileTheServerIsStoppedPlaysWhenItAnswers)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.playSong());

    scenario.server.freeze();
    QTest::qWait(500);
    scenario.engine->play(scenario.song(u"Next"_s));
    QTest::qWait(4500);
    ASSERT_TRUE(scenario.waitForLoss());
    scenario.server.thaw();
    ASSERT_TRUE(scenario.waitForSound());
    EXPECT_EQ(scenario.engine->currentTrack()->title, u"Next"_s);
    EXPECT_EQ(*scenario.lastStartedAt, 0);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());
    KIVO_WAIT_EQ(scenario.server.streamCount(), 1);
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// On a desktop's usual server the last sink going leaves a stand-in sink that
// nothing is heard from: the song pauses at the second heard and stays there
// while the sink is away, and plays on by itself when it is back.
TEST_F(SoundServerReturnTest, AStreamMovedToAStandInSinkPausesUntilARealSinkIsBack)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.server.loadModule(u"module-always-sink"_s));
    ASSERT_TRUE(scenario.playSong());

    ASSERT_TRUE(scenario.server.unloadSinks());
    ASSERT_TRUE(scenario.waitForLoss());
    EXPECT_GT(scenario.lostAt, 1.5);
    QTest::qWait(10000);
    EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::paused);
    EXPECT_EQ(scenario.engine->currentTime(), scenario.lostAt);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());

    ASSERT_TRUE(scenario.server.loadSink(u"back"_s));
    ASSERT_TRUE(scenario.waitForSound());
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    EXPECT_EQ(scenario.notices(), Scenario::oneLossNotice());
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// A server whose only sink stands in for missing hardware has no output: the
// song plays on the silent clock, with no stream and no notice, and moves to
// the server once a real sink is there.
TEST_F(SoundServerReturnTest, AServerWithOnlyAStandInSinkIsNoOutputUntilARealSinkComes)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start(std::nullopt));
    ASSERT_TRUE(scenario.server.loadModule(u"module-always-sink"_s));
    scenario.startProgram();
    QSignalSpy answered(&SoundServer::instance(), &SoundServer::answered);
    scenario.engine->play(scenario.song(u"Song"_s));
    SoundServer::instance().askForNews();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenario.engine->currentTime() > 3.0; }, 15000))
        << test::stateText(scenario.engine->playbackState()).toStdString();
    EXPECT_FALSE(SoundServer::instance().hasSink());
    EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::playing);
    EXPECT_EQ(scenario.server.streamCount(), 0);
    EXPECT_TRUE(scenario.notices().isEmpty());

    ASSERT_TRUE(scenario.server.loadSink(u"real"_s));
    test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start(scenario.server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.heardSound(); }, 15000));
    EXPECT_TRUE(SoundServer::instance().hasSink());
    EXPECT_TRUE(scenario.notices().isEmpty());
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// The sweep for streams given up before the server made them (as PipeWire
// leaves one that nobody links, and makes it later) ends them by their tag,
// and never the stream that plays.
TEST_F(SoundServerReturnTest, TheSweepOfStreamsGivenUpUnmadeEndsThemAndNotTheOneThatPlays)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.playSong());

    // A stream given up unmade, which the server makes after all (pacat
    // stands for it under its tag) while the handle it was given up with
    // never hears of it.
    SoundServer& sound = SoundServer::instance();
    const quint64 tag = SoundServer::nextStreamTag();
    {
        SoundServer::Lock lock(sound);
        ASSERT_TRUE(sound.readyContext());
        const pa_sample_spec format { PA_SAMPLE_S16LE, 44100, 2 };
        sound.adoptUnmadeStream(
            pa_stream_new(sound.readyContext(), "Given up", &format, nullptr), tag);
    }
    QProcess madeLate;
    madeLate.setProcessEnvironment(scenario.server.clientEnvironment());
    madeLate.setStandardInputFile(u"/dev/zero"_s);
    test::startOwnProgram(madeLate, u"pacat"_s,
        { u"--raw"_s, u"--property=application.kivo.stream="_s + QString::number(tag) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return madeLate.state() == QProcess::Running; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return madeLate.state() == QProcess::NotRunning; }, 15000))
        << "the stream given up was never ended: " << scenario.server.streams().toStdString();
    QTest::qWait(2500); // and a sweep more
    EXPECT_EQ(scenario.engine->playbackState(), PlaybackState::playing);
    EXPECT_EQ(scenario.server.streamCount(), 1);
    EXPECT_TRUE(scenario.notices().isEmpty()) << scenario.notices().join(u'\n').toStdString();
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

// A connection the server takes but never answers (a server hung in its
// handshake) is given up and made afresh: the song plays on by itself once a
// server answers on the socket.
TEST_F(SoundServerReturnTest, AConnectionNeverAnsweredIsMadeAfresh)
{
    KIVO_IN_OWN_SERVER(folder);
    Scenario scenario(folder);
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.playSong());
    scenario.server.kill();
    ASSERT_TRUE(scenario.waitForLoss());

    QLocalServer mute;
    QList<QLocalSocket*> unanswered;
    QObject::connect(&mute, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* connection = mute.nextPendingConnection()) {
            unanswered << connection; // kept open and silent
        }
    });
    QLocalServer::removeServer(folder + u"/native"_s); // the killed server's socket
    ASSERT_TRUE(mute.listen(folder + u"/native"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !unanswered.isEmpty(); }, 10000))
        << "the program never connected again";
    mute.close(); // the socket's name is free for the real server
    ASSERT_TRUE(scenario.server.start());
    ASSERT_TRUE(scenario.waitForSound()) << "still waiting on the unanswered connection";
    EXPECT_EQ(*scenario.lastStartedAt, scenario.lostAt);
    EXPECT_LT(scenario.stalls.longestMs(), test::stallLimitMs);
    scenario.engine->stop();
}

} // namespace
} // namespace kivo
