/*
 * Plays the audio pipeline through a Qt audio sink on a thread of its own, at time-critical
 * priority. A worker built on that thread owns the sink and an endless pull device. The owner only
 * posts start and pause to the worker as queued calls, and its destructor shuts the worker down
 * with a blocking call. Each sink read takes frames from the pipeline, pads them with silence,
 * ramps the gain and converts the samples. A 10 ms timer tells the pipeline how many real frames
 * the sink still holds. A failed sink is retired, and the lost handler is called.
 */
#include "audio/LegacyQtAudioOutput.h"

#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivo::bench {

namespace {

// How often tick() reports the frames still in flight while running; pause() makes one last
// report.
constexpr int tickMilliseconds = 10;
// A 100 ms sink buffer: at 48000 Hz in stereo float, bytesForDuration gives 48000 × 0.1 × 2 × 4 =
// 38400 bytes.
constexpr qint64 sinkBufferMicroseconds = 100'000;

} // namespace

// Runs on the output thread; created and destroyed there.
class LegacyQtSinkWorker : public QObject {
public:
    explicit LegacyQtSinkWorker(LegacyQtAudioOutput& owner);
    // The owner's destructor has already run shutDown() on this thread, so this second call finds
    // everything reset.
    ~LegacyQtSinkWorker() override { shutDown(); }

    void start();
    void pause();
    // The sink goes on the thread that made it, while its event loop runs.
    void shutDown();

private:
    // What the sink pulls from: frames from the pipeline, silence when none.
    class Feed : public QIODevice {
    public:
        explicit Feed(LegacyQtSinkWorker& worker)
            : m_worker(worker)
        {
        }
        bool isSequential() const override { return true; }
        // Endless: at an end Qt's sink would drain and could not resume.
        bool atEnd() const override { return false; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            return m_worker.feed(data, maxSize);
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        LegacyQtSinkWorker& m_worker;
    };

    qint64 feed(char* data, qint64 maxSize);
    void tick();
    void startSink();
    bool sinkHasFailed() const;
    void loseOutput();
    void applyGainAndConvert(qint64 frames, char* out);

    LegacyQtAudioOutput& m_owner;
    AudioPipeline& m_pipeline;
    const int m_channels;
    const int m_sampleRate;
    bool m_running = false;
    bool m_closed = false;
    bool m_lost = false;

    QTimer m_timer;
    std::unique_ptr<Feed> m_feed;
    std::unique_ptr<QAudioSink> m_sink;
    // A failed sink, kept until shutdown: the failure may show inside its own call.
    std::unique_ptr<QAudioSink> m_retiredSink;
    std::unique_ptr<Feed> m_retiredFeed;
    qint64 m_deliveredFrames = 0; // silence included
    qint64 m_realEndFrame = 0; // delivered count just after the last decoded frame

    std::vector<float> m_scratch;
    float m_gain;
};

LegacyQtSinkWorker::LegacyQtSinkWorker(LegacyQtAudioOutput& owner)
    : m_owner(owner)
    , m_pipeline(owner.m_pipeline)
    , m_channels(owner.m_pipeline.channelCount())
    , m_sampleRate(owner.m_pipeline.sampleRate())
    , m_gain(owner.m_volume.load())
{
    m_timer.setInterval(tickMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void LegacyQtSinkWorker::shutDown()
{
    m_closed = true;
    m_running = false;
    m_timer.stop();
    if (m_sink) {
        m_sink->stop();
    }
    m_sink.reset();
    m_feed.reset();
    m_retiredSink.reset();
    m_retiredFeed.reset();
}

void LegacyQtSinkWorker::start()
{
    // m_lost is never cleared, so a lost worker ignores every later start.
    if (m_running || m_closed || m_lost) {
        return;
    }
    m_running = true;
    if (!m_sink) {
        startSink();
    } else {
        // An existing sink is suspended first, so resume() is always called from SuspendedState.
        if (m_sink->state() != QAudio::SuspendedState) {
            m_sink->suspend();
        }
        m_sink->resume();
    }
    // Starting can fail at once, before any tick, so the sink is checked here too.
    if (sinkHasFailed()) {
        loseOutput();
        return;
    }
    m_timer.start();
}

void LegacyQtSinkWorker::pause()
{
    if (!m_running || m_closed) {
        return;
    }
    if (m_sink) {
        m_sink->suspend();
    }
    // tick() returns early unless running, so this last report of what is in flight comes before
    // m_running is cleared.
    tick();
    m_running = false;
    m_timer.stop();
}

void LegacyQtSinkWorker::startSink()
{
    // Each new sink counts processedUSecs from its own start, which is why the delivered and end
    // counts are reset just below.
    m_feed = std::make_unique<Feed>(*this);
    // Unbuffered: QIODevice must not read ahead of what the sink takes.
    m_feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QAudioFormat format = m_owner.m_format;
    format.setSampleRate(m_sampleRate);
    format.setChannelCount(m_channels);
    m_sink = std::make_unique<QAudioSink>(m_owner.m_device, format);
    m_sink->setBufferSize(format.bytesForDuration(sinkBufferMicroseconds));
    // An underrun is not a loss: the feed never ends, so the sink keeps pulling silence or frames.
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, this, [this] {
        if (!m_closed && !m_lost && m_sink && m_sink->error() != QAudio::NoError
            && m_sink->error() != QAudio::UnderrunError) {
            loseOutput();
        }
    });
    m_deliveredFrames = 0;
    m_realEndFrame = 0;
    m_sink->start(m_feed.get());
}

bool LegacyQtSinkWorker::sinkHasFailed() const
{
    // The feed never reports an end, so a sink found stopped while running counts as failed.
    return !m_sink || m_sink->error() == QAudio::OpenError || m_sink->error() == QAudio::FatalError
        || m_sink->error() == QAudio::IOError
        || (m_running && m_sink->state() == QAudio::StoppedState);
}

void LegacyQtSinkWorker::loseOutput()
{
    qWarning("Qt audio sink lost");
    m_lost = true;
    m_running = false;
    m_timer.stop();
    // The sink is moved aside, not deleted: the failure may be reported from inside the sink's own
    // call, and shutDown() frees it later.
    m_retiredSink = std::move(m_sink);
    m_retiredFeed = std::move(m_feed);
    if (m_owner.m_onLost) {
        m_owner.m_onLost();
    }
}

qint64 LegacyQtSinkWorker::feed(char* data, qint64 maxSize)
{
    // With Int16 stereo a frame is 4 bytes, so a maxSize of 4098 gives 1024 frames; the 2 spare
    // bytes are never written.
    const int bytesPerFrame = m_owner.m_format.bytesPerSample() * m_channels;
    const qint64 frames = bytesPerFrame > 0 ? maxSize / bytesPerFrame : 0;
    if (frames <= 0) {
        return 0;
    }
    m_scratch.resize(size_t(frames * m_channels));
    // While paused the sink still pulls, and it gets silence without touching the pipeline.
    const qint64 real = m_running ? m_pipeline.take(m_scratch.data(), frames) : 0;
    std::fill(m_scratch.begin() + real * m_channels, m_scratch.end(), 0.0f);
    applyGainAndConvert(frames, data);
    // For example, with 10000 frames delivered and 300 real frames of 1024, m_realEndFrame becomes
    // 10300 and m_deliveredFrames becomes 11024.
    if (real > 0) {
        m_realEndFrame = m_deliveredFrames + real;
    }
    m_deliveredFrames += frames;
    return frames * bytesPerFrame;
}

void LegacyQtSinkWorker::applyGainAndConvert(qint64 frames, char* out)
{
    const float target = m_owner.m_volume.load();
    const float start = m_gain;
    m_gain = target;
    const auto sampleFormat = m_owner.m_format.sampleFormat();
    for (qint64 f = 0; f < frames; ++f) {
        // The gain moves linearly from the last block's volume to the current one, ending on the
        // target. From 0.5 to 1.0 over 4 frames it gives 0.625, 0.75, 0.875 and 1.0, so a volume
        // change never steps.
        const float gain = start + (target - start) * float(f + 1) / float(frames);
        for (int c = 0; c < m_channels; ++c) {
            const size_t i = size_t(f * m_channels + c);
            const float value = std::clamp(m_scratch[i] * gain, -1.0f, 1.0f);
            // The default case writes Int16, the fallback that formatFor() picks. UInt8 is centred
            // on 128.
            switch (sampleFormat) {
            case QAudioFormat::Float:
                reinterpret_cast<float*>(out)[i] = value;
                break;
            case QAudioFormat::Int32:
                reinterpret_cast<qint32*>(out)[i]
                    = qint32(std::lround(double(value) * 2147483647.0));
                break;
            case QAudioFormat::UInt8:
                reinterpret_cast<quint8*>(out)[i] = quint8(std::lround(value * 127.0f + 128.0f));
                break;
            default:
                reinterpret_cast<qint16*>(out)[i] = qint16(std::lround(value * 32767.0f));
                break;
            }
        }
    }
}

void LegacyQtSinkWorker::tick()
{
    if (!m_running) {
        return;
    }
    if (sinkHasFailed()) {
        loseOutput();
        return;
    }
    // At 48000 Hz, 0.5 s processed is 24000 frames. With m_realEndFrame at 26400 that leaves 2400
    // in flight. Once silence plays past the end, the count is clamped to 0.
    const double processed = double(m_sink->processedUSecs()) * 1e-6 * m_sampleRate;
    const qint64 inFlight = std::max<qint64>(0, m_realEndFrame - qint64(processed));
    // Whenever the pipeline hands back an end, it goes to the owner's end handler.
    if (const auto end = m_pipeline.updateHeard(inFlight)) {
        m_owner.m_onEnd(*end);
    }
}

// ---- LegacyQtAudioOutput ----------------------------------------------------

void LegacyQtAudioOutput::Thread::run()
{
    // The worker lives on this thread's stack, so it is made and destroyed on the output thread.
    // The release store pairs with the acquire loads in post() and in the destructor.
    LegacyQtSinkWorker worker(m_owner);
    m_owner.m_worker.store(&worker, std::memory_order_release);
    m_owner.m_ready.release();
    exec();
}

LegacyQtAudioOutput::LegacyQtAudioOutput(AudioPipeline& pipeline, const QAudioDevice& device,
    const QAudioFormat& format, float volume, EndHandler onEnd, LostHandler onLost)
    : m_pipeline(pipeline)
    , m_device(device)
    , m_format(format)
    , m_onEnd(std::move(onEnd))
    , m_onLost(std::move(onLost))
    , m_volume(volume)
    , m_thread(*this)
{
    m_thread.setObjectName(u"LegacyQtAudioOutput"_s);
    m_thread.start(QThread::TimeCriticalPriority);
    // The constructor waits until the worker exists, so post() and the destructor never see a null
    // worker.
    m_ready.acquire();
}

LegacyQtAudioOutput::~LegacyQtAudioOutput()
{
    LegacyQtSinkWorker* worker = m_worker.load(std::memory_order_acquire);
    // Blocking, so the sink is stopped and freed on its own thread before the loop quits; the
    // worker itself is destroyed when run() returns.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LegacyQtAudioOutput::post(void (LegacyQtSinkWorker::*command)())
{
    LegacyQtSinkWorker* worker = m_worker.load(std::memory_order_acquire);
    // Queued calls run on the output thread in the order they are posted.
    QMetaObject::invokeMethod(
        worker, [worker, command] { (worker->*command)(); }, Qt::QueuedConnection);
}

void LegacyQtAudioOutput::start()
{
    post(&LegacyQtSinkWorker::start);
}

void LegacyQtAudioOutput::pause()
{
    post(&LegacyQtSinkWorker::pause);
}

QAudioFormat LegacyQtAudioOutput::formatFor(const QAudioDevice& device)
{
    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0) {
        format.setSampleRate(44100);
    }
    if (format.channelCount() <= 0) {
        format.setChannelCount(2);
    }
    QAudioFormat asFloat = format;
    asFloat.setSampleFormat(QAudioFormat::Float);
    // Float is taken whenever the device accepts it, at the preferred rate and channel count, or
    // at 44100 Hz and 2 channels when those are missing.
    if (device.isFormatSupported(asFloat)) {
        return asFloat;
    }
    if (format.sampleFormat() == QAudioFormat::Unknown) {
        format.setSampleFormat(QAudioFormat::Int16);
    }
    return format;
}

} // namespace kivo::bench
