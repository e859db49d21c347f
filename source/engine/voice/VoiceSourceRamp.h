#pragma once

// The sources' part of the usual internal sample, in line in the sample loop
// (prepareInternalSample): a sample that goes on the sources' run with the
// state held, or along its ramp, pays for no call. The rest of takeSources
// (joinRamp, a run taken on or started) is takeSourcesFurther, out of line
// (VoiceSources.cpp).

#include "engine/modulation/ModMatrix.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceMath.h"

#include <array>
#include <bit>
#include <cstdint>
#include <emmintrin.h>

namespace kvane
{
namespace voicesourceramp
{
// A ramp's rows of each sample's values, their addresses held in locals: a
// vector store may alias anything, so after each one the compiler would read
// an address kept in the run again.
template <typename Run>
struct RampRows
{
    explicit RampRows (const Run& run) noexcept
        : positionsAt (run.positionsAt), warpsAt (run.warpsAt), gains (run.gains), sculpts (run.sculpts),
          weights (run.weights), rings (run.rings), fms (run.fms)
    {
    }
    decltype (Run::positionsAt) positionsAt, warpsAt, gains, sculpts, weights;
    decltype (Run::rings) rings, fms;
};
} // namespace voicesourceramp

// The run's clouds render when it ends (renderRunClouds): a sample leaves
// what they read that no ramp carries, each heard cloud's pan (in cloudLeft
// until then) and the blend.
inline void SynthVoice::takeClouds (const SampleState& /*st*/, const std::array<float, 4>& /*oscillatorGain*/,
                                    float cloudBlend, int t) noexcept
{
    using namespace voicesmoother;
    using Sum = ModDestinationValues;
    auto& run = sourceRun;
    const auto u = static_cast<std::size_t> (t);
    // The four pans side by side, each lane the scalar sum.
    static_assert (Sum::osc4Pan == Sum::osc1Pan + 3);
    using voicemath::F4;
    const __m128 pans = (F4 (smoothers[pan1].getCurrentValue(), smoothers[pan2].getCurrentValue(),
                             smoothers[pan3].getCurrentValue(), smoothers[pan4].getCurrentValue())
                         + F4::load (controlModulation.sums.data() + Sum::osc1Pan))
                            .v;
    run.cloudBlends[u] = cloudBlend;
    if (run.cloudsOnly)
    {
        alignas (16) float each[4];
        _mm_store_ps (each, pans);
        for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
        {
            const auto k = static_cast<std::size_t> (std::countr_zero (p));
            run.cloudLeft[k][u] = each[k];
        }
        return;
    }
    // A run's pans move only while a pan smoother glides (a control update
    // that moves them ends the run): the samples before a move, or before the
    // run's end, are given theirs in one go (layOutCloudPans).
    if (t > 0)
    {
        const __m128i held = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (run.cloudPans.data()));
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (pans), held))) == 0xf)
            return;
        // While the pans glide (a voice's first note after a sound change)
        // they move on every sample: the last sample's are written here.
        if (run.pansFrom + 1 == t)
        {
            for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
            {
                const auto k = static_cast<std::size_t> (std::countr_zero (p));
                run.cloudLeft[k][u - 1] = run.cloudPans[k];
            }
        }
        else
        {
            layOutCloudPans (t);
        }
    }
    _mm_storeu_ps (run.cloudPans.data(), pans);
    run.pansFrom = t;
}

inline void SynthVoice::followRamp (const SampleState& st) noexcept
{
    auto& run = sourceRun;
    auto& held = run.state;
    const auto load = [] (const std::array<float, 4>& a) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a.data())); };
    // The sculpt weights as sculptWeights gives them, straight from the smoothers.
    using namespace voicesmoother;
    const __m128i weight = _mm_castps_si128 (_mm_setr_ps (smoothers[sculpt1].getCurrentValue(), smoothers[sculpt2].getCurrentValue(),
                                                          smoothers[sculpt3].getCurrentValue(), smoothers[sculpt4].getCurrentValue()));
    const __m128i position = load (st.position), warp = load (st.warp), sculpt = load (st.sculpt);
    // Bit for bit, the four kinds' lanes in one mask: bit k for oscillator
    // k's position, then its warp at 4 + k, sculpt amount at 8 + k, weight at
    // 12 + k, each set where it moved (the compares' lanes narrowed to bytes).
    const __m128i same = _mm_packs_epi16 (
        _mm_packs_epi32 (_mm_cmpeq_epi32 (position, load (held.position)), _mm_cmpeq_epi32 (warp, load (held.warp))),
        _mm_packs_epi32 (_mm_cmpeq_epi32 (sculpt, load (held.sculpt)), _mm_cmpeq_epi32 (weight, load (run.sculptWeights))));
    const unsigned moved = ~static_cast<unsigned> (_mm_movemask_epi8 (same)) & 0xffffu;
    if (moved == 0)
    {
        ++run.count;
        return;
    }
    // The samples so far with the latest values where nothing was recorded,
    // then this one with its own positions, warps, sculpt amounts and weights
    // and the run's rest, written straight from the registers.
    if (run.recorded < run.count)
        recordRampUpTo (run.count);
    const voicesourceramp::RampRows rows (run);
    const auto t = static_cast<std::size_t> (run.count);
    run.moves |= moved;
    const auto store = [] (float* to, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (to), v); };
    store (held.position.data(), position);
    store (held.warp.data(), warp);
    store (held.sculpt.data(), sculpt);
    store (run.sculptWeights.data(), weight);
    store (rows.positionsAt[t].data(), position);
    store (rows.warpsAt[t].data(), warp);
    store (rows.sculpts[t].data(), sculpt);
    store (rows.weights[t].data(), weight);
    store (rows.gains[t].data(), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (run.oscillatorGain.data())));
    rows.rings[t] = held.ring;
    rows.fms[t] = held.fm;
    run.recorded = run.count + 1;
    ++run.count;
}

[[gnu::always_inline]] inline bool SynthVoice::goesOnSourceRun (float cloudBlend, const ChainSample& out) const noexcept
{
    const auto& run = sourceRun;
    return run.count > 0 && run.count < maxSourceRun && run.first + run.count == &out && (cloudBlend > 0.0f) == run.clouds
        && ! run.cloudsOnly && std::bit_cast<std::uint32_t> (fmIndexModulation) == std::bit_cast<std::uint32_t> (run.fmIndex);
}

// The pans change only at a control update, which ends the run when they do.
// With the state held, the gains, the sculpt weights, the levels and the plan
// are the run's too (they move only with a smoother, the modulation or the
// state); only the FM index glides on its own. The last sample is the run's,
// and one that differs from it in positions, warps, sculpt amounts or weights
// alone (and the vector, which only the gains read, and they hold) follows
// the ramp: the gains (and with them the clouds heard), the levels and the
// plan are the run's, as joinRamp would find them. Everything else is
// takeSourcesFurther's, which a sample that is neither (a note's start, a
// vector moving under a morph) reaches after two questions.
[[gnu::always_inline]] inline void SynthVoice::takeSources (const SampleState& st, bool stateHolds, bool alongRamp,
                                                            float cloudBlend, const std::array<float, 4>& oscillatorGain,
                                                            ChainSample& out) noexcept
{
    auto& run = sourceRun;
    if ((stateHolds || (alongRamp && sourcesInRamps)) && goesOnSourceRun (cloudBlend, out)) [[likely]]
    {
        if (stateHolds)
        {
            if (run.clouds)
                takeClouds (st, oscillatorGain, cloudBlend, run.count);
            ++run.count;
            return;
        }
        followRamp (st);
        if (run.clouds)
            takeClouds (st, oscillatorGain, cloudBlend, run.count - 1);
        return;
    }
    takeSourcesFurther (st, stateHolds, cloudBlend, oscillatorGain, out);
}
} // namespace kvane
