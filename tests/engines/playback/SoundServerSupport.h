#pragma once

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <pulse/pulseaudio.h>
#include <stop_token>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kivo::test {

// Names the case's own sound server folder; set only in the child process.
inline constexpr char ownServerFolderVariable[] = "KIVO_TEST_OWN_SOUND_SERVER";

// A case that needs a sound server of its own runs again in a child process
// of the test binary, started with PULSE_SERVER naming the case's own socket,
// so that the program's one server connection is made there from the start.
class OwnServerCaseTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
    }

    // In the test process: runs this case again in a child with its own server.
    void runInChild()
    {
        // A short folder: a socket's path must fit in 108 bytes.
        QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kivo-pulse-XXXXXX"));
        ASSERT_TRUE(temporary.isValid());
        // One level down: the program watches the socket's folder and the one
        // above it, which is then quiet, not the busy temporary folder.
        const QString folder = temporary.path() + QStringLiteral("/s");
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ownServerFolderVariable), folder);
        environment.insert(QStringLiteral("PULSE_SERVER"),
            QStringLiteral("unix:") + folder + QStringLiteral("/native"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Its server ends with it, and it with this process.
        endWithThisProcess(child);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(info->test_suite_name()),
                        QString::fromUtf8(info->name())) });
        ASSERT_TRUE(child.waitForStarted(10000));
        child.waitForFinished(240000);
        const QString output = QString::fromUtf8(child.readAll());
        std::cout << output.toStdString();
        if (output.contains(QStringLiteral("[  SKIPPED ]"))) {
            GTEST_SKIP() << "skipped in the child";
        }
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")));
    }
};

// Runs the case in a child process with its own server, or, in the child,
// gives the folder for it.
#define KIVO_IN_OWN_SERVER(folder)                                                                 \
    const QString folder = qEnvironmentVariable(::kivo::test::ownServerFolderVariable);            \
    if (folder.isEmpty()) {                                                                        \
        runInChild();                                                                              \
        return;                                                                                    \
    }

// How long the test's main thread was held starting and ending programs of
// the test's own, in ns: the kernel holds a parent until its new child has
// started its program, and a busy machine may keep that child from a
// processor for a few hundred ms. The stall watch does not count that time
// as the program's.
inline std::atomic<qint64>& heldByOwnPrograms()
{
    static std::atomic<qint64> total = 0;
    return total;
}

// Runs `step` (a start or an end of one of the test's own programs), booking
// the time it held the main thread.
template <typename Step> void bookHeldTime(Step&& step)
{
    const auto begin = std::chrono::steady_clock::now();
    step();
    heldByOwnPrograms() += std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - begin)
                               .count();
}

// Starts a program of the test's own, which ends with the test.
inline void startOwnProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    endWithThisProcess(process);
    bookHeldTime([&] { process.start(program, arguments); });
}

inline void endOwnProgram(QProcess& process, int limitMs)
{
    bookHeldTime([&] {
        process.kill();
        process.waitForFinished(limitMs);
    });
}

// Runs a program to its end while the event loop goes on, so that a stall
// watch on the main thread sees only the program's own stalls.
inline std::optional<QString> runToEnd(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    startOwnProgram(process, program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        endOwnProgram(process, 1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A PulseAudio of the test's own, on a socket of its own in `folder`, with its
// own home and runtime folders: stopping it touches no other sound server.
class OwnSoundServer {
public:
    explicit OwnSoundServer(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~OwnSoundServer() { kill(); }

    QString address() const
    {
        return QStringLiteral("unix:") + m_folder + QStringLiteral("/native");
    }

    // Starts the server on the socket, with a null sink of that name or none,
    // and waits until it answers.
    bool start(const std::optional<QString>& sink = QStringLiteral("kivo_out"))
    {
        for (const char* sub : { "home", "runtime", "config" }) {
            QDir().mkpath(m_folder + u'/' + QLatin1StringView(sub));
        }
        QFile::setPermissions(m_folder + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder + QStringLiteral("/home"));
        environment.insert(
            QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder + QStringLiteral("/config"));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QStringList arguments { QStringLiteral("--daemonize=no"),
            QStringLiteral("--log-level=error"), QStringLiteral("-n"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--disallow-exit"),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_folder
                + QStringLiteral("/native") };
        if (sink) {
            arguments << QStringLiteral("--load=module-null-sink sink_name=") + *sink;
        }
        startOwnProgram(m_process, QStringLiteral("pulseaudio"), arguments);
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::Running; }, 10000)
            && QTest::qWaitFor(
                [&] { return pactl({ QStringLiteral("info") }).has_value(); }, 10000);
    }

    bool loadSink(const QString& name)
    {
        return pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + name })
            .has_value();
    }
    bool unloadSinks()
    {
        return pactl({ QStringLiteral("unload-module"), QStringLiteral("module-null-sink") })
            .has_value();
    }

    bool loadModule(const QString& module, const QStringList& arguments = {})
    {
        return pactl(QStringList { QStringLiteral("load-module"), module } + arguments).has_value();
    }
    // The only sink unloaded and another loaded at once, as a headset or an
    // HDMI output does when it changes profile.
    bool replaceSinks(const QString& name)
    {
        return runToEnd(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("pactl unload-module module-null-sink && pactl load-module "
                               "module-null-sink sink_name=")
                    + name },
            clientEnvironment())
            .has_value();
    }
    // Ends every stream playing into the server, as a mixer or a policy
    // module does (pactl cannot), on a thread of its own while the event loop
    // goes on.
    bool killStreams()
    {
        std::vector<uint32_t> indices;
        for (const QString& line : streams().split(u'\n', Qt::SkipEmptyParts)) {
            indices.push_back(line.section(u'\t', 0, 0).toUInt());
        }
        std::atomic<int> result = -1;
        std::thread worker([&, server = address().toStdString()] {
            result = killSinkInputs(server, indices) ? 1 : 0;
        });
        (void)QTest::qWaitFor([&] { return result >= 0; }, 10000);
        worker.join();
        return !indices.empty() && result == 1;
    }
    // Stops the server answering, as a busy or stopped server does, and lets
    // it go on. Nothing may ask it anything meanwhile.
    void freeze() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void thaw() { ::kill(pid_t(m_process.processId()), SIGCONT); }
    // How many streams play into the server.
    int streamCount() const
    {
        const QString listed = streams();
        return listed == QStringLiteral("?") ? -1
                                             : int(listed.split(u'\n', Qt::SkipEmptyParts).size());
    }

    // Ends the server at once, as a crash does, by its own process id.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            if (!QTest::qWaitFor(
                    [&] { return m_process.state() == QProcess::NotRunning; }, 10000)) {
                endOwnProgram(m_process, 1000);
            }
        }
    }

    // The streams playing into the server ("pactl list short sink-inputs").
    QString streams() const
    {
        return pactl(
            { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") })
            .value_or(QStringLiteral("?"));
    }

    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), address());
        return environment;
    }

private:
    static bool killSinkInputs(const std::string& server, const std::vector<uint32_t>& indices)
    {
        pa_mainloop* loop = pa_mainloop_new();
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "kivo-test");
        bool ok = pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        while (ok && pa_context_get_state(context) != PA_CONTEXT_READY) {
            ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(context))
                && pa_mainloop_iterate(loop, 1, nullptr) >= 0;
        }
        for (const uint32_t index : indices) {
            pa_operation* operation = ok ? pa_context_kill_sink_input(
                                          context, index,
                                          [](pa_context*, int success, void* done) {
                                              *static_cast<bool*>(done) = success != 0;
                                          },
                                          &ok)
                                         : nullptr;
            while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
                pa_mainloop_iterate(loop, 1, nullptr);
            }
            if (operation) {
                pa_operation_unref(operation);
            }
        }
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_mainloop_free(loop);
        return ok;
    }

    std::optional<QString> pactl(const QStringList& arguments) const
    {
        return runToEnd(QStringLiteral("pactl"), arguments, clientEnvironment());
    }

    QString m_folder;
    QProcess m_process;
};

// Records the server's default sink's monitor and tells whether anything
// above silence came out.
class MonitorRecorder {
public:
    bool start(const OwnSoundServer& server)
    {
        m_process.setProcessEnvironment(server.clientEnvironment());
        startOwnProgram(m_process, QStringLiteral("parec"),
            { QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20") });
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::Running; }, 5000);
    }
    bool heardSound()
    {
        const QByteArray bytes = m_process.readAllStandardOutput();
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            if (std::abs(qFromLittleEndian<qint16>(bytes.constData() + i)) > 300) {
                return true;
            }
        }
        return false;
    }
    ~MonitorRecorder() { endOwnProgram(m_process, 2000); }

private:
    QProcess m_process;
};

// The longest the main thread may stand still. The thread checker slows every
// thread several times over, so there only a wait on the server would pass it.
#if defined(__SANITIZE_THREAD__)
constexpr qint64 stallLimitMs = 1000;
#else
constexpr qint64 stallLimitMs = 200;
#endif

// How long the main thread ever stood still of its own doing, told from a
// busy machine. A 10 ms timer on it measures how late it ran; from that is
// taken what the machine alone explains: the time the kernel kept the main
// thread waiting for a processor (its run delay, from
// /proc/thread-self/schedstat), or, where that is more, how late a reference
// thread's own 10 ms wake-ups ran meanwhile in all, which stands for the
// program's other threads that the main thread waits on by design (an
// output's thread starting or ending, a decoder's joining); and the time the
// test itself held the main thread starting or ending a program of its own
// (pactl, parec, the server), which the kernel makes a parent wait for. A
// wait on the server, a lock it holds or a sleep counts in full.
class StallWatch {
public:
    StallWatch() = default;
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;
    ~StallWatch()
    {
        m_reference.request_stop();
        if (m_reference.joinable()) {
            m_reference.join();
        }
        std::cout << "The main thread stood still up to " << m_longestMs
                  << " ms of its own; its timer ran up to " << m_longestLateMs
                  << " ms late; the test's own programs held it " << m_heldMs << " ms in all\n";
        if (m_schedstat >= 0) {
            ::close(m_schedstat);
        }
    }

    // On the main thread.
    void start()
    {
        m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_reference = std::jthread([this](std::stop_token stop) { runReference(stop); });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 late = m_clock.restart() - 10;
            const qint64 delayNs = runDelayNs();
            const qint64 waitedMs = (delayNs - m_lastDelayNs) / 1000000;
            m_lastDelayNs = delayNs;
            const qint64 held = heldByOwnPrograms().load();
            const qint64 heldMs = (held - m_lastHeldNs) / 1000000;
            m_lastHeldNs = held;
            m_heldMs += heldMs;
            const qint64 busyMs = heldMs + std::max(waitedMs, m_referenceLateMs.exchange(0));
            m_longestLateMs = std::max(m_longestLateMs, late);
            m_longestMs = std::max(m_longestMs, late - busyMs);
        });
        m_lastDelayNs = runDelayNs();
        m_lastHeldNs = heldByOwnPrograms().load();
        m_clock.start();
        m_timer.start();
    }
    // The longest stall of the main thread's own.
    qint64 longestMs() const { return m_longestMs; }
    // The longest lateness, a busy machine's included: for messages.
    qint64 longestLateMs() const { return m_longestLateMs; }

private:
    // The main thread's time spent runnable without a processor, in ns.
    qint64 runDelayNs() const
    {
        char text[128];
        const ssize_t size = m_schedstat >= 0 ? ::pread(m_schedstat, text, sizeof text - 1, 0) : -1;
        if (size <= 0) {
            return 0;
        }
        text[size] = 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        return std::sscanf(text, "%llu %llu", &running, &waiting) == 2 ? qint64(waiting) : 0;
    }

    // Wakes every 10 ms and adds up how late its wake-ups ran since the main
    // thread last took the sum.
    void runReference(const std::stop_token& stop)
    {
        using namespace std::chrono;
        auto next = steady_clock::now();
        while (!stop.stop_requested()) {
            next += milliseconds(10);
            std::this_thread::sleep_until(next);
            const auto now = steady_clock::now();
            const qint64 late = duration_cast<milliseconds>(now - next).count();
            m_referenceLateMs += late;
            next = std::max(next, now - milliseconds(10));
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    std::jthread m_reference;
    std::atomic<qint64> m_referenceLateMs = 0;
    int m_schedstat = -1;
    qint64 m_lastDelayNs = 0;
    qint64 m_lastHeldNs = 0;
    qint64 m_heldMs = 0;
    qint64 m_longestMs = 0;
    qint64 m_longestLateMs = 0;
};

} // namespace kivo::test
