/*
 * Records what the default sink plays, through its monitor and libpulse's simple API, on a thread
 * of its own. That thread appends each chunk's samples and arrival time. start returns once half a
 * second has arrived, and stop joins the thread before the stream is freed. analyse then finds the
 * first and last loud frames, dates the first by the chunk holding it, and counts the silences
 * between them.
 */
#include "audio/MonitorRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <pulse/simple.h>

namespace kivo::bench {

namespace {

constexpr int channels = 2;
// Small chunks, so that each arrives soon after it was played.
constexpr int chunkFrames = MonitorRecorder::sampleRate / 200;
// Below about -54 dB on both channels a frame counts as silence.
constexpr int silenceLevel = 64;
// 220 frames, the same length as one chunk.
constexpr qint64 shortestGapFrames = MonitorRecorder::sampleRate * 5 / 1000;
// 22050 frames, half a second of recording.
constexpr qint64 steadyFrames = MonitorRecorder::sampleRate / 2;

} // namespace

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool MonitorRecorder::start()
{
    pa_sample_spec format;
    format.format = PA_SAMPLE_S16NE;
    format.rate = sampleRate;
    format.channels = channels;
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(-1);
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    // fragsize is in bytes: 220 frames × 2 channels × 2 bytes = 880. The other fields at -1 leave
    // the choice to the server.
    buffer.fragsize = uint32_t(chunkFrames * channels * sizeof(qint16));
    int error = 0;
    m_stream = pa_simple_new(nullptr, "KIVO VOVID audio bench", PA_STREAM_RECORD,
        "@DEFAULT_MONITOR@", "monitor", &format, nullptr, &buffer, &error);
    if (!m_stream) {
        return false;
    }
    // The stream must exist before the thread starts, since run reads from it without checking.
    m_thread = std::thread([this] { run(); });
    // A recording's first chunks can come late and all at once; the figures
    // count only from when it flows.
    const qint64 limit = monotonicNs() + 5'000'000'000;
    // Waits at most 5 s. A flow that stops early leaves start returning false.
    while (m_recordedFrames < steadyFrames && monotonicNs() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_recordedFrames >= steadyFrames;
}

void MonitorRecorder::stop()
{
    // The flag is only checked between reads, so join waits for the read in progress to return.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_stream) {
        pa_simple_free(m_stream);
        m_stream = nullptr;
    }
}

void MonitorRecorder::run()
{
    std::vector<qint16> chunk(size_t(chunkFrames * channels));
    qint64 frames = 0;
    while (!m_stopping) {
        int error = 0;
        if (pa_simple_read(m_stream, chunk.data(), chunk.size() * sizeof(qint16), &error) < 0) {
            return;
        }
        const qint64 arrived = monotonicNs();
        frames += chunkFrames;
        m_samples.insert(m_samples.end(), chunk.begin(), chunk.end());
        // endFrame only grows, so m_chunks stays sorted, as the upper_bound in analyse needs.
        m_chunks.push_back({ frames, arrived });
        m_recordedFrames = frames;
    }
}

MonitorRecorder::Heard MonitorRecorder::analyse() const
{
    Heard heard;
    const qint64 total = qint64(m_samples.size()) / channels;
    const auto loud = [this](qint64 frame) {
        return std::abs(m_samples[size_t(frame * channels)]) > silenceLevel
            || std::abs(m_samples[size_t(frame * channels + 1)]) > silenceLevel;
    };
    qint64 first = 0;
    while (first < total && !loud(first)) {
        ++first;
    }
    if (first == total) {
        return heard;
    }
    qint64 last = total - 1;
    // This needs no bound, since the frame at first is loud and stops the loop at worst there.
    while (!loud(last)) {
        --last;
    }
    // Finds the first chunk ending after first, which is the chunk that holds it. For example,
    // first = 300 with chunks ending at 220 and 440 gives the second chunk.
    const auto chunk = std::upper_bound(m_chunks.begin(), m_chunks.end(), first,
        [](qint64 frame, const Chunk& c) { return frame < c.endFrame; });
    heard.firstSoundNs = chunk->arrivedNs;

    qint64 quietRun = 0;
    for (qint64 frame = first; frame <= last; ++frame) {
        if (!loud(frame)) {
            ++quietRun;
            continue;
        }
        // A quiet run counts only once a loud frame closes it, so silence after last is never
        // counted.
        if (quietRun >= shortestGapFrames) {
            ++heard.gaps;
            heard.gapMilliseconds += double(quietRun) * 1000.0 / sampleRate;
        }
        quietRun = 0;
    }
    return heard;
}

} // namespace kivo::bench
