#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;

enum FuzzMode { fuzz, hardClip, rectifier, multiband };
enum LoFiMode { bitcrusher, sampleReducer, cassette, vinyl, vhs };
} // namespace

float ExtendedFxProcessor::fuzzShape (float lo, float hi, float drive, float bias) const noexcept
{
    const float o = (lo + hi) * drive + bias;
    switch (settings.mode)
    {
        case fuzz:
        {
            // tanh (2|o|) = |t| and tanh (4o) = 2t / (1 + t^2) with t = tanh (2o): one tanh, not two.
            const float t = fxTanh (2.0f * o);
            return (0.35f * std::abs (t) + 0.65f) * (2.0f * t / (1.0f + t * t));
        }
        case hardClip: return std::clamp (o, -1.0f, 1.0f);
        case rectifier: return 2.0f * std::abs (o) - 1.0f;
        default: return 0.35f * std::sin (drive * hi) + 0.65f * fxTanh (drive * lo);
    }
}

void ExtendedFxProcessor::processFuzz (float& left, float& right) noexcept
{
    const float drive = std::pow (10.0f, effective[0] / 20.0f) / (envelopeFast * effective[3] * 0.025f + 1.0f);
    const float tone = effective[1];
    const float bias = effective[2] * 0.003f;
    const float lowGain = effective[4] != 0.0f ? std::pow (10.0f, effective[4] / 20.0f) : 1.0f;
    const float highGain = effective[5] != 0.0f ? std::pow (10.0f, effective[5] / 20.0f) : 1.0f;
    const float crossover = effective[6];
    float* io[2] = { &left, &right };
    const float crossoverG = memoCoefficient (coefficientMemos[crossoverMemo], crossover);
    const float dcG = memoCoefficient (coefficientMemos[dcMemo], 12.0f);
    const float toneG = memoCoefficient (coefficientMemos[toneMemo], tone);

    for (int i = 0; i < 2; ++i)
    {
        const float x = *io[i];
        auto& states = fuzzFilterStates[(std::size_t) i];
        const float lo = onePoleStep (x, crossoverG, states[0]) * lowGain;
        const float hi = (x - onePoleStep (x, crossoverG, states[1])) * highGain;

        float t;
        if (settings.highQuality)
        {
            auto& previous = fuzzPrevious[(std::size_t) i];
            t = 0.0f;
            for (int j = 1; j <= 4; ++j)
            {
                const float f = (float) j * 0.25f;
                const float l = previous[0] + f * (lo - previous[0]);
                const float h = previous[1] + f * (hi - previous[1]);
                t = antiAliasFilters[(std::size_t) i].processSample (fuzzShape (l, h, drive, bias));
            }
        }
        else
        {
            t = fuzzShape (lo, hi, drive, bias);
        }
        fuzzPrevious[(std::size_t) i] = { lo, hi };

        const float dcFree = t - onePoleStep (t, dcG, states[2]);
        *io[i] = onePoleStep (dcFree, toneG, states[3]) * 0.75f;
    }
}

void ExtendedFxProcessor::processLoFi (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float bits = effective[0], rate = effective[1], wow = effective[2], noise = effective[3];
    const float crackleAmount = effective[4], tone = effective[5], dropout = effective[6];
    const float g = (float) (sampleRate * 0.001);

    if (mode == vinyl && nextNoise() > 0.9998f - crackleAmount * 0.000005f)
        crackle = nextNoise() * 0.2f;
    crackle *= 0.98f;

    float* io[2] = { &left, &right };
    for (int i = 0; i < 2; ++i)
    {
        const float x = *io[i];
        float held;
        if (mode == bitcrusher || mode == sampleReducer)
        {
            const auto n = (std::uint64_t) std::max (1, (int) (sampleRate / rate));
            if (sampleCounter % n == 0)
            {
                if (mode == bitcrusher)
                {
                    const float q = std::exp2 ((float) ((int) std::round (bits) - 1));
                    lofiHold[(std::size_t) i] = std::round (std::clamp (x, -1.0f, 1.0f) * q) / q;
                }
                else
                {
                    lofiHold[(std::size_t) i] = x;
                }
            }
            held = lofiHold[(std::size_t) i];
        }
        else
        {
            const float wowWave = (float) std::sin (twoPi * lfoPhase + 0.08 * i);
            const float flutter = (float) std::sin (twoPi * carrierPhase);
            const float delayMs = (wowWave + 0.2f * flutter) * wow * 0.025f + 4.0f;
            held = 0.85f * fxTanh ((mode == vhs ? 1.6f : 1.2f) * readHistory (i, (double) (delayMs * g)));
            if (mode == vhs && std::sin (twoPi * 0.37 * (double) sampleCounter / sampleRate) > 0.99 - dropout * 0.001)
                held *= 0.15f;
        }
        const float crackleHere = mode == vinyl ? crackle : 0.0f;
        *io[i] = onePoleStep (noise * 0.0003f * nextNoise() + crackleHere + held, memoCoefficient (coefficientMemos[toneMemo], tone),
                              lofiToneStates[(std::size_t) i]);
    }

    lfoPhase += 0.45 / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    carrierPhase += 7.1 / sampleRate;
    carrierPhase -= std::floor (carrierPhase);
}
} // namespace kvane
