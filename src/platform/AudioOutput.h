#pragma once

#include "platform/AudioPipeline.h"

#include <functional>

namespace kivo {

// The playing half of a player: takes frames from a pipeline and makes them
// heard, telling the pipeline how much has been heard. Controlled from the
// main thread; every call returns at once and never waits for a device or
// the sound server.
class AudioOutput {
public:
    // Called off the main thread when the whole stream has been heard.
    using EndHandler = std::function<void(AudioPipeline::End)>;
    // Called off the main thread (or at once, from the constructor), at most
    // once, when the output failed: nothing is heard from it any more.
    using LostHandler = std::function<void()>;

    // Destroying an output stops it; no handler runs once it has returned.
    virtual ~AudioOutput() = default;

    virtual void start() = 0;
    virtual void pause() = 0;
    // 0...1, linear; ramped across the next buffer so that a fade never clicks.
    virtual void setVolume(float volume) = 0;
};

// Scales interleaved samples in place by a gain that moves from `gain` to
// `target` across the frames, clamping to -1...1; `gain` ends at `target`.
void rampGain(float* samples, qint64 frames, int channels, float& gain, float target);

} // namespace kivo
