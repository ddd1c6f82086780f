/*
 * Drives one FFmpeg-decoded file on the main thread through an AudioPipeline and an AudioOutput.
 * The decoder waits in m_decoder until ensurePipeline moves it into a pipeline; ensureOutput then
 * adds a server or silent output reading that pipeline, and releasePipeline drops both and takes
 * the decoder back. While not playing, m_position holds the time; while playing, the time comes
 * from what the pipeline reports heard. End and loss notices come from other threads and are
 * queued to the main thread, where a stale epoch or output number makes them do nothing.
 */
#include "platform/FfmpegAudioPlayer.h"

#include "model/Logging.h"
#include "platform/PulseAudioOutput.h"
#include "platform/SilentAudioOutput.h"
#include "platform/SoundServer.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Beyond these a stream cannot be made; such files are converted first.
constexpr int maxServerRate = 192000;
constexpr int maxServerChannels = 8;

} // namespace

std::unique_ptr<FfmpegAudioPlayer> FfmpegAudioPlayer::open(const QUrl& url, Output output)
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
        new FfmpegAudioPlayer(url, std::move(decoder), output));
}

FfmpegAudioPlayer::FfmpegAudioPlayer(
    QUrl url, std::unique_ptr<FfmpegDecoder> decoder, Output output)
    : m_url(std::move(url))
    , m_outputChoice(output)
    , m_duration(decoder->info().duration)
    , m_decoder(std::move(decoder))
{
    if (m_outputChoice == Output::followServer) {
        connect(&SoundServer::instance(), &SoundServer::sinkAvailabilityChanged, this,
            &FfmpegAudioPlayer::serverSinksChanged);
        connect(&SoundServer::instance(), &SoundServer::answered, this, [this] {
            if (SoundServer::instance().hasSink()) {
                Q_EMIT outputAvailable(this);
            }
        });
    }
}

FfmpegAudioPlayer::~FfmpegAudioPlayer()
{
    // Output first: it reads from the pipeline.
    m_output.reset();
    m_pipeline.reset();
}

bool FfmpegAudioPlayer::usesServer() const
{
    return m_outputChoice == Output::followServer && SoundServer::instance().hasEverHadSink();
}

bool FfmpegAudioPlayer::hasOutput() const
{
    return !usesServer() || SoundServer::instance().hasSink();
}

void FfmpegAudioPlayer::lookForOutput()
{
    if (m_outputChoice == Output::followServer) {
        SoundServer::instance().askForNews();
    }
}

bool FfmpegAudioPlayer::ensurePipeline()
{
    if (m_pipeline) {
        return true;
    }
    const bool server = usesServer();
    // The server converts rates and channels itself; only what a stream
    // cannot take at all is converted here.
    const AudioStreamInfo& native = m_decoder->info();
    // Only a server stream is limited: a 384000 Hz file is asked for at 192000 there, while a
    // 48000 Hz file, or any file on the silent output, gets 0 here.
    const int rate = server && native.sampleRate > maxServerRate ? maxServerRate : 0;
    // A file with more than 8 channels is asked for 2, not 8.
    const int channels = server && native.channelCount > maxServerChannels ? 2 : 0;
    try {
        m_decoder->setOutputFormat(rate, channels);
    } catch (const FfmpegDecoderError& error) {
        qCWarning(logging::audio).noquote()
            << "Cannot play" << m_url.toLocalFile() << ":" << error.description();
        return false;
    }
    // A decoder already read, or a start past 0, must seek first; a fresh decoder starting at 0
    // can decode as opened.
    const bool seekFirst = !m_decoderPristine || m_position > 0;
    m_decoderPristine = false;
    m_pipeline
        = std::make_unique<AudioPipeline>(std::move(m_decoder), m_position, seekFirst, m_nextEpoch);
    // Kept as made, so that serverSinksChanged can find a silent pipeline after usesServer() has
    // turned true.
    m_pipelineIsSilent = !server;
    m_lastReported = m_position;
    return true;
}

bool FfmpegAudioPlayer::ensureOutput()
{
    if (!ensurePipeline()) {
        return false;
    }
    if (m_output) {
        return true;
    }
    // Called off the main thread; the notices reach the main thread queued
    // and are dropped with this player if it is destroyed first.
    const quint64 output = ++m_outputNumber;
    auto onEnd = [this](AudioPipeline::End end) {
        QMetaObject::invokeMethod(
            this, [this, end] { handleEnd(end); }, Qt::QueuedConnection);
    };
    if (!m_pipelineIsSilent) {
        m_output = std::make_unique<PulseAudioOutput>(
            SoundServer::instance(), *m_pipeline, m_volume, std::move(onEnd), [this, output] {
                QMetaObject::invokeMethod(
                    this, [this, output] { handleOutputLost(output); }, Qt::QueuedConnection);
            });
    } else {
        m_output = std::make_unique<SilentAudioOutput>(*m_pipeline, std::move(onEnd));
    }
    return true;
}

void FfmpegAudioPlayer::releasePipeline()
{
    if (!m_pipeline) {
        return;
    }
    // The output goes before the pipeline is finished, as it reads from it.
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
    if (!ensureOutput()) {
        return false;
    }
    // Any end report queued from before this play carries an older epoch and is dropped by
    // handleEnd.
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
    // Read while m_playing is still true: currentTime() asks the pipeline only while playing.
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
    // The next play() opens a new pipeline and output, seeking to m_position.
    releasePipeline();
}

double FfmpegAudioPlayer::currentTime() const
{
    if (!m_playing || !m_pipeline) {
        return m_position;
    }
    // Never past the duration, and never below a time already reported: heard 10.02 s after 10.03
    // s was reported still gives 10.03 s.
    const double heard = std::min(m_pipeline->heardSeconds(), m_duration);
    m_lastReported = std::max(m_lastReported, heard);
    return m_lastReported;
}

void FfmpegAudioPlayer::setCurrentTime(double seconds)
{
    // NaN, infinities and negatives start from 0; anything past the end becomes the duration.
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
    // A NaN volume becomes silence rather than reaching the ramp.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (m_output) {
        m_output->setVolume(m_volume);
    }
}

void FfmpegAudioPlayer::handleEnd(AudioPipeline::End end)
{
    // Also drops reports after stop(), since the pipeline is then gone.
    if (!m_playing || !m_pipeline || end.epoch != m_pipeline->epoch()) {
        return; // overtaken by a pause, stop, play or seek
    }
    // A natural end puts the position exactly at the duration; a decode error leaves it where
    // playback was heard.
    m_position = end.successfully ? m_duration : currentTime();
    m_lastReported = m_position;
    m_playing = false;
    // Bumping the epoch and pausing keeps a later report from this run from ending it again.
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
    // A loss while paused only drops the output, without a signal.
    if (wasPlaying) {
        Q_EMIT outputLost(this);
    }
}

void FfmpegAudioPlayer::serverSinksChanged(bool available)
{
    if (!available) {
        return; // a stream that goes with its sink reports that itself
    }
    // A pipeline made for the server is left alone; only one decoded for the silent clock is
    // moved.
    if (m_pipeline && m_pipelineIsSilent) {
        // The first sound device since the program started: the song moves
        // to it from the position heard.
        const bool wasPlaying = m_playing;
        if (wasPlaying) {
            m_position = currentTime();
            m_playing = false;
        }
        releasePipeline();
        if (wasPlaying) {
            // usesServer() is now true, so this play() builds a server pipeline from the position
            // heard.
            play();
        }
    }
    // The answer that follows says outputAvailable().
}

} // namespace kivo
