// Playback start-up latency, decoding speed, and the sound output against the
// one the program had before (Qt Multimedia's sink).
//
//   OpenToPlaying/<format>/<output>: from opening a file to its time moving
//     (the silent output starts the clock with the first decoded frames; the
//     device output adds the sink's buffer).
//   Decode/<format>: decoding a 60 s stereo file on one thread at its native
//     rate; the counter x_realtime is audio seconds per second of work.
//   Output/<idle|busy>/<new_pulse_stream|old_qt_sink>: a 12 s FLAC tone
//     played whole, in a fresh process each time, while the default sink's
//     monitor is recorded; "busy" keeps every core busy with spinning
//     processes throughout. Time: from Play (making the pipeline and the
//     output, then starting it, as a chosen song does) to the first sound of
//     the sink reaching the recording (raw: up to one 5 ms chunk late, and the
//     monitor's latency is not taken off, see MonitorRecorder.h).
//     cpu_ms_per_s: the player process's CPU time (every thread) per second
//     of playback. gaps: silences of 5 ms or more inside the tone, gap_ms
//     their length, both per run; underflows: the new stream's own count.
#include "ChildProcess.h"
#include "audio/BusyCores.h"
#include "audio/LegacyQtAudioOutput.h"
#include "audio/MonitorRecorder.h"
#include "platform/AudioPipeline.h"
#include "platform/AudioPlayer.h"
#include "platform/FfmpegAudioPlayer.h"
#include "platform/FfmpegDecoder.h"
#include "platform/PulseAudioOutput.h"
#include "platform/SoundServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using kivo::bench::BusyCores;
using kivo::bench::LegacyQtAudioOutput;
using kivo::bench::MonitorRecorder;

namespace {

QTemporaryDir* fixtures = nullptr;

// A stereo 44.1 kHz sine of `seconds` in the format of `extension`.
QString fixture(const QString& extension, int seconds)
{
    const QString path = fixtures->filePath(u"tone_%1.%2"_s.arg(seconds).arg(extension));
    if (QFile::exists(path)) {
        return path;
    }
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
        { u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=frequency=440:sample_rate=44100:duration=%1"_s.arg(seconds), u"-ac"_s, u"2"_s,
            path });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    return path;
}

// The sound server's connection comes up on its own thread; a player would
// have had it long before a Play.
bool waitForSink()
{
    QElapsedTimer waited;
    waited.start();
    while (!kivo::SoundServer::instance().hasSink() && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return kivo::SoundServer::instance().hasSink();
}

void openToPlaying(benchmark::State& state, const QString& extension, bool device)
{
    const QString path = fixture(extension, 10);
    const auto output = device ? kivo::FfmpegAudioPlayer::Output::followServer
                               : kivo::FfmpegAudioPlayer::Output::silent;
    if (path.isEmpty() || (device && !waitForSink())) {
        state.SkipWithError(path.isEmpty() ? "ffmpeg is missing" : "no audio output device");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto player = kivo::FfmpegAudioPlayer::open(url, output);
        player->prepareToPlay();
        player->play();
        while (player->currentTime() <= 0 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        player.reset();
    }
}

void decode(benchmark::State& state, const QString& extension)
{
    const QString path = fixture(extension, 60);
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    std::vector<float> buffer(32768 * 2);
    double audioSeconds = 0;
    for (auto _ : state) {
        auto decoder = kivo::FfmpegDecoder::open(path);
        qint64 frames = 0;
        while (const qint64 read = decoder->read(buffer.data(), 32768)) {
            frames += read;
        }
        benchmark::DoNotOptimize(buffer.data());
        audioSeconds += double(frames) / decoder->info().sampleRate;
    }
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

const QString newOutput = u"new_pulse_stream"_s;
const QString oldOutput = u"old_qt_sink"_s;

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// In a child process: plays `path` whole through one output, as a chosen
// song starts (pipeline and output made, then started), and prints what it
// measured as "key=value" words.
void playWhole(const QString& which, const QString& path)
{
    const bool old = which == oldOutput;
    std::unique_ptr<kivo::FfmpegDecoder> decoder = kivo::FfmpegDecoder::open(path);
    QAudioDevice device;
    QAudioFormat format;
    if (old) {
        device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            std::printf("skipped=1\n");
            return;
        }
        format = LegacyQtAudioOutput::formatFor(device);
        decoder->setOutputFormat(format.sampleRate(), format.channelCount());
    } else if (!waitForSink()) {
        std::printf("skipped=1\n");
        return;
    }
    const double seconds = decoder->info().duration;
    QSemaphore ended;
    std::atomic<bool> lost = false;
    auto onEnd = [&ended](kivo::AudioPipeline::End) { ended.release(); };
    auto onLost = [&ended, &lost] {
        lost = true;
        ended.release();
    };

    const double cpuBefore = processCpuSeconds();
    const qint64 playNs = kivo::bench::monotonicNs();
    kivo::AudioPipeline pipeline(std::move(decoder), 0, false, 1);
    std::unique_ptr<kivo::AudioOutput> output;
    kivo::PulseAudioOutput* stream = nullptr;
    if (old) {
        output = std::make_unique<LegacyQtAudioOutput>(
            pipeline, device, format, 1.0f, std::move(onEnd), std::move(onLost));
    } else {
        auto made = std::make_unique<kivo::PulseAudioOutput>(
            kivo::SoundServer::instance(), pipeline, 1.0f, std::move(onEnd), std::move(onLost));
        stream = made.get();
        output = std::move(made);
    }
    pipeline.bumpEpoch();
    output->start();
    const bool heardToEnd = ended.tryAcquire(1, int(seconds * 1000) + 10000);
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const int underflows = stream ? stream->underflowCount() : -1;
    output.reset();
    std::printf("play_ns=%lld seconds=%f cpu_s=%f underflows=%d lost=%d\n", playNs, seconds,
        cpuSeconds, underflows, int(lost || !heardToEnd));
}

struct ChildFigures {
    qint64 playNs = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    int underflows = -1;
    bool lost = false;
    bool skipped = false;
};

ChildFigures parseFigures(const QByteArray& printed)
{
    ChildFigures figures;
    for (const QByteArray& word : printed.trimmed().split(' ')) {
        const qsizetype equals = word.indexOf('=');
        const QByteArray key = word.left(equals);
        const QByteArray value = word.mid(equals + 1);
        if (key == "play_ns") {
            figures.playNs = value.toLongLong();
        } else if (key == "seconds") {
            figures.seconds = value.toDouble();
        } else if (key == "cpu_s") {
            figures.cpuSeconds = value.toDouble();
        } else if (key == "underflows") {
            figures.underflows = value.toInt();
        } else if (key == "lost") {
            figures.lost = value == "1";
        } else if (key == "skipped") {
            figures.skipped = true;
        }
    }
    return figures;
}

void playThroughOutput(benchmark::State& state, const QString& which, bool busy)
{
    const QString path = fixture(u"flac"_s, 12);
    if (path.isEmpty() || !waitForSink()) {
        state.SkipWithError(path.isEmpty() ? "ffmpeg is missing" : "no sound server with a sink");
        return;
    }
    double cpuMsPerSecond = 0;
    double gaps = 0;
    double gapMs = 0;
    double underflows = 0;
    const char* failure = nullptr;
    for (auto _ : state) {
        std::optional<BusyCores> cores;
        if (busy) {
            cores.emplace();
        }
        MonitorRecorder recorder;
        if (!recorder.start()) {
            failure = "the sink's monitor cannot be recorded";
            break;
        }
        const QByteArray printed
            = kivo::bench::runChild({ u"--play-output="_s + which, u"--play-file="_s + path });
        QThread::msleep(300); // the end of the tone reaches the monitor
        recorder.stop();
        cores.reset();
        const ChildFigures figures = parseFigures(printed);
        const MonitorRecorder::Heard heard = recorder.analyse();
        if (figures.skipped || figures.lost || !heard.firstSoundNs) {
            failure = figures.skipped ? "the player found no sound output"
                : figures.lost        ? "the output was lost before the end"
                                      : "nothing was heard";
            break;
        }
        state.SetIterationTime(double(*heard.firstSoundNs - figures.playNs) * 1e-9);
        cpuMsPerSecond += figures.cpuSeconds * 1000.0 / figures.seconds;
        gaps += heard.gaps;
        gapMs += heard.gapMilliseconds;
        underflows += std::max(figures.underflows, 0);
    }
    if (failure) {
        state.SkipWithError(failure);
        return;
    }
    using benchmark::Counter;
    state.counters["cpu_ms_per_s"] = Counter(cpuMsPerSecond, Counter::kAvgIterations);
    state.counters["gaps"] = Counter(gaps, Counter::kAvgIterations);
    state.counters["gap_ms"] = Counter(gapMs, Counter::kAvgIterations);
    if (which == newOutput) {
        state.counters["underflows"] = Counter(underflows, Counter::kAvgIterations);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString childOutput;
    QString childFile;
    for (const QString& argument : app.arguments()) {
        if (argument.startsWith(u"--play-output="_s)) {
            childOutput = argument.section(u'=', 1);
        } else if (argument.startsWith(u"--play-file="_s)) {
            childFile = argument.section(u'=', 1);
        }
    }
    if (!childOutput.isEmpty()) {
        playWhole(childOutput, childFile);
        std::fflush(stdout);
        // The figures are out; Qt Multimedia's exit handlers must not turn a
        // finished run into a crash.
        std::_Exit(0);
    }
    QTemporaryDir dir;
    fixtures = &dir;
    for (const QString& extension : { u"mp3"_s, u"flac"_s }) {
        const std::string name = extension.toStdString();
        for (const bool device : { false, true }) {
            benchmark::RegisterBenchmark(
                ("OpenToPlaying/" + name + (device ? "/device" : "/silent")).c_str(),
                [extension, device](
                    benchmark::State& state) { openToPlaying(state, extension, device); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        }
        benchmark::RegisterBenchmark(("Decode/" + name).c_str(),
            [extension](benchmark::State& state) { decode(state, extension); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const bool busy : { false, true }) {
        for (const QString& which : { newOutput, oldOutput }) {
            benchmark::RegisterBenchmark(
                ("Output/" + std::string(busy ? "busy/" : "idle/") + which.toStdString()).c_str(),
                [which, busy](benchmark::State& state) { playThroughOutput(state, which, busy); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
