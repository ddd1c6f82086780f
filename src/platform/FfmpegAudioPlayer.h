#pragma once

#include "platform/AudioOutput.h"
#include "platform/AudioPipeline.h"
#include "platform/AudioPlayer.h"
#include "platform/FfmpegDecoder.h"

#include <memory>

namespace kivo {

// The real player: FFmpeg decoding on a worker thread into a ring buffer that
// an output plays: a stream of its own on the sound server, or the silent
// clock while the program has never had a sound device. The pipeline exists
// from prepareToPlay() (or the first play()), the output from the first
// play(), until stop(), destruction or a lost output; the next play() then
// decodes again from the position heard, on an output opened afresh. A song
// prepared and never played (a restored session) has no stream on the
// server: a stream, even corked, has the server's timing updates wake the
// program all the while.
class FfmpegAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    enum class Output {
        // The sound server's default sink; silent until the program first
        // sees one, and moved there at the position heard when it does.
        followServer,
        // Always the silent clock-driven output.
        silent,
    };

    // Probes the file. Throws AudioPlayerError.
    static std::unique_ptr<FfmpegAudioPlayer> open(
        const QUrl& url, Output output = Output::followServer);
    ~FfmpegAudioPlayer() override;

    QUrl url() const override { return m_url; }
    double duration() const override { return m_duration; }

    bool prepareToPlay() override;
    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    bool hasOutput() const override;
    void lookForOutput() override;

    double currentTime() const override;
    void setCurrentTime(double seconds) override;

    float volume() const override { return m_volume; }
    void setVolume(float volume) override;

    // True while the player's output is (or would be) the silent one.
    bool isSilent() const { return !usesServer(); }

private:
    FfmpegAudioPlayer(QUrl url, std::unique_ptr<FfmpegDecoder> decoder, Output output);
    bool usesServer() const;
    bool ensurePipeline();
    bool ensureOutput();
    void releasePipeline();
    void handleEnd(AudioPipeline::End end);
    void handleOutputLost(quint64 output);
    void serverSinksChanged(bool available);

    QUrl m_url;
    Output m_outputChoice;
    double m_duration;
    std::unique_ptr<FfmpegDecoder> m_decoder; // here while no pipeline holds it
    bool m_decoderPristine = true; // never read nor moved since opening
    std::unique_ptr<AudioPipeline> m_pipeline;
    std::unique_ptr<AudioOutput> m_output;
    bool m_pipelineIsSilent = false; // decoded for the silent output
    quint64 m_nextEpoch = 1;
    quint64 m_outputNumber = 0; // counts outputs made, so a late loss report is told apart

    bool m_playing = false;
    double m_position = 0; // authoritative while not playing
    mutable double m_lastReported = 0; // keeps the time from stepping back while playing
    float m_volume = 1.0f;
};

} // namespace kivo
