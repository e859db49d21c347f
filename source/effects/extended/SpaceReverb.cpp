#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float pi = 3.14159265358979323846f;

constexpr std::array<double, 8> spaceBaseSeconds { 0.0297, 0.0371, 0.0411, 0.0437, 0.0533, 0.0599, 0.0677, 0.0719 };
constexpr std::array<double, 12> spaceScale { 0.55, 1.4, 0.85, 0.43, 2.5, 3.3, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4 };

enum SpaceMode { room, hall, plate, spring, cave, cosmic, shimmer, reverse, gated, dual, ducked, distorted };

// First-order all-pass of the input diffusion: y = s - g x; s = g y + x.
inline float diffuse (float x, float g, float& s) noexcept
{
    const float y = s - g * x;
    s = ExtendedFxProcessor::sanitizeSample (g * y + x);
    return y;
}
} // namespace

void ExtendedFxProcessor::processSpace (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float decay = effective[0], size = effective[1], damping = effective[2], diffusion = effective[3];
    const float width = effective[4], predelay = effective[5], lowCut = effective[7], duck = effective[8];
    const float g = (float) (sampleRate * 0.001);
    const bool frozen = effective[6] >= 0.5f;
    const float sizeFactor = size * 0.013f + 0.35f;
    const double p = (double) (g * predelay);

    // Input, pre-delayed (or read backwards in windowed segments).
    float in[2];
    if (mode == reverse)
    {
        const auto j = (std::uint64_t) std::max (32, (int) ((2.0f * size + 180.0f) * g));
        const auto q = (double) (sampleCounter % j);
        const float window = std::sin ((float) q * pi / (float) j);
        in[0] = readHistory (0, 2.0 * q + p + 1.0) * window;
        in[1] = readHistory (1, 2.0 * q + p + 1.0) * window;
    }
    else
    {
        in[0] = readHistory (0, p);
        in[1] = readHistory (1, p);
    }

    // Low cut and input diffusion.
    float feed[2];
    const float lowCutG = memoCoefficient (coefficientMemos[lowCutMemo], lowCut);
    for (int c = 0; c < 2; ++c)
    {
        float x = in[c] - onePoleStep (in[c], lowCutG, lowCutStates[(std::size_t) c]);
        auto& states = diffusionStates[(std::size_t) c];
        if (mode == spring)
        {
            for (int k = 0; k < 12; ++k)
                x = diffuse (x, 0.15f + (0.5f + 0.03f * (float) k) * diffusion * 0.0065f, states[(std::size_t) k]);
        }
        else
        {
            const int sections = mode == plate ? (settings.highQuality ? 16 : 8) : 4;
            const float gain = diffusion * 0.0065f + 0.15f;
            for (int k = 0; k < sections; ++k)
                x = diffuse (x, gain, states[(std::size_t) k]);
        }
        feed[c] = x;
    }

    // Tank read.
    const bool modulated = mode == hall || mode == cosmic || mode == shimmer;
    const double scale = spaceScale[(std::size_t) mode];
    const float dampingG = frozen ? memoCoefficient (coefficientMemos[dampingMemo], (float) (0.45 * sampleRate))
                                  : memoCoefficient (coefficientMemos[dampingMemo], damping);
    std::array<float, 8> x {};
    std::array<int, 8> lengths {};
    for (int j = 0; j < 8; ++j)
    {
        auto& line = spaceLines[(std::size_t) j];
        const int size = (int) line.samples.size();
        const double c = modulated ? 3.0 * std::sin (twoPi * lfoPhase + j) : 0.0;
        int length = (int) (spaceBaseSeconds[(std::size_t) j] * sampleRate * (double) sizeFactor * scale + c);
        length = std::clamp (length, 1, size - 1);
        lengths[(std::size_t) j] = length;

        float w = 0.0f;
        if (line.filled >= length)
        {
            int index = line.writeIndex - length;
            if (index < 0)
                index += size;
            w = line.samples[(std::size_t) index];
        }

        if (mode == spring && settings.highQuality)
            w = diffuse (w, 0.3f + 0.06f * (float) j, diffusionStates[(std::size_t) (j & 1)][(std::size_t) (12 + j / 2)]);
        if (mode == shimmer)
            w = 0.72f * w + 0.28f * readPitchVoice (j & 1, j & 1, 80.0f);
        if (mode == distorted)
            w = 0.5f * fxTanh (2.0f * w);

        if (! frozen)
            w = onePoleStep (w, dampingG, line.dampState);
        else
            onePoleStep (w, dampingG, line.dampState); // keeps the state moving, w passes unfiltered
        x[(std::size_t) j] = w;
    }

    // Unnormalised Walsh-Hadamard mix.
    auto h = x;
    for (int span = 1; span < 8; span <<= 1)
        for (int i = 0; i < 8; i += 2 * span)
            for (int k = i; k < i + span; ++k)
            {
                const float a = h[(std::size_t) k], b = h[(std::size_t) (k + span)];
                h[(std::size_t) k] = a + b;
                h[(std::size_t) (k + span)] = a - b;
            }

    // Tank write.
    const float t = mode == cosmic ? 1.8f * decay : decay;
    for (int k = 0; k < 8; ++k)
    {
        auto& line = spaceLines[(std::size_t) k];
        const int size = (int) line.samples.size();
        const auto kk = (std::size_t) k;
        if (! frozen && (spaceGainLength[kk] != lengths[kk] || spaceGainDecay[kk] != t))
        {
            spaceGainLength[kk] = lengths[kk];
            spaceGainDecay[kk] = t;
            spaceGain[kk] = std::pow (0.001f, (float) lengths[kk] / ((float) sampleRate * t));
        }
        const float gain = frozen ? 1.0f : spaceGain[kk];
        const float v = frozen ? 0.0f : 0.22f * feed[k & 1];
        float u;
        if (mode == dual)
            u = 0.5f * (x[(std::size_t) ((k + 2) & 7)] + x[(std::size_t) ((k + 4) & 7)] + x[(std::size_t) ((k + 6) & 7)] - x[(std::size_t) k]);
        else
            u = h[(std::size_t) k] * 0.35355338f;
        line.samples[(std::size_t) line.writeIndex] = sanitizeSample (u * gain + v);
        line.writeIndex = line.writeIndex + 1 == size ? 0 : line.writeIndex + 1;
        line.filled = std::min (line.filled + 1, size);
    }

    float l = 0.25f * (x[0] + x[2] + x[4] + x[6]);
    float r = 0.25f * (x[1] + x[3] + x[5] + x[7]);

    if (mode == room || mode == cave)
    {
        const float step = (mode == room ? 6.0f : 61.0f) * sizeFactor * g;
        for (int n = 1; n <= 4; ++n)
        {
            const float tl = (float) n * step;
            l += readHistory (0, (double) tl + p) * 0.22f / (float) n;
            r += readHistory (1, (double) (1.13f * tl) + p) * 0.22f / (float) n;
        }
    }
    else if (mode == spring)
    {
        l += 0.22f * readHistory (0, (double) (19.0f * sizeFactor * g) + p);
        r += 0.22f * readHistory (1, (double) (23.0f * sizeFactor * g) + p);
    }
    else if (mode == gated)
    {
        const float open = std::clamp ((envelopeFast - 0.002f) * 250.0f, 0.0f, 1.0f);
        l *= open;
        r *= open;
    }
    else if (mode == ducked)
    {
        const float duckGain = 1.0f / (1.0f + envelopeFast * duck * 0.16f);
        l *= duckGain;
        r *= duckGain;
    }

    const float mid = (l + r) * 0.5f;
    const float side = (l - r) * 0.5f * width * 0.01f;
    left = mid + side;
    right = mid - side;

    lfoPhase += 0.17 / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    const double shimmerStep = 1.0 / ((double) (float) (sampleRate * 0.001) * 80.0);
    for (int v = 0; v < 2; ++v)
    {
        auto& phase = voicePhases[(std::size_t) v];
        phase -= shimmerStep;
        phase -= std::floor (phase);
    }
}
} // namespace kvane
