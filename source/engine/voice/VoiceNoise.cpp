#include "engine/voice/VoiceNoise.h"

#include "dsp/SampleSanitise.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
} // namespace

void VoiceNoise::prepare (double internalRate) noexcept
{
    const double rate = std::max (internalRate, 1.0);
    const double c = std::exp (-twoPi * 20.0 / rate);
    brownCoefficient = static_cast<float> (c);
    brownGain = static_cast<float> (std::sqrt (std::max (0.0, 1.0 - c * c)));

    limitedRate = std::max (rate, 8000.0);
    c650 = static_cast<float> (std::exp (-twoPi * 650.0 / limitedRate));
    c3500 = static_cast<float> (std::exp (-twoPi * 3500.0 / limitedRate));
    cSlow = static_cast<float> (std::exp (-twoPi * 3.0 / limitedRate));
    impulseDecay = static_cast<float> (std::exp (-1.0 / (0.002 * limitedRate)));
    stepInterval = std::max (1, static_cast<std::int32_t> (limitedRate / 2400.0));
    clear();
}

void VoiceNoise::clear() noexcept
{
    pinkRows.fill (0.0f);
    pinkSum = 0.0f;
    pinkCounter = 0;
    pinkInitialised = false;
    brownState = 0.0f;
    colour = {};
}

float VoiceNoise::next (int kind, std::uint32_t& randomState) noexcept
{
    kind = std::clamp (kind, 0, numKinds - 1);
    const float w = whiteFrom (randomState);

    switch (kind)
    {
        case white:
            return w;

        case pink:
        {
            if (! pinkInitialised)
            {
                pinkSum = 0.0f;
                for (auto& row : pinkRows)
                {
                    row = whiteFrom (randomState);
                    pinkSum += row;
                }
                pinkInitialised = true;
            }
            const auto bits = static_cast<std::uint32_t> (pinkCounter) + 1u; // wraps, never overflows
            pinkCounter = static_cast<std::int32_t> (bits);
            const int row = bits == 0 ? 15 : std::min (std::countr_zero (bits), 15);
            pinkSum = pinkSum - pinkRows[(std::size_t) row] + w;
            pinkRows[(std::size_t) row] = w;
            return std::clamp (0.23f * (w + pinkSum), -1.0f, 1.0f);
        }

        case brown:
            brownState = flushToZero (brownCoefficient * brownState + brownGain * w);
            return std::clamp (brownState, -1.0f, 1.0f);

        default:
            return colourNoise (kind, w);
    }
}

void VoiceNoise::fillWhite (std::uint32_t& randomState, float* out, int count) noexcept
{
    // The generator's state after t + 1 steps for t = 0..3 in four lanes,
    // then each moved on by four steps at a time (the step composed four
    // times): four independent multiply-adds a round in place of one long
    // chain. Each value is whiteFrom's from the same state: the top 24 bits k
    // give k 2^-23 - 1, exact in float as in double (an integer below 2^24
    // times a power of two), so the float arithmetic here rounds nowhere.
    constexpr std::uint32_t a = 1664525u, c = 1013904223u;
    constexpr std::uint32_t a2 = a * a, c2 = c * a + c;
    constexpr std::uint32_t a4 = a2 * a2, c4 = c2 * a2 + c2;
    int t = 0;
    if (count >= 4)
    {
        const std::uint32_t s0 = randomState * a + c, s1 = s0 * a + c, s2 = s1 * a + c, s3 = s2 * a + c;
        __m128i state = _mm_setr_epi32 ((int) s0, (int) s1, (int) s2, (int) s3);
        // The low 32 bits of each lane times a4 (SSE2 multiplies two lanes at a time).
        const __m128i multiplier = _mm_set1_epi32 ((int) a4);
        const __m128i increment = _mm_set1_epi32 ((int) c4);
        const auto step = [&] (__m128i x)
        {
            const __m128i even = _mm_mul_epu32 (x, multiplier);
            const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (x, 32), multiplier);
            const __m128i low = _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                                    _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
            return _mm_add_epi32 (low, increment);
        };
        const __m128 scale = _mm_set1_ps (1.0f / 8388608.0f), one = _mm_set1_ps (1.0f);
        for (;;)
        {
            const __m128 k = _mm_cvtepi32_ps (_mm_srli_epi32 (state, 8));
            _mm_storeu_ps (out + t, _mm_sub_ps (_mm_mul_ps (k, scale), one));
            t += 4;
            if (t + 4 > count)
                break;
            state = step (state);
        }
        randomState = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (state, _MM_SHUFFLE (3, 3, 3, 3))));
    }
    for (; t < count; ++t)
        out[t] = whiteFrom (randomState);
}

void VoiceNoise::fill (int kind, std::uint32_t& randomState, float* out, int count) noexcept
{
    kind = std::clamp (kind, 0, numKinds - 1);
    if (kind == white)
    {
        fillWhite (randomState, out, count);
        return;
    }
    if (kind != pink && kind != brown)
    {
        for (int t = 0; t < count; ++t)
            out[t] = colourNoise (kind, whiteFrom (randomState));
        return;
    }
    // Pink and brown draw one white value a sample and nothing else once the
    // pink rows are set (next sets them after the first sample's draw), so
    // the run's white values can be drawn first, as white noise draws them,
    // and then taken in turn through the same steps next takes.
    int t = 0;
    if (kind == pink && ! pinkInitialised && count > 0)
        out[t++] = next (kind, randomState);
    fillWhite (randomState, out + t, count - t);
    if (kind == brown)
    {
        float state = brownState;
        for (; t < count; ++t)
        {
            state = flushToZero (brownCoefficient * state + brownGain * out[t]);
            out[t] = std::clamp (state, -1.0f, 1.0f);
        }
        brownState = state;
        return;
    }
    float sum = pinkSum;
    auto bits = static_cast<std::uint32_t> (pinkCounter);
    for (; t < count; ++t)
    {
        const float w = out[t];
        ++bits; // wraps, never overflows
        const int row = bits == 0 ? 15 : std::min (std::countr_zero (bits), 15);
        sum = sum - pinkRows[(std::size_t) row] + w;
        pinkRows[(std::size_t) row] = w;
        out[t] = std::clamp (0.23f * (w + sum), -1.0f, 1.0f);
    }
    pinkSum = sum;
    pinkCounter = static_cast<std::int32_t> (bits);
}

float VoiceNoise::colourNoise (int kind, float w) noexcept
{
    auto& s = colour;
    const auto l = static_cast<float> (limitedRate);

    s.lp650 = flushToZero ((1.0f - c650) * w + c650 * s.lp650);
    s.lp3500 = flushToZero ((1.0f - c3500) * w + c3500 * s.lp3500);
    s.slow = flushToZero ((1.0f - cSlow) * w + cSlow * s.slow);

    s.swellPhase += 0.17 / limitedRate;
    if (s.swellPhase >= 1.0)
        s.swellPhase -= 1.0;

    // About t triggers a second: Crackle 80, Geiger 12, the others 420.
    const float t = kind == crackle ? 80.0f : (kind == geiger ? 12.0f : 420.0f);
    s.impulse = flushToZero (s.impulse * impulseDecay);
    if (std::abs (w) > 1.0f - t / l)
        s.impulse = w;

    if (s.stepCounter == 0)
        s.stepped = std::nearbyint (7.0f * w) / 7.0f;
    s.stepCounter = (s.stepCounter + 1) % stepInterval;

    const float hp = w - s.lp3500;
    const float difference = w - s.previous;

    float out;
    switch (kind)
    {
        case blue:    out = difference * 0.5f; break;
        case violet:  out = (difference - s.previousDifference) * 0.25f; break;
        case air:     out = hp * 0.85f; break;
        case dark:    out = s.lp650 * 3.0f; break;
        case crackle: out = hp * s.impulse * 2.0f; break;
        case geiger:  out = s.impulse * w * 1.4f; break;
        case rain:    out = hp * 0.12f + s.impulse * w * 0.8f; break;
        case wind:    out = s.lp650 * 3.0f * (std::min (15.0f * std::abs (s.slow), 0.65f) + 0.35f); break;
        case ocean:
            out = (0.4f * static_cast<float> (std::sin (twoPi * s.swellPhase)) + 0.55f) * s.lp650 * 2.5f;
            break;
        case digital: out = s.stepped * 0.65f; break;
        case radio:   out = s.impulse * w * 0.2f + (s.lp3500 - s.lp650) * 2.0f; break;
        default:      out = hp * (std::min (12.0f * std::abs (s.slow), 0.5f) + 0.4f); break; // steam
    }

    s.previousDifference = difference;
    s.previous = w;
    return std::clamp (out, -1.0f, 1.0f);
}
} // namespace kvane
