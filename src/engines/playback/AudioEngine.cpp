/*
 * Builds AudioPlaybackError values through named factories, each fixing which of file URL and
 * underlying text it carries. The constructor renders the message once and keeps it, so what()
 * returns a pointer that lives as long as the error. errorDescription() picks the text by case,
 * naming files by their path. The delegate's callbacks get empty bodies here, so a delegate
 * overrides only the notices it needs.
 */
#include "engines/playback/AudioEngine.h"

#include "platform/SecurityScopedResource.h"

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Messages name the file by its path, never by its URL text.
QString pathText(const QUrl& url)
{
    // A non-local URL gives only its decoded path, without scheme or host.
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

} // namespace

// m_what is built from errorDescription(), which reads m_case, m_url and m_underlying; this works
// because those members are declared before m_what.
AudioPlaybackError::AudioPlaybackError(Case errorCase, QUrl url, QString underlying)
    : m_case(errorCase)
    , m_url(std::move(url))
    , m_underlying(std::move(underlying))
    , m_what(errorDescription().toStdString())
{
}

AudioPlaybackError AudioPlaybackError::missingFile(const QUrl& url)
{
    return { Case::missingFile, url, {} };
}

AudioPlaybackError AudioPlaybackError::unreadableFile(const QUrl& url, const QString& underlying)
{
    return { Case::unreadableFile, url, underlying };
}

AudioPlaybackError AudioPlaybackError::emptyFile(const QUrl& url)
{
    return { Case::emptyFile, url, {} };
}

AudioPlaybackError AudioPlaybackError::invalidFormat(const QUrl& url)
{
    return { Case::invalidFormat, url, {} };
}

// The engine cases pass an empty URL, so url() is empty for them.
AudioPlaybackError AudioPlaybackError::engineStartFailed(const QString& underlying)
{
    return { Case::engineStartFailed, {}, underlying };
}

AudioPlaybackError AudioPlaybackError::audioEngineUnavailable()
{
    return { Case::audioEngineUnavailable, {}, {} };
}

AudioPlaybackError AudioPlaybackError::outputDeviceRoutingUnavailable()
{
    return { Case::outputDeviceRoutingUnavailable, {}, {} };
}

AudioPlaybackError AudioPlaybackError::outputLost()
{
    return { Case::outputLost, {}, {} };
}

// A local URL for /music/a.flac in the missingFile case gives "The audio file could not be found
// at /music/a.flac."
QString AudioPlaybackError::errorDescription() const
{
    const QString path = pathText(m_url);
    switch (m_case) {
    case Case::missingFile:
        return u"The audio file could not be found at "_s + path + u"."_s;
    case Case::unreadableFile:
        return u"The audio file at "_s + path + u" could not be opened: "_s + m_underlying;
    case Case::emptyFile:
        return u"The audio file at "_s + path + u" does not contain any playable frames."_s;
    case Case::invalidFormat:
        return u"The audio file at "_s + path + u" has an unsupported playback format."_s;
    case Case::engineStartFailed:
        return u"The audio engine could not start: "_s + m_underlying;
    case Case::audioEngineUnavailable:
        return u"Playback is unavailable because the audio engine has not been connected."_s;
    case Case::outputDeviceRoutingUnavailable:
        return u"Output device switching is not available in this version. Use the system's "
               u"sound settings instead."_s;
    case Case::outputLost:
        return u"The sound output was lost. Playback is paused until it comes back."_s;
    }
    // Reached only for a value outside the listed cases; the message is then empty.
    return {};
}

void AudioEngineDelegate::audioEngineDidChangePlaybackState(AudioEngine&, PlaybackState) { }
void AudioEngineDelegate::audioEngineDidChangeTrack(AudioEngine&, const std::optional<Track>&) { }
void AudioEngineDelegate::audioEngineDidUpdateCurrentTime(AudioEngine&, double) { }
void AudioEngineDelegate::audioEngineDidFinishPlayback(AudioEngine&) { }
void AudioEngineDelegate::audioEngineDidFail(AudioEngine&, const std::exception_ptr&) { }

} // namespace kivo
