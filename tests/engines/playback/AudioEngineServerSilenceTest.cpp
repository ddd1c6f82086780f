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
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// A sound server that keeps the program's stream but does not play it, or
// takes its connection and does not answer, or refuses it over and over;
// and what the program costs the server's thread while a restored song
// waits. Each case runs in a child process of this binary, started with
// PULSE_SERVER naming a socket of the test's own, so that the program's one
// server connection is made there from the start.
class AudioEngineServerSilenceTest : public test::OwnServerCaseTest { };

// Counts the program's log lines that contain a text, from any thread.
class LogCount {
public:
    LogCount() { s_previous = qInstallMessageHandler(&LogCount::handle); }
    ~LogCount() { qInstallMessageHandler(s_previous); }

    int of(const QString& text) const
    {
        QMutexLocker locker(&s_mutex);
        return int(s_lines.filter(text).size());
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& line)
    {
        {
            QMutexLocker locker(&s_mutex);
            s_lines << line;
        }
        if (s_previous) {
            s_previous(type, context, line);
        }
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// A minute-long song playing through the engine on the test's own server.
class Playing {
public:
    explicit Playing(const QString& folder)
        : server(folder)
    {
        const QString file = folder + u"/Song.wav"_s;
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(test::makeWav(test::WavSpec {
                .sampleRate = 44100, .channels = 2, .seconds = 60, .amplitude = 0.3 }));
        }
        song = Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), u"Song.wav"_s, u"Song"_s,
            60, Date::now());
        stalls.start();
        engine.setDelegate(&delegate);
        QObject::connect(
            &engine, &AudioEngine::playbackStateChanged, &engine, [this](PlaybackState state) {
                if (state == PlaybackState::playing) {
                    startedAt = engine.currentTime();
                }
            });
    }

    // Waits for the pause a lost output brings, and keeps its second.
    ::testing::AssertionResult waitForLoss()
    {
        startedAt.reset();
        if (!QTest::qWaitFor(
                [&] { return engine.playbackState() == PlaybackState::paused; }, 20000)) {
            return ::testing::AssertionFailure()
                << "still " << test::stateText(engine.playbackState()).toStdString() << " at "
                << engine.currentTime();
        }
        lostAt = engine.currentTime();
        return ::testing::AssertionSuccess();
    }

    // Waits until the song plays again and the server's monitor hears it.
    ::testing::AssertionResult waitForSound()
    {
        if (!QTest::qWaitFor([&] { return startedAt.has_value(); }, 20000)) {
            return ::testing::AssertionFailure()
                << "not resumed: " << test::stateText(engine.playbackState()).toStdString();
        }
        test::MonitorRecorder recorder;
        if (!recorder.start(server)) {
            return ::testing::AssertionFailure() << "the monitor cannot be recorded";
        }
        if (!QTest::qWaitFor([&] { return recorder.heardSound(); }, 10000)) {
            return ::testing::AssertionFailure() << "nothing heard";
        }
        return ::testing::AssertionSuccess();
    }

    bool suspendSink(bool suspended)
    {
        return test::runToEnd(u"pactl"_s,
            { u"suspend-sink"_s, u"kivo_out"_s, suspended ? u"1"_s : u"0"_s },
            server.clientEnvironment())
            .has_value();
    }

    QStringList notices() const { return delegate.events.filter(u"fail:"_s); }

    test::StallWatch stalls;
    test::OwnSoundServer server;
    Track song;
    test::RecordingDelegate delegate;
    TavrenAudioEngine engine;
    std::optional<double> startedAt;
    double lostAt = -1;
};

// A stream the server keeps but stops playing, its sink suspended or the
// server itself stopped mid-song, is a lost output: the song pauses with one
// notice, and plays on by itself from the second heard once the server plays
// again. The window never waits on the stopped server.
TEST_F(AudioEngineServerSilenceTest, AStreamTheServerStopsPlayingPausesOnceAndPlaysOnAfterwards)
{
    KIVO_IN_OWN_SERVER(folder);
    Playing playing(folder);
    ASSERT_TRUE(playing.server.start());
    playing.engine.play(playing.song);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing.engine.currentTime() > 1.5; }, 30000));

    ASSERT_TRUE(playing.suspendSink(true));
    ASSERT_TRUE(playing.waitForLoss()) << "a suspended sink";
    EXPECT_GT(playing.lostAt, 1.5);
    ASSERT_TRUE(playing.suspendSink(false));
    ASSERT_TRUE(playing.waitForSound()) << "after the sink was resumed";
    EXPECT_EQ(*playing.startedAt, playing.lostAt);
    EXPECT_EQ(playing.notices().size(), 1);

    QTest::qWait(1500); // heard again: a later loss is a new one
    playing.server.freeze();
    const bool paused = playing.waitForLoss();
    playing.server.thaw();
    ASSERT_TRUE(paused) << "a stopped server";
    ASSERT_TRUE(playing.waitForSound()) << "after the server went on";
    EXPECT_EQ(*playing.startedAt, playing.lostAt);
    EXPECT_EQ(playing.notices().size(), 2) << playing.notices().join(u'\n').toStdString();
    EXPECT_LT(playing.stalls.longestMs(), test::stallLimitMs);
    playing.engine.stop();
}

// Every try at a sink that does not play fails the same way, about every four
// seconds: the loss is logged once, and once more when the sound is back.
TEST_F(AudioEngineServerSilenceTest, ALossIsLoggedOnceHoweverManyTriesFailAndOnceWhenItIsBack)
{
    KIVO_IN_OWN_SERVER(folder);
    LogCount log;
    Playing playing(folder);
    ASSERT_TRUE(playing.server.start());
    playing.engine.play(playing.song);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing.engine.currentTime() > 1.5; }, 30000));

    ASSERT_TRUE(playing.suspendSink(true));
    ASSERT_TRUE(playing.waitForLoss());
    // Tries are made every second, each given up three seconds after it
    // was asked to play: long enough for two more.
    QTest::qWait(9000);
    EXPECT_EQ(playing.engine.playbackState(), PlaybackState::paused);
    EXPECT_EQ(log.of(u"Audio output lost"_s), 1);
    EXPECT_EQ(log.of(u"Audio output back"_s), 0);

    ASSERT_TRUE(playing.suspendSink(false));
    ASSERT_TRUE(playing.waitForSound());
    KIVO_WAIT_EQ(log.of(u"Audio output back"_s), 1);
    EXPECT_EQ(log.of(u"Audio output lost"_s), 1);
    EXPECT_EQ(playing.notices().size(), 1);
    playing.engine.stop();
}

// The connections a socket of the test's own gets, each kept open and silent, or
// closed at once as a server does that refuses.
class FakeServerSocket {
public:
    FakeServerSocket(const QString& socket, bool answersByClosing)
    {
        QLocalServer::removeServer(socket);
        m_listening = m_server.listen(socket);
        QObject::connect(&m_server, &QLocalServer::newConnection, [this, answersByClosing] {
            while (QLocalSocket* connection = m_server.nextPendingConnection()) {
                ++connections;
                if (answersByClosing) {
                    connection->abort();
                    connection->deleteLater();
                }
            }
        });
    }
    bool listening() const { return m_listening; }

    int connections = 0;

private:
    QLocalServer m_server; // owns the connections kept open
    bool m_listening = false;
};

// A server that takes the connection and never answers is given up after
// three seconds and tried again at the slowing pace of a refusal: over 30 s,
// six tries rather than the ten of a fresh try at every limit; logged once.
TEST_F(AudioEngineServerSilenceTest, AConnectionNeverAnsweredIsTriedAgainMoreSlowlyAndLoggedOnce)
{
    KIVO_IN_OWN_SERVER(folder);
    LogCount log;
    FakeServerSocket mute(folder + u"/native"_s, false);
    ASSERT_TRUE(mute.listening());
    SoundServer::instance();
    KIVO_WAIT_EQ(mute.connections, 1);
    QTest::qWait(30000);
    EXPECT_GE(mute.connections, 3) << "given up and not tried again";
    EXPECT_LE(mute.connections, 8) << "tries that do not slow down";
    EXPECT_EQ(log.of(u"did not answer"_s), 1);
    EXPECT_FALSE(SoundServer::instance().hasSink());
}

// A server that refuses at once is asked again at a slowing pace: some six
// times in 15 s rather than sixty.
TEST_F(AudioEngineServerSilenceTest, TriesAtARefusingServerSlowDown)
{
    KIVO_IN_OWN_SERVER(folder);
    FakeServerSocket refusing(folder + u"/native"_s, true);
    ASSERT_TRUE(refusing.listening());
    SoundServer::instance();
    KIVO_WAIT_EQ(refusing.connections, 1);
    QTest::qWait(15000);
    EXPECT_GE(refusing.connections, 3) << "not tried again";
    EXPECT_LE(refusing.connections, 12) << "tries that do not slow down";
}

// How often a thread of this process has been switched in and out so far.
qint64 switchesOf(const QString& threadName)
{
    for (const QString& task :
        QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        if (!comm.open(QIODevice::ReadOnly)
            || QString::fromUtf8(comm.readAll()).trimmed() != threadName) {
            continue;
        }
        QFile status(u"/proc/self/task/"_s + task + u"/status"_s);
        if (!status.open(QIODevice::ReadOnly)) {
            return -1;
        }
        qint64 switches = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:")) {
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        return switches;
    }
    return -1;
}

// A song put back from the last session waits without the server's thread
// waking for it (a stream on the server, even held, is sent the server's
// timing over and over), and Play starts it at once from its second.
TEST_F(AudioEngineServerSilenceTest,
    ARestoredSongWaitsWithoutWakingTheServerThreadAndPlaysFromItsSecond)
{
    KIVO_IN_OWN_SERVER(folder);
    Playing playing(folder);
    ASSERT_TRUE(playing.server.start());
    ASSERT_TRUE(QTest::qWaitFor([] { return SoundServer::instance().hasSink(); }, 10000));
    playing.engine.restore(playing.song, 20);
    QTest::qWait(2000); // settled
    const qint64 before = switchesOf(u"SoundServer"_s);
    ASSERT_GE(before, 0) << "no thread of that name";
    QTest::qWait(10000);
    EXPECT_LE(switchesOf(u"SoundServer"_s) - before, 4) << "over 10 s, idle";

    playing.engine.resume();
    EXPECT_EQ(playing.engine.playbackState(), PlaybackState::playing);
    ASSERT_TRUE(playing.waitForSound());
    EXPECT_EQ(*playing.startedAt, 20);
    KIVO_WAIT_TRUE(playing.engine.currentTime() > 20.2);
    EXPECT_LT(playing.engine.currentTime(), 40);
    EXPECT_TRUE(playing.notices().isEmpty());
    playing.engine.stop();
}

} // namespace
} // namespace kivo
