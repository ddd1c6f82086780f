#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace kivo::bench {

// How long a bench waits for anything before it gives up: a wait that never
// ends hides the fault that made it. KIVO_BENCH_SETTLE_LIMIT_MS changes it
// (a small run in CI gives up sooner).
inline qint64 settleLimitMs()
{
    bool ok = false;
    const qint64 given = qEnvironmentVariableIntValue("KIVO_BENCH_SETTLE_LIMIT_MS", &ok);
    return ok && given > 0 ? given : 180000;
}

// Ends the process, naming what never settled, so that a run that cannot
// finish fails instead of hanging. Nothing is torn down: the objects of the
// wait may be what is stuck.
[[noreturn]] inline void failUnsettled(const char* what, qint64 waitedMs)
{
    std::printf(
        "%-22s failed: did not settle within %lld ms\n", what, static_cast<long long>(waitedMs));
    std::fflush(stdout);
    std::fprintf(stderr, "bench: \"%s\" did not settle within %lld ms\n", what,
        static_cast<long long>(waitedMs));
    std::fflush(stderr);
    std::_Exit(3);
}

// Milliseconds of CPU time this thread has used: other programs on the
// machine do not inflate it.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One pass of the event loop as the running program makes it: a bench turns
// the loop with processEvents() from main(), outside any exec(), and there
// Qt never deletes what deleteLater() was given (a screen that went, with all
// it holds), where the program's loop deletes it on its next pass.
inline void turnEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns the event loop until `done` holds, one pass at a time through `turn`;
// gives up after settleLimitMs(), naming `what`.
inline void turnUntil(const char* what, const std::function<bool()>& done,
    const std::function<void()>& turn = turnEventLoop)
{
    const qint64 limit = settleLimitMs();
    QElapsedTimer waited;
    waited.start();
    // Wakes a loop that waits for events, to look at the clock again.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (waited.elapsed() > limit) {
            failUnsettled(what, waited.elapsed());
        }
        turn();
    }
}

// The longest main-thread stall seen, two ways: the wall-clock gap between
// two beats of a 4 ms heartbeat on the main thread (what a user feels,
// waiting for the machine included), and the CPU time of the longest single
// turn (the action's own call, or one pass of the event loop). Both run from
// the action until `settled` holds and a quiet 50 ms has passed. A settle
// that takes longer than settleLimitMs() ends the process, naming `what`.
class TurnMeter {
public:
    TurnMeter() { m_clock.start(); }

    template <typename Action> void time(Action&& action)
    {
        // The loop was free up to here: the action's call is part of the
        // first gap.
        m_lastBeatNs = m_clock.nsecsElapsed();
        const double start = threadCpuMs();
        action();
        m_longest = std::max(m_longest, threadCpuMs() - start);
    }
    void settle(const char* what, const std::function<bool()>& settled = {})
    {
        if (m_lastBeatNs < 0) {
            m_lastBeatNs = m_clock.nsecsElapsed();
        }
        const qint64 limit = settleLimitMs();
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer quiet;
        quiet.start();
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [this] { beat(); });
        heartbeat.start(4);
        while (quiet.elapsed() < 50 || (settled && !settled())) {
            if (waited.elapsed() > limit) {
                failUnsettled(what, waited.elapsed());
            }
            const double start = threadCpuMs();
            turnEventLoop();
            const double spent = threadCpuMs() - start;
            m_longest = std::max(m_longest, spent);
            // A pass that did work is not quiet: what it posted runs next.
            if (spent > 1.0 || (settled && !settled())) {
                quiet.restart();
            }
        }
        beat();
        m_lastBeatNs = -1;
    }
    // CPU time of the longest turn.
    double longestMs() const { return m_longest; }
    // Wall-clock time of the longest gap between heartbeats.
    double longestStallMs() const { return m_longestStall; }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestStall = std::max(m_longestStall, double(now - m_lastBeatNs) / 1e6);
        m_lastBeatNs = now;
    }

    QElapsedTimer m_clock;
    qint64 m_lastBeatNs = -1;
    double m_longest = 0;
    double m_longestStall = 0;
};

} // namespace kivo::bench
