#pragma once

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <set>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_time_event;
struct pa_mainloop_api;
struct pa_stream;

namespace kivo {

class ServerSocketWatch;

// The program's one connection to the sound server (PulseAudio, or PipeWire
// through pipewire-pulse), kept on libpulse's own loop thread. It waits for a
// server that is not there yet, connects again whenever the server goes, and
// follows the server's sinks, so that an output can tell at any moment whether
// anything would be heard.
//
// - Nothing here waits for the server: every request is asynchronous, and
//   what it learns reaches the main thread as a queued call.
// - A sink that only stands in for missing hardware (the "auto_null" sink
//   that PulseAudio's module-always-sink and PipeWire's session manager put
//   in when no device is left) is not counted: nothing is heard from it.
// - hasSink() and sinkAvailabilityChanged() are the main thread's view: the
//   server answers and has at least one real sink.
// - hasEverHadSink() is true from the first real sink seen in this process
//   on: before that, players play through the silent clock-driven output.
// - answered() follows every answer about the sinks: a new connection, a
//   sink or server event, or askForNews().
// - While no server answers, the loop makes no new connection on a timer
//   alone: it watches for the server's socket to appear, and otherwise asks
//   again at a slowing pace. A connection the server takes but does not
//   answer within 3 s is given up and counts as refused, logged once until
//   a connection is made.
class SoundServer : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the main thread; lives until the program ends.
    static SoundServer& instance();

    bool hasSink() const { return m_hasSink; }
    bool hasEverHadSink() const { return m_everHadSink; }

    // Asks the server again for its sinks, unless an earlier question is
    // still unanswered; answered() follows if it answers. Returns at once.
    void askForNews();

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
    // Whether the sink of that name only stands in for missing hardware.
    static bool isStandIn(const char* sinkName);
    // Each output's stream carries a tag of its own under this property.
    static constexpr char streamTagProperty[] = "application.kivo.stream";
    static quint64 nextStreamTag();
    // With the lock held: takes over a stream given up while the server was
    // still making it, which libpulse cannot disconnect yet. It is
    // disconnected once made; one the server leaves unmade (a session
    // manager that never links it) is ended on the server by its tag.
    void adoptUnmadeStream(pa_stream* stream, quint64 tag);

Q_SIGNALS:
    void sinkAvailabilityChanged(bool available);
    void answered();

private:
    SoundServer();
    ~SoundServer() override;
    void stopLoop();

    // All below run on the loop thread, with the lock held.
    void connectContext();
    void dropContext();
    void contextStateChanged();
    void querySinks();
    void publishSinks(bool available, bool answer);
    void reportRefusal(int error);
    // Looks after the connection in `delayMs`: connects when there is none,
    // starts afresh one that is stuck.
    void scheduleWatch(qint64 delayMs);
    // Starts `timer`, made on first use, to call `callback` in `delayMs`.
    using TimerCallback = void (*)(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*);
    void armTimer(pa_time_event*& timer, qint64 delayMs, TimerCallback callback);
    void retryLater();
    void watch();
    void sweepUnmadeStreams();

    static void onUnmadeStreamState(pa_stream* stream, void* self);

    static void onContextState(pa_context* context, void* self);
    static void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onSweepTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    static std::atomic<SoundServer*> s_self; // for libpulse's callbacks

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_timer = nullptr;
    std::unique_ptr<ServerSocketWatch> m_socketWatch;
    bool m_contextReady = false;
    quint64 m_sinkQuery = 0; // only the newest query's answer counts
    bool m_queryOpen = false; // a query is waiting for its answer
    int m_countedSinks = 0;
    qint64 m_connectingSinceMs = -1;
    qint64 m_retryDelayMs = 0; // the pace of attempts while no server answers
    std::set<int> m_refusalsTold; // each reason for a refusal is logged once
    bool m_hangTold = false; // an unanswered connection was logged
    std::map<pa_stream*, quint64> m_unmadeStreams; // given up, not yet ended
    pa_time_event* m_sweepTimer = nullptr;
    bool m_sweepOpen = false; // a sweep's question is waiting for its answer
    std::atomic<bool> m_stopping = false;

    // The main thread's copies.
    bool m_hasSink = false;
    bool m_everHadSink = false;
};

} // namespace kivo
