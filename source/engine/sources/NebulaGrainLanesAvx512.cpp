// The AVX-512 run of a cloud's grains: all eight grains' phases and lives in
// one register of doubles each, where the AVX2 run holds them in two, and a
// run's samples two at a time in registers of sixteen floats (the first
// sample's eight grains below the second's) from the frames to the windowed,
// panned rows. Each sample's table pairs come in as the AVX2 run loads them
// (8-byte loads, offsets leaving the vector registers two at a time): a
// gather of eight pairs, or the pairs of sixteen lanes put together in one
// register and split by permutes, measured slower. The loading, the table
// reads, a sample on its own, the sums in grain order and the blocks of a run
// are the AVX2 run's, shared through NebulaGrainLanesAvx2Ops.h with internal
// linkage.
//
// Built with AVX-512 F, VL, BW and DQ for this file alone and chosen at
// start-up only on a processor that has them. No FMA: every lane gives the
// scalar read's bits, as the AVX2 lanes do.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/NebulaGrainLanesAvx2Ops.h"

// GCC 12's AVX-512 headers leave a register undefined on purpose in some
// intrinsics (the lanes are all written), which its own checks then report.
 #if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC diagnostic ignored "-Wuninitialized"
  #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #endif

namespace kvane::nebulalanes
{
namespace
{
inline __m512d joinPd (const __m256d (&halves)[2]) noexcept
{
    return _mm512_insertf64x4 (_mm512_castpd256_pd512 (halves[0]), halves[1], 1);
}

inline __m512 joinPs (__m256 low, __m256 high) noexcept
{
    return _mm512_insertf32x8 (_mm512_castps256_ps512 (low), high, 1);
}

// Sixteen lanes' (two samples') neighbours at the offsets at, interpolated
// at their fraction: each sample's eight come in as the AVX2 run loads them.
inline __m512 interpolate (const float* tables, __m256i at0, __m256i at1, __m512 fraction) noexcept
{
    __m256 first0, second0, first1, second1;
    readNeighbours (tables, at0, first0, second0);
    readNeighbours (tables, at1, first1, second1);
    const __m512 first = joinPs (first0, first1);
    const __m512 second = joinPs (second0, second1);
    return _mm512_add_ps (first, _mm512_mul_ps (_mm512_sub_ps (second, first), fraction));
}

// All eight grains' phases and lives in one register each. A run's samples
// go two at a time through registers of sixteen floats, the first sample's
// eight lanes below the second's; a sample on its own goes through eight.
struct WideLanes
{
    struct State
    {
        __m512d phase, increment, life, lifeIncrement;
        __m256 offset, sweep, grainPan;
        __m256i levelAt;
    };

    static bool load (const Grain* grains, int count, State& q) noexcept
    {
        Lanes loaded;
        const bool taken = nebulalanes::load (grains, count, loaded);
        q = { joinPd (loaded.phase), joinPd (loaded.increment), joinPd (loaded.life), joinPd (loaded.lifeIncrement),
              loaded.offset,         loaded.sweep,              loaded.grainPan,      loaded.levelAt };
        return taken;
    }

    // A lane whose life has reached 1 (lanes past the count never end).
    static bool anyEnded (const State& q) noexcept
    {
        return _mm512_cmp_pd_mask (q.life, _mm512_set1_pd (1.0), _CMP_GE_OQ) != 0;
    }

    static void store (const State& q, Grain* grains, int count) noexcept
    {
        const __m256d phase[2] = { _mm512_castpd512_pd256 (q.phase), _mm512_extractf64x4_pd (q.phase, 1) };
        const __m256d life[2] = { _mm512_castpd512_pd256 (q.life), _mm512_extractf64x4_pd (q.life, 1) };
        storeSteps (phase, life, grains, count);
    }

    // One sample's lives as floats, table indices and their fractions as the
    // scalar read takes them: x = phase x 2048, i = (int) x, f = (float) (x - i).
    struct Cycle
    {
        __m256 u, fraction;
        __m256i index;
    };

    static Cycle cycleOf (const State& q) noexcept
    {
        Cycle c;
        c.u = _mm512_cvtpd_ps (q.life);
        const __m512d x = _mm512_mul_pd (q.phase, _mm512_set1_pd (2048.0));
        c.index = _mm512_cvttpd_epi32 (x);
        c.fraction = _mm512_cvtpd_ps (_mm512_sub_pd (x, _mm512_cvtepi32_pd (c.index)));
        return c;
    }

    // The steps: a phase below 2 wraps by one exact subtraction of 1, as
    // phase - floor (phase) does.
    static void step (State& q) noexcept
    {
        const __m512d one = _mm512_set1_pd (1.0);
        const __m512d stepped = _mm512_add_pd (q.phase, q.increment);
        q.phase = _mm512_mask_sub_pd (stepped, _mm512_cmp_pd_mask (stepped, one, _CMP_GE_OQ), stepped, one);
        q.life = _mm512_add_pd (q.life, q.lifeIncrement);
    }

    static void takeOne (const State& q, const Tables& t, const Cycle& c, float position, float pan, float* toLeft,
                         float* toRight) noexcept
    {
        Where w;
        w.u = c.u;
        w.fraction = c.fraction;
        placeFrames (q.sweep, q.offset, t, position, _mm256_add_epi32 (q.levelAt, c.index), w);
        contribute (q.grainPan, w, readAt (t, w), pan, toLeft, toRight);
    }

    // Two samples in sixteen lanes, each lane the arithmetic of placeFrames,
    // interpolate and contribute in the same order.
    static void takeTwo (const State& q, const Tables& t, const Cycle& c0, const Cycle& c1, float position0, float position1,
                         float pan0, float pan1, float* toLeft, float* toRight) noexcept
    {
        const __m512 one = _mm512_set1_ps (1.0f);
        const __m512 u = joinPs (c0.u, c1.u);
        const __m512 position = joinPs (_mm256_set1_ps (position0), _mm256_set1_ps (position1));
        __m512 frame = _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (u, _mm512_set1_ps (0.5f)), joinPs (q.sweep, q.sweep)),
                                                     position),
                                      joinPs (q.offset, q.offset));
        frame = _mm512_min_ps (one, _mm512_max_ps (_mm512_setzero_ps(), frame));
        frame = _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (frame, frame, _CMP_ORD_Q), frame);
        const __m512 s = _mm512_mul_ps (_mm512_set1_ps (static_cast<float> (t.lastFrame)), frame);
        const __m512i frameA = _mm512_cvttps_epi32 (s);
        const __m512 weight = _mm512_sub_ps (s, _mm512_cvtepi32_ps (frameA));
        const __m512i frameB = _mm512_min_epi32 (_mm512_add_epi32 (frameA, _mm512_set1_epi32 (1)), _mm512_set1_epi32 (t.lastFrame));
        const __m512i levelAt = _mm512_add_epi32 (_mm512_inserti32x8 (_mm512_castsi256_si512 (q.levelAt), q.levelAt, 1),
                                                  _mm512_inserti32x8 (_mm512_castsi256_si512 (c0.index), c1.index, 1));
        const __m512i floats = _mm512_set1_epi32 (frameFloats);
        const __m512 fraction = joinPs (c0.fraction, c1.fraction);
        const __m512i atA = _mm512_add_epi32 (_mm512_madd_epi16 (frameA, floats), levelAt);
        __m512 v = interpolate (t.tables, _mm512_castsi512_si256 (atA), _mm512_extracti64x4_epi64 (atA, 1), fraction);
        if (t.lastFrame > 0)
        {
            const __m512i atB = _mm512_add_epi32 (_mm512_madd_epi16 (frameB, floats), levelAt);
            const __m512 vb = interpolate (t.tables, _mm512_castsi512_si256 (atB), _mm512_extracti64x4_epi64 (atB, 1), fraction);
            v = _mm512_add_ps (v, _mm512_mul_ps (_mm512_sub_ps (vb, v), weight));
        }

        const __m512 rest = _mm512_sub_ps (one, u);
        const __m512 window = _mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (_mm512_set1_ps (16.0f), u), u), rest), rest);
        const __m512 pan = joinPs (_mm256_set1_ps (pan0), _mm256_set1_ps (pan1));
        const __m512 p = _mm512_min_ps (one, _mm512_max_ps (_mm512_set1_ps (-1.0f), _mm512_add_ps (pan, joinPs (q.grainPan, q.grainPan))));
        const __m512 equalPower = _mm512_set1_ps (0.70710677f);
        _mm512_storeu_ps (toLeft, _mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (_mm512_sub_ps (one, p), v), window), equalPower));
        _mm512_storeu_ps (toRight, _mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (_mm512_add_ps (one, p), v), window), equalPower));
    }

    static int take (State& q, const Tables& t, float position0, float position1, float pan0, float pan1, bool two,
                     bool sure, float (*toLeft)[8], float (*toRight)[8]) noexcept
    {
        const Cycle c0 = cycleOf (q);
        step (q);
        if (! two || (! sure && anyEnded (q)))
        {
            takeOne (q, t, c0, position0, pan0, toLeft[0], toRight[0]);
            return 1;
        }
        const Cycle c1 = cycleOf (q);
        step (q);
        takeTwo (q, t, c0, c1, position0, position1, pan0, pan1, toLeft[0], toRight[0]);
        return 2;
    }
};
} // namespace

int readGrainRunAvx512 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                        float* right) noexcept
{
    return readRun<WideLanes> (grains, count, run, samples, left, right);
}
} // namespace kvane::nebulalanes
#endif
