// What the program costs while it does nothing, with no sound server, with
// one, and with one and a song put back from the last session (loaded at its
// second, paused): the CPU time and the wakeups (context switches) of the
// whole process and of the sound server connection's thread over a minute,
// as in an idle window. Also how soon a server that starts meanwhile is used,
// and how soon Play of the restored song is heard on the server.
//
//   bench_sound_idle_bench [--seconds N]
//
// Each case runs in a fresh child with a runtime folder of its own, so the
// server it finds (or does not) is the bench's own PulseAudio, on the usual
// socket path of that folder; it is ended by its process id.
#include "engines/playback/AudioEngineImpl.h"
#include "platform/SoundServer.h"
#include "support/WavWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <sys/resource.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Usage {
    double cpuMs;
    long switches;
};

Usage usageNow()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return { cpu, usage.ru_nvcsw + usage.ru_nivcsw };
}

// The context switches of this process's thread of that name so far.
long threadSwitches(const QString& name)
{
    const QStringList tasks
        = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        if (!comm.open(QIODevice::ReadOnly)
            || QString::fromUtf8(comm.readAll()).trimmed() != name) {
            continue;
        }
        QFile status(u"/proc/self/task/"_s + task + u"/status"_s);
        long switches = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.contains("ctxt_switches:")) {
                    switches += line.mid(line.indexOf(':') + 1).trimmed().toLong();
                }
            }
        }
        return switches;
    }
    return 0;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A PulseAudio on the runtime folder's usual socket, with one null sink.
bool startServer(QProcess& server, const QString& runtime)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"HOME"_s, runtime);
    environment.remove(u"PULSE_SERVER"_s);
    server.setProcessEnvironment(environment);
    server.start(u"pulseaudio"_s,
        { u"--daemonize=no"_s, u"--log-level=error"_s, u"-n"_s, u"--use-pid-file=no"_s,
            u"--exit-idle-time=-1"_s, u"--disallow-exit"_s,
            u"--load=module-native-protocol-unix auth-anonymous=1"_s,
            u"--load=module-null-sink sink_name=bench_out"_s });
    return server.waitForStarted(10000);
}

void stopServer(QProcess& server)
{
    if (server.state() != QProcess::NotRunning) {
        server.kill(); // by its own process id
        server.waitForFinished(5000);
    }
}

// In the child: the connection alone, or with a restored song, idle for
// `seconds`.
int idle(int seconds, bool appear, bool restore)
{
    SoundServer& server = SoundServer::instance();
    runEventLoop(2000); // settles: the first connection made or refused
    std::unique_ptr<TavrenAudioEngine> engine;
    if (restore) {
        const QString file = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/song.wav"_s;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(kivo::test::makeWav(kivo::test::WavSpec { .seconds = 60 })) <= 0) {
            std::printf("the song could not be written\n");
            return 1;
        }
        out.close();
        engine = std::make_unique<TavrenAudioEngine>();
        engine->restore(Track::make(QUuid::createUuid(), QUrl::fromLocalFile(file), u"song.wav"_s,
                            u"Song"_s, 60, Date::now()),
            30);
        runEventLoop(2000);
    }
    const Usage before = usageNow();
    const long threadBefore = threadSwitches(u"SoundServer"_s);
    runEventLoop(seconds * 1000);
    const Usage after = usageNow();
    const long threadAfter = threadSwitches(u"SoundServer"_s);
    std::printf("%s%s: %.3f ms of CPU a second, %.2f wakeups a second over %d s, the "
                "connection's thread %.2f (sink: %s)\n",
        server.hasSink() ? "with a server" : "no server", restore ? " and a restored song" : "",
        (after.cpuMs - before.cpuMs) / seconds, double(after.switches - before.switches) / seconds,
        seconds, double(threadAfter - threadBefore) / seconds, server.hasSink() ? "yes" : "no");
    if (engine) {
        // Play, and how soon the server's stream has played what it was given.
        QElapsedTimer clock;
        clock.start();
        engine->resume();
        while (engine->currentTime() <= 30.0 && clock.elapsed() < 10000) {
            runEventLoop(1);
        }
        std::printf("Play of the restored song: its time moved on from %.1f s after %lld ms\n",
            30.0, static_cast<long long>(clock.elapsed()));
        engine->stop();
    }
    if (appear) {
        QProcess started;
        QElapsedTimer clock;
        clock.start();
        if (!startServer(started, qEnvironmentVariable("XDG_RUNTIME_DIR"))) {
            std::printf("the server did not start\n");
            return 1;
        }
        while (!server.hasSink() && clock.elapsed() < 30000) {
            runEventLoop(10);
        }
        std::printf("a server started after it: its sink seen after %lld ms\n",
            static_cast<long long>(clock.elapsed()));
        stopServer(started);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    int seconds = 60;
    if (const auto at = arguments.indexOf(u"--seconds"_s); at > 0 && at + 1 < arguments.size()) {
        seconds = arguments.at(at + 1).toInt();
    }
    if (arguments.contains(u"--child"_s)) {
        return idle(seconds, arguments.contains(u"--appear"_s), arguments.contains(u"--restore"_s));
    }

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load average at the start: %.2f %.2f %.2f; DISPLAY=%s\n", load[0], load[1],
        load[2], qgetenv("DISPLAY").constData());
    std::fflush(stdout);
    enum class Case { noServer, server, serverAndSong };
    for (const Case kind : { Case::noServer, Case::server, Case::serverAndSong }) {
        const bool withServer = kind != Case::noServer;
        QTemporaryDir runtime(QDir::tempPath() + u"/kivo-idle-XXXXXX"_s);
        QFile::setPermissions(runtime.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess server;
        if (withServer && !startServer(server, runtime.path())) {
            std::printf("pulseaudio could not be started\n");
            return 1;
        }
        if (withServer) {
            runEventLoop(1500);
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        environment.remove(u"PULSE_SERVER"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArguments { u"--child"_s, u"--seconds"_s, QString::number(seconds) };
        if (!withServer) {
            childArguments << u"--appear"_s;
        }
        if (kind == Case::serverAndSong) {
            childArguments << u"--restore"_s;
        }
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        child.waitForFinished(-1);
        stopServer(server);
        if (child.exitCode() != 0) {
            return 1;
        }
    }
    getloadavg(load, 3);
    std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
