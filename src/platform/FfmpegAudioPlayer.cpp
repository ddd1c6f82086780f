#include "platform/FfmpegAudioPlayer.h"

#include "model/Logging.h"
#include "platform/SoundServerReconnector.h"

#include <QMediaDevices>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

std::unique_ptr<FfmpegAudioPlayer> FfmpegAudioPlayer::open(
    const QUrl& url, const QAudioDevice& device)
{
    if (!url.isLocalFile()) {
        throw AudioPlayerError(u"Only local files can be played."_s);
    }
    std::unique_ptr<FfmpegDecoder> decoder;
    try {
        decoder = FfmpegDecoder::open(url.toLocalFile());
    } catch (const FfmpegDecoderError& error) {
        throw AudioPlayerError(error.description());
    }
    return std::unique_ptr<FfmpegAudioPlayer>(
        new FfmpegAudioPlayer(url, std::move(decoder), device));
}

FfmpegAudioPlayer::FfmpegAudioPlayer(
    QUrl url, std::unique_ptr<FfmpegDecoder> decoder, QAudioDevice device)
    : m_url(std::move(url))
    , m_device(std::move(device))
    , m_duration(decoder->info().duration)
    , m_decoder(std::move(decoder))
{
    // Qt tells of no sound server that comes back with the devices it had, so
    // after a loss the output is tried now and then.
    m_probeTimer.setInterval(1000);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { probeOutput(); });
}

FfmpegAudioPlayer::~FfmpegAudioPlayer()
{
    // Output first: it reads from the pipeline.
    m_output.reset();
    m_pipeline.reset();
}

bool FfmpegAudioPlayer::ensurePipeline()
{
    if (m_pipeline) {
        return true;
    }
    if (m_outputWasLost) {
        // The server that came back may name its devices anew; without any
        // device the old one is tried again, and fails again, rather than
        // playing on silently.
        const QAudioDevice current = QMediaDevices::defaultAudioOutput();
        if (!current.isNull()) {
            m_device = current;
        }
        m_outputWasLost = false;
    }
    QAudioFormat format;
    if (!m_device.isNull()) {
        format = AudioOutput::formatFor(m_device);
    }
    try {
        m_decoder->setOutputFormat(format.sampleRate(), format.channelCount());
    } catch (const FfmpegDecoderError& error) {
        qCWarning(logging::audio).noquote()
            << "Cannot play" << m_url.toLocalFile() << ":" << error.description();
        return false;
    }
    const bool seekFirst = !m_decoderPristine || m_position > 0;
    m_decoderPristine = false;
    m_pipeline
        = std::make_unique<AudioPipeline>(std::move(m_decoder), m_position, seekFirst, m_nextEpoch);
    // Called on the output thread; the notices reach the main thread queued
    // and are dropped with this player if it is destroyed first.
    const quint64 output = ++m_outputNumber;
    m_output = std::make_unique<AudioOutput>(
        *m_pipeline, m_device, format, m_volume,
        [this](AudioPipeline::End end) {
            QMetaObject::invokeMethod(
                this, [this, end] { handleEnd(end); }, Qt::QueuedConnection);
        },
        [this, output] {
            QMetaObject::invokeMethod(
                this, [this, output] { handleOutputLost(output); }, Qt::QueuedConnection);
        });
    m_lastReported = m_position;
    return true;
}

void FfmpegAudioPlayer::releasePipeline()
{
    if (!m_pipeline) {
        return;
    }
    m_output.reset();
    m_nextEpoch = m_pipeline->epoch() + 1;
    m_decoder = m_pipeline->finish();
    m_pipeline.reset();
}

bool FfmpegAudioPlayer::prepareToPlay()
{
    return ensurePipeline();
}

bool FfmpegAudioPlayer::play()
{
    if (m_playing) {
        return true;
    }
    m_probeTimer.stop();
    if (!ensurePipeline()) {
        return false;
    }
    m_pipeline->bumpEpoch();
    m_lastReported = m_position;
    m_output->start();
    m_playing = true;
    return true;
}

void FfmpegAudioPlayer::pause()
{
    if (!m_playing) {
        return;
    }
    m_position = currentTime();
    m_playing = false;
    m_pipeline->bumpEpoch();
    m_output->pause();
}

void FfmpegAudioPlayer::stop()
{
    if (m_playing) {
        m_position = currentTime();
    }
    m_playing = false;
    m_probeTimer.stop();
    releasePipeline();
}

double FfmpegAudioPlayer::currentTime() const
{
    if (!m_playing || !m_pipeline) {
        return m_position;
    }
    const double heard = std::min(m_pipeline->heardSeconds(), m_duration);
    m_lastReported = std::max(m_lastReported, heard);
    return m_lastReported;
}

void FfmpegAudioPlayer::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    seconds = std::min(seconds, m_duration);
    m_position = seconds;
    m_lastReported = seconds;
    if (m_pipeline) {
        m_pipeline->seek(seconds);
    }
}

void FfmpegAudioPlayer::setVolume(float volume)
{
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (m_output) {
        m_output->setVolume(m_volume);
    }
}

void FfmpegAudioPlayer::handleEnd(AudioPipeline::End end)
{
    if (!m_playing || !m_pipeline || end.epoch != m_pipeline->epoch()) {
        return; // overtaken by a pause, stop, play or seek
    }
    m_position = end.successfully ? m_duration : currentTime();
    m_lastReported = m_position;
    m_playing = false;
    m_pipeline->bumpEpoch();
    m_output->pause();
    Q_EMIT finished(this, end.successfully);
}

void FfmpegAudioPlayer::handleOutputLost(quint64 output)
{
    if (!m_output || output != m_outputNumber) {
        return; // an output already replaced or released
    }
    const bool wasPlaying = m_playing;
    if (m_playing) {
        m_position = currentTime();
        m_lastReported = m_position;
        m_playing = false;
    }
    // What was in the lost output's buffers was never heard: the next output
    // decodes again from the position heard.
    releasePipeline();
    m_outputWasLost = true;
    if (wasPlaying) {
        m_probeTimer.start();
        Q_EMIT outputLost(this);
    }
}

void FfmpegAudioPlayer::probeOutput()
{
    const QAudioDevice current = QMediaDevices::defaultAudioOutput();
    const QAudio::Error error = AudioOutput::tryOpen(current.isNull() ? m_device : current);
    if (error == QAudio::NoError) {
        m_probeTimer.stop();
        Q_EMIT outputAvailable(this);
    } else if (error == QAudio::FatalError) {
        SoundServerReconnector::instance().reconnectAbandoned();
    }
}

} // namespace kivo
