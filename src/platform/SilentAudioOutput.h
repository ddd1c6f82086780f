#pragma once

#include "platform/AudioOutput.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace kivo {

class SilentOutputWorker;

// The output while the program has never had a sound device: one thread that
// takes the pipeline's frames in real time by a monotonic clock, so the song
// moves on and ends as if heard.
class SilentAudioOutput final : public AudioOutput {
public:
    SilentAudioOutput(AudioPipeline& pipeline, EndHandler onEnd);
    // Stops and joins the thread; no end is reported afterwards.
    ~SilentAudioOutput() override;

    void start() override;
    void pause() override;
    void setVolume(float) override { }

private:
    class Thread : public QThread {
    public:
        explicit Thread(SilentAudioOutput& owner)
            : m_owner(owner)
        {
        }

    protected:
        void run() override;

    private:
        SilentAudioOutput& m_owner;
    };

    void post(void (SilentOutputWorker::*command)());

    AudioPipeline& m_pipeline;
    EndHandler m_onEnd;
    Thread m_thread;
    QSemaphore m_ready;
    std::atomic<SilentOutputWorker*> m_worker = nullptr; // lives on m_thread while it runs
    std::atomic<bool> m_finished = false; // set as the thread's last act

    friend class SilentOutputWorker;
};

} // namespace kivo
