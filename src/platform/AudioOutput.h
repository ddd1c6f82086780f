#pragma once

#include "platform/AudioPipeline.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <functional>

namespace kivo {

class AudioOutputWorker;

// The playing half of a player: one thread that takes frames from a pipeline
// and plays them through a QAudioSink in pull mode, or, when there is no
// device, consumes them silently in real time by a monotonic clock. A sink
// that cannot open or fails later (its sound server went away) is reported
// once as lost, and the output then stays still: a silent clock would only
// hide that nothing is heard. Controlled from the main thread; every call
// returns at once.
class AudioOutput {
public:
    // Called on the output thread when the whole stream has been heard.
    using EndHandler = std::function<void(AudioPipeline::End)>;
    // Called on the output thread, at most once, when the sink failed.
    using LostHandler = std::function<void()>;

    // `device` null means the silent output. `format` gives the sample format
    // for the sink; its rate and channel count are the pipeline's.
    AudioOutput(AudioPipeline& pipeline, const QAudioDevice& device, const QAudioFormat& format,
        float volume, EndHandler onEnd, LostHandler onLost = {});
    // Stops playback and joins the thread; no end is reported afterwards.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void start();
    void pause();
    void setVolume(float volume);

    // The sample format the sink is fed in, for the device's preferred format.
    static QAudioFormat formatFor(const QAudioDevice& device);
    // Opens a sink on `device` and closes it at once, on the calling thread:
    // NoError when one opens now (its sound server answers), FatalError when
    // there is no connection to the server.
    static QAudio::Error tryOpen(const QAudioDevice& device);

private:
    class Thread : public QThread {
    public:
        explicit Thread(AudioOutput& owner)
            : m_owner(owner)
        {
        }

    protected:
        void run() override;

    private:
        AudioOutput& m_owner;
    };

    void post(void (AudioOutputWorker::*command)());

    AudioPipeline& m_pipeline;
    QAudioDevice m_device;
    QAudioFormat m_format;
    EndHandler m_onEnd;
    LostHandler m_onLost;
    std::atomic<float> m_volume;
    Thread m_thread;
    QSemaphore m_ready;
    std::atomic<AudioOutputWorker*> m_worker = nullptr; // lives on m_thread while it runs
    std::atomic<bool> m_finished = false; // set as the thread's last act

    friend class AudioOutputWorker;
};

} // namespace kivo
