#include "effects/FxMeters.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace kvane
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

float finitePositive (float v) noexcept
{
    return std::isfinite (v) ? std::max (v, 0.0f) : 0.0f;
}

void fold (std::atomic<float>& held, float decay, float peak) noexcept
{
    held.store (std::max (held.load (relaxed) * decay, finitePositive (peak)), relaxed);
}
} // namespace

float fxMeterDb (float linear) noexcept
{
    if (! std::isfinite (linear) || linear <= 0.0f)
        return -72.0f;
    return std::clamp (20.0f * std::log10 (std::max (linear, 1.0e-9f)), -72.0f, 24.0f);
}

void FxRackMeters::clear() noexcept
{
    blockPeak = {};
    for (auto* held : { &heldInput, &heldOutput, &heldGainReduction })
        for (auto& v : *held)
            v.store (0.0f, relaxed);
    for (auto& v : heldRack)
        v.store (0.0f, relaxed);
}

void FxRackMeters::update (int numSamples, double sampleRate) noexcept
{
    const double n = std::max (1, numSamples);
    const auto decayLevel = std::clamp (static_cast<float> (std::exp (-n / (0.35 * sampleRate))), 0.0f, 1.0f);
    const auto decayReduction = std::clamp (static_cast<float> (std::exp (-n / (0.6 * sampleRate))), 0.0f, 1.0f);

    for (std::size_t i = 0; i < 16; ++i)
    {
        fold (heldInput[i], decayLevel, blockPeak.slotInput[i]);
        fold (heldOutput[i], decayLevel, blockPeak.slotOutput[i]);
        fold (heldGainReduction[i], decayReduction, blockPeak.slotGainReduction[i]);
    }
    for (std::size_t i = 0; i < 3; ++i)
        fold (heldRack[i], decayLevel, blockPeak.rack[i]);
}

FxMeterReadout FxRackMeters::read() const noexcept
{
    FxMeterReadout out;
    for (std::size_t i = 0; i < 16; ++i)
        out.rows[i] = { fxMeterDb (heldInput[i].load (relaxed)), fxMeterDb (heldOutput[i].load (relaxed)),
                        std::max (heldGainReduction[i].load (relaxed), 0.0f) };
    out.rows[16] = { fxMeterDb (heldRack[0].load (relaxed)), fxMeterDb (heldRack[1].load (relaxed)),
                     fxMeterDb (heldRack[2].load (relaxed)) };
    return out;
}
float FxRackMeters::captureBlock (float peak, const float* left, const float* right, int numSamples) noexcept
{
    // Four samples per register: |l| and |r| as fxPairPeak takes them (the
    // left one kept when either is not a number), candidates that are not
    // finite replaced by -inf, the largest kept per lane.
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    const __m128 minusInfinity = _mm_set1_ps (-std::numeric_limits<float>::infinity());
    __m128 largest = minusInfinity;
    int k = 0;
    for (; k + 4 <= numSamples; k += 4)
    {
        const __m128 l = _mm_and_ps (_mm_loadu_ps (left + k), magnitude);
        const __m128 r = _mm_and_ps (_mm_loadu_ps (right + k), magnitude);
        const __m128 pair = _mm_max_ps (r, l); // r > l ? r : l, as std::max (l, r)
        const __m128 finite = _mm_cmplt_ps (pair, infinity);
        largest = _mm_max_ps (largest, _mm_or_ps (_mm_and_ps (finite, pair), _mm_andnot_ps (finite, minusInfinity)));
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, largest);
    for (const float lane : lanes)
        capture (peak, lane);
    for (; k < numSamples; ++k)
        capture (peak, fxPairPeak (left[k], right[k]));
    return peak;
}
} // namespace kvane
