// The AVX2 ramp kernel: a ramp of samples in two passes. The first steps
// every copy's carried phase through the ramp into a buffer, sample after
// sample (the phases do not depend on the frames). The second reads the
// tables eight buffered phases at a time, each with its own sample's frame
// pair: one sample of five to eight copies, two of three or four, four of two
// or eight of one, so few copies still fill the register.
//
// Each lane is the scalar read's own arithmetic in the same order and
// precision, so it gives the scalar result bit for bit. Built with -mavx2 for
// this file alone and chosen at start-up only on a processor that has AVX2;
// no FMA, and no inline function of external linkage shared with other files
// (its own helpers are in an unnamed namespace, pairAt is static), as in the
// run kernel's file.

#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/UnisonWarpLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesRangeCheck.h"
 #include "engine/sources/UnisonRowsAvx2.h"
 #include "engine/sources/UnisonWarpLanesAvx2Ops.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
constexpr int maxEntries = maxRampSamples * maxLanes;

// The phases of copies 0..W-1 (one or two) at each sample of the ramp,
// carried times 2,048, sample t's at xs[t * W ..]; entries past the ramp up to
// a multiple of eight hold 0 or phases of the chain. The steps are the run's:
// the sum, less 2,048 once it reaches 2,048; the rare wrap is checked off the
// sum's chain.
template <int W>
void stepPhases (CopyLanes& lanes, int n, int count, double* xs) noexcept
{
    const int entries = count * W;
    const int padded = (entries + 7) & ~7;
    if constexpr (W == 1)
    {
        // One copy's chain of sums would bound the ramp: eight phases are
        // guessed at once as x + k * step, where step is the increment as
        // the sum rounds it in x's binade, and the guess is checked against
        // the recurrence itself: each guessed phase plus the increment must
        // give the next guess, and the last must stay below 2,048 (no wrap).
        // A guess that passes is, step by step, exactly the sequential sum;
        // one that fails (a binade or a wrap crossed) takes the eight steps one
        // by one and measures the step again where they end.
        double x = lanes.phase[0] * 2048.0;
        const double d = lanes.increment[0] * 2048.0;
        const __m256d increment = _mm256_set1_pd (d), size = _mm256_set1_pd (2048.0);
        const __m256d k0 = _mm256_setr_pd (0.0, 1.0, 2.0, 3.0), k1 = _mm256_setr_pd (1.0, 2.0, 3.0, 4.0);
        const __m256d k4 = _mm256_setr_pd (4.0, 5.0, 6.0, 7.0), k5 = _mm256_setr_pd (5.0, 6.0, 7.0, 8.0);
        double step = (x + d) - x;
        __m256d first = _mm256_mul_pd (k0, _mm256_set1_pd (step)), firstNext = _mm256_mul_pd (k1, _mm256_set1_pd (step));
        __m256d second = _mm256_mul_pd (k4, _mm256_set1_pd (step)), secondNext = _mm256_mul_pd (k5, _mm256_set1_pd (step));
        for (int t = 0; t < count; t += 8)
        {
            const int valid = count - t < 8 ? count - t : 8;
            const __m256d start = _mm256_set1_pd (x);
            const __m256d low = _mm256_add_pd (start, first), high = _mm256_add_pd (start, second);
            const __m256d lowNext = _mm256_add_pd (start, firstNext), highNext = _mm256_add_pd (start, secondNext);
            const __m256d holds = _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (low, increment), lowNext, _CMP_EQ_OQ),
                                                 _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (high, increment), highNext, _CMP_EQ_OQ),
                                                                _mm256_cmp_pd (highNext, size, _CMP_LT_OQ)));
            if (_mm256_movemask_pd (holds) == 15)
            {
                _mm256_store_pd (xs + t, low);
                _mm256_store_pd (xs + t + 4, high);
                x = x + static_cast<double> (valid) * step; // lane valid of the guess, by the same two operations
                continue;
            }
            double p[9];
            p[0] = x;
            for (int k = 1; k < 9; ++k)
            {
                const double next = p[k - 1] + d;
                p[k] = next >= 2048.0 ? next - 2048.0 : next;
            }
            for (int k = 0; k < 8; ++k)
                xs[t + k] = p[k];
            x = p[valid];
            step = (x + d) - x;
            first = _mm256_mul_pd (k0, _mm256_set1_pd (step));
            firstNext = _mm256_mul_pd (k1, _mm256_set1_pd (step));
            second = _mm256_mul_pd (k4, _mm256_set1_pd (step));
            secondNext = _mm256_mul_pd (k5, _mm256_set1_pd (step));
        }
        // The entries past the ramp are phases of the chain, inside the table.
        lanes.phase[0] = x * (1.0 / 2048.0);
    }
    else
    {
        double x[W], d[W];
        for (int c = 0; c < W; ++c)
        {
            x[c] = lanes.phase[c] * 2048.0;
            d[c] = lanes.increment[c] * 2048.0;
        }
        for (int t = 0; t < count; ++t)
            for (int c = 0; c < W; ++c)
            {
                xs[t * W + c] = x[c];
                const double next = x[c] + d[c];
                x[c] = next >= 2048.0 ? next - 2048.0 : next;
            }
        for (int e = entries; e < padded; ++e)
            xs[e] = 0.0;
        for (int c = 0; c < W; ++c)
            lanes.phase[c] = x[c] * (1.0 / 2048.0);
    }
}

// Table offsets as doubles: 2^52 plus a whole number below 2^52 is exact and
// holds that number in its low mantissa bits, so the truncated phase plus the
// lane's base offset plus 2^52 is one addition, stored and loaded back as
// plain integers, with the bits of 2^52 taken off the table's address once
// (wrapping). This keeps the conversions and lane moves, which share the one
// shuffle port, out of the loop.
inline std::uintptr_t offsetBase (const float* table) noexcept
{
    return reinterpret_cast<std::uintptr_t> (table) - static_cast<std::uintptr_t> (0x4330000000000000ull) * sizeof (float);
}

struct alignas (32) EightOffsets
{
    std::uint64_t at[8];

    void store (__m256d low, __m256d high) noexcept
    {
        _mm256_store_pd (reinterpret_cast<double*> (at), low);
        _mm256_store_pd (reinterpret_cast<double*> (at + 4), high);
 #if defined(__GNUC__)
        // Left to itself the compiler turns the loads back into extractions.
        __asm__ ("" : "+m" (at));
 #endif
    }
};

// The sample pairs (t[i], t[i + 1]) of eight lanes, sorted into the first and
// the second samples of the lanes. Each pair is broadcast to all four 64-bit
// places (a plain load, no shuffle) and four are blended into one register:
// blends run on more ports than the inserts and shuffles of a load into a half.
inline void pairsOf (std::uintptr_t tables, const EightOffsets& offsets, __m256& first, __m256& second) noexcept
{
    const auto pair = [tables] (std::uint64_t i)
    { return _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (tables + i * sizeof (float)))); };
    const auto four = [&pair] (std::uint64_t l0, std::uint64_t l1, std::uint64_t l4, std::uint64_t l5)
    { return _mm256_blend_ps (_mm256_blend_ps (pair (l0), pair (l1), 0x0c), _mm256_blend_ps (pair (l4), pair (l5), 0xc0), 0xf0); };
    // Lanes 0 1 | 4 5 in one register and 2 3 | 6 7 in the other, so the
    // in-half shuffles leave the samples in lane order.
    const auto& at = offsets.at;
    const __m256 low = four (at[0], at[1], at[4], at[5]);
    const __m256 high = four (at[2], at[3], at[6], at[7]);
    first = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

// The pairs of two tables at the same offsets (frames A and B of samples that
// all step alike from A to B), each lane's offset taken once for both reads:
// apart, the compiler kept eight scaled offsets alive across the two and
// spilled them, a store, a load and a shift per lane.
inline void pairsOfBoth (std::uintptr_t tablesA, std::uintptr_t tablesB, const EightOffsets& offsets, __m256& firstA,
                         __m256& secondA, __m256& firstB, __m256& secondB) noexcept
{
    const auto pair = [] (std::uintptr_t tables, std::uint64_t i)
    { return _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (tables + i * sizeof (float)))); };
    const auto& at = offsets.at;
    // Four lanes of both tables, blended as they come in, so that few
    // registers hold loaded pairs at once.
    const auto four = [&] (int l0, int l1, int l4, int l5, __m256& a, __m256& b)
    {
        const __m256 a01 = _mm256_blend_ps (pair (tablesA, at[l0]), pair (tablesA, at[l1]), 0x0c);
        const __m256 b01 = _mm256_blend_ps (pair (tablesB, at[l0]), pair (tablesB, at[l1]), 0x0c);
        const __m256 a45 = _mm256_blend_ps (pair (tablesA, at[l4]), pair (tablesA, at[l5]), 0xc0);
        const __m256 b45 = _mm256_blend_ps (pair (tablesB, at[l4]), pair (tablesB, at[l5]), 0xc0);
        a = _mm256_blend_ps (a01, a45, 0xf0);
        b = _mm256_blend_ps (b01, b45, 0xf0);
    };
    __m256 lowA, lowB, highA, highB;
    four (0, 1, 4, 5, lowA, lowB);
    four (2, 3, 6, 7, highA, highB);
    firstA = _mm256_shuffle_ps (lowA, highA, _MM_SHUFFLE (2, 0, 2, 0));
    secondA = _mm256_shuffle_ps (lowA, highA, _MM_SHUFFLE (3, 1, 3, 1));
    firstB = _mm256_shuffle_ps (lowB, highB, _MM_SHUFFLE (2, 0, 2, 0));
    secondB = _mm256_shuffle_ps (lowB, highB, _MM_SHUFFLE (3, 1, 3, 1));
}

// The per-sample values of half h (lanes 4h..4h+3) of the register of
// samples from t0 on, as each lane's sample reads them (lane l holds copy
// l % W of sample l / W), without lane moves.
template <int W>
inline __m256d halfOf (const double* perSample, int t0, int h) noexcept
{
    if constexpr (W == 8)
        return _mm256_broadcast_sd (perSample + t0);
    else if constexpr (W == 4)
        return _mm256_broadcast_sd (perSample + t0 + h);
    else if constexpr (W == 2)
        return _mm256_blend_pd (_mm256_broadcast_sd (perSample + t0 + 2 * h), _mm256_broadcast_sd (perSample + t0 + 2 * h + 1), 0xc);
    else
        return _mm256_loadu_pd (perSample + t0 + 4 * h);
}

// What happens to a register's phases (in [0, 1)) before the read: nothing
// for the plain ramp; for a warp ramp, each lane bent by its own sample's warp
// with the operations of the warp kernel's lanes in their order, and wrapped
// into [0, 1) again. Both shapes bend [0, 1) into [0, 1] (rounding is
// monotonic, so no lane passes an end), where that wrap is 1 less 1 at 1
// alone: the subtraction, chosen by its sign.
struct Unbent
{
    static constexpr bool bends = false;
    static constexpr bool reachesOne = false; // whether a bent phase may be exactly 1
    template <int W>
    __m256d apply (__m256d p, int, int) const noexcept
    {
        return p;
    }
};

// Each lane's phase bent by its own sample's one value of the warp: a knee
// for two slopes, a gain for a fold. The shape is a template argument, so
// each ramp calls it directly, inlined.
template <__m256d (*shape) (__m256d, __m256d) noexcept>
struct Bent
{
    static constexpr bool bends = true;
    static constexpr bool reachesOne = false;
    const double* values;
    template <int W>
    __m256d apply (__m256d p, int t0, int h) const noexcept
    {
        return wrapOne (shape (p, halfOf<W> (values, t0, h)));
    }
};
using TwoSlopes = Bent<twoSlopesPd>;
using Fold = Bent<foldPd>;

// One or two copies under phase modulation: each lane's phase plus its own
// sample's offset, wrapped (renderLane's sum and wrap: its floor taken off,
// which leaves a phase in [0, 1) as it is, but for a -0 that becomes +0 and
// reads alike). offsets holds the entries' offsets in the ramp's order, as
// floats. A tiny negative sum wraps to exactly 1, read at index 2047,
// fraction 1 (the guard sample), as the scalar read clamps it.
struct Offsets
{
    static constexpr bool bends = true;
    static constexpr bool reachesOne = true;
    const float* offsets;
    template <int W>
    __m256d apply (__m256d p, int t0, int h) const noexcept
    {
        const __m256d q = _mm256_add_pd (p, _mm256_cvtps_pd (_mm_loadu_ps (offsets + t0 * W + 4 * h)));
        return _mm256_sub_pd (q, _mm256_floor_pd (q));
    }
};

// Offsets, then a warp ramp's bend: the lanes of the warp kernel under phase
// modulation. The offset's wrap leaves a phase in [0, 1] (1 only for a tiny
// negative sum), which both bends and the straight shape take into [0, 1],
// wrapped into [0, 1) as the warp kernel wraps a bent phase.
template <__m256d (*shape) (__m256d, __m256d) noexcept>
struct OffsetsBent
{
    static constexpr bool bends = true;
    static constexpr bool reachesOne = false;
    const float* offsets;
    const double* values;
    template <int W>
    __m256d apply (__m256d p, int t0, int h) const noexcept
    {
        const __m256d q = Offsets { offsets }.template apply<W> (p, t0, h);
        return wrapOne (shape (q, halfOf<W> (values, t0, h)));
    }
};
inline __m256d straightPd (__m256d p, __m256d) noexcept { return p; }

// The carried phases of four or eight copies stepped in registers, one
// register of reads at a time, with stepPhases' arithmetic: the sum, less
// 2,048 once it reaches 2,048. Four copies fill a register with two samples,
// and their two sums are plain while the later one stays below 2,048 (the
// increment is never negative, so no earlier sum wrapped), taken again with
// the wrap otherwise, as the run kernel steps them. The end state is the
// phase after the ramp's last sample, as stepPhases leaves it.
template <int W>
struct Steps
{
    static constexpr int H = W >= 4 ? W / 4 : 1;
    __m256d x[H], d[H];
    __m256d second {}; // four copies: the second sample of the last register

    void start (const CopyLanes& lanes, int n) noexcept
    {
        const __m256d size = _mm256_set1_pd (2048.0);
        for (int h = 0; h < H; ++h)
        {
            const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n - 4 * h), _mm_setr_epi32 (0, 1, 2, 3));
            const __m256d keep = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
            x[h] = _mm256_and_pd (keep, _mm256_mul_pd (_mm256_load_pd (lanes.phase + 4 * h), size));
            d[h] = _mm256_and_pd (keep, _mm256_mul_pd (_mm256_load_pd (lanes.increment + 4 * h), size));
        }
    }

    // The phases of the next register's lanes (0-3, 4-7) into out.
    void next (__m256d (&out)[2]) noexcept
    {
        const __m256d size = _mm256_set1_pd (2048.0);
        const auto wrapped = [&size] (__m256d sum)
        {
            const __m256d less = _mm256_sub_pd (sum, size);
            return _mm256_blendv_pd (less, sum, less); // negative: still below 2,048
        };
        if constexpr (W == 8)
        {
            out[0] = x[0];
            out[1] = x[1];
            __m256d sum[2] = { _mm256_add_pd (x[0], d[0]), _mm256_add_pd (x[1], d[1]) };
            if (_mm256_movemask_pd (_mm256_or_pd (_mm256_cmp_pd (sum[0], size, _CMP_GE_OQ), _mm256_cmp_pd (sum[1], size, _CMP_GE_OQ))) != 0)
                for (int h = 0; h < 2; ++h)
                    sum[h] = wrapped (sum[h]);
            x[0] = sum[0];
            x[1] = sum[1];
        }
        else
        {
            out[0] = x[0];
            second = _mm256_add_pd (x[0], d[0]);
            __m256d third = _mm256_add_pd (second, d[0]);
            if (_mm256_movemask_pd (_mm256_cmp_pd (third, size, _CMP_GE_OQ)) != 0)
            {
                second = wrapped (second);
                third = wrapped (_mm256_add_pd (second, d[0]));
            }
            out[1] = second;
            x[0] = third;
        }
    }

    // The phases after count samples back into copies 0..n-1.
    void finish (CopyLanes& lanes, int n, int count) noexcept
    {
        alignas (32) double carried[W];
        for (int h = 0; h < H; ++h)
            _mm256_store_pd (carried + 4 * h, x[h]);
        if constexpr (W == 4)
            if ((count & 1) != 0) // the last register's second sample lies past the ramp
                _mm256_store_pd (carried, second);
        for (int c = 0; c < n; ++c)
            lanes.phase[c] = carried[c] * (1.0 / 2048.0);
    }
};

// Lane l of a register holds copy l % W of sample l / W of its eight entries;
// the register's lower half (four doubles of phase) holds lanes 0-3. A
// bending ramp takes each carried phase back to [0, 1) (exact: a power of
// two), bends it there and carries the bent phase into the read.
template <int W, class Bend = Unbent>
void rampOf (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out, const Bend& bend = {}) noexcept
{
    // Four or eight copies step in registers as the reads go, a register's
    // phases after the last one's (see Steps); one or two, whose chains the
    // reads would wait on, through stepPhases first.
    alignas (32) double xs[W >= 4 ? 1 : maxEntries + 8];
    Steps<W> steps;
    if constexpr (W >= 4)
        steps.start (lanes, n);
    else
        stepPhases<W> (lanes, n, count, xs);

    // Each sample's frame offsets plus 2^52, as doubles (exact), and the
    // step from frame A to frame B.
    alignas (32) double baseA[maxRampSamples + 8], baseB[maxRampSamples + 8];
    alignas (32) std::int32_t toB[maxRampSamples + 8];
    const __m256d bias = _mm256_set1_pd (0x1p52);
    for (int t = 0; t < count + 8; t += 4)
    {
        const __m128i offsetA = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames.offsetA + t));
        const __m128i offsetB = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames.offsetB + t));
        _mm256_store_pd (baseA + t, _mm256_add_pd (_mm256_cvtepi32_pd (offsetA), bias));
        _mm256_store_pd (baseB + t, _mm256_add_pd (_mm256_cvtepi32_pd (offsetB), bias));
        _mm_store_si128 (reinterpret_cast<__m128i*> (toB + t), _mm_sub_epi32 (offsetB, offsetA));
    }
    // Whether the samples of the register from t0 on all step alike from A to B.
    const auto oneStep = [&toB] (int t0)
    {
        if constexpr (W == 8)
            return true;
        else if constexpr (W == 4)
            return toB[t0] == toB[t0 + 1];
        else if constexpr (W == 2)
            return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (toB + t0)), _mm_set1_epi32 (toB[t0]))) == 0xffff;
        else
            return _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (toB + t0)), _mm256_set1_epi32 (toB[t0]))) == -1;
    };
    // The copies' mip levels, lanes 0-3 and 4-7.
    const auto levelOf = [&lanes] (int l0, int l1, int l2, int l3)
    {
        return _mm256_setr_pd (lanes.levelOffset[l0], lanes.levelOffset[l1], lanes.levelOffset[l2], lanes.levelOffset[l3]);
    };
    const __m256d level[2] = { levelOf (0 % W, 1 % W, 2 % W, 3 % W), levelOf (4 % W, 5 % W, 6 % W, 7 % W) };
    // Copies at or beyond n give 0.
    const __m256 keep = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (
        _mm256_set1_epi32 (n), _mm256_setr_epi32 (0 % W, 1 % W, 2 % W, 3 % W, 4 % W, 5 % W, 6 % W, 7 % W)));
    const std::uintptr_t tables = offsetBase (frames.tables);
    constexpr int samplesPerRegister = 8 / W;

    const auto blendOf = [&frames] (int t0)
    {
        const float* b = frames.blend + t0;
        if constexpr (W == 8)
            return _mm256_broadcast_ss (b);
        else if constexpr (W == 4)
            return _mm256_blend_ps (_mm256_broadcast_ss (b), _mm256_broadcast_ss (b + 1), 0xf0);
        else if constexpr (W == 2)
            return _mm256_blend_ps (_mm256_blend_ps (_mm256_broadcast_ss (b), _mm256_broadcast_ss (b + 1), 0x0c),
                                    _mm256_blend_ps (_mm256_broadcast_ss (b + 2), _mm256_broadcast_ss (b + 3), 0xc0), 0xf0);
        else
            return _mm256_loadu_ps (b);
    };

    for (int e = 0; e < count * W; e += 8)
    {
        const int t0 = e / W;
        __m256d x[2];
        if constexpr (W >= 4)
            steps.next (x);
        else
        {
            x[0] = _mm256_load_pd (xs + e);
            x[1] = _mm256_load_pd (xs + e + 4);
        }
        if constexpr (Bend::bends)
            for (int h = 0; h < 2; ++h)
            {
                const __m256d p = bend.template apply<W> (_mm256_mul_pd (x[h], _mm256_set1_pd (1.0 / 2048.0)), t0, h);
                x[h] = _mm256_mul_pd (p, _mm256_set1_pd (2048.0));
            }
        // Index and fraction: i = trunc x, f = x - i (x is below 2,048, a bent
        // phase too).
        constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        __m256d i[2] = { _mm256_round_pd (x[0], toZero), _mm256_round_pd (x[1], toZero) };
        if constexpr (Bend::reachesOne)
            for (int h = 0; h < 2; ++h)
                i[h] = _mm256_min_pd (i[h], _mm256_set1_pd (2047.0));
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x[1], i[1])), _mm256_cvtpd_ps (_mm256_sub_pd (x[0], i[0])));

        __m256d index[2];
        for (int h = 0; h < 2; ++h)
            index[h] = _mm256_add_pd (i[h], level[h]);
        EightOffsets at;
        at.store (_mm256_add_pd (index[0], halfOf<W> (baseA, t0, 0)), _mm256_add_pd (index[1], halfOf<W> (baseA, t0, 1)));
        // Where every lane's B is its A, the reads of B would give A's bits;
        // where every lane steps alike to B, B's reads are A's moved by the
        // step; otherwise each lane has its own.
        __m256 a0, a1, a, b;
        const bool alike = oneStep (t0);
        if (alike && toB[t0] != 0)
        {
            __m256 b0, b1;
            pairsOfBoth (tables, tables + static_cast<std::uintptr_t> (static_cast<std::intptr_t> (toB[t0]) * static_cast<std::intptr_t> (sizeof (float))),
                         at, a0, a1, b0, b1);
            a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
            b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
        }
        else
        {
            pairsOf (tables, at, a0, a1);
            a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
            b = a;
        }
        if (! alike)
        {
            EightOffsets atB;
            atB.store (_mm256_add_pd (index[0], halfOf<W> (baseB, t0, 0)), _mm256_add_pd (index[1], halfOf<W> (baseB, t0, 1)));
            __m256 b0, b1;
            pairsOf (tables, atB, b0, b1);
            b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
        }
        const __m256 samples = _mm256_and_ps (keep, _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), blendOf (t0))));

        // Rows: the copies' samples, then zeros.
        float* const rows = out + t0 * maxLanes;
        const int valid = count - t0 < samplesPerRegister ? count - t0 : samplesPerRegister;
        if constexpr (W == 8)
        {
            _mm256_storeu_ps (rows, samples);
        }
        else if constexpr (W == 4)
        {
            _mm256_storeu_ps (rows, _mm256_zextps128_ps256 (_mm256_castps256_ps128 (samples)));
            if (valid == 2)
                _mm256_storeu_ps (rows + maxLanes, _mm256_zextps128_ps256 (_mm256_extractf128_ps (samples, 1)));
        }
        else if (valid == samplesPerRegister) // a whole register's rows from the register
        {
            if constexpr (W == 1)
                storeRowsOfOne (samples, rows);
            else
                storeRowsOfPairs (samples, rows);
        }
        else
        {
            alignas (32) float row[8];
            _mm256_store_ps (row, samples);
            for (int s = 0; s < valid; ++s)
            {
                const __m128 copies = W == 1 ? _mm_load_ss (row + s)
                                             : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row + 2 * s)));
                _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (copies));
            }
        }
    }

    if constexpr (W >= 4)
        steps.finish (lanes, n, count);
    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}

} // namespace

void renderRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        renderRampLanes (lanes, n > 0 ? n : 0, frames, count, out);
        return;
    }
    if (n == 1)
        rampOf<1> (lanes, n, frames, count, out);
    else if (n == 2)
        rampOf<2> (lanes, n, frames, count, out);
    else if (n <= 4)
        rampOf<4> (lanes, n, frames, count, out);
    else
        rampOf<8> (lanes, n, frames, count, out);
}
namespace
{
template <class Bend>
void rampOfCopies (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out, const Bend& bend) noexcept
{
    if (n == 1)
        rampOf<1> (lanes, n, frames, count, out, bend);
    else if (n == 2)
        rampOf<2> (lanes, n, frames, count, out, bend);
    else if (n <= 4)
        rampOf<4> (lanes, n, frames, count, out, bend);
    else
        rampOf<8> (lanes, n, frames, count, out, bend);
}
} // namespace

namespace
{
// The offsets of one or two copies side by side, as the ramp's entries lie,
// into offsets (fewOffsets floats, aligned); false for a non-finite or huge
// one (never in practice), which leaves the ramp to the single-sample kernel,
// which takes such a lane by itself. Eight entries a gather (copy 0 of eight
// samples, or copies 0 and 1 of four), those past the ramp left at 0.
constexpr int fewOffsets = maxRampSamples * 2 + 8;
bool gatherFewOffsets (int n, const float* phaseOffsets, int count, float* offsets) noexcept
{
    const __m256i rows = n == 1 ? _mm256_setr_epi32 (0, 8, 16, 24, 32, 40, 48, 56) : _mm256_setr_epi32 (0, 1, 8, 9, 16, 17, 24, 25);
    const int entries = count * n;
    const __m256 limit = _mm256_set1_ps (0x1p30f);
    const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 tame = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
    for (int e = 0; e < entries; e += 8)
    {
        const __m256 inside = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (entries - e), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
        const __m256 o = _mm256_mask_i32gather_ps (_mm256_setzero_ps(), phaseOffsets + (e / n) * maxLanes, rows, inside, 4);
        tame = _mm256_and_ps (tame, _mm256_cmp_ps (_mm256_and_ps (o, absMask), limit, _CMP_LT_OQ)); // false for a NaN
        _mm256_store_ps (offsets + e, o);
    }
    if (_mm256_movemask_ps (tame) != 0xff)
        return false;
    const int padded = (entries + 7) & ~7;
    for (int e = padded; e < padded + 8; ++e)
        offsets[e] = 0.0f;
    return true;
}
} // namespace

bool renderModulatedFewAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                             float* out) noexcept
{
    if (count <= 0 || n <= 0 || n > 2 || count > maxRampSamples || ! staysInRange (lanes, n))
        return false;
    alignas (32) float offsets[fewOffsets];
    if (! gatherFewOffsets (n, phaseOffsets, count, offsets))
        return false;
    if (n == 1)
        rampOf<1> (lanes, n, frames, count, out, Offsets { offsets });
    else
        rampOf<2> (lanes, n, frames, count, out, Offsets { offsets });
    return true;
}

bool renderModulatedWarpFewAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                                 const float* phaseOffsets, int count, float* out) noexcept
{
    if (count <= 0 || n <= 0 || n > 2 || count > maxRampSamples || ! staysInRange (lanes, n)
        || ! (warps.shape == PhaseWarp::straight || warps.shape == PhaseWarp::twoSlopes || warps.shape == PhaseWarp::fold))
        return false;
    alignas (32) float offsets[fewOffsets];
    if (! gatherFewOffsets (n, phaseOffsets, count, offsets))
        return false;
    const auto ramp = [&] (const auto& bend)
    {
        if (n == 1)
            rampOf<1> (lanes, n, frames, count, out, bend);
        else
            rampOf<2> (lanes, n, frames, count, out, bend);
    };
    if (warps.shape == PhaseWarp::twoSlopes)
        ramp (OffsetsBent<twoSlopesPd> { offsets, warps.value });
    else if (warps.shape == PhaseWarp::fold)
        ramp (OffsetsBent<foldPd> { offsets, warps.value });
    else
        ramp (OffsetsBent<straightPd> { offsets, warps.value });
    return true;
}

void renderWarpRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                         float* out) noexcept
{
    if (count <= 0)
        return;
    // Outside [0, 1) (or with a power, which no ramp carries) the warp kernel
    // sample by sample: its wrap of a phase that leaves the cycle is not the
    // carried step's.
    if (n <= 0 || ! staysInRange (lanes, n) || ! (warps.shape == PhaseWarp::straight || warps.shape == PhaseWarp::twoSlopes
                                                  || warps.shape == PhaseWarp::fold))
    {
        for (int t = 0; t < count; ++t)
            renderWarpAvx2 (lanes, n, pairAt (frames, t), nullptr, warpAt (warps, t), out + t * maxLanes);
        return;
    }
    // Straight: phases in [0, 1) are left as they are, the plain ramp.
    if (warps.shape == PhaseWarp::twoSlopes)
        rampOfCopies (lanes, n, frames, count, out, TwoSlopes { warps.value });
    else if (warps.shape == PhaseWarp::fold)
        rampOfCopies (lanes, n, frames, count, out, Fold { warps.value });
    else
        rampOfCopies (lanes, n, frames, count, out, Unbent {});
}
} // namespace kvane::unisonlanes
#endif
