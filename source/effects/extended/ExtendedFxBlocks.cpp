#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float pi = 3.14159265358979323846f;
}

float ExtendedFxProcessor::onePoleCoefficient (float cutoffHz) const noexcept
{
    const float fc = std::clamp (cutoffHz, 5.0f, (float) (0.45 * sampleRate));
    return std::exp (-2.0f * pi * fc / (float) sampleRate);
}

float ExtendedFxProcessor::onePoleLowpass (float x, float cutoffHz, float& state) const noexcept
{
    return onePoleStep (x, onePoleCoefficient (cutoffHz), state);
}


float ExtendedFxProcessor::lfoValue (double phase, int shape) noexcept
{
    const float f = (float) (phase - std::floor (phase));
    switch (shape)
    {
        case 1: return 1.0f - 4.0f * std::abs (f - 0.5f);
        case 2: return f < 0.5f ? 1.0f : -1.0f;
        case 3: return 2.0f * f - 1.0f;
        default: return std::sin (2.0f * pi * f);
    }
}

float ExtendedFxProcessor::readPitchVoice (int channel, int voice, float windowMs) const noexcept
{
    float out[2];
    readPitchVoicePair (voice, windowMs, out[0], out[1], channel & 1);
    return out[channel & 1];
}

// Both channels of a voice share its tap delays and weights; onlyChannel 0 or 1
// skips the other channel's reads, -1 reads both.
void ExtendedFxProcessor::readPitchVoicePair (int voice, float windowMs, float& left, float& right, int onlyChannel) const noexcept
{
    const float w = std::max (32.0f, (float) (sampleRate * 0.001) * windowMs);
    const double c0 = voicePhases[(std::size_t) (voice & 3)];
    const bool wantLeft = onlyChannel != 1, wantRight = onlyChannel != 0;
    left = right = 0.0f;

    auto tap = [&] (float f, float weight)
    {
        const auto delay = (double) (f * w + 4.0f);
        if (wantLeft)
            left += weight * readHistory (0, delay);
        if (wantRight)
            right += weight * readHistory (1, delay);
    };

    if (settings.highQuality)
    {
        for (int k = 0; k < 4; ++k)
        {
            const double p = c0 + 0.25 * k;
            const float f = (float) (p - std::floor (p));
            const float s = std::sin (pi * f);
            tap (f, 0.5f * s * s);
        }
        return;
    }

    const double pa = c0 + 0.5;
    const float fa = (float) (pa - std::floor (pa));
    const float fb = (float) c0;
    const float sa = std::sin (pi * fa);
    const float sb = std::sin (pi * fb);
    // Weighted sum in the order tap A + tap B, per channel.
    float la = 0.0f, ra = 0.0f;
    if (wantLeft)
        la = sa * sa * readHistory (0, (double) (fa * w + 4.0f));
    if (wantRight)
        ra = sa * sa * readHistory (1, (double) (fa * w + 4.0f));
    if (wantLeft)
        left = la + sb * sb * readHistory (0, (double) (fb * w + 4.0f));
    if (wantRight)
        right = ra + sb * sb * readHistory (1, (double) (fb * w + 4.0f));
}

float ExtendedFxProcessor::processBiquad (ExtendedFxBiquad& s, float x) noexcept
{
    const float y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    return sanitizeSample (y);
}

float ExtendedFxProcessor::nextNoise() noexcept
{
    auto s = noiseState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    noiseState = s;
    return (float) (s & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;
}
} // namespace kvane
