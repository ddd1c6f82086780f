#pragma once

#include "platform/AudioOutput.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct pa_stream;
struct pa_context;
struct pa_time_event;
struct pa_mainloop_api;

namespace kivo {

class SoundServer;

// An output that plays as one stream of its own on the sound server's
// default sink, fed and timed on the server connection's loop thread. The
// stream names no sink, so the server's own routing moves it when a sink
// goes; when it cannot be moved (no sink is left), when it is moved to a sink
// that only stands in for missing hardware, when the server ends it, when the
// server keeps it but stops playing it for 3 s, or when the server goes, the
// output is lost: it falls silent, reports it once and stays still. A loss is
// logged once, however many outputs fail before one plays again.
//
// The position heard comes from the stream's own timing information, once
// the server has been seen playing the stream: its clock runs from the start
// whether the server plays it or not.
class PulseAudioOutput final : public AudioOutput {
public:
    // Reports a loss at once when the server has no connection now.
    PulseAudioOutput(SoundServer& server, AudioPipeline& pipeline, float volume, EndHandler onEnd,
        LostHandler onLost);
    // Disconnects the stream; no handler runs once this returns.
    ~PulseAudioOutput() override;

    void start() override;
    void pause() override;
    void setVolume(float volume) override { m_volume.store(volume); }

    // How often the server ran out of what this output gave it.
    int underflowCount() const { return m_underflows.load(); }

private:
    // All below run with the loop locked.
    void streamStateChanged();
    void fill();
    void tick();
    void scheduleTick();
    // Takes the stream as lost when the server has stopped playing it.
    void checkPlayed();
    // Takes the stream as lost when it plays into a stand-in sink.
    void checkSink();
    void lose(const char* reason);

    SoundServer& m_server;
    AudioPipeline& m_pipeline;
    EndHandler m_onEnd;
    LostHandler m_onLost;
    std::atomic<float> m_volume;
    std::atomic<int> m_underflows = 0;

    pa_context* m_context = nullptr; // held while the stream lives
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    const quint64 m_tag; // names the stream on the server
    const int m_channels;
    const int m_sampleRate;
    uint32_t m_sinkIndex = uint32_t(-1); // the sink the stream was last seen on
    bool m_running = false;
    bool m_lost = false;
    qint64 m_startedAtMs = -1; // while the stream is still being made
    qint64 m_askedAtMs = -1; // started, or last seen playing
    qint64 m_playedMark = 0; // the written count when last seen playing
    qint64 m_readMark = 0; // the server's read position when last seen playing
    bool m_seenPlaying = false; // the server has read from it or asked for more
    qint64 m_writtenFrames = 0; // silence included
    qint64 m_realEndFrame = 0; // written count just after the last decoded frame
    float m_gain;
};

} // namespace kivo
