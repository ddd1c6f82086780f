#include "platform/PulseAudioOutput.h"

#include "model/Logging.h"
#include "platform/SoundServer.h"

#include <algorithm>
#include <cstring>
#include <pulse/pulseaudio.h>

namespace kivo {

namespace {

constexpr pa_usec_t tickInterval = 10 * PA_USEC_PER_MSEC;
// What the server keeps ahead of the sink: enough to ride out a busy moment,
// short enough that a pause, a seek or a volume change is heard at once.
constexpr pa_usec_t targetLatency = 100 * PA_USEC_PER_MSEC;
// A stream that the server has not opened by then is taken as lost.
constexpr qint64 openLimitMs = 3000;
// A stream that has been given sound to play and that the server asks
// nothing more of for this long is taken as lost: the server keeps it but
// does not play it (frozen, its sink suspended, or left unlinked by a
// session manager that restarted).
constexpr qint64 stallLimitMs = 3000;

// One log line per loss, however many outputs fail before the sound is back,
// and one when it is: shared by every output, guarded by the loop lock.
bool lossLogged = false;

// libpulse's own monotonic clock, in milliseconds.
qint64 nowMs()
{
    return qint64(pa_rtclock_now() / PA_USEC_PER_MSEC);
}

} // namespace

PulseAudioOutput::PulseAudioOutput(SoundServer& server, AudioPipeline& pipeline, float volume,
    EndHandler onEnd, LostHandler onLost)
    : m_server(server)
    , m_pipeline(pipeline)
    , m_onEnd(std::move(onEnd))
    , m_onLost(std::move(onLost))
    , m_volume(volume)
    , m_tag(SoundServer::nextStreamTag())
    , m_channels(pipeline.channelCount())
    , m_sampleRate(pipeline.sampleRate())
    , m_gain(volume)
{
    SoundServer::Lock lock(m_server);
    pa_context* context = m_server.readyContext();
    if (!context) {
        lose("there is no sound server");
        return;
    }
    m_context = pa_context_ref(context);
    pa_sample_spec format;
    format.format = PA_SAMPLE_FLOAT32NE;
    format.rate = uint32_t(m_sampleRate);
    format.channels = uint8_t(m_channels);
    pa_channel_map map;
    if (!pa_sample_spec_valid(&format)
        || !pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_WAVEEX)) {
        lose("the sound server cannot take this sample format");
        return;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(
        properties, SoundServer::streamTagProperty, QByteArray::number(m_tag).constData());
    m_stream = pa_stream_new_with_proplist(m_context, "Music", &format, &map, properties);
    pa_proplist_free(properties);
    if (!m_stream) {
        lose("the sound server refused a stream");
        return;
    }
    pa_stream_set_state_callback(
        m_stream,
        [](pa_stream*, void* self) { static_cast<PulseAudioOutput*>(self)->streamStateChanged(); },
        this);
    pa_stream_set_write_callback(
        m_stream,
        [](pa_stream*, size_t, void* self) { static_cast<PulseAudioOutput*>(self)->fill(); }, this);
    pa_stream_set_underflow_callback(
        m_stream,
        [](pa_stream*, void* self) { ++static_cast<PulseAudioOutput*>(self)->m_underflows; }, this);
    pa_stream_set_moved_callback(
        m_stream, [](pa_stream*, void* self) { static_cast<PulseAudioOutput*>(self)->checkSink(); },
        this);
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(targetLatency, &format));
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    // No sink named: the server's default, and its routing when a sink goes.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING
        | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        lose("the sound server refused a stream");
        return;
    }
    m_startedAtMs = nowMs();
    m_timer = pa_context_rttime_new(
        m_context, PA_USEC_INVALID,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            static_cast<PulseAudioOutput*>(self)->tick();
        },
        this);
}

PulseAudioOutput::~PulseAudioOutput()
{
    SoundServer::Lock lock(m_server);
    // Callbacks run only with the loop locked: once they are cleared here,
    // none reaches this object again.
    m_lost = true;
    if (m_timer) {
        m_server.api()->time_free(m_timer);
    }
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_CREATING) {
            // libpulse refuses to disconnect it before the server answers.
            m_server.adoptUnmadeStream(m_stream, m_tag);
        } else {
            if (state == PA_STREAM_READY) {
                pa_stream_disconnect(m_stream);
            }
            pa_stream_unref(m_stream);
        }
    }
    if (m_context) {
        pa_context_unref(m_context);
    }
}

void PulseAudioOutput::start()
{
    SoundServer::Lock lock(m_server);
    if (m_running || m_lost) {
        return;
    }
    m_running = true;
    m_askedAtMs = nowMs();
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        if (pa_operation* operation = pa_stream_cork(m_stream, 0, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
        fill();
    }
    scheduleTick();
}

void PulseAudioOutput::pause()
{
    SoundServer::Lock lock(m_server);
    if (!m_running || m_lost) {
        return;
    }
    tick(); // the position heard up to now
    m_running = false;
    if (m_timer) {
        pa_context_rttime_restart(m_context, m_timer, PA_USEC_INVALID);
    }
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        // What is buffered stays, and is heard first when the stream goes on.
        if (pa_operation* operation = pa_stream_cork(m_stream, 1, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    }
}

void PulseAudioOutput::streamStateChanged()
{
    if (m_lost) {
        return;
    }
    switch (pa_stream_get_state(m_stream)) {
    case PA_STREAM_READY:
        m_startedAtMs = -1;
        checkSink();
        if (m_lost) {
            break;
        }
        if (m_running) {
            if (pa_operation* operation = pa_stream_cork(m_stream, 0, nullptr, nullptr)) {
                pa_operation_unref(operation);
            }
            fill();
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // The server went, or its sink went with nowhere to move the stream.
        lose(pa_strerror(pa_context_errno(m_context)));
        break;
    default:
        break;
    }
}

void PulseAudioOutput::fill()
{
    if (!m_running || m_lost || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        return;
    }
    const size_t frameBytes = sizeof(float) * size_t(m_channels);
    const size_t writable = pa_stream_writable_size(m_stream);
    if (writable == size_t(-1) || writable < frameBytes) {
        return;
    }
    void* data = nullptr;
    size_t bytes = writable - writable % frameBytes;
    if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data) {
        return;
    }
    bytes -= bytes % frameBytes;
    const qint64 frames = qint64(bytes / frameBytes);
    auto* samples = static_cast<float*>(data);
    const qint64 real = frames > 0 ? m_pipeline.take(samples, frames) : 0;
    if (real == 0 && m_writtenFrames == 0) {
        // Nothing decoded yet: wait for it rather than start on silence.
        pa_stream_cancel_write(m_stream);
        return;
    }
    // Once it plays, a stream that runs dry is kept going with silence, so
    // its clock and the end of the song stay in step.
    std::memset(samples + real * m_channels, 0, size_t(frames - real) * frameBytes);
    rampGain(samples, frames, m_channels, m_gain, m_volume.load());
    if (real > 0) {
        m_realEndFrame = m_writtenFrames + real;
    }
    m_writtenFrames += frames;
    pa_stream_write(m_stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void PulseAudioOutput::tick()
{
    if (!m_running || m_lost) {
        return;
    }
    if (m_startedAtMs >= 0 && nowMs() - m_startedAtMs > openLimitMs) {
        lose("the sound server did not open the stream in time");
        return;
    }
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY
        && pa_stream_get_device_index(m_stream) != m_sinkIndex) {
        checkSink(); // a move the server did not announce
        if (m_lost) {
            return;
        }
    }
    fill();
    checkPlayed();
    if (m_lost) {
        return;
    }
    // The stream's clock runs on by itself from the moment it is started: a
    // stream the server never played would seem heard.
    qint64 heardFrames = 0;
    pa_usec_t played = 0;
    if (m_seenPlaying && pa_stream_get_state(m_stream) == PA_STREAM_READY
        && pa_stream_get_time(m_stream, &played) == 0) {
        heardFrames = qint64(double(played) * 1e-6 * m_sampleRate);
    }
    const qint64 inFlight = std::max<qint64>(0, m_realEndFrame - heardFrames);
    if (const auto end = m_pipeline.updateHeard(inFlight)) {
        m_onEnd(*end);
    }
    scheduleTick();
}

void PulseAudioOutput::scheduleTick()
{
    if (m_timer && m_running && !m_lost) {
        pa_context_rttime_restart(m_context, m_timer, pa_rtclock_now() + tickInterval);
    }
}

void PulseAudioOutput::checkPlayed()
{
    // The server reads what it has only as it plays it, and asks for more
    // only then: its read position moving, or a write beyond the first, shows
    // that the stream plays. The wait is counted from the first write or the
    // last start, whichever is later, so a stream still being filled or just
    // started is given its time.
    const qint64 now = nowMs();
    const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
    const qint64 readIndex
        = timing && !timing->read_index_corrupt ? qint64(timing->read_index) : m_readMark;
    const bool read = readIndex > m_readMark;
    const bool wrote = m_writtenFrames != m_playedMark;
    if (read || wrote) {
        if (read || m_playedMark > 0) {
            m_seenPlaying = true;
            if (lossLogged) {
                lossLogged = false;
                qCInfo(logging::audio) << "Audio output back";
            }
        }
        m_readMark = std::max(m_readMark, readIndex);
        m_playedMark = m_writtenFrames;
        m_askedAtMs = now;
    } else if (m_writtenFrames > 0 && now - m_askedAtMs > stallLimitMs) {
        lose("the sound server stopped playing the stream");
    }
}

void PulseAudioOutput::checkSink()
{
    if (m_lost || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        return;
    }
    m_sinkIndex = pa_stream_get_device_index(m_stream);
    // The server moves a stream whose sink went to a stand-in sink when it
    // has one: nothing would be heard there. PipeWire may also leave it
    // linked to no sink at all (its session manager restarted).
    if (m_sinkIndex == PA_INVALID_INDEX) {
        lose("the sound server linked the stream to no sink");
    } else if (m_server.isStandIn(pa_stream_get_device_name(m_stream))) {
        lose("the sound server moved the stream to a stand-in sink");
    }
}

void PulseAudioOutput::lose(const char* reason)
{
    if (m_lost) {
        return;
    }
    if (!lossLogged) {
        lossLogged = true;
        qCWarning(logging::audio) << "Audio output lost:" << reason;
    }
    m_lost = true;
    m_running = false;
    if (m_timer) {
        pa_context_rttime_restart(m_context, m_timer, PA_USEC_INVALID);
    }
    if (m_onLost) {
        m_onLost();
    }
}

} // namespace kivo
