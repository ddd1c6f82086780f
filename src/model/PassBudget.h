#pragma once

#include <QCoreApplication>
#include <chrono>
#include <coroutine>

namespace kivo {

// Main-thread work made of many small steps (the steps of a large import)
// keeps to a slice of each pass of the event loop: once a pass has run
// longer than the slice, the next step waits for the next pass, so the window
// goes on drawing and taking keys in between. Main thread only.
//
//     co_await PassBudget::yieldIfSpent();
class PassBudget {
public:
    static constexpr qint64 sliceMs = 8;

    // Milliseconds on a monotonic clock. Tests put in a clock of their own,
    // so that a pass's slice runs out where they say.
    using Clock = qint64 (*)();
    static void setClock(Clock clock) { current().now = clock ? clock : &steadyMs; }

    // Whether this pass has run past the slice. The first call of a pass
    // starts its clock and is never spent, so every pass makes progress.
    static bool spent()
    {
        State& state = current();
        if (!state.open) {
            state.open = true;
            state.openedAt = state.now();
            // Posted events run in the pass after the one that posted them.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { current().open = false; }, Qt::QueuedConnection);
            return false;
        }
        return state.now() - state.openedAt >= sliceMs;
    }

    // Goes on at once while the pass is within its slice, else resumes the
    // awaiting coroutine in the next pass of the event loop.
    struct NextPass {
        bool await_ready() const { return !spent(); }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); },
                Qt::QueuedConnection);
        }
        void await_resume() const noexcept { }
    };
    static NextPass yieldIfSpent() { return {}; }

private:
    static qint64 steadyMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    struct State {
        bool open = false;
        qint64 openedAt = 0;
        Clock now = &steadyMs;
    };
    static State& current()
    {
        static State state;
        return state;
    }
};

} // namespace kivo
