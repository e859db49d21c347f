// The AVX2 run kernel of the unison copies: count samples at one frame pair,
// the phases carried times the table size in registers for the whole run.
// Three to eight copies fill the lanes side by side (two samples of three or
// four, one of five to eight); one or two copies run across consecutive
// samples instead.
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2; no FMA, and no inline function of external linkage
// shared with other files (its own helpers are in an unnamed namespace), as in
// the single-sample kernel's file.

#include "engine/sources/UnisonLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesAvx2Ops.h"
 #include "engine/sources/UnisonRowsAvx2.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// Runs carry each phase times 2,048 (see RunKernel). One step is the sum and,
// once it reaches 2,048, the sum less 2,048: both exact, as the scalar step and
// wrap are. The difference's sign chooses, which keeps the loop-carried chain
// short.
inline __m256d stepPd (__m256d x, __m256d d, __m256d size) noexcept
{
    const __m256d next = _mm256_add_pd (x, d);
    const __m256d less = _mm256_sub_pd (next, size);
    return _mm256_blendv_pd (less, next, less); // negative: still below 2,048
}

// Phases back from the carried form (exact: a power of two) for copies 0..n-1,
// and each copy's last output from the run's last row.
inline void endRun (CopyLanes& lanes, int n, const double* carried, const float* lastRow) noexcept
{
    for (int c = 0; c < n; ++c)
    {
        lanes.phase[c] = carried[c] * (1.0 / 2048.0);
        lanes.lastOutput[c] = lastRow[c];
    }
}

// Offsets and fractions of eight lanes from carried phases in [0, 2048): the
// offsets as EightOffsets describes, the fractions x less its truncation,
// rounded to float, exactly as the scalar read computes them.
inline EightOffsets offsetsAndFraction (__m256d x0, __m256d x1, __m256d base0, __m256d base1, __m256& f) noexcept
{
    constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d r0 = _mm256_round_pd (x0, toZero);
    const __m256d r1 = _mm256_round_pd (x1, toZero);
    f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, r1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, r0)));
    return EightOffsets (_mm256_add_pd (r0, base0), _mm256_add_pd (r1, base1));
}

// Three or four copies: phases in one register of four doubles for the whole
// run; two consecutive samples fill the eight float lanes (the second
// sample's phases are the first's after one step, the same sequential sum).
// Lanes at or beyond n stand at phase 0 with no step (so they read inside the
// table) and give 0.
//
// The steps of a pair are plain sums, and only when the second sum reaches
// 2,048 are both taken again with the wrap: the increment is never negative,
// so the sums never fall, and while the later one stays below 2,048 no step
// wrapped and the plain sums are the steps themselves. The carried chain is
// then one addition per sample; the rare pair with a wrap costs a branch.
//
// With all four copies playing (full) no lane needs clearing.
template <bool twoFrames, bool full>
void runFour (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d size = _mm256_set1_pd (2048.0);
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (0, 1, 2, 3));
    const __m256 keep = _mm256_castsi256_ps (_mm256_set_m128i (keepInt, keepInt));
    const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
    __m256d x = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.phase), size));
    const __m256d d = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.increment), size));
    const __m256d base = baseOf (lanes.levelOffset, frames.offsetA);

    for (int t = 0; t < count; t += 2)
    {
        __m256d second = _mm256_add_pd (x, d);
        __m256d third = _mm256_add_pd (second, d);
        if (_mm256_movemask_pd (_mm256_cmp_pd (third, size, _CMP_GE_OQ)) != 0)
        {
            second = stepPd (x, d, size);
            third = stepPd (second, d, size);
        }
        __m256 f;
        const EightOffsets at = offsetsAndFraction (x, second, base, base, f);
        __m256 samples = readEightAt<twoFrames> (tables, at, toB, f, blend);
        if constexpr (! full)
            samples = _mm256_and_ps (keep, samples);
        // Rows as halves: the zeros and the upper half's store take no
        // vector port, where widening a half to a row would.
        float* row = out + t * maxLanes;
        _mm_storeu_ps (row, _mm256_castps256_ps128 (samples));
        _mm_storeu_ps (row + 4, _mm_setzero_ps());
        if (t + 1 == count)
        {
            x = second; // a run of odd length ends after its first sample
            break;
        }
        _mm_storeu_ps (row + maxLanes, _mm256_extractf128_ps (samples, 1));
        _mm_storeu_ps (row + maxLanes + 4, _mm_setzero_ps());
        x = third;
    }

    // All four copies playing: the state goes back in whole registers, which
    // the next run's register loads then take straight from the stores.
    const float* lastRow = out + (count - 1) * maxLanes;
    if (full)
    {
        _mm256_store_pd (lanes.phase, _mm256_mul_pd (x, _mm256_set1_pd (1.0 / 2048.0)));
        _mm_store_ps (lanes.lastOutput, _mm_loadu_ps (lastRow));
        return;
    }
    alignas (32) double carried[4];
    _mm256_store_pd (carried, x);
    endRun (lanes, n, carried, lastRow);
}

// Five to eight copies: phases in two registers of four doubles for the
// whole run, samples and reads in registers of eight floats. The steps are
// plain sums, taken again with the wrap only when one reaches 2,048 (see
// runFour).
template <bool twoFrames, bool full>
void runEight (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d size = _mm256_set1_pd (2048.0);
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    const __m256i keepInt = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 keep = _mm256_castsi256_ps (keepInt);
    __m256d x[2], d[2];
    for (int h = 0; h < 2; ++h)
    {
        const __m128i keepHalf = h == 0 ? _mm256_castsi256_si128 (keepInt) : _mm256_extracti128_si256 (keepInt, 1);
        const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepHalf));
        x[h] = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.phase + 4 * h), size));
        d[h] = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.increment + 4 * h), size));
    }
    const __m256d base0 = baseOf (lanes.levelOffset, frames.offsetA);
    const __m256d base1 = baseOf (lanes.levelOffset + 4, frames.offsetA);

    const auto sample = [&] (__m256d low, __m256d high, float* row)
    {
        __m256 f;
        const EightOffsets at = offsetsAndFraction (low, high, base0, base1, f);
        __m256 samples = readEightAt<twoFrames> (tables, at, toB, f, blend);
        if constexpr (! full)
            samples = _mm256_and_ps (keep, samples);
        _mm256_storeu_ps (row, samples);
    };
    // Two samples a step, with the wrap checked on the later sums alone, as
    // in runFour: sums never fall, so below 2,048 there no step wrapped.
    for (int t = 0; t < count; t += 2)
    {
        __m256d second0 = _mm256_add_pd (x[0], d[0]);
        __m256d second1 = _mm256_add_pd (x[1], d[1]);
        __m256d third0 = _mm256_add_pd (second0, d[0]);
        __m256d third1 = _mm256_add_pd (second1, d[1]);
        if (_mm256_movemask_pd (_mm256_or_pd (_mm256_cmp_pd (third0, size, _CMP_GE_OQ), _mm256_cmp_pd (third1, size, _CMP_GE_OQ))) != 0)
        {
            second0 = stepPd (x[0], d[0], size);
            second1 = stepPd (x[1], d[1], size);
            third0 = stepPd (second0, d[0], size);
            third1 = stepPd (second1, d[1], size);
        }
        sample (x[0], x[1], out + t * maxLanes);
        if (t + 1 == count)
        {
            x[0] = second0; // a run of odd length ends after its first sample
            x[1] = second1;
            break;
        }
        sample (second0, second1, out + (t + 1) * maxLanes);
        x[0] = third0;
        x[1] = third1;
    }

    const float* lastRow = out + (count - 1) * maxLanes;
    if (full) // whole registers, as in runFour
    {
        _mm256_store_pd (lanes.phase, _mm256_mul_pd (x[0], _mm256_set1_pd (1.0 / 2048.0)));
        _mm256_store_pd (lanes.phase + 4, _mm256_mul_pd (x[1], _mm256_set1_pd (1.0 / 2048.0)));
        _mm256_store_ps (lanes.lastOutput, _mm256_loadu_ps (lastRow));
        return;
    }
    alignas (32) double carried[8];
    _mm256_store_pd (carried, x[0]);
    _mm256_store_pd (carried + 4, x[1]);
    endRun (lanes, n, carried, lastRow);
}

// Five or six copies: four samples in three registers, where runEight would
// leave two lanes of every sample idle. Copies 0-3 of two samples fill a
// register as in runFour (samples t and t + 1, then t + 2 and t + 3); copies
// 4 and 5 of all four fill the third (lanes 0-1 sample t, 2-3 t + 1, 4-5
// t + 2, 6-7 t + 3). Each lane is runEight's lane of that copy and sample, the
// same operations on the same values. The steps are plain sums, taken again
// with the wrap only when the fifth phase reaches 2,048 (see runFour). Copy 5
// of five copies stands at phase 0 with no step and gives 0. A run's last
// samples short of four go to runEight.
template <bool twoFrames>
void runSix (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const int whole = count & ~3;
    if (whole > 0)
    {
        const std::uintptr_t tables = offsetBase (frames.tables);
        const __m256d size = _mm256_set1_pd (2048.0);
        const __m256 blend = _mm256_set1_ps (frames.blend);
        const std::int32_t toB = frames.offsetB - frames.offsetA;
        const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n - 4), _mm_setr_epi32 (0, 1, 2, 3)); // copies 4-7
        const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
        const __m256 keepHigh = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (n - 4), _mm256_setr_epi32 (0, 1, 0, 1, 0, 1, 0, 1)));
        __m256d x = _mm256_mul_pd (_mm256_load_pd (lanes.phase), size);
        const __m256d d = _mm256_mul_pd (_mm256_load_pd (lanes.increment), size);
        __m256d y = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.phase + 4), size));
        const __m256d e = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.increment + 4), size));
        const __m256d base = baseOf (lanes.levelOffset, frames.offsetA);
        // Copies 4 and 5 twice over, as baseOf builds a base.
        const __m128i levels45 = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lanes.levelOffset + 4));
        const __m128i twice = _mm_add_epi32 (_mm_unpacklo_epi64 (levels45, levels45), _mm_set1_epi32 (frames.offsetA));
        const __m256d baseHigh = _mm256_add_pd (_mm256_cvtepi32_pd (twice), _mm256_set1_pd (0x1p52));

        for (int t = 0; t < whole; t += 4)
        {
            __m256d x1 = _mm256_add_pd (x, d), x2 = _mm256_add_pd (x1, d), x3 = _mm256_add_pd (x2, d), x4 = _mm256_add_pd (x3, d);
            __m256d y1 = _mm256_add_pd (y, e), y2 = _mm256_add_pd (y1, e), y3 = _mm256_add_pd (y2, e), y4 = _mm256_add_pd (y3, e);
            if (_mm256_movemask_pd (_mm256_or_pd (_mm256_cmp_pd (x4, size, _CMP_GE_OQ), _mm256_cmp_pd (y4, size, _CMP_GE_OQ))) != 0)
            {
                x1 = stepPd (x, d, size);
                x2 = stepPd (x1, d, size);
                x3 = stepPd (x2, d, size);
                x4 = stepPd (x3, d, size);
                y1 = stepPd (y, e, size);
                y2 = stepPd (y1, e, size);
                y3 = stepPd (y2, e, size);
                y4 = stepPd (y3, e, size);
            }
            const auto read = [&] (__m256d lowLanes, __m256d highLanes, __m256d lowBase, __m256d highBase)
            {
                __m256 f;
                const EightOffsets at = offsetsAndFraction (lowLanes, highLanes, lowBase, highBase, f);
                return readEightAt<twoFrames> (tables, at, toB, f, blend);
            };
            const __m256 first = read (x, x1, base, base);
            const __m256 second = read (x2, x3, base, base);
            const __m256 rest = _mm256_and_ps (keepHigh, read (_mm256_permute2f128_pd (y, y1, 0x20), _mm256_permute2f128_pd (y2, y3, 0x20),
                                                                baseHigh, baseHigh));

            storeSixCopyRows (out + t * maxLanes, first, second, rest);
            x = x4;
            y = y4;
        }
        alignas (32) double carried[8];
        _mm256_store_pd (carried, x);
        _mm256_store_pd (carried + 4, y);
        for (int c = 0; c < n; ++c)
            lanes.phase[c] = carried[c] * (1.0 / 2048.0);
    }
    if (whole < count)
    {
        runEight<twoFrames, false> (lanes, n, frames, count - whole, out + whole * maxLanes);
        return;
    }
    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}

// One copy's scalar step on the carried phase: the sequential double sum, less
// 2,048 once it reaches 2,048 (the wrap is rare, so a branch costs least).
inline double stepOne (double x, double d) noexcept
{
    const double next = x + d;
    return next >= 2048.0 ? next - 2048.0 : next;
}

// Eight consecutive phases of each copy as two registers, built in registers
// (a vector load of phases just stored one by one would wait for the stores).
// x moves on by valid (1..8) samples. The steps are plain sums, taken again
// with the wrap only when the ninth phase reaches 2,048: the sums never fall
// (see runFour), so below that no step wrapped, and the carried chain is one
// addition per sample with one rarely taken branch per eight.
template <int N>
inline void eightPhases (double (&x)[N], const double (&d)[N], int valid, __m256d (&low)[N], __m256d (&high)[N]) noexcept
{
    for (int c = 0; c < N; ++c)
    {
        const double s = d[c];
        double p[9];
        p[0] = x[c];
        for (int k = 1; k < 9; ++k)
            p[k] = p[k - 1] + s;
        if (p[8] >= 2048.0)
            for (int k = 1; k < 9; ++k)
                p[k] = stepOne (p[k - 1], s);
        low[c] = _mm256_setr_pd (p[0], p[1], p[2], p[3]);
        high[c] = _mm256_setr_pd (p[4], p[5], p[6], p[7]);
        x[c] = p[valid];
    }
}

// One copy's phases eight samples at a time, with the sequential sum's exact
// result but without its chain of eight dependent additions. Within one
// binade of the carried phase every sum adds the same amount (the increment
// rounded to that binade's spacing), so the eight phases are guessed at once
// as x + k * step, and the guess is then checked against the recurrence
// itself: each guessed phase plus the increment must give the next guess, and
// the last must stay below 2,048 (no wrap). A guess that passes is, step by
// step, exactly the sequential sum. One that fails (a binade or a wrap crossed
// within the eight, or a sum that ties) takes the eight steps one by one and
// measures the step again from where they end.
struct EightSteps
{
    double x = 0.0, d = 0.0;
    __m256d first, firstNext, second, secondNext; // k * step for k = 0-3, 1-4, 4-7, 5-8
    double step = 0.0;

    EightSteps() noexcept = default;
    EightSteps (double phase, double increment) noexcept : x (phase), d (increment) { measure(); }

    void measure() noexcept
    {
        step = (x + d) - x;
        const __m256d s = _mm256_set1_pd (step);
        first = _mm256_mul_pd (_mm256_setr_pd (0.0, 1.0, 2.0, 3.0), s);
        firstNext = _mm256_mul_pd (_mm256_setr_pd (1.0, 2.0, 3.0, 4.0), s);
        second = _mm256_mul_pd (_mm256_setr_pd (4.0, 5.0, 6.0, 7.0), s);
        secondNext = _mm256_mul_pd (_mm256_setr_pd (5.0, 6.0, 7.0, 8.0), s);
    }

    // The phases of the next eight samples into low and high; x moves on by
    // valid (1..8) samples.
    void next (int valid, __m256d& low, __m256d& high) noexcept
    {
        const __m256d start = _mm256_set1_pd (x);
        low = _mm256_add_pd (start, first);
        high = _mm256_add_pd (start, second);
        const __m256d lowNext = _mm256_add_pd (start, firstNext);
        const __m256d highNext = _mm256_add_pd (start, secondNext);
        const __m256d increment = _mm256_set1_pd (d);
        const __m256d holds = _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (low, increment), lowNext, _CMP_EQ_OQ),
                                             _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (high, increment), highNext, _CMP_EQ_OQ),
                                                            _mm256_cmp_pd (highNext, _mm256_set1_pd (2048.0), _CMP_LT_OQ)));
        if (_mm256_movemask_pd (holds) == 15)
        {
            x = x + static_cast<double> (valid) * step; // lane valid of the guess, by the same two operations
            return;
        }

        double p[9];
        p[0] = x;
        for (int k = 1; k < 9; ++k)
            p[k] = stepOne (p[k - 1], d);
        low = _mm256_setr_pd (p[0], p[1], p[2], p[3]);
        high = _mm256_setr_pd (p[4], p[5], p[6], p[7]);
        x = p[valid];
        measure();
    }
};

// One or two copies fill too few lanes; the lanes run across consecutive
// samples instead: eight phases of a copy, the sequential double sum's
// (two copies as two independent chains), then the reads of those eight
// samples at once.
template <int N, bool twoFrames>
void runAcrossTime (CopyLanes& lanes, const FramePair& frames, int count, float* out) noexcept
{
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    // One copy's chain of sums bounds its run, so it takes the guessed
    // phases; two chains run side by side already, and there the guess's
    // misses at each binade would cost more than the chain.
    EightSteps one;
    double x[N], d[N];
    std::uintptr_t tableA[N];
    for (int c = 0; c < N; ++c)
    {
        x[c] = lanes.phase[c] * 2048.0;
        d[c] = lanes.increment[c] * 2048.0;
        tableA[c] = offsetBase (frames.tables + lanes.levelOffset[c] + frames.offsetA);
    }
    if constexpr (N == 1)
        one = EightSteps (x[0], d[0]);
    const __m256d noBase = _mm256_set1_pd (0x1p52);

    for (int start = 0; start < count; start += 8)
    {
        const int valid = count - start < 8 ? count - start : 8;
        __m256d low[N], high[N];
        if constexpr (N == 1)
            one.next (valid, low[0], high[0]);
        else
            eightPhases<N> (x, d, valid, low, high);

        // The samples in row order: copy 0 (and copy 1) of each sample.
        alignas (32) float samples[N * 8];
        __m256 r[N];
        for (int c = 0; c < N; ++c)
        {
            __m256 f;
            const EightOffsets at = offsetsAndFraction (low[c], high[c], noBase, noBase, f);
            r[c] = readEightAt<twoFrames> (tableA[c], at, toB, f, blend);
        }
        if (valid < 8)
        {
            if constexpr (N == 1)
            {
                _mm256_store_ps (samples, r[0]);
            }
            else
            {
                // unpack works within 128-bit halves: samples 0 1 4 5 | 2 3 6 7.
                const __m256 lo = _mm256_unpacklo_ps (r[0], r[1]);
                const __m256 hi = _mm256_unpackhi_ps (r[0], r[1]);
                _mm256_store_ps (samples, _mm256_permute2f128_ps (lo, hi, 0x20));
                _mm256_store_ps (samples + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
            }
        }

        // Each row: the copies' samples, then zeros. A whole block takes its
        // rows from registers (one insert or move each, whose 128-bit form
        // clears the rest of the row); a shorter one loads them back (a scalar
        // or pair load clears the rest of the register).
        float* const rows = out + start * maxLanes;
        if (valid == 8)
        {
            if constexpr (N == 1)
                storeRowsOfOne (r[0], rows);
            else
                storeRowsOfTwo (r[0], r[1], rows);
        }
        else
            for (int s = 0; s < valid; ++s)
            {
                const __m128 copies = N == 1 ? _mm_load_ss (samples + s)
                                             : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + 2 * s)));
                _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (copies));
            }
    }
    if constexpr (N == 1)
        x[0] = one.x;
    endRun (lanes, N, x, out + (count - 1) * maxLanes);
}

// One oscillator's run into consecutive samples: runAcrossTime's one copy,
// its eight samples a register stored as they lie instead of as rows, and the
// last step's wrap found as the scalar step finds it, from the phase before it.
template <bool twoFrames>
bool oneRun (double& phase, double increment, const FramePair& frames, int count, float* out) noexcept
{
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    const std::uintptr_t tableA = offsetBase (frames.tables + frames.offsetA);
    const __m256d noBase = _mm256_set1_pd (0x1p52);
    EightSteps one (phase * 2048.0, increment * 2048.0);
    double beforeLast = one.x;
    for (int start = 0; start < count; start += 8)
    {
        const int valid = count - start < 8 ? count - start : 8;
        __m256d low, high;
        one.next (valid, low, high);
        __m256 f;
        const EightOffsets at = offsetsAndFraction (low, high, noBase, noBase, f);
        const __m256 r = readEightAt<twoFrames> (tableA, at, toB, f, blend);
        if (valid == 8)
        {
            _mm256_storeu_ps (out + start, r);
            if (start + 8 == count)
                beforeLast = _mm_cvtsd_f64 (_mm_unpackhi_pd (_mm256_extractf128_pd (high, 1), _mm256_extractf128_pd (high, 1)));
            continue;
        }
        // The run's last few samples: nothing is written past it.
        alignas (32) float samples[8];
        alignas (32) double phases[8];
        _mm256_store_ps (samples, r);
        _mm256_store_pd (phases, low);
        _mm256_store_pd (phases + 4, high);
        for (int s = 0; s < valid; ++s)
            out[start + s] = samples[s];
        beforeLast = phases[valid - 1];
    }
    phase = one.x * (1.0 / 2048.0);
    return beforeLast + one.d >= 2048.0;
}
} // namespace

bool renderOneRunAvx2 (double& phase, double increment, const FramePair& frames, int count, float* out, bool& wrapped) noexcept
{
    if (count <= 0 || ! (phase >= 0.0 && phase < 1.0 && increment >= 0.0 && increment < 1.0))
        return false;
    wrapped = frames.offsetB != frames.offsetA ? oneRun<true> (phase, increment, frames, count, out)
                                               : oneRun<false> (phase, increment, frames, count, out);
    return true;
}

void renderRunAvx2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        renderRunLanes (lanes, n > 0 ? n : 0, frames, count, out);
        return;
    }
    const bool twoFrames = frames.offsetB != frames.offsetA;
    if (n == 1)
        twoFrames ? runAcrossTime<1, true> (lanes, frames, count, out) : runAcrossTime<1, false> (lanes, frames, count, out);
    else if (n == 2)
        twoFrames ? runAcrossTime<2, true> (lanes, frames, count, out) : runAcrossTime<2, false> (lanes, frames, count, out);
    else if (n == 4)
        twoFrames ? runFour<true, true> (lanes, n, frames, count, out) : runFour<false, true> (lanes, n, frames, count, out);
    else if (n < 4)
        twoFrames ? runFour<true, false> (lanes, n, frames, count, out) : runFour<false, false> (lanes, n, frames, count, out);
    else if (n <= 6)
        twoFrames ? runSix<true> (lanes, n, frames, count, out) : runSix<false> (lanes, n, frames, count, out);
    else if (n == maxLanes)
        twoFrames ? runEight<true, true> (lanes, n, frames, count, out) : runEight<false, true> (lanes, n, frames, count, out);
    else
        twoFrames ? runEight<true, false> (lanes, n, frames, count, out) : runEight<false, false> (lanes, n, frames, count, out);
}
} // namespace kvane::unisonlanes
#endif
