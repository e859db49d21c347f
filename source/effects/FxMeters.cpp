#include "effects/FxMeters.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// The held value after a block; whether it is +0.
bool fold (std::atomic<float>& held, float decay, float peak) noexcept
{
    const float value = std::max (held.load (relaxed) * decay, finitePositive (peak));
    held.store (value, relaxed);
    return std::bit_cast<std::uint32_t> (value) == 0u;
}

// Whether a peak would raise a held value above +0 (finite and above zero).
bool raises (float peak) noexcept
{
    return peak > 0.0f && peak < std::numeric_limits<float>::infinity();
}

bool anySlotRaises (const FxMeterValues& peaks) noexcept
{
    bool any = false;
    for (std::size_t i = 0; i < 16; ++i)
        any |= raises (peaks.slotInput[i]) | raises (peaks.slotOutput[i]) | raises (peaks.slotGainReduction[i]);
    return any;
}

bool anyRaises (const FxMeterValues& peaks) noexcept
{
    bool any = anySlotRaises (peaks);
    for (const float peak : peaks.rack)
        any |= raises (peak);
    return any;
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
    heldAllZero = true;
    slotsHeldZero = true;
}

void FxRackMeters::update (int numSamples, double sampleRate) noexcept
{
    // The block length and rate rarely change: the decays are kept.
    const auto rateBits = std::bit_cast<std::uint64_t> (sampleRate);
    if (numSamples != decayNumSamples || rateBits != decaySampleRateBits)
    {
        const double n = std::max (1, numSamples);
        decayLevel = std::clamp (static_cast<float> (std::exp (-n / (0.35 * sampleRate))), 0.0f, 1.0f);
        decayReduction = std::clamp (static_cast<float> (std::exp (-n / (0.6 * sampleRate))), 0.0f, 1.0f);
        decayNumSamples = numSamples;
        decaySampleRateBits = rateBits;
    }

    // +0 decayed is +0 (a decay that is not a number is the one exception),
    // and the larger of +0 and a peak that is nothing is +0 again.
    const bool decaysAreNumbers = ! std::isnan (decayLevel) && ! std::isnan (decayReduction);
    if (heldAllZero && decaysAreNumbers && ! anyRaises (blockPeak))
        return;

    // The same for the slots' 48 values alone: while the slots are silent
    // (the fixed chain, or a rack of empty slots) only the rack's three move.
    bool slotsZero = slotsHeldZero && decaysAreNumbers && ! anySlotRaises (blockPeak);
    if (! slotsZero)
    {
        slotsZero = true;
        for (std::size_t i = 0; i < 16; ++i)
        {
            slotsZero &= fold (heldInput[i], decayLevel, blockPeak.slotInput[i]);
            slotsZero &= fold (heldOutput[i], decayLevel, blockPeak.slotOutput[i]);
            slotsZero &= fold (heldGainReduction[i], decayReduction, blockPeak.slotGainReduction[i]);
        }
    }
    slotsHeldZero = slotsZero;
    bool allZero = slotsZero;
    for (std::size_t i = 0; i < 3; ++i)
        allZero &= fold (heldRack[i], decayLevel, blockPeak.rack[i]);
    heldAllZero = allZero;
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
FxMeterValues FxRackMeters::readHeld() const noexcept
{
    FxMeterValues out;
    for (std::size_t i = 0; i < 16; ++i)
    {
        out.slotInput[i] = heldInput[i].load (relaxed);
        out.slotOutput[i] = heldOutput[i].load (relaxed);
        out.slotGainReduction[i] = heldGainReduction[i].load (relaxed);
    }
    for (std::size_t i = 0; i < 3; ++i)
        out.rack[i] = heldRack[i].load (relaxed);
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
