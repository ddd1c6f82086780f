#include "engines/playback/AudioEngineImpl.h"

#include "AudioEngineTestSupport.h"
#include "support/TempDir.h"
#include "support/WavWriter.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// Names the test's own sound server folder; set only in the child process.
constexpr char serverFolderVariable[] = "KIVO_TEST_OWN_SOUND_SERVER";

// A PulseAudio of the test's own, on a socket of its own in `folder`, with its
// own home and runtime folders: stopping it touches no other sound server.
class OwnSoundServer {
public:
    explicit OwnSoundServer(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~OwnSoundServer() { kill(); }

    QString address() const { return u"unix:"_s + m_folder + u"/native"_s; }

    // Starts the server on the socket and waits until it answers.
    bool start()
    {
        for (const char* sub : { "home", "runtime", "config" }) {
            QDir().mkpath(m_folder + u'/' + QLatin1StringView(sub));
        }
        QFile::setPermissions(m_folder + u"/runtime"_s,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_folder + u"/home"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_folder + u"/runtime"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder + u"/config"_s);
        environment.remove(u"PULSE_SERVER"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(u"pulseaudio"_s,
            { u"--daemonize=no"_s, u"--log-level=error"_s, u"-n"_s, u"--use-pid-file=no"_s,
                u"--exit-idle-time=-1"_s, u"--disallow-exit"_s, u"--load=module-null-sink"_s,
                u"--load=module-native-protocol-unix auth-anonymous=1 socket="_s + m_folder
                    + u"/native"_s });
        return m_process.waitForStarted(10000)
            && QTest::qWaitFor([&] { return pactl({ u"info"_s }).has_value(); }, 10000);
    }

    // Ends the server at once, as a crash does, by its own process id.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The streams playing into the server ("pactl list short sink-inputs").
    QString streams() const
    {
        return pactl({ u"list"_s, u"short"_s, u"sink-inputs"_s }).value_or(u"?"_s);
    }

private:
    std::optional<QString> pactl(const QStringList& arguments) const
    {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PULSE_SERVER"_s, address());
        client.setProcessEnvironment(environment);
        client.start(u"pactl"_s, arguments);
        if (!client.waitForFinished(10000) || client.exitStatus() != QProcess::NormalExit
            || client.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

    QString m_folder;
    QProcess m_process;
};

// The output's sound server goes away while a song plays and comes back: the
// song pauses with the player bar's message and plays on, by itself, from the
// same second on a new output. The scenario runs in a child process of this
// binary, started with PULSE_SERVER naming the test's own socket, so that the
// player's server connection is made to that server from the start.
class SoundServerReturnTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty()
            || QStandardPaths::findExecutable(u"pactl"_s).isEmpty()) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
    }

    // In the test process: runs this case again in a child with its own server.
    void runInChild()
    {
        // A short folder: a socket's path must fit in 108 bytes.
        QTemporaryDir folder(QDir::tempPath() + u"/kivo-pulse-XXXXXX"_s);
        ASSERT_TRUE(folder.isValid());
        const QString name
            = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(serverFolderVariable), folder.path());
        environment.insert(u"PULSE_SERVER"_s, u"unix:"_s + folder.path() + u"/native"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=SoundServerReturnTest."_s + name });
        ASSERT_TRUE(child.waitForStarted(10000));
        child.waitForFinished(240000);
        const QString output = QString::fromUtf8(child.readAll());
        std::cout << output.toStdString();
        if (output.contains(u"[  SKIPPED ]"_s)) {
            GTEST_SKIP() << "skipped in the child";
        }
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s));
    }
};

TEST_F(SoundServerReturnTest, ASongPausesWhenTheServerGoesAndPlaysOnFromThereWhenItComesBack)
{
    const QString serverFolder = qEnvironmentVariable(serverFolderVariable);
    if (serverFolder.isEmpty()) {
        runInChild();
        return;
    }
    OwnSoundServer server(serverFolder);
    ASSERT_TRUE(server.start()) << "the test's own pulseaudio did not start";
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull());

    const QString file = writeFile(u"song.wav"_s,
        test::makeWav(test::WavSpec {
            .sampleRate = 44100, .channels = 2, .seconds = 60, .amplitude = 0.05 }));
    test::RecordingDelegate delegate;
    TavrenAudioEngine engine;
    engine.setDelegate(&delegate);
    engine.play(Track::make(
        QUuid::createUuid(), QUrl::fromLocalFile(file), u"song.wav"_s, u"Song"_s, 60, Date::now()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine.currentTime() > 1.5 && !server.streams().isEmpty(); }, 30000))
        << "time " << engine.currentTime() << ", streams: " << server.streams().toStdString();
    delegate.take();

    server.kill();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return engine.playbackState() == PlaybackState::paused; }, 30000))
        << "still " << test::stateText(engine.playbackState()).toStdString() << " at "
        << engine.currentTime();
    EXPECT_EQ(delegate.events.filter(u"fail:"_s),
        QStringList {
            u"fail:The sound output was lost. Playback is paused until it comes back."_s });
    const double lostAt = engine.currentTime();
    EXPECT_GT(lostAt, 1.5);

    std::optional<double> resumedAt;
    QObject::connect(
        &engine, &AudioEngine::playbackStateChanged, &engine, [&](PlaybackState state) {
            if (state == PlaybackState::playing && !resumedAt) {
                resumedAt = engine.currentTime();
            }
        });
    // The server stays away longer than Qt's own single retry.
    QTest::qWait(5000);
    ASSERT_TRUE(server.start()) << "the test's own pulseaudio did not start again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumedAt.has_value(); }, 60000))
        << "still " << test::stateText(engine.playbackState()).toStdString();
    EXPECT_EQ(*resumedAt, lostAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.streams().isEmpty(); }, 30000))
        << "no stream plays into the server that came back";
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.currentTime() > lostAt + 0.5; }, 30000));
    EXPECT_LT(engine.currentTime(), lostAt + 30) << "the song started over or skipped ahead";
    EXPECT_EQ(engine.playbackState(), PlaybackState::playing);
    engine.stop();
}

} // namespace
} // namespace kivo
