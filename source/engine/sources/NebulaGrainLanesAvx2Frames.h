#pragma once

// What the AVX2 runs of grains share, included only by the files built for
// AVX2 (NebulaGrainLanesAvx2.cpp, a cloud's run; NebulaCloudRunsAvx2.cpp, a
// voice's clouds side by side): where a lane reads in frames P and P + 1, the
// loads of both frames' table pairs, their blend, and a cloud's lanes as its
// run takes them (Avx2Lanes). Internal linkage, as NebulaGrainLanesAvx2Ops.h.

#include "engine/sources/NebulaGrainLanesAvx2Ops.h"

namespace kvane::nebulalanes
{
namespace
{
// Table index and fraction of four lanes from phases held 2,048 times over
// (see Avx2Lanes), as the scalar read takes them: x = phase x 2048, i = (int)
// x, f = (float) (x - i).
inline __m128i indexOf (__m256d x, __m128& fraction) noexcept
{
    const __m128i i = _mm256_cvttpd_epi32 (x);
    fraction = _mm256_cvtpd_ps (_mm256_sub_pd (x, _mm256_cvtepi32_pd (i)));
    return i;
}

// Where a sample's lanes read, as placeFrames finds frames A and B, held
// as the pair of neighbouring frames P and P + 1 each lane's loads take: P =
// A and P + 1 = B below the last frame, and P + 1 = A = B at the last, so
// that one set of offsets reaches both frames (the second a frame further
// on). at is frame P's read offset; belowLast marks the lanes whose A is P.
struct Spot
{
    __m256i at, belowLast;
    __m256 fraction, weight, u;
};

// As placeFrames, with P for frame A (a bank of one frame has P = A = 0).
inline void placeFramePair (__m256 sweep, __m256 offset, const Tables& t, float position, __m256i levelAt, Spot& w) noexcept
{
    const __m256i frameA = frameAOf (sweep, offset, t, position, w.u, w.weight);
    w.belowLast = _mm256_cmpgt_epi32 (t.lastFrameAt, frameA);
    const __m256i highestP = _mm256_max_epi32 (_mm256_sub_epi32 (t.lastFrameAt, _mm256_set1_epi32 (1)), _mm256_setzero_si256());
    const __m256i frameP = _mm256_min_epi32 (frameA, highestP);
    // Frames below 256: products below 2^15 x 2^15, as madd takes them.
    w.at = _mm256_add_epi32 (_mm256_madd_epi16 (frameP, _mm256_set1_epi32 (frameFloats)), levelAt);
}

// readNeighbours of frames P and P + 1 at once: each pair of offsets leaves
// the register once for both frames' loads. Lanes 2i and 2i + 1 read the
// tables base (i) gives (clouds side by side read each their own bank).
template <int lanes, class Base>
inline void readNeighbourFramesFrom (const Base& base, __m256i at, __m256& first, __m256& second, __m256& nextFirst,
                                     __m256& nextSecond) noexcept
{
    static_assert (lanes == 2 || lanes == 4 || lanes == 6 || lanes == 8);
    const __m128i low = _mm256_castsi256_si128 (at);
    struct Pairs
    {
        __m128 here, next;
    };
    const auto pair = [] (const float* tables, unsigned long long offsets)
    {
        const float* a = tables + static_cast<unsigned> (offsets);
        const float* b = tables + (offsets >> 32);
        const auto two = [] (const float* x, const float* y)
        {
            return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x)), reinterpret_cast<const __m64*> (y));
        };
        return Pairs { two (a, b), two (a + frameFloats, b + frameFloats) };
    };
    // x: lanes 0, 1 | 4, 5 and y: lanes 2, 3 | 6, 7, each lane's pair side by side.
    const Pairs x0 = pair (base (0), static_cast<unsigned long long> (_mm_cvtsi128_si64 (low)));
    __m256 x = _mm256_zextps128_ps256 (x0.here), y = _mm256_setzero_ps();
    __m256 nx = _mm256_zextps128_ps256 (x0.next), ny = _mm256_setzero_ps();
    if constexpr (lanes > 2)
    {
        const Pairs y0 = pair (base (1), static_cast<unsigned long long> (_mm_extract_epi64 (low, 1)));
        y = _mm256_zextps128_ps256 (y0.here);
        ny = _mm256_zextps128_ps256 (y0.next);
    }
    if constexpr (lanes > 4)
    {
        const __m128i high = _mm256_extracti128_si256 (at, 1);
        const Pairs x1 = pair (base (2), static_cast<unsigned long long> (_mm_cvtsi128_si64 (high)));
        x = _mm256_insertf128_ps (x, x1.here, 1);
        nx = _mm256_insertf128_ps (nx, x1.next, 1);
        if constexpr (lanes > 6)
        {
            const Pairs y1 = pair (base (3), static_cast<unsigned long long> (_mm_extract_epi64 (high, 1)));
            y = _mm256_insertf128_ps (y, y1.here, 1);
            ny = _mm256_insertf128_ps (ny, y1.next, 1);
        }
    }
    first = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1));
    nextFirst = _mm256_shuffle_ps (nx, ny, _MM_SHUFFLE (2, 0, 2, 0));
    nextSecond = _mm256_shuffle_ps (nx, ny, _MM_SHUFFLE (3, 1, 3, 1));
}

template <int lanes>
inline void readNeighbourFrames (const float* tables, __m256i at, __m256& first, __m256& second, __m256& nextFirst,
                                 __m256& nextSecond) noexcept
{
    readNeighbourFramesFrom<lanes> ([tables] (int) { return tables; }, at, first, second, nextFirst, nextSecond);
}

// Frame P's and P + 1's reads as readPair blends them (a bank of more than one
// frame).
inline __m256 blendPair (__m256 p0, __m256 p1, __m256 n0, __m256 n1, const Spot& w) noexcept
{
    const __m256 vp = _mm256_add_ps (p0, _mm256_mul_ps (_mm256_sub_ps (p1, p0), w.fraction));
    const __m256 vb = _mm256_add_ps (n0, _mm256_mul_ps (_mm256_sub_ps (n1, n0), w.fraction));
    const __m256 v = _mm256_blendv_ps (vb, vp, _mm256_castsi256_ps (w.belowLast));
    return _mm256_add_ps (v, _mm256_mul_ps (_mm256_sub_ps (vb, v), w.weight));
}

// Whether a run's pans (samples of them, 1 or more) all equal its first (a
// NaN equals nothing). Then the sides made for the first sample are every
// sample's: equal pans give equal sides. A voice's pans move only while a pan
// smoother glides, so this holds for nearly every run, and one look over the
// run spares a look at every sample.
inline bool pansHold (const float* pans, int samples) noexcept
{
    const float first = pans[0];
    if (samples < 8)
    {
        bool same = first == first;
        for (int t = 1; t < samples; ++t)
            same = same && pans[t] == first;
        return same;
    }
    const __m256 f = _mm256_set1_ps (first);
    // The last eight, then eight at a time from the start up to them.
    __m256 same = _mm256_cmp_ps (_mm256_loadu_ps (pans + samples - 8), f, _CMP_EQ_OQ);
    for (int t = 0; t < samples - 8; t += 8)
        same = _mm256_and_ps (same, _mm256_cmp_ps (_mm256_loadu_ps (pans + t), f, _CMP_EQ_OQ));
    return _mm256_movemask_ps (same) == 0xff;
}

// As readAt: frame A's and B's neighbours interpolated at the fraction, A
// blended towards B by the weight. Frame P + 1 is interpolated once, as B
// everywhere and as A at the last frame; the interpolation is the same
// arithmetic lane by lane whichever frame a lane takes it of.
template <int lanes>
inline __m256 readPair (const Tables& t, const Spot& w) noexcept
{
    if (t.lastFrame > 0)
    {
        __m256 p0, p1, n0, n1;
        readNeighbourFrames<lanes> (t.tables, w.at, p0, p1, n0, n1);
        return blendPair (p0, p1, n0, n1, w);
    }
    __m256 a0, a1;
    readNeighbours<lanes> (t.tables, w.at, a0, a1);
    return _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), w.fraction));
}

// The lanes as the shared run takes them: phases and lives four to a
// register of doubles. Only grains 0..lanes-1 are stepped and read (4, 6 or
// 8, the run's count or more): a cloud of four leaves its second register of
// doubles alone, the lanes past the count read nothing.
template <int lanes>
struct Avx2Lanes
{
    // The lanes and the pan sides of the pan they last took: a cloud's pan
    // mostly holds through a run, so they are made again only when it moves.
    struct State : Lanes
    {
        Sides sides;
        float sidesPan;
    };
    static constexpr int halves = lanes > 4 ? 2 : 1;

    // The phases and their increments are held 2,048 times over, the table
    // index before its fraction is taken: scaling by a power of two is
    // exact, and so each step's sum and wrap (at 2,048 for 1) is the scalar
    // step's, scaled. The records get them back scaled down, again exactly.
    static constexpr double cycle = 2048.0;

    static bool load (const Grain* grains, int count, State& q) noexcept
    {
        const bool taken = nebulalanes::load (grains, count, q);
        for (int h = 0; h < 2; ++h)
        {
            q.phase[h] = _mm256_mul_pd (q.phase[h], _mm256_set1_pd (cycle));
            q.increment[h] = _mm256_mul_pd (q.increment[h], _mm256_set1_pd (cycle));
        }
        q.sides = sidesOf (q.grainPan, 0.0f);
        q.sidesPan = 0.0f;
        return taken;
    }
    static bool anyEnded (const Lanes& q) noexcept
    {
        if constexpr (halves == 1)
            return _mm256_movemask_pd (_mm256_cmp_pd (q.life[0], _mm256_set1_pd (1.0), _CMP_GE_OQ)) != 0;
        else
            return nebulalanes::anyEnded (q);
    }
    // quietSamples from the lanes, four lanes to a division: the same
    // quotients, so the same count. Lanes past the count never end.
    static int quietSamples (const Lanes& q, int count, int samples) noexcept
    {
        const __m256d zero = _mm256_setzero_pd();
        const __m256i counted = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        const __m256d countedPd[2] = { _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_castsi256_si128 (counted))),
                                       _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm256_extracti128_si256 (counted, 1))) };
        __m256d bad = zero, fewest = _mm256_set1_pd (static_cast<double> (samples) + 1.0);
        for (int h = 0; h < halves; ++h)
        {
            const __m256d room = _mm256_sub_pd (_mm256_set1_pd (1.0), q.life[h]);
            const __m256d increment = q.lifeIncrement[h];
            const __m256d notSure = _mm256_or_pd (_mm256_cmp_pd (room, zero, _CMP_NGT_UQ), _mm256_cmp_pd (increment, zero, _CMP_NGT_UQ));
            bad = _mm256_or_pd (bad, _mm256_and_pd (notSure, countedPd[h]));
            const __m256d steps = _mm256_div_pd (room, _mm256_add_pd (_mm256_mul_pd (increment, _mm256_set1_pd (1.0 + 1.0e-6)),
                                                                      _mm256_set1_pd (1.0e-15)));
            fewest = _mm256_blendv_pd (fewest, _mm256_min_pd (fewest, steps), countedPd[h]);
        }
        if (_mm256_movemask_pd (bad) != 0)
            return 0;
        __m128d least = _mm_min_pd (_mm256_castpd256_pd128 (fewest), _mm256_extractf128_pd (fewest, 1));
        least = _mm_min_sd (least, _mm_unpackhi_pd (least, least));
        const double steps = _mm_cvtsd_f64 (least);
        if (steps >= static_cast<double> (samples) + 1.0)
            return samples;
        return steps >= 1.0 ? static_cast<int> (steps) - 1 : 0;
    }

    static void store (const Lanes& q, Grain* grains, int count) noexcept
    {
        const __m256d phase[2] = { _mm256_mul_pd (q.phase[0], _mm256_set1_pd (1.0 / cycle)),
                                   _mm256_mul_pd (q.phase[1], _mm256_set1_pd (1.0 / cycle)) };
        storeSteps (phase, q.life, grains, count);
    }

    static Spot locate (const Lanes& q, const Tables& t, float position) noexcept
    {
        Spot w;
        __m128 fraction[2];
        const __m128i index0 = indexOf (q.phase[0], fraction[0]);
        if constexpr (halves == 1)
        {
            w.u = _mm256_zextps128_ps256 (_mm256_cvtpd_ps (q.life[0]));
            w.fraction = _mm256_zextps128_ps256 (fraction[0]);
            placeFramePair (q.sweep, q.offset, t, position, _mm256_add_epi32 (q.levelAt, _mm256_zextsi128_si256 (index0)), w);
        }
        else
        {
            w.u = joinPs (_mm256_cvtpd_ps (q.life[0]), _mm256_cvtpd_ps (q.life[1]));
            const __m128i index1 = indexOf (q.phase[1], fraction[1]);
            w.fraction = joinPs (fraction[0], fraction[1]);
            placeFramePair (q.sweep, q.offset, t, position, _mm256_add_epi32 (q.levelAt, _mm256_set_m128i (index1, index0)), w);
        }
        return w;
    }

    // The steps: a phase below 2 wraps by one exact subtraction of 1, as
    // phase - floor (phase) does (2,048 here, as the phases are held).
    static void step (Lanes& q) noexcept
    {
        const __m256d whole = _mm256_set1_pd (cycle);
        for (int h = 0; h < halves; ++h)
        {
            const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
            q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, whole, _CMP_GE_OQ), whole));
            q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
        }
    }

    static const Sides& sidesAt (State& q, float pan) noexcept
    {
        // Equal pans give equal sides (a pan of -0 and one of +0 as well: 1 -
        // p and 1 + p are 1 for either zero); a NaN is never equal.
        if (pan != q.sidesPan)
        {
            q.sides = sidesOf (q.grainPan, pan);
            q.sidesPan = pan;
        }
        return q.sides;
    }

    static int take (State& q, const Tables& t, float position0, float position1, float pan0, float pan1, bool two,
                     bool sure, float (*toLeft)[8], float (*toRight)[8]) noexcept
    {
        const Spot w0 = locate (q, t, position0);
        step (q);
        if (! two || (! sure && anyEnded (q)))
        {
            contribute (sidesAt (q, pan0), w0.u, readPair<lanes> (t, w0), toLeft[0], toRight[0]);
            return 1;
        }
        const Spot w1 = locate (q, t, position1);
        step (q);
        const __m256 v0 = readPair<lanes> (t, w0);
        const __m256 v1 = readPair<lanes> (t, w1);
        contribute (sidesAt (q, pan0), w0.u, v0, toLeft[0], toRight[0]);
        contribute (sidesAt (q, pan1), w1.u, v1, toLeft[1], toRight[1]);
        return 2;
    }
};
} // namespace
} // namespace kvane::nebulalanes
