#pragma once

// What the AVX2 and AVX-512 grain kernels share, included only by the files
// built for AVX2 or wider (NebulaGrainLanesAvx2.cpp, NebulaGrainLanesAvx512.cpp):
// loading a cloud's grains into lanes, the frames each lane reads, one
// sample's table reads, the windowed and panned contributions, the sums in
// grain order and the run's blocks of samples. Internal linkage, so no wide
// copy of these can stand in for a baseline one.
//
// The lanes hold all eight grains: frame offsets, sweeps, pans and mip levels
// eight to a register of floats; how the phases and lives are held (four or
// eight to a register of doubles) and how many samples a register takes is
// each kernel's own.

#include "engine/sources/NebulaGrainLanes.h"

#include <cstddef>
#include <immintrin.h>

namespace kvane::nebulalanes
{
namespace
{
using Grain = NebulaCloud::Grain;

// A grain record's fields that come in together lie side by side.
static_assert (offsetof (Grain, life) == offsetof (Grain, phase) + sizeof (double));
static_assert (offsetof (Grain, frameSweep) == offsetof (Grain, frameOffset) + sizeof (float)
               && offsetof (Grain, pan) == offsetof (Grain, frameOffset) + 2 * sizeof (float)
               && offsetof (Grain, mipLevel) == offsetof (Grain, frameOffset) + 3 * sizeof (float));
static_assert (sizeof (unsigned) == sizeof (float));

inline __m256 joinPs (__m128 low, __m128 high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
}

// Phases and increments in [0, 1) (a step then wraps with one exact
// subtraction, and the table index stays inside the cycle), mip levels 0..10.
inline bool inRange (const __m256d* phase, const __m256d* increment, __m256i level) noexcept
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd (1.0);
    __m256d bad = zero;
    for (int h = 0; h < 2; ++h)
    {
        bad = _mm256_or_pd (bad, _mm256_cmp_pd (phase[h], zero, _CMP_NGE_UQ));
        bad = _mm256_or_pd (bad, _mm256_cmp_pd (phase[h], one, _CMP_NLT_UQ));
        bad = _mm256_or_pd (bad, _mm256_cmp_pd (increment[h], zero, _CMP_NGE_UQ));
        bad = _mm256_or_pd (bad, _mm256_cmp_pd (increment[h], one, _CMP_NLT_UQ));
    }
    const __m256i top = _mm256_set1_epi32 (10);
    const __m256i levelBad = _mm256_xor_si256 (_mm256_cmpeq_epi32 (_mm256_max_epu32 (level, top), top), _mm256_set1_epi32 (-1));
    return _mm256_movemask_pd (bad) == 0 && _mm256_testz_si256 (levelBad, levelBad) != 0;
}
// A cloud's grains in lanes: grain j's (phase, life), (phase increment, life
// increment) four to a register of doubles (grains 0..3 and 4..7), its frame
// offset, frame sweep and pan eight to a register, and where its mip level
// starts in a frame.
struct Lanes
{
    __m256d phase[2], increment[2], life[2], lifeIncrement[2];
    __m256 offset, sweep, grainPan;
    __m256i levelAt;
};

// Loads lanes 0..count-1, lane j from the record at (j) gives (a record for
// every lane 0..7, those past the count only read); false when a lane's state
// is beyond what the lanes read (see inRange).
template <class At>
inline bool loadFrom (const At& at, int count, Lanes& q) noexcept
{
    for (int h = 0; h < 2; ++h)
    {
        const Grain* g0 = at (4 * h);
        const Grain* g1 = at (4 * h + 1);
        const Grain* g2 = at (4 * h + 2);
        const Grain* g3 = at (4 * h + 3);
        const __m256d even = _mm256_loadu2_m128d (&g2->phase, &g0->phase); // phase 0, life 0, phase 2, life 2
        const __m256d odd = _mm256_loadu2_m128d (&g3->phase, &g1->phase);
        q.phase[h] = _mm256_unpacklo_pd (even, odd);
        q.life[h] = _mm256_unpackhi_pd (even, odd);
        q.increment[h] = _mm256_unpacklo_pd (_mm256_loadu2_m128d (&g2->phaseIncrement, &g0->phaseIncrement),
                                             _mm256_loadu2_m128d (&g3->phaseIncrement, &g1->phaseIncrement));
        q.lifeIncrement[h] = _mm256_unpacklo_pd (_mm256_loadu2_m128d (&g2->lifeIncrement, &g0->lifeIncrement),
                                                 _mm256_loadu2_m128d (&g3->lifeIncrement, &g1->lifeIncrement));
    }
    __m256i level;
    {
        __m256 row[4]; // grain j and j + 4: offset, sweep, pan, level
        for (int j = 0; j < 4; ++j)
            row[j] = _mm256_loadu2_m128 (&at (j + 4)->frameOffset, &at (j)->frameOffset);
        const __m256 t0 = _mm256_unpacklo_ps (row[0], row[1]);
        const __m256 t1 = _mm256_unpacklo_ps (row[2], row[3]);
        const __m256 t2 = _mm256_unpackhi_ps (row[0], row[1]);
        const __m256 t3 = _mm256_unpackhi_ps (row[2], row[3]);
        q.offset = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
        q.sweep = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
        q.grainPan = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
        level = _mm256_castps_si256 (_mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2)));
    }

    // Lanes at or beyond count stand at phase 0, life 0 and level 0, reading
    // inside the tables whatever else their records hold, never ending, and
    // are neither summed nor written back.
    const __m256i keep = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256d keepPd[2] = { _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (keep))),
                                _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (keep, 1))) };
    for (int h = 0; h < 2; ++h)
    {
        q.phase[h] = _mm256_and_pd (keepPd[h], q.phase[h]);
        q.increment[h] = _mm256_and_pd (keepPd[h], q.increment[h]);
        q.life[h] = _mm256_and_pd (keepPd[h], q.life[h]);
        q.lifeIncrement[h] = _mm256_and_pd (keepPd[h], q.lifeIncrement[h]);
    }
    level = _mm256_and_si256 (keep, level);
    // Products of numbers below 2^15 (level below 11) as pairs of 16-bit
    // halves, the upper half 0.
    q.levelAt = _mm256_madd_epi16 (level, _mm256_set1_epi32 (levelFloats));
    return inRange (q.phase, q.increment, level);
}

// Loads grains 0..count-1 of a cloud's records (see loadFrom).
inline bool load (const Grain* grains, int count, Lanes& q) noexcept
{
    return loadFrom ([grains] (int j) { return grains + j; }, count, q);
}

// A lane whose life has reached 1 (lanes past the count never end).
inline bool anyEnded (const Lanes& q) noexcept
{
    const __m256d onePd = _mm256_set1_pd (1.0);
    const __m256d ended = _mm256_or_pd (_mm256_cmp_pd (q.life[0], onePd, _CMP_GE_OQ), _mm256_cmp_pd (q.life[1], onePd, _CMP_GE_OQ));
    return _mm256_movemask_pd (ended) != 0;
}

// Each lane's (phase, life) goes back as one pair, as the next load takes it,
// lane j's to the record at (j), for lanes 0..count-1.
template <class At>
inline void storeStepsTo (const __m256d (&phase)[2], const __m256d (&life)[2], const At& at, int count) noexcept
{
    alignas (32) double next[16]; // phase j, life j
    for (int h = 0; h < 2; ++h)
    {
        const __m256d even = _mm256_unpacklo_pd (phase[h], life[h]); // grains 0 and 2 of the four
        const __m256d odd = _mm256_unpackhi_pd (phase[h], life[h]);
        _mm256_store_pd (next + 8 * h, _mm256_permute2f128_pd (even, odd, 0x20));
        _mm256_store_pd (next + 8 * h + 4, _mm256_permute2f128_pd (even, odd, 0x31));
    }
    for (int j = 0; j < count; ++j)
        _mm_storeu_pd (&at (j)->phase, _mm_load_pd (next + 2 * j));
}

inline void storeSteps (const __m256d (&phase)[2], const __m256d (&life)[2], Grain* grains, int count) noexcept
{
    storeStepsTo (phase, life, [grains] (int j) { return grains + j; }, count);
}

// What every sample of a read takes from its bank.
struct Tables
{
    const float* tables;
    int lastFrame;
    __m256 last;          // lastFrame as a float
    __m256i lastFrameAt;  // lastFrame in every lane
};

inline Tables tablesOf (const float* tables, int lastFrame) noexcept
{
    return { tables, lastFrame, _mm256_set1_ps (static_cast<float> (lastFrame)), _mm256_set1_epi32 (lastFrame) };
}

// One sample's lanes up to the table loads: where each lane reads in frames
// A and B, and how it blends them.
struct Where
{
    __m256i atA, atB;
    __m256 fraction, weight, u;
};

// Each lane's frame A and its weight towards the next frame, from the lives
// (u, as floats): the frame clamped to 0..1 as the cloud clamps it (a NaN
// stays NaN), then as the read takes it (a NaN reads the first frame).
// Lanes of clouds side by side take each lane's own position and last frame.
inline __m256i frameAOf (__m256 sweep, __m256 offset, __m256 last, __m256 position, __m256 u, __m256& weight) noexcept
{
    __m256 frame = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (u, _mm256_set1_ps (0.5f)), sweep), position),
                                  offset);
    frame = _mm256_min_ps (_mm256_set1_ps (1.0f), _mm256_max_ps (_mm256_setzero_ps(), frame));
    frame = _mm256_and_ps (_mm256_cmp_ps (frame, frame, _CMP_ORD_Q), frame);
    const __m256 s = _mm256_mul_ps (last, frame);
    const __m256i frameA = _mm256_cvttps_epi32 (s);
    weight = _mm256_sub_ps (s, _mm256_cvtepi32_ps (frameA));
    return frameA;
}

inline __m256i frameAOf (__m256 sweep, __m256 offset, const Tables& t, float position, __m256 u, __m256& weight) noexcept
{
    return frameAOf (sweep, offset, t.last, _mm256_set1_ps (position), u, weight);
}

// The frames each lane reads and their blend (frameAOf). With the lanes'
// table indices (levelAt holding where each lane's level starts plus its
// index in the cycle) this sets w.atA and w.atB.
inline void placeFrames (__m256 sweep, __m256 offset, const Tables& t, float position, __m256i levelAt, Where& w) noexcept
{
    const __m256i frameA = frameAOf (sweep, offset, t, position, w.u, w.weight);
    const __m256i frameB = _mm256_min_epi32 (_mm256_add_epi32 (frameA, _mm256_set1_epi32 (1)), t.lastFrameAt);
    // Frames below 256: products below 2^15 x 2^15, as madd takes them.
    w.atA = _mm256_add_epi32 (_mm256_madd_epi16 (frameA, _mm256_set1_epi32 (frameFloats)), levelAt);
    w.atB = _mm256_add_epi32 (_mm256_madd_epi16 (frameB, _mm256_set1_epi32 (frameFloats)), levelAt);
}

// Each lane's two neighbouring table samples, at[lane] and at[lane] + 1, as
// one 8-byte load a lane: half the loads of two gathers, and plain loads run
// at several a cycle where a gather of eight takes many. The offsets (never
// negative) leave the register two at a time, which halves the moves from
// vector to general registers. Only lanes 0..lanes-1 are read (4, 6 or 8):
// a cloud of fewer grains leaves the rest zero rather than load for lanes no
// sum takes.
template <int lanes = 8>
inline void readNeighbours (const float* tables, __m256i at, __m256& first, __m256& second) noexcept
{
    static_assert (lanes == 4 || lanes == 6 || lanes == 8);
    const __m128i low = _mm256_castsi256_si128 (at);
    const auto pair = [tables] (unsigned long long offsets)
    {
        const __m128 a = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (tables + static_cast<unsigned> (offsets)));
        return _mm_loadh_pi (a, reinterpret_cast<const __m64*> (tables + (offsets >> 32)));
    };
    // x: lanes 0, 1 | 4, 5 and y: lanes 2, 3 | 6, 7, each lane's pair side by side.
    const __m128 x0 = pair (static_cast<unsigned long long> (_mm_cvtsi128_si64 (low)));
    const __m128 y0 = pair (static_cast<unsigned long long> (_mm_extract_epi64 (low, 1)));
    __m256 x = _mm256_zextps128_ps256 (x0), y = _mm256_zextps128_ps256 (y0);
    if constexpr (lanes > 4)
    {
        const __m128i high = _mm256_extracti128_si256 (at, 1);
        x = _mm256_insertf128_ps (x, pair (static_cast<unsigned long long> (_mm_cvtsi128_si64 (high))), 1);
        if constexpr (lanes > 6)
            y = _mm256_insertf128_ps (y, pair (static_cast<unsigned long long> (_mm_extract_epi64 (high, 1))), 1);
    }
    first = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1));
}

// Frame A's and B's neighbours interpolated at the fraction, then blended
// by the weight (lanes as readNeighbours reads them).
template <int lanes = 8>
inline __m256 readAt (const Tables& t, const Where& w) noexcept
{
    __m256 a0, a1;
    readNeighbours<lanes> (t.tables, w.atA, a0, a1);
    __m256 v = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), w.fraction));
    if (t.lastFrame > 0)
    {
        __m256 b0, b1;
        readNeighbours<lanes> (t.tables, w.atB, b0, b1);
        const __m256 vb = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), w.fraction));
        v = _mm256_add_ps (v, _mm256_mul_ps (_mm256_sub_ps (vb, v), w.weight));
    }
    return v;
}

// What each lane's read is scaled by on the left and on the right, 1 - p
// and 1 + p, p the sample's pan and the grain's added and clamped to -1..1.
struct Sides
{
    __m256 left, right;
};

// Each lane's own pan (clouds side by side).
inline Sides sidesOf (__m256 grainPan, __m256 pan) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 p = _mm256_min_ps (one, _mm256_max_ps (_mm256_set1_ps (-1.0f), _mm256_add_ps (pan, grainPan)));
    return { _mm256_sub_ps (one, p), _mm256_add_ps (one, p) };
}

inline Sides sidesOf (__m256 grainPan, float pan) noexcept { return sidesOf (grainPan, _mm256_set1_ps (pan)); }

// The lanes' reads windowed and panned: what each adds to the left and the
// right sums.
inline Sides contributions (const Sides& sides, __m256 u, __m256 v) noexcept
{
    const __m256 rest = _mm256_sub_ps (_mm256_set1_ps (1.0f), u);
    const __m256 window = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (16.0f), u), u), rest), rest);
    const __m256 equalPower = _mm256_set1_ps (0.70710677f);
    return { _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (sides.left, v), window), equalPower),
             _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (sides.right, v), window), equalPower) };
}

inline void contribute (const Sides& sides, __m256 u, __m256 v, float* toLeft, float* toRight) noexcept
{
    const Sides added = contributions (sides, u, v);
    _mm256_store_ps (toLeft, added.left);
    _mm256_store_ps (toRight, added.right);
}

inline void contribute (__m256 grainPan, const Where& w, __m256 v, float pan, float* toLeft, float* toRight) noexcept
{
    contribute (sidesOf (grainPan, pan), w.u, v, toLeft, toRight);
}

// Eight samples' lanes, a register a sample, turned into a register a grain:
// grain j's value at each of the eight samples.
inline void transpose (__m256 (&r)[8]) noexcept
{
    __m256 t[8], u[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm256_unpacklo_ps (r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps (r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (1, 0, 1, 0));     // grains 0 | 4
        u[i + 1] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (3, 2, 3, 2)); // grains 1 | 5
        u[i + 2] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (1, 0, 1, 0));
        u[i + 3] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (3, 2, 3, 2));
    }
    for (int j = 0; j < 4; ++j)
    {
        r[j] = _mm256_permute2f128_ps (u[j], u[j + 4], 0x20);
        r[j + 4] = _mm256_permute2f128_ps (u[j], u[j + 4], 0x31);
    }
}

// Eight samples' sums at once: grain rows added in grain order from +0, so
// each sample's sum is the scalar loop's, add for add.
inline __m256 sumByGrain (const float (&bySample)[8][8], int count) noexcept
{
    __m256 r[8];
    for (int s = 0; s < 8; ++s)
        r[s] = _mm256_load_ps (bySample[s]);
    transpose (r);
    __m256 total = _mm256_setzero_ps();
    for (int j = 0; j < count; ++j)
        total = _mm256_add_ps (total, r[j]);
    return total;
}

// How many samples from a run's start surely render before any grain ends:
// sample t renders while every life stepped t times is below 1. Each step's
// add rounds by at most half an ulp of 1 (2^-53 here, the sums staying below
// 2), which the millionth of a step and the 10^-15 added to each increment
// cover with room, and one sample more is held back for the division's own
// rounding. 0 where a lane's life or increment leaves nothing sure (a NaN
// among them); lanes past the count never end.
inline int quietSamples (const Grain* grains, int count, int samples) noexcept
{
    int quiet = samples;
    for (int j = 0; j < count; ++j)
    {
        const double room = 1.0 - grains[j].life;
        const double increment = grains[j].lifeIncrement;
        if (! (room > 0.0) || ! (increment > 0.0))
            return 0;
        const double steps = room / (increment * (1.0 + 1.0e-6) + 1.0e-15);
        if (steps < static_cast<double> (quiet) + 1.0)
            quiet = steps >= 1.0 ? static_cast<int> (steps) - 1 : 0;
    }
    return quiet;
}

// A run of samples through a kernel's lanes K: K::State holds the grains
// (K::load, K::store, K::anyEnded); K::take renders one sample into rows 0 of
// its toLeft and toRight, or two into rows 0 and 1 when asked for two and no
// grain ended on the first (sure: none can, which it need not check), and
// says how many it took; within the run's first quietSamples no life is
// compared with 1 (K::quietSamples, where K has it, counts them from its
// lanes as quietSamples does from the records). A fixedCount above 0
// is the count, known where the run is built, so the sums' loops unroll and
// the rows no sum takes are never made.
template <class K, int fixedCount = 0>
int readRun (Grain* grains, int countAsked, const GrainRun& run, int samples, float* left, float* right) noexcept
{
    const int count = fixedCount > 0 ? fixedCount : countAsked;
    typename K::State q;
    if (! K::load (grains, count, q))
    {
        // One sample the scalar way; the next call looks again.
        if (samples < 1 || K::anyEnded (q))
            return 0;
        GrainRead read;
        read.bank = run.bank;
        read.position = run.positions[0];
        read.pan = run.pans[0];
        readGrainsScalar (grains, count, read, left[0], right[0]);
        return 1;
    }
    const Tables t = tablesOf (run.tables, run.lastFrame);
    const float* const positions = run.positions;
    const int stride = run.positionStride;
    const float* const pans = run.pans;

    // Blocks of eight samples, summed eight at a time; a block stops at the
    // sample a grain's life has reached 1 on, and the rows it did not reach
    // (zeros) are summed but not kept.
    alignas (64) float toLeft[8][8], toRight[8][8];
    int quiet = 0;
    if constexpr (requires (const typename K::State& lanes) { K::quietSamples (lanes, count, samples); })
        quiet = K::quietSamples (q, count, samples);
    else
        quiet = quietSamples (grains, count, samples);
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        // Two samples at a time where the block has them: the second's
        // offsets are ready while the first's loads are on their way.
        while (k < block && (done + k < quiet || ! K::anyEnded (q)))
        {
            const int at = done + k;
            const bool two = k + 1 < block;
            k += K::take (q, t, positions[at * stride], positions[(two ? at + 1 : at) * stride], pans[at], pans[two ? at + 1 : at],
                          two, at + 2 <= quiet, toLeft + k, toRight + k);
        }
        for (int s = k; s < 8; ++s)
        {
            _mm256_store_ps (toLeft[s], _mm256_setzero_ps());
            _mm256_store_ps (toRight[s], _mm256_setzero_ps());
        }
        const __m256 l = sumByGrain (toLeft, count);
        const __m256 r = sumByGrain (toRight, count);
        if (k == 8)
        {
            _mm256_storeu_ps (left + done, l);
            _mm256_storeu_ps (right + done, r);
        }
        else
        {
            const __m256i taken = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
            _mm256_maskstore_ps (left + done, taken, l);
            _mm256_maskstore_ps (right + done, taken, r);
        }
        done += k;
        if (k < block)
            break;
    }
    K::store (q, grains, count);
    return done;
}
} // namespace
} // namespace kvane::nebulalanes
