#pragma once

// Hard sync over a run of a voice's sources: osc1 and osc2 as renderSources
// takes them one sample at a time, for the run's flush (VoiceSources.cpp).

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableOscillator.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/VoiceSculpt.h"
#include "engine/voice/VoiceSettings.h"

#include <array>
#include <bit>
#include <cstddef>
#include <xmmintrin.h>

namespace kvane::voicesync
{
// The longest run whose wraps renderSyncedRun tells ahead: a voice's runs
// are no longer.
constexpr int maxWrapsAhead = 128;

// What of a run renderSyncedRun takes sample by sample: bit k of positions
// where oscillator k's position is a ramp's, and whether the warps, the
// sculpt amounts and weights and the phase modulation amount are.
struct SyncedRamp
{
    unsigned positions;
    bool warps, sculpts, weights, fm;
};

// A run's osc1 and osc2 under hard sync, as renderSources takes them one
// sample at a time: osc1 sample by sample, for its wraps, and after each
// sample on which an osc1 copy wrapped the resets of those copies of osc2 to
// their start phases. Without phase modulation osc2 renders in pieces up to
// those samples; with it, osc2's sample (sculpted first where shapeOsc2
// says so, as osc1 reads it) comes before osc1's. A row given as nullptr only
// steps its phases (phase modulation has both rows).
//
// Where osc1's copies run the plain read, their wraps are told ahead
// (a wrap rests on the phase and increment alone): osc2 then renders in its
// pieces under phase modulation too, and osc1 in one run, as an unsynced
// run takes it. Returns true when that osc1 run is left to the caller: under
// phase modulation, which reads osc2's rows sculpted whole.
template <typename Run>
inline bool renderSyncedRun (Run& run, UnisonOscillatorBank& master, UnisonOscillatorBank& slave,
                             const VoiceSettings& s, const float* startPhases, const SyncedRamp& ramp, bool fmFeeds,
                             bool shapeOsc2, int count, float* osc1, float* osc2) noexcept
{
    constexpr auto copies = static_cast<std::size_t> (UnisonOscillatorBank::maxCopies);
    const auto& st = run.state;
    const int n = s.unisonVoices;
    const auto positionAt = [&] (std::size_t k, int t)
    { return (ramp.positions & (1u << k)) != 0 ? run.positions[k][(std::size_t) t] : st.position[k]; };
    const auto warpAt = [&] (std::size_t k, int t) { return ramp.warps ? run.warps[k][(std::size_t) t] : st.warp[k]; };
    const auto* positions2 = (ramp.positions & 2u) != 0 ? run.positions[1].data() : nullptr;
    const auto* warps2 = ramp.warps ? run.warps[1].data() : nullptr;
    // osc2's samples from..to-1 in one call, as the run's other oscillators
    // take theirs; silent, its phases step as many single skips would,
    // leaving the last sample's position and warp as the skipped ones.
    const auto osc2Piece = [&] (int from, int to)
    {
        const int length = to - from;
        if (length <= 0)
            return;
        const auto f = static_cast<std::size_t> (from);
        if (osc2 == nullptr)
            slave.skipSilentRun (n, length, positionAt (1, to - 1), s.warpMode[1], warpAt (1, to - 1));
        else if (s.warpMode[1] != WavetableOscillator::warpOff)
            slave.renderWarpRun (n, st.position[1], positions2 != nullptr ? positions2 + f : nullptr, s.warpMode[1],
                                 st.warp[1], warps2 != nullptr ? warps2 + f : nullptr, run.fmIndex, length,
                                 osc2 + f * copies);
        else if (positions2 != nullptr)
            slave.renderRamp (n, positions2 + f, run.fmIndex, length, osc2 + f * copies);
        else
            slave.renderRun (n, st.position[1], run.fmIndex, length, osc2 + f * copies);
    };
    int from = 0;
    const auto resetAfter = [&] (unsigned wraps)
    {
        for (unsigned w = wraps; w != 0; w &= w - 1)
        {
            const int i = std::countr_zero (w);
            slave.resetPhase (i, startPhases[i]);
        }
    };
    std::array<unsigned, maxWrapsAhead> wrapsAt;
    if (osc1 != nullptr && count <= maxWrapsAhead && master.wrapsAhead (n, count, wrapsAt.data()))
    {
        // osc2's sample t came before osc1's wrapped: the resets take
        // effect from the next sample on.
        for (int t = 0; t < count; ++t)
            if (wrapsAt[(std::size_t) t] != 0)
            {
                osc2Piece (from, t + 1);
                from = t + 1;
                resetAfter (wrapsAt[(std::size_t) t]);
            }
        osc2Piece (from, count);
        if (fmFeeds)
            return true;
        master.renderWarpRun (n, st.position[0], (ramp.positions & 1u) != 0 ? run.positions[0].data() : nullptr,
                              s.warpMode[0], st.warp[0], ramp.warps ? run.warps[0].data() : nullptr, run.fmIndex, count, osc1);
        return false;
    }
    alignas (16) std::array<float, copies> offsets {};
    // One sample's copies shaped in place, four a register, as the sculpt
    // kernels shape them lane by lane (a call of one would cost more than
    // the shaping): copies n..7 at amount 0, which leaves them as they are.
    using voicemath::F4;
    const __m128 lowCopies = _mm_cmplt_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps ((float) n));
    const __m128 highCopies = _mm_cmplt_ps (_mm_setr_ps (4.0f, 5.0f, 6.0f, 7.0f), _mm_set1_ps ((float) n));
    const auto shapeRow = [&] (float* row, float amount, const std::array<float, 4>& w)
    {
        const F4 w1 (w[0]), w2 (w[1]), w3 (w[2]), w4 (w[3]);
        const __m128 a = _mm_set1_ps (amount);
        voicesculpt::shape (F4::load (row), F4 (_mm_and_ps (a, lowCopies)), w1, w2, w3, w4).store (row);
        if (n > 4)
            voicesculpt::shape (F4::load (row + 4), F4 (_mm_and_ps (a, highCopies)), w1, w2, w3, w4).store (row + 4);
    };
    for (int t = 0; t < count; ++t)
    {
        const auto u = static_cast<std::size_t> (t);
        if (fmFeeds)
        {
            float* const row = osc2 + u * copies;
            slave.render (n, positionAt (1, t), nullptr, s.warpMode[1], warpAt (1, t), run.fmIndex, row);
            if (shapeOsc2)
                shapeRow (row, ramp.sculpts ? run.sculpts[u][1] : st.sculpt[1],
                          ramp.weights ? run.weights[u] : run.sculptWeights);
            const float amount = ramp.fm ? run.fms[u] : st.fm;
            for (std::size_t i = 0; i < copies; ++i)
                offsets[i] = amount * row[i] * 0.25f;
        }
        const float position = positionAt (0, t), warp = warpAt (0, t);
        const unsigned wraps = osc1 != nullptr ? master.render (n, position, fmFeeds ? offsets.data() : nullptr, s.warpMode[0],
                                                                warp, run.fmIndex, osc1 + u * copies)
                                               : master.skipSilent (n, position, s.warpMode[0], warp);
        if (wraps == 0)
            continue;
        // osc2's sample t came before osc1's wrapped: the resets take
        // effect from the next sample on.
        if (! fmFeeds)
            osc2Piece (from, t + 1);
        from = t + 1;
        resetAfter (wraps);
    }
    if (! fmFeeds)
        osc2Piece (from, count);
    return false;
}
} // namespace kvane::voicesync
