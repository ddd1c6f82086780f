#include "platform/AudioPlayer.h"

#include "platform/FfmpegAudioPlayer.h"
#include "platform/SoundServer.h"

namespace kivo {

AudioPlayerError::AudioPlayerError(QString description)
    : m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

namespace {

class FfmpegAudioPlayerFactory final : public AudioPlayerFactory {
public:
    FfmpegAudioPlayerFactory()
    {
        // Connects now, so that the server is known by the time a song plays.
        SoundServer::instance();
    }

    std::unique_ptr<AudioPlayer> open(const QUrl& url) override
    {
        return FfmpegAudioPlayer::open(url);
    }
};

} // namespace

std::shared_ptr<AudioPlayerFactory> AudioPlayerFactory::createDefault()
{
    return std::make_shared<FfmpegAudioPlayerFactory>();
}

} // namespace kivo
