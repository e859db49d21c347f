// The AVX2 phase-modulated ramps of the unison copies: renderEight's
// arithmetic sample after sample, each sample at its own frame pair and with
// its own offsets (and warp), the phases kept in two registers of four doubles
// throughout. One or two copies go to the plain ramp's lanes across samples
// (UnisonRampLanesAvx2.cpp).
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2; no FMA, and no inline function of external linkage
// shared with other files (its own helpers are in an unnamed namespace, the
// ramp's pairAt is static), as in the single-sample kernel's file.

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/UnisonWarpLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesAvx2Ops.h"
 #include "engine/sources/UnisonWarpLanesAvx2Ops.h"

 #include <bit>
 #include <cstdint>
 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// The phases of copies 0..n-1 back into the lanes (the registers hold 0 for
// the copies beyond, whose own phases stay). By value: an array passed by
// reference kept the running phases in memory, a store and a load on every
// sample of the ramp.
inline void storePhases (CopyLanes& lanes, int n, __m256d low, __m256d high) noexcept
{
    if (n == maxLanes)
    {
        _mm256_store_pd (lanes.phase, low);
        _mm256_store_pd (lanes.phase + 4, high);
        return;
    }
    alignas (32) double held[8];
    _mm256_store_pd (held, low);
    _mm256_store_pd (held + 4, high);
    for (int c = 0; c < n; ++c)
        lanes.phase[c] = held[c];
}

// Where a modulated ramp's samples take their frame pairs: each its own from
// a ramp, or one pair held throughout (an oscillator modulated in phase at a
// held position, as most are). A held pair's step to B is known before the
// ramp, so whether B is read at all is chosen once (twoFrames); with all
// eight copies playing (full) no lane needs clearing.
struct MovingPairs
{
    static constexpr bool held = false;
    static constexpr bool full = false;
    const FrameRamp& ramp;
    FramePair at (int t) const noexcept { return pairAt (ramp, t); }
};

template <bool twoFramesHeld, bool allCopies>
struct HeldPair
{
    static constexpr bool held = true;
    static constexpr bool twoFrames = twoFramesHeld;
    static constexpr bool full = allCopies;
    const FramePair& pair;
    FramePair at (int) const noexcept { return pair; }
};

// What a modulated ramp does to its phases (after their offsets) before the
// read, as Unwarped and Warped do for one sample: nothing, or sample t's warp.
struct UnwarpedRamp
{
    __m256d operator() (__m256d p, int) const noexcept { return p; }
    void oneByOne (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int, float* out) const noexcept
    {
        renderLanesScalar (lanes, 0, n, frames, phaseOffsets, out);
    }
};

// A ramp's shape is one throughout. Its phases (wrapped by their offsets)
// lie in [0, 1], which both bends take into [0, 1] (rounding is monotonic,
// so no lane passes an end): the wrap after the bend is then 1 less 1 at 1
// alone, the subtraction chosen by its sign, as warpPd's wrap gives it.
template <int shape>
struct WarpedRamp
{
    const WarpRamp& warps;
    __m256d operator() (__m256d p, int t) const noexcept
    {
        if constexpr (shape == PhaseWarp::twoSlopes)
            p = twoSlopesPd (p, _mm256_broadcast_sd (warps.value + t));
        else if constexpr (shape == PhaseWarp::fold)
            p = foldPd (p, _mm256_broadcast_sd (warps.value + t));
        return wrapOne (p);
    }
    void oneByOne (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int t, float* out) const noexcept
    {
        renderWarpLanesScalar (lanes, 0, n, frames, phaseOffsets, warpAt (warps, t), out);
    }
};

// Whether every sample of the ramp reads one frame pair, the blend's bits
// alike too: an oscillator modulated in phase at a held position, as most
// are, fills its ramps with one pair.
inline bool holdsOnePair (const FrameRamp& frames, int count) noexcept
{
    const __m256i a = _mm256_set1_epi32 (frames.offsetA[0]);
    const __m256i b = _mm256_set1_epi32 (frames.offsetB[0]);
    const __m256i blend = _mm256_set1_epi32 (std::bit_cast<std::int32_t> (frames.blend[0]));
    const __m256i lane = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    __m256i differs = _mm256_setzero_si256();
    for (int t = 0; t < count; t += 8) // entries up to rampEntries (count) are there to read
    {
        const __m256i inside = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count - t), lane);
        const auto at = [t] (const auto* entries) { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (entries + t)); };
        const __m256i moved = _mm256_or_si256 (_mm256_xor_si256 (at (frames.offsetA), a),
                                               _mm256_or_si256 (_mm256_xor_si256 (at (frames.offsetB), b),
                                                                _mm256_xor_si256 (at (frames.blend), blend)));
        differs = _mm256_or_si256 (differs, _mm256_and_si256 (inside, moved));
    }
    return _mm256_testz_si256 (differs, differs) != 0;
}

// Where a modulated ramp's offsets come from: given, eight floats a sample,
// or formed from a modulator's rows with PhaseModulator's operations in its
// order. from (t) is the source of a ramp that starts at sample t. The ramps
// take them by value: through a reference, every store of a row might have
// changed the modulator's scale, which was then loaded again each sample.
struct GivenOffsets
{
    const float* offsets;
    __m256 row (int t) const noexcept { return _mm256_loadu_ps (offsets + t * maxLanes); }
    GivenOffsets from (int t) const noexcept { return { offsets + t * maxLanes }; }
};

struct ModulatorOffsets
{
    PhaseModulator modulator;
    __m256 row (int t) const noexcept
    {
        const float amount = modulator.amounts != nullptr ? modulator.amounts[t] : modulator.amount;
        return _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (amount), _mm256_loadu_ps (modulator.rows + t * maxLanes)),
                              _mm256_set1_ps (modulator.scale));
    }
    ModulatorOffsets from (int t) const noexcept
    {
        PhaseModulator later = modulator;
        later.rows += t * maxLanes;
        if (later.amounts != nullptr)
            later.amounts += t;
        return { later };
    }
};

// A phase-modulated ramp, renderEight's arithmetic sample after sample with
// the phases kept in two registers of four doubles throughout. Copies at or
// beyond n stand at phase 0 with no step and no offset (so they read inside
// the table) and give 0. A sample whose offset throws a phase out of the
// vector wrap's reach (non-finite or huge) takes the lanes one by one. A held
// pair (Frames::held) takes the pair's offsets, step to B and blend once,
// where each sample converted and broadcast its own.
//
// Inline where it is called: out of line (as modulatedRampSix's fallback made
// it) its held pair and levels went through the stack in every call.
template <class Frames, class Offsets, class Step>
KVANE_FORCE_INLINE void modulatedRamp (CopyLanes& lanes, int n, const Frames& frames, const Offsets phaseOffsets, int count,
                                       const Step& step, float* out) noexcept
{
    const FramePair first = frames.at (0);
    const std::uintptr_t tables = offsetBase (first.tables);
    const __m256d one = _mm256_set1_pd (1.0);
    // The bits of 2^30 less one ulp: an offset whose magnitude's bits exceed
    // them (2^30 and beyond, infinite, NaN) may take a phase out of reach.
    const __m256i tameBits = _mm256_set1_epi32 (0x4e7fffff);
    const __m256i absBits = _mm256_set1_epi32 (0x7fffffff);
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const __m256d lastIndex = _mm256_set1_pd (2047.0);
    const __m256i keepInt = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 keep = _mm256_castsi256_ps (keepInt);
    __m256d phase0, phase1, d0, d1;
    const auto load = [&]
    {
        if constexpr (Frames::full)
        {
            phase0 = _mm256_load_pd (lanes.phase);
            phase1 = _mm256_load_pd (lanes.phase + 4);
            d0 = _mm256_load_pd (lanes.increment);
            d1 = _mm256_load_pd (lanes.increment + 4);
        }
        else
        {
            const __m256d keepLow = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (keepInt)));
            const __m256d keepHigh = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (keepInt, 1)));
            phase0 = _mm256_and_pd (keepLow, _mm256_load_pd (lanes.phase));
            phase1 = _mm256_and_pd (keepHigh, _mm256_load_pd (lanes.phase + 4));
            d0 = _mm256_and_pd (keepLow, _mm256_load_pd (lanes.increment));
            d1 = _mm256_and_pd (keepHigh, _mm256_load_pd (lanes.increment + 4));
        }
    };
    load();
    const __m256d level0 = baseOf (lanes.levelOffset, 0);
    const __m256d level1 = baseOf (lanes.levelOffset + 4, 0);
    // The held pair's frame A added to the levels as each sample adds its own.
    const __m256d heldA = _mm256_set1_pd (static_cast<double> (first.offsetA));
    const __m256d heldBase0 = _mm256_add_pd (level0, heldA), heldBase1 = _mm256_add_pd (level1, heldA);
    const std::int32_t heldToB = first.offsetB - first.offsetA;
    const __m256 heldBlend = _mm256_set1_ps (first.blend);

    for (int t = 0; t < count; ++t)
    {
        float* row = out + t * maxLanes;
        __m256 o = phaseOffsets.row (t);
        if constexpr (! Frames::full)
            o = _mm256_and_ps (keep, o);
        __m256d p0 = _mm256_add_pd (phase0, _mm256_cvtps_pd (_mm256_castps256_ps128 (o)));
        __m256d p1 = _mm256_add_pd (phase1, _mm256_cvtps_pd (_mm256_extractf128_ps (o, 1)));
        // Every lane wrapped, without a branch: strong modulation leaves the
        // cycle at no predictable sample. A lane inside [0, 1) has the floor
        // 0 and keeps its phase (but for a phase of -0, which becomes +0 and
        // reads alike: its index and fraction come out the same), so the wrap
        // needs no test of which lanes left. Only an offset that could take
        // a phase beyond the vector wrap's reach of 2^31 (never in practice)
        // branches off: a phase lies in [0, 1), so below 2^30 none can. The
        // test is on the offsets' bits, one register of integers, where the
        // phases' magnitudes took two registers of doubles; the lanes one by
        // one give the same bits as the vector lanes, so where the line is
        // drawn changes no sample.
        const __m256i wild = _mm256_cmpgt_epi32 (_mm256_and_si256 (_mm256_castps_si256 (o), absBits), tameBits);
        p0 = wrapPd (p0);
        p1 = wrapPd (p1);
        if (! _mm256_testz_si256 (wild, wild))
        {
            storePhases (lanes, n, phase0, phase1);
            alignas (32) float offsets[maxLanes];
            _mm256_store_ps (offsets, o);
            step.oneByOne (lanes, n, frames.at (t), offsets, t, row);
            for (int z = n; z < maxLanes; ++z)
                row[z] = 0.0f;
            load();
            continue;
        }

        p0 = step (p0, t);
        p1 = step (p1, t);

        // Index and fraction as renderEight: x = p * 2048, i = min (trunc x,
        // 2047), f = x - i; the index as EightOffsets carries it, from frame A.
        constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        const __m256d x0 = _mm256_mul_pd (p0, tableSize);
        const __m256d x1 = _mm256_mul_pd (p1, tableSize);
        const __m256d i0 = _mm256_min_pd (_mm256_round_pd (x0, toZero), lastIndex);
        const __m256d i1 = _mm256_min_pd (_mm256_round_pd (x1, toZero), lastIndex);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, i1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, i0)));
        __m256 sample;
        if constexpr (Frames::held)
        {
            const EightOffsets at (_mm256_add_pd (i0, heldBase0), _mm256_add_pd (i1, heldBase1));
            sample = readEightAt<Frames::twoFrames> (tables, at, heldToB, f, heldBlend);
        }
        else
        {
            const FramePair pair = frames.at (t);
            const __m256d frameA = _mm256_set1_pd (static_cast<double> (pair.offsetA));
            const EightOffsets at (_mm256_add_pd (i0, _mm256_add_pd (level0, frameA)), _mm256_add_pd (i1, _mm256_add_pd (level1, frameA)));
            const std::int32_t toB = pair.offsetB - pair.offsetA;
            const __m256 blend = _mm256_set1_ps (pair.blend);
            sample = toB != 0 ? readEightAt<true> (tables, at, toB, f, blend) : readEightAt<false> (tables, at, toB, f, blend);
        }
        if constexpr (! Frames::full)
            sample = _mm256_and_ps (keep, sample);
        _mm256_storeu_ps (row, sample);

        // The step: phase and increment lie in [0, 1), so a sum that reaches
        // 1 lies below 2, where wrapPd is the exact subtraction of 1; the
        // difference's sign chooses, which keeps the carried chain short.
        const __m256d next0 = _mm256_add_pd (phase0, d0), next1 = _mm256_add_pd (phase1, d1);
        const __m256d less0 = _mm256_sub_pd (next0, one), less1 = _mm256_sub_pd (next1, one);
        phase0 = _mm256_blendv_pd (less0, next0, less0); // negative: still below 1
        phase1 = _mm256_blendv_pd (less1, next1, less1);
    }
    storePhases (lanes, n, phase0, phase1);
    const float* lastRow = out + (count - 1) * maxLanes;
    if constexpr (Frames::full)
        _mm256_store_ps (lanes.lastOutput, _mm256_loadu_ps (lastRow));
    else
        for (int c = 0; c < n; ++c)
            lanes.lastOutput[c] = lastRow[c];
}

// The held ramp of eight lanes for one pair, its reads of B chosen once;
// out of line, as modulatedRampSix's few samples call it too.
template <bool twoFrames, class Offsets>
[[gnu::noinline]] void heldRampOfEight (CopyLanes& lanes, int n, const FramePair& pair, const Offsets& phaseOffsets, int count,
                                        float* out) noexcept
{
    if (n == maxLanes)
        modulatedRamp (lanes, n, HeldPair<twoFrames, true> { pair }, phaseOffsets, count, UnwarpedRamp {}, out);
    else
        modulatedRamp (lanes, n, HeldPair<twoFrames, false> { pair }, phaseOffsets, count, UnwarpedRamp {}, out);
}

// Five or six copies at a held frame pair without a warp: modulatedRamp's
// arithmetic lane by lane, four samples in three registers (as runSix lays
// them out: copies 0-3 two samples a register, copies 4-5 of all four in the
// third), where modulatedRamp leaves two lanes of every sample idle. Four
// samples of which any has an offset out of the vector wrap's reach, and the
// ramp's last samples short of four, go to modulatedRamp.
//
// With six copies (six) no lane needs clearing: the reads take copies 0-5 of
// the offsets alone, and an offset of copies 6 and 7 out of reach only sends
// its samples to modulatedRamp, which gives the same bits. The registers
// that clearing took are then free for the loop's values, which otherwise go
// through the stack.
template <bool twoFrames, bool six, class Offsets>
void modulatedRampSix (CopyLanes& lanes, int n, const FramePair& pair, const Offsets phaseOffsets, int count, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (pair.tables);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256i tameBits = _mm256_set1_epi32 (0x4e7fffff); // as in modulatedRamp
    const __m256i absBits = _mm256_set1_epi32 (0x7fffffff);
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const __m256d lastIndex = _mm256_set1_pd (2047.0);
    const __m256 keep = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256 keepHigh = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (n - 4), _mm256_setr_epi32 (0, 1, 0, 1, 0, 1, 0, 1)));
    const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_cmpgt_epi32 (_mm_set1_epi32 (n - 4), _mm_setr_epi32 (0, 1, 2, 3))));
    const __m256d d = _mm256_load_pd (lanes.increment);
    const __m256d e = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.increment + 4));
    // The held pair's bases as modulatedRamp adds them: the levels plus 2^52,
    // then frame A; copies 4 and 5 twice over for the third register.
    const __m256d frameA = _mm256_set1_pd (static_cast<double> (pair.offsetA));
    const __m256d base = _mm256_add_pd (baseOf (lanes.levelOffset, 0), frameA);
    const __m128i levels45 = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lanes.levelOffset + 4));
    const __m256d baseHigh = _mm256_add_pd (_mm256_add_pd (_mm256_cvtepi32_pd (_mm_unpacklo_epi64 (levels45, levels45)), _mm256_set1_pd (0x1p52)),
                                            frameA);
    const std::int32_t toB = pair.offsetB - pair.offsetA;
    const __m256 blend = _mm256_set1_ps (pair.blend);
    const auto stepped = [&one] (__m256d x, __m256d increment)
    {
        const __m256d next = _mm256_add_pd (x, increment);
        const __m256d less = _mm256_sub_pd (next, one);
        return _mm256_blendv_pd (less, next, less); // negative: still below 1
    };
    const auto read = [&] (__m256d p0, __m256d p1, __m256d base0, __m256d base1)
    {
        constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        const __m256d x0 = _mm256_mul_pd (p0, tableSize);
        const __m256d x1 = _mm256_mul_pd (p1, tableSize);
        const __m256d i0 = _mm256_min_pd (_mm256_round_pd (x0, toZero), lastIndex);
        const __m256d i1 = _mm256_min_pd (_mm256_round_pd (x1, toZero), lastIndex);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, i1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, i0)));
        const EightOffsets at (_mm256_add_pd (i0, base0), _mm256_add_pd (i1, base1));
        return readEightAt<twoFrames> (tables, at, toB, f, blend);
    };

    __m256d x = _mm256_load_pd (lanes.phase);
    __m256d y = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.phase + 4));
    const auto storeState = [&lanes, n] (__m256d low, __m256d high)
    {
        alignas (32) double held[8];
        _mm256_store_pd (held, low);
        _mm256_store_pd (held + 4, high);
        for (int c = 0; c < n; ++c)
            lanes.phase[c] = held[c];
    };
    int t = 0;
    for (; t + 4 <= count; t += 4)
    {
        // Out of reach where the largest magnitude's bits are (the bits of a
        // magnitude order as the magnitudes do, NaNs above all).
        __m256 o[4];
        __m256i largest = _mm256_setzero_si256();
        for (int s = 0; s < 4; ++s)
        {
            o[s] = phaseOffsets.row (t + s);
            if constexpr (! six)
                o[s] = _mm256_and_ps (keep, o[s]);
            largest = _mm256_max_epi32 (largest, _mm256_and_si256 (_mm256_castps_si256 (o[s]), absBits));
        }
        const __m256i wild = _mm256_cmpgt_epi32 (largest, tameBits);
        if (! _mm256_testz_si256 (wild, wild))
        {
            storeState (x, y);
            heldRampOfEight<twoFrames> (lanes, n, pair, phaseOffsets.from (t), 4, out + t * maxLanes);
            x = _mm256_load_pd (lanes.phase);
            y = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.phase + 4));
            continue;
        }
        const __m256d x1 = stepped (x, d), x2 = stepped (x1, d), x3 = stepped (x2, d);
        const __m256d y1 = stepped (y, e), y2 = stepped (y1, e), y3 = stepped (y2, e);
        const auto low = [] (__m256 v) { return _mm256_cvtps_pd (_mm256_castps256_ps128 (v)); };
        const auto high = [] (__m256 v0, __m256 v1)
        { return _mm256_cvtps_pd (_mm_movelh_ps (_mm256_extractf128_ps (v0, 1), _mm256_extractf128_ps (v1, 1))); };
        const __m256 first = read (wrapPd (_mm256_add_pd (x, low (o[0]))), wrapPd (_mm256_add_pd (x1, low (o[1]))), base, base);
        const __m256 second = read (wrapPd (_mm256_add_pd (x2, low (o[2]))), wrapPd (_mm256_add_pd (x3, low (o[3]))), base, base);
        __m256 rest = read (wrapPd (_mm256_add_pd (_mm256_permute2f128_pd (y, y1, 0x20), high (o[0], o[1]))),
                            wrapPd (_mm256_add_pd (_mm256_permute2f128_pd (y2, y3, 0x20), high (o[2], o[3]))), baseHigh, baseHigh);
        if constexpr (! six)
            rest = _mm256_and_ps (keepHigh, rest);

        storeSixCopyRows (out + t * maxLanes, first, second, rest);
        x = stepped (x3, d);
        y = stepped (y3, e);
    }
    storeState (x, y);
    if (t < count)
    {
        heldRampOfEight<twoFrames> (lanes, n, pair, phaseOffsets.from (t), count - t, out + t * maxLanes);
        return;
    }
    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}

// Five to eight copies at one held pair, B read only where the pair has one.
template <class Offsets>
void modulatedHeld (CopyLanes& lanes, int n, const FramePair& pair, const Offsets& phaseOffsets, int count, float* out) noexcept
{
    const bool twoFrames = pair.offsetB != pair.offsetA;
    if (n > 6)
        twoFrames ? heldRampOfEight<true> (lanes, n, pair, phaseOffsets, count, out)
                  : heldRampOfEight<false> (lanes, n, pair, phaseOffsets, count, out);
    else if (n == 6)
        twoFrames ? modulatedRampSix<true, true> (lanes, n, pair, phaseOffsets, count, out)
                  : modulatedRampSix<false, true> (lanes, n, pair, phaseOffsets, count, out);
    else
        twoFrames ? modulatedRampSix<true, false> (lanes, n, pair, phaseOffsets, count, out)
                  : modulatedRampSix<false, false> (lanes, n, pair, phaseOffsets, count, out);
}

// Three or four copies: modulatedRamp's arithmetic lane by lane, with two
// samples in a register's lanes (copies 0-3 of sample t, then of sample
// t + 1), where modulatedRamp would leave half its lanes idle. The second
// sample's phases are the first's after one step, so the carried chain takes
// two steps a register. A pair of samples of which either has an offset out of
// the vector wrap's reach takes both samples' lanes one by one.
template <class Step>
void modulatedRampFour (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                        const Step& step, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256i tameBits = _mm256_set1_epi32 (0x4e7fffff); // as in modulatedRamp
    const __m256i absBits = _mm256_set1_epi32 (0x7fffffff);
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const __m256d lastIndex = _mm256_set1_pd (2047.0);
    const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (0, 1, 2, 3));
    const __m128 keep = _mm_castsi128_ps (keepInt);
    const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
    const __m256d d = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.increment));
    const __m256d level = baseOf (lanes.levelOffset, 0);
    __m256d phase = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.phase));
    // modulatedRamp's step, the difference's sign choosing.
    const auto stepped = [&d, &one] (__m256d x)
    {
        const __m256d next = _mm256_add_pd (x, d);
        const __m256d less = _mm256_sub_pd (next, one);
        return _mm256_blendv_pd (less, next, less); // negative: still below 1
    };
    const auto storePhase = [&lanes, n] (__m256d x)
    {
        alignas (32) double held[4];
        _mm256_store_pd (held, x);
        for (int c = 0; c < n; ++c)
            lanes.phase[c] = held[c];
    };

    for (int t = 0; t < count; t += 2)
    {
        const bool pair = t + 1 < count;
        const float* offsets = phaseOffsets + t * maxLanes;
        float* row = out + t * maxLanes;
        // A lone last sample's second half reads at its phase after the ramp
        // with no offset, at the frames past the ramp (offsets inside the
        // tables), and is not stored.
        const __m128 o0 = _mm_and_ps (keep, _mm_loadu_ps (offsets));
        const __m128 o1 = pair ? _mm_and_ps (keep, _mm_loadu_ps (offsets + maxLanes)) : _mm_setzero_ps();
        const __m256i wild = _mm256_cmpgt_epi32 (_mm256_and_si256 (_mm256_castps_si256 (_mm256_set_m128 (o1, o0)), absBits), tameBits);
        if (! _mm256_testz_si256 (wild, wild))
        {
            storePhase (phase);
            for (int s = t; s < (pair ? t + 2 : t + 1); ++s)
            {
                float* sampleRow = out + s * maxLanes;
                step.oneByOne (lanes, n, pairAt (frames, s), phaseOffsets + s * maxLanes, s, sampleRow);
                for (int z = n; z < maxLanes; ++z)
                    sampleRow[z] = 0.0f;
            }
            phase = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.phase));
            continue;
        }

        const __m256d second = stepped (phase);
        const __m256d p0 = step (wrapPd (_mm256_add_pd (phase, _mm256_cvtps_pd (o0))), t);
        const __m256d p1 = step (wrapPd (_mm256_add_pd (second, _mm256_cvtps_pd (o1))), t + 1);

        // Index and fraction as modulatedRamp, each half at its own sample's
        // frame A.
        constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        const __m256d x0 = _mm256_mul_pd (p0, tableSize);
        const __m256d x1 = _mm256_mul_pd (p1, tableSize);
        const __m256d i0 = _mm256_min_pd (_mm256_round_pd (x0, toZero), lastIndex);
        const __m256d i1 = _mm256_min_pd (_mm256_round_pd (x1, toZero), lastIndex);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, i1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, i0)));
        const EightOffsets at (_mm256_add_pd (i0, _mm256_add_pd (level, _mm256_set1_pd (static_cast<double> (frames.offsetA[t])))),
                               _mm256_add_pd (i1, _mm256_add_pd (level, _mm256_set1_pd (static_cast<double> (frames.offsetA[t + 1])))));
        const __m256 blend = _mm256_set_m128 (_mm_set1_ps (frames.blend[t + 1]), _mm_set1_ps (frames.blend[t]));
        // Both samples' B one step from A as a rule; where the steps differ
        // (B on A in one of them, or a frame's end), each half from a read of
        // its own step. A step of 0 reads B where A is, as the scalar read
        // does with one frame.
        const std::int32_t toB0 = frames.offsetB[t] - frames.offsetA[t];
        const std::int32_t toB1 = frames.offsetB[t + 1] - frames.offsetA[t + 1];
        __m256 sample;
        if (toB0 == toB1)
            sample = toB0 != 0 ? readEightAt<true> (tables, at, toB0, f, blend) : readEightAt<false> (tables, at, toB0, f, blend);
        else
            sample = _mm256_blend_ps (readEightAt<true> (tables, at, toB0, f, blend), readEightAt<true> (tables, at, toB1, f, blend), 0xf0);
        sample = _mm256_and_ps (_mm256_set_m128 (keep, keep), sample);

        _mm256_storeu_ps (row, _mm256_zextps128_ps256 (_mm256_castps256_ps128 (sample)));
        if (! pair)
        {
            phase = second;
            break;
        }
        _mm256_storeu_ps (row + maxLanes, _mm256_zextps128_ps256 (_mm256_extractf128_ps (sample, 1)));
        phase = stepped (second);
    }
    storePhase (phase);
    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}
} // namespace

void renderModulatedAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept
{
    if (count <= 0)
        return;
    // Phases and increments in [0, 1) keep every step below 2, where the
    // vector wrap is exact; anything else goes sample by sample.
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        for (int t = 0; t < count; ++t)
            renderAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, out + t * maxLanes);
        return;
    }
    if (n <= 2)
    {
        if (! renderModulatedFewAvx2 (lanes, n, frames, phaseOffsets, count, out))
            for (int t = 0; t < count; ++t)
                renderAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, out + t * maxLanes);
        return;
    }
    if (n <= 4)
        modulatedRampFour (lanes, n, frames, phaseOffsets, count, UnwarpedRamp {}, out);
    else if (holdsOnePair (frames, count))
        modulatedHeld (lanes, n, pairAt (frames, 0), GivenOffsets { phaseOffsets }, count, out);
    else
        modulatedRamp (lanes, n, MovingPairs { frames }, GivenOffsets { phaseOffsets }, count, UnwarpedRamp {}, out);
}

bool renderModulatedHeldAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                              float* out) noexcept
{
    if (n < 5 || n > maxLanes || ! staysInRange (lanes, n))
        return false;
    if (count > 0)
        modulatedHeld (lanes, n, frames, GivenOffsets { phaseOffsets }, count, out);
    return true;
}

bool renderModulatedHeldAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                              float* out) noexcept
{
    if (n < 5 || n > maxLanes || ! staysInRange (lanes, n))
        return false;
    if (count > 0)
        modulatedHeld (lanes, n, frames, ModulatorOffsets { modulator }, count, out);
    return true;
}

void renderModulatedWarpAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, const float* phaseOffsets,
                              int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 2 && renderModulatedWarpFewAvx2 (lanes, n, frames, warps, phaseOffsets, count, out))
        return;
    // As renderModulatedAvx2; a power (which no ramp carries) sample by
    // sample too.
    if (n <= 0 || ! staysInRange (lanes, n) || warps.shape == PhaseWarp::power)
    {
        for (int t = 0; t < count; ++t)
            renderWarpAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, warpAt (warps, t), out + t * maxLanes);
        return;
    }
    // Up to four copies two samples a register.
    const auto ramp = [&] (const auto& bend)
    {
        if (n <= 4)
            modulatedRampFour (lanes, n, frames, phaseOffsets, count, bend, out);
        else
            modulatedRamp (lanes, n, MovingPairs { frames }, GivenOffsets { phaseOffsets }, count, bend, out);
    };
    if (warps.shape == PhaseWarp::twoSlopes)
        ramp (WarpedRamp<PhaseWarp::twoSlopes> { warps });
    else if (warps.shape == PhaseWarp::fold)
        ramp (WarpedRamp<PhaseWarp::fold> { warps });
    else
        ramp (WarpedRamp<PhaseWarp::straight> { warps });
}
} // namespace kvane::unisonlanes
#endif
