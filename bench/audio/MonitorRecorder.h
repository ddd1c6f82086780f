#pragma once

#include <QtGlobal>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

struct pa_simple;

namespace kivo::bench {

// The monotonic clock every process shares, in nanoseconds.
qint64 monotonicNs();

// Records what the sound server's default sink plays, through its monitor, in
// 5 ms chunks, and keeps when each chunk arrived by the monotonic clock. The
// arrival is the time used: a null sink's monitor reports no latency worth
// subtracting (libpulse's simple API gives 0 for its negative one, and a stale
// figure of hundreds of milliseconds for the first recording of a server).
class MonitorRecorder {
public:
    static constexpr int sampleRate = 44100;

    MonitorRecorder() = default;
    ~MonitorRecorder() { stop(); }
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Starts recording on a thread of its own and waits until a steady flow
    // has arrived; false when no server answers or nothing comes.
    bool start();
    void stop();

    struct Heard {
        // When the chunk holding the first frame that is not silence arrived.
        std::optional<qint64> firstSoundNs;
        // Silences of 5 ms or more between the first and the last sound.
        int gaps = 0;
        double gapMilliseconds = 0;
    };
    // What was recorded; call once stopped.
    Heard analyse() const;

private:
    void run();

    struct Chunk {
        qint64 endFrame; // frames recorded up to the end of this chunk
        qint64 arrivedNs;
    };

    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::atomic<qint64> m_recordedFrames = 0;
    std::vector<qint16> m_samples; // interleaved stereo
    std::vector<Chunk> m_chunks;
};

} // namespace kivo::bench
