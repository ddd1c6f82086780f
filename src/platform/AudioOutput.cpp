/*
 * Fades interleaved samples linearly from the current gain to `target` over one block, clamping
 * each sample to [-1, 1], and leaves `gain` at `target`.
 */
#include "platform/AudioOutput.h"

#include <algorithm>

namespace kivo {

void rampGain(float* samples, qint64 frames, int channels, float& gain, float target)
{
    const float start = gain;
    gain = target;
    for (qint64 f = 0; f < frames; ++f) {
        // With 4 frames going from 0 to 1, the steps are 0.25, 0.5, 0.75 and 1, so the last frame
        // reaches the target exactly.
        const float step = start + (target - start) * float(f + 1) / float(frames);
        for (int c = 0; c < channels; ++c) {
            float& sample = samples[f * channels + c];
            sample = std::clamp(sample * step, -1.0f, 1.0f);
        }
    }
}

} // namespace kivo
