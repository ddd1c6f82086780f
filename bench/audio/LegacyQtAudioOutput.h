#pragma once

#include "platform/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace kivo::bench {

class LegacyQtSinkWorker;

// The sound output the program had before its stream of its own, kept only so
// that the audio bench can hold the new one against it: one time-critical
// thread whose event loop runs a Qt Multimedia QAudioSink in pull mode, fed
// from the pipeline in the device's preferred format and ticked every 10 ms to
// publish what has been heard. Trimmed to the device path: no silent clock.
class LegacyQtAudioOutput final : public AudioOutput {
public:
    LegacyQtAudioOutput(AudioPipeline& pipeline, const QAudioDevice& device,
        const QAudioFormat& format, float volume, EndHandler onEnd, LostHandler onLost);
    // Stops the sink and joins the thread; no handler runs afterwards.
    ~LegacyQtAudioOutput() override;

    void start() override;
    void pause() override;
    void setVolume(float volume) override { m_volume.store(volume); }

    // The format the old player fed a device in: its preferred one, as floats
    // where the device takes them. The pipeline's decoder must produce its
    // rate and channel count.
    static QAudioFormat formatFor(const QAudioDevice& device);

private:
    class Thread : public QThread {
    public:
        explicit Thread(LegacyQtAudioOutput& owner)
            : m_owner(owner)
        {
        }

    protected:
        void run() override;

    private:
        LegacyQtAudioOutput& m_owner;
    };

    void post(void (LegacyQtSinkWorker::*command)());

    AudioPipeline& m_pipeline;
    QAudioDevice m_device;
    QAudioFormat m_format;
    EndHandler m_onEnd;
    LostHandler m_onLost;
    std::atomic<float> m_volume;
    Thread m_thread;
    QSemaphore m_ready;
    std::atomic<LegacyQtSinkWorker*> m_worker = nullptr; // lives on m_thread while it runs

    friend class LegacyQtSinkWorker;
};

} // namespace kivo::bench
