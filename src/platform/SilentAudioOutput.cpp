#include "platform/SilentAudioOutput.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

constexpr int tickMilliseconds = 10;

} // namespace

// Runs on the output thread; created and destroyed there.
class SilentOutputWorker : public QObject {
public:
    explicit SilentOutputWorker(SilentAudioOutput& owner);

    void start();
    void pause();
    void shutDown();

private:
    void tick();
    void consume();

    SilentAudioOutput& m_owner;
    AudioPipeline& m_pipeline;
    const int m_channels;
    const int m_sampleRate;
    bool m_running = false;
    bool m_closed = false;

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastClockNs = 0;
    double m_clockFraction = 0;
    quint64 m_clockSeekCount = 0;
    std::vector<float> m_scratch;
};

SilentOutputWorker::SilentOutputWorker(SilentAudioOutput& owner)
    : m_owner(owner)
    , m_pipeline(owner.m_pipeline)
    , m_channels(owner.m_pipeline.channelCount())
    , m_sampleRate(owner.m_pipeline.sampleRate())
{
    m_timer.setInterval(tickMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_clock.start();
}

void SilentOutputWorker::shutDown()
{
    m_closed = true;
    m_running = false;
    m_timer.stop();
}

void SilentOutputWorker::start()
{
    if (m_running || m_closed) {
        return;
    }
    m_running = true;
    m_lastClockNs = m_clock.nsecsElapsed();
    m_clockFraction = 0;
    m_clockSeekCount = m_pipeline.seekCount();
    m_timer.start();
}

void SilentOutputWorker::pause()
{
    if (!m_running || m_closed) {
        return;
    }
    consume(); // up to this moment
    tick();
    m_running = false;
    m_timer.stop();
}

void SilentOutputWorker::consume()
{
    const qint64 now = m_clock.nsecsElapsed();
    const quint64 seeks = m_pipeline.seekCount();
    if (seeks != m_clockSeekCount) {
        // Time that passed before a seek is not played after it.
        m_clockSeekCount = seeks;
        m_lastClockNs = now;
        m_clockFraction = 0;
        return;
    }
    const double due = double(now - m_lastClockNs) * 1e-9 * m_sampleRate + m_clockFraction;
    m_lastClockNs = now;
    qint64 wanted = std::min<qint64>(qint64(due), m_sampleRate); // at most a second's catch-up
    m_clockFraction = due - std::floor(due);
    m_scratch.resize(size_t(std::max<qint64>(wanted, 1) * m_channels));
    while (wanted > 0) {
        const qint64 taken = m_pipeline.take(m_scratch.data(), wanted);
        if (taken == 0) {
            m_clockFraction = 0; // an underrun is not made up for later
            break;
        }
        wanted -= taken;
    }
}

void SilentOutputWorker::tick()
{
    if (!m_running) {
        return;
    }
    consume();
    if (const auto end = m_pipeline.updateHeard(0)) {
        m_owner.m_onEnd(*end);
    }
}

void SilentAudioOutput::Thread::run()
{
    {
        SilentOutputWorker worker(m_owner);
        // Release order: the worker is complete before the owner posts to it.
        m_owner.m_worker.store(&worker, std::memory_order_release);
        m_owner.m_ready.release();
        exec();
    }
    // QThread::wait() orders everything above before the owner goes on, but
    // through a lock that a thread checker cannot see; this makes it explicit.
    m_owner.m_finished.store(true, std::memory_order_release);
}

SilentAudioOutput::SilentAudioOutput(AudioPipeline& pipeline, EndHandler onEnd)
    : m_pipeline(pipeline)
    , m_onEnd(std::move(onEnd))
    , m_thread(*this)
{
    m_thread.setObjectName(u"SilentAudioOutput"_s);
    m_thread.start();
    m_ready.acquire();
}

SilentAudioOutput::~SilentAudioOutput()
{
    // Waiting here means no end is reported once this returns; the thread
    // runs only our own timer, so the wait is short.
    SilentOutputWorker* worker = m_worker.load(std::memory_order_acquire);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    [[maybe_unused]] const bool finished = m_finished.load(std::memory_order_acquire);
}

void SilentAudioOutput::post(void (SilentOutputWorker::*command)())
{
    SilentOutputWorker* worker = m_worker.load(std::memory_order_acquire);
    QMetaObject::invokeMethod(
        worker, [worker, command] { (worker->*command)(); }, Qt::QueuedConnection);
}

void SilentAudioOutput::start()
{
    post(&SilentOutputWorker::start);
}

void SilentAudioOutput::pause()
{
    post(&SilentOutputWorker::pause);
}

} // namespace kivo
