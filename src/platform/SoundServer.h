#pragma once

#include <QObject>
#include <atomic>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_time_event;
struct pa_mainloop_api;

namespace kivo {

// The program's one connection to the sound server (PulseAudio, or PipeWire
// through pipewire-pulse), kept on libpulse's own loop thread. It waits for a
// server that is not there yet, connects again whenever the server goes, and
// follows the server's sinks, so that an output can tell at any moment whether
// anything would be heard.
//
// - Nothing here waits for the server: every request is asynchronous, and
//   what it learns reaches the main thread as a queued call.
// - hasSink() and sinkAvailabilityChanged() are the main thread's view: the
//   server answers and has at least one sink.
// - hasEverHadSink() is true from the first sink seen in this process on:
//   before that, players play through the silent clock-driven output.
class SoundServer : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the main thread; lives until the program ends.
    static SoundServer& instance();

    bool hasSink() const { return m_hasSink; }
    bool hasEverHadSink() const { return m_everHadSink; }

    // For outputs: libpulse is called only with the loop locked. The lock is
    // held by the loop thread only while it runs a callback, never while it
    // waits for the server.
    class Lock {
    public:
        explicit Lock(SoundServer& server);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };
    // With the lock held: the connected context, or null while there is none.
    pa_context* readyContext() const;
    pa_mainloop_api* api() const;

Q_SIGNALS:
    void sinkAvailabilityChanged(bool available);

private:
    SoundServer();
    ~SoundServer() override = default;
    void stopLoop();

    // All below run on the loop thread, with the lock held.
    void connectContext();
    void dropContext();
    void contextStateChanged();
    void querySinks();
    void publishSinks(bool available);
    void watch();

    static void onContextState(pa_context* context, void* self);
    static void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    static std::atomic<SoundServer*> s_self; // for libpulse's callbacks

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_timer = nullptr;
    bool m_contextReady = false;
    quint64 m_sinkQuery = 0; // only the newest query's answer counts
    int m_countedSinks = 0;
    qint64 m_connectingSinceMs = -1;
    std::atomic<bool> m_stopping = false;

    // The main thread's copies.
    bool m_hasSink = false;
    bool m_everHadSink = false;
};

} // namespace kivo
