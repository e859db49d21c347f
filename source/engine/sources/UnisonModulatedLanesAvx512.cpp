// The AVX-512 phase-modulated ramps of five to eight unison copies at a held
// frame pair: renderModulatedHeldAvx2's arithmetic lane by lane, two samples
// of eight copies a step in sixteen lanes, each lane's two neighbouring table
// samples one 64-bit element of a gather. The AVX2 form reads one sample of
// eight lanes a step and builds each lane's pair from a load and blends,
// which left its vector ports the bound of a modulated oscillator's run.
//
// Built with AVX-512 for this file alone and chosen at start-up only on a
// processor that has it. No FMA: every lane must give the scalar read's
// roundings bit for bit. The file calls no inline function it shares with
// other files (its helpers are in an unnamed namespace).

#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonRampLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesAvx512Ops.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// The offsets of samples t and t + 1, [t | t + 1], eight floats a sample;
// where the second is past the ramp (both false) its half is 0 and nothing
// past the first sample's row is read. given (t) is the AVX2 kernel's source
// of a ramp that starts at sample t.
struct GivenPairs
{
    const float* offsets;
    __m512 rows (int t, bool both) const noexcept
    {
        return _mm512_maskz_loadu_ps (both ? __mmask16 { 0xffff } : __mmask16 { 0x00ff }, offsets + t * maxLanes);
    }
    const float* given (int t) const noexcept { return offsets + t * maxLanes; }
};

// Formed from a modulator's rows with PhaseModulator's operations in its
// order, (amount times row) times scale, at one amount throughout or one a
// sample (moving).
template <bool moving>
struct ModulatorPairs
{
    PhaseModulator modulator;
    __m512 rows (int t, bool both) const noexcept
    {
        __m512 amount;
        if constexpr (moving)
            amount = both ? _mm512_mask_blend_ps (0xff00, _mm512_set1_ps (modulator.amounts[t]), _mm512_set1_ps (modulator.amounts[t + 1]))
                          : _mm512_set1_ps (modulator.amounts[t]);
        else
            amount = _mm512_set1_ps (modulator.amount);
        const __m512 rows = _mm512_maskz_loadu_ps (both ? __mmask16 { 0xffff } : __mmask16 { 0x00ff }, modulator.rows + t * maxLanes);
        return _mm512_mul_ps (_mm512_mul_ps (amount, rows), _mm512_set1_ps (modulator.scale));
    }
    // The modulator from sample t on (modulatorFrom's, kept here: its inline
    // copy built for AVX-512 could stand in for the baseline one).
    PhaseModulator given (int t) const noexcept
    {
        PhaseModulator later = modulator;
        later.rows += t * maxLanes;
        if constexpr (moving)
            later.amounts += t;
        return later;
    }
};

// One step of eight phases in [0, 1) by increments in [0, 1): the sum, less
// 1 where it reaches 1 (below 2, so that is the exact wrap).
inline __m512d stepOne (__m512d x, __m512d d, __m512d one) noexcept
{
    const __m512d next = _mm512_add_pd (x, d);
    return _mm512_mask_sub_pd (next, _mm512_cmp_pd_mask (next, one, _CMP_GE_OQ), next, one);
}

// Where eight lanes at table phases x = p * 2048 in [0, 2048] read, and
// their fractions: readLane's i = min (trunc x, 2047) and f = x - i. The
// clamp goes first (trunc of min (x, 2047) is min (trunc x, 2047)), then
// readsOf's addition rounded toward zero gives the base plus i exactly.
inline Reads clampedReadsOf (__m512d x, __m512d base) noexcept
{
    const __m512d sum = _mm512_add_round_pd (_mm512_min_pd (x, _mm512_set1_pd (2047.0)), base, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512d whole = _mm512_sub_pd (sum, base);
    return { _mm512_castpd_si512 (sum), _mm512_cvtpd_ps (_mm512_sub_pd (x, whole)) };
}

// A phase plus its offset, wrapped into [0, 1] as wrapUnit does (the floor
// exact for the magnitudes an offset below 2^30 gives), times the table size.
inline __m512d tablePhase (__m512d phase, __m256 offsets) noexcept
{
    const __m512d p = _mm512_add_pd (phase, _mm512_cvtps_pd (offsets));
    return _mm512_mul_pd (_mm512_sub_pd (p, _mm512_roundscale_pd (p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)), _mm512_set1_pd (2048.0));
}

// Copies at or beyond n stand at phase 0 with no step and no offset (so they
// read inside the table) and give 0. A pair of samples of which either has an
// offset that may throw a phase out of the floor's exact reach (2^30 and
// beyond, infinite, NaN: never in practice) goes to the AVX2 kernel, whose
// lanes one by one give the same bits; so does nothing else.
template <Read read, class Offsets>
void heldPairs (CopyLanes& lanes, int n, const FramePair& pair, const Offsets offsets, int count, float* out) noexcept
{
    const __m512d one = _mm512_set1_pd (1.0);
    const __m512i absBits = _mm512_set1_epi32 (0x7fffffff);
    const __m512i tameBits = _mm512_set1_epi32 (0x4e7fffff); // 2^30 less one ulp
    const auto keep = static_cast<__mmask8> ((1u << n) - 1u);
    const auto keepRows = static_cast<__mmask16> (keep | keep << 8);
    const __m512d held = _mm512_loadu_pd (lanes.phase);
    const __m512d d = _mm512_maskz_loadu_pd (keep, lanes.increment);
    const __m512d base = levelBase (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lanes.levelOffset)));
    const void* tableA = gatherBase (pair.tables + pair.offsetA);
    const void* tableB = gatherBase (pair.tables + pair.offsetB);
    const __m512 blend = _mm512_set1_ps (pair.blend);
    __m512d phase = _mm512_maskz_mov_pd (keep, held);

    for (int t = 0; t < count; t += 2)
    {
        const bool both = t + 1 < count;
        const __m512 o = _mm512_maskz_mov_ps (keepRows, offsets.rows (t, both));
        if (_mm512_cmpgt_epi32_mask (_mm512_and_si512 (_mm512_castps_si512 (o), absBits), tameBits) != 0)
        {
            _mm512_storeu_pd (lanes.phase, _mm512_mask_mov_pd (held, keep, phase));
            renderModulatedHeldAvx2 (lanes, n, pair, offsets.given (t), both ? 2 : 1, out + t * maxLanes);
            phase = _mm512_maskz_loadu_pd (keep, lanes.phase);
            continue;
        }
        const __m512d second = stepOne (phase, d, one);
        const __m512d x0 = tablePhase (phase, _mm512_castps512_ps256 (o));
        const __m512d x1 = tablePhase (second, _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (o), 1)));
        const __m512 samples = _mm512_maskz_mov_ps (keepRows, readSixteen<read> (tableA, tableB, clampedReadsOf (x0, base),
                                                                                 clampedReadsOf (x1, base), blend));
        float* row = out + t * maxLanes;
        if (! both)
        {
            _mm256_storeu_ps (row, _mm512_castps512_ps256 (samples));
            phase = second;
            break;
        }
        _mm512_storeu_ps (row, samples);
        phase = stepOne (second, d, one);
    }
    // Whole-register stores, the copies beyond n kept: the next run loads
    // the state straight from them.
    _mm512_storeu_pd (lanes.phase, _mm512_mask_mov_pd (held, keep, phase));
    const __m512 outputs = _mm512_mask_mov_ps (_mm512_castps256_ps512 (_mm256_loadu_ps (lanes.lastOutput)), keep,
                                               _mm512_castps256_ps512 (_mm256_loadu_ps (out + (count - 1) * maxLanes)));
    _mm256_storeu_ps (lanes.lastOutput, _mm512_castps512_ps256 (outputs));
}

template <class Offsets>
bool modulatedHeld (CopyLanes& lanes, int n, const FramePair& pair, const Offsets& offsets, int count, float* out) noexcept
{
    if (n < 5 || n > maxLanes || ! staysInRange (lanes, n))
        return false;
    if (count <= 0)
        return true;
    // The blend's sign bit clear and below infinity: +0 or above, finite.
    const auto blendBits = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_castps_si128 (_mm_set_ss (pair.blend))));
    if (pair.offsetB != pair.offsetA)
        heldPairs<Read::twoFrames> (lanes, n, pair, offsets, count, out);
    else if (blendBits < 0x7f800000u)
        heldPairs<Read::oneFramePlainBlend> (lanes, n, pair, offsets, count, out);
    else
        heldPairs<Read::oneFrame> (lanes, n, pair, offsets, count, out);
    return true;
}
} // namespace

bool renderModulatedHeldAvx512 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                                float* out) noexcept
{
    return modulatedHeld (lanes, n, frames, GivenPairs { phaseOffsets }, count, out);
}

bool renderModulatedHeldAvx512 (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                                float* out) noexcept
{
    if (modulator.amounts != nullptr)
        return modulatedHeld (lanes, n, frames, ModulatorPairs<true> { modulator }, count, out);
    return modulatedHeld (lanes, n, frames, ModulatorPairs<false> { modulator }, count, out);
}
} // namespace kvane::unisonlanes

#else
namespace kvane::unisonlanes
{
// Never chosen on other processors; present so the engine links.
bool renderModulatedHeldAvx512 (CopyLanes&, int, const FramePair&, const float*, int, float*) noexcept
{
    return false;
}
bool renderModulatedHeldAvx512 (CopyLanes&, int, const FramePair&, const PhaseModulator&, int, float*) noexcept
{
    return false;
}
} // namespace kvane::unisonlanes
#endif
