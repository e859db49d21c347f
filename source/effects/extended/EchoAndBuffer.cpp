#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float pi = 3.14159265358979323846f;

enum EchoMode { tape, bbd, reverseEcho, multiTap, modulatedEcho, duckedEcho, band, filterPong };
enum BufferMode { granularDelay, stutter, retrigger, reverseLoop, timeStretch, bufferFreeze };

inline float sinSquared (float x) noexcept
{
    const float s = std::sin (x);
    return s * s;
}
} // namespace

void ExtendedFxProcessor::processEcho (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float time = effective[0], feedback = effective[1], tone = effective[2];
    const float c = effective[3] * 0.01f, spread = effective[4], duck = effective[5];
    const float g = (float) (sampleRate * 0.001);
    const float toneG = memoCoefficient (coefficientMemos[toneMemo], mode == bbd ? tone * 0.55f : tone);
    const float tapeWobble = mode == tape ? 0.7f * (float) std::sin (twoPi * lfoPhase) + 0.3f * (float) std::sin (twoPi * carrierPhase) : 0.0f;
    float y[2];

    for (int j = 0; j < 2; ++j)
    {
        const float s = j == 0 ? -1.0f : 1.0f;
        const float k = g * time * (1.0f + s * spread * 0.005f);
        float v = 0.0f;
        switch (mode)
        {
            case tape:
            {
                v = readHistory (j, std::max (1.0f, k + 2.0f * c * tapeWobble * g));
                break;
            }
            case bbd:
            case modulatedEcho:
            {
                const float f = (float) std::sin (twoPi * lfoPhase + j * 1.5707963267948966);
                const float depth = mode == bbd ? 2.0f : 12.0f;
                v = readHistory (j, std::max (1.0f, k + depth * c * f * g));
                break;
            }
            case reverseEcho:
            {
                const auto m = (std::uint64_t) std::max (16, (int) k);
                const auto b = sampleCounter % m;
                const auto a = (m / 2 + b) % m;
                v = readHistory (j, 2.0 * (double) a + 1.0) * sinSquared ((float) a * pi / (float) m)
                  + readHistory (j, 2.0 * (double) b + 1.0) * sinSquared ((float) b * pi / (float) m);
                break;
            }
            case multiTap:
            {
                const int n = std::clamp ((int) std::round (effective[6]), 2, 8);
                for (int i = 1; i <= n; ++i)
                    v += (0.9f / (float) n) * readHistory (j, (double) ((float) i * k / (float) n));
                break;
            }
            default:
                v = readHistory (j, std::max (1.0f, k));
                break;
        }

        v = onePoleStep (v, toneG, echoToneStates[(std::size_t) j]);
        if (mode == band || mode == filterPong)
            v = v - onePoleLowpass (v, std::min (1200.0f, 0.4f * tone), echoBandStates[(std::size_t) j]);
        if (mode == tape || mode == bbd)
        {
            const float drive = 2.0f * c + 1.0f;
            v = fxTanh (v * drive) / drive;
        }
        y[j] = v;
    }

    const float amount = feedback * 0.01f;
    const bool pong = mode == filterPong;
    addFeedback (0, pong ? y[1] : y[0], amount);
    addFeedback (1, pong ? y[0] : y[1], amount);

    if (mode == duckedEcho)
    {
        const float duckGain = 1.0f / (1.0f + envelopeFast * duck * 0.2f);
        y[0] *= duckGain;
        y[1] *= duckGain;
    }
    left = y[0];
    right = y[1];

    lfoPhase += (mode == modulatedEcho ? 0.6 : 0.35) / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    carrierPhase += 6.3 / sampleRate;
    carrierPhase -= std::floor (carrierPhase);
}

void ExtendedFxProcessor::processBuffer (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float g = (float) (sampleRate * 0.001);
    const float size = effective[0], density = effective[2], spray = effective[3], speed = effective[4];
    const float feedback = effective[6];
    const int cap = (int) (3.0 * sampleRate);
    int m = (int) (g * size);
    m = m > cap ? cap : std::max (32, m);
    const double ratio = std::exp2 ((double) effective[1] / 12.0);
    float y[2] = { 0.0f, 0.0f };

    if (mode == granularDelay || mode == timeStretch)
    {
        const int pool = settings.highQuality ? 8 : 4;
        if (--grainTimer <= 0)
        {
            for (int i = 0; i < pool; ++i)
            {
                auto& grain = grains[(std::size_t) i];
                if (grain.active)
                    continue;
                const float r1 = nextNoise();
                const float r2 = nextNoise();
                grain.delay = ((r1 + 1.0f) * spray * 0.01f + 1.5f) * (float) m;
                grain.age = 0;
                grain.length = m;
                grain.pan = 0.8f * r2;
                grain.active = true;
                break;
            }
            grainTimer = std::max (8, (int) ((float) m / (density * 0.03f + 1.0f)));
        }

        const double v = mode == timeStretch ? (double) speed : 1.0;
        const double move = (historyFrozen ? 0.0 : 1.0) - v * ratio;
        const double maxDelay = (double) historyReadLimit - 2.0;
        float total = 0.0f;
        for (int i = 0; i < pool; ++i)
        {
            auto& grain = grains[(std::size_t) i];
            if (! grain.active)
                continue;
            const float a = sinSquared ((float) grain.age * pi / (float) grain.length);
            y[0] += a * readHistory (0, grain.delay) * (1.0f - 0.5f * grain.pan);
            y[1] += a * readHistory (1, grain.delay) * (1.0f + 0.5f * grain.pan);
            total += a;
            grain.delay = std::clamp (grain.delay + move, 1.0, maxDelay);
            if (++grain.age >= grain.length)
                grain.active = false;
        }
        if (total > 1.0f)
        {
            y[0] /= total;
            y[1] /= total;
        }
    }
    else
    {
        if (m != bufferLoopSize)
        {
            bufferLoopSize = m;
            bufferCounter = 0;
            bufferPosition = 0.0;
        }
        const double step = mode == reverseLoop ? -ratio : (mode == retrigger ? 2.0 * ratio : ratio);
        const double q = bufferPosition - m * std::floor (bufferPosition / m);
        const double delay = (historyFrozen ? (double) m : (double) bufferCounter + 2.0 * m) - q;
        const int a = bufferCounter % m;
        const float fade = std::min (1.0f, (float) std::min (m - a, a + 1) / std::max (0.03f * (float) m, 8.0f));
        y[0] = readHistory (0, delay) * fade;
        y[1] = readHistory (1, delay) * fade;

        bufferPosition += step;
        const int period = mode == stutter ? 4 * m : m;
        bufferCounter = bufferCounter + 1 >= period ? 0 : bufferCounter + 1;
        if (bufferCounter == 0 && ! historyFrozen)
            bufferPosition = 0.0;
    }

    if (! historyFrozen)
    {
        addFeedback (0, y[0], feedback * 0.01f);
        addFeedback (1, y[1], feedback * 0.01f);
    }
    left = y[0];
    right = y[1];
}
} // namespace kvane
