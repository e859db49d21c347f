// The AVX-512 run of a cloud's grains: all eight grains' phases and lives in
// one register of doubles each, where the AVX2 run holds them in two, and a
// run's samples two at a time in registers of sixteen floats (the first
// sample's eight grains below the second's) from the frames to the windowed,
// panned rows. Table samples come in as 8-byte pairs by plain loads, as in the
// AVX2 run: a gather of eight pairs measured slower. The loading, the frames
// of a sample on its own, the sums in grain order and the blocks of a run are
// the AVX2 run's, shared through NebulaGrainLanesAvx2Ops.h with internal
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

// The pairs (a lane's two neighbouring table samples) of four lanes at the
// offsets at, lane j's as the two floats of double j: plain 8-byte loads,
// which run several a cycle where a gather of eight takes many. The offsets
// (never negative) leave the register two at a time; through a store to
// memory, the 4-byte reloads of a vector store wait for it to retire.
inline __m256d pairsAt (const float* tables, __m128i at) noexcept
{
    const auto pair = [tables] (unsigned long long offsets)
    {
        return _mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (tables + static_cast<unsigned> (offsets))),
                             reinterpret_cast<const double*> (tables + (offsets >> 32)));
    };
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (pair (static_cast<unsigned long long> (_mm_cvtsi128_si64 (at)))),
                                 pair (static_cast<unsigned long long> (_mm_extract_epi64 (at, 1))), 1);
}

inline __m512 pairsAt (const float* tables, __m256i at) noexcept
{
    const __m256d low = pairsAt (tables, _mm256_castsi256_si128 (at));
    return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (low), pairsAt (tables, _mm256_extracti128_si256 (at, 1)), 1));
}

// Eight lanes' neighbours at the offsets at, interpolated at their fraction.
// The first of each pair takes first + (second - first) x fraction, as the
// scalar read does; the second's arithmetic is thrown away with it.
inline __m256 interpolate (const float* tables, __m256i at, __m256 fraction) noexcept
{
    const __m512 x = pairsAt (tables, at);
    const __m512 next = _mm512_movehdup_ps (x);
    const __m512 f = _mm512_castsi512_ps (_mm512_cvtepu32_epi64 (_mm256_castps_si256 (fraction)));
    const __m512 v = _mm512_add_ps (x, _mm512_mul_ps (_mm512_sub_ps (next, x), f));
    return _mm256_castsi256_ps (_mm512_cvtepi64_epi32 (_mm512_castps_si512 (v)));
}

// The same for sixteen lanes (two samples' eight), each pair split into its
// first and second by one permute each.
inline __m512 interpolate (const float* tables, __m512i at, __m512 fraction) noexcept
{
    const __m512 x = pairsAt (tables, _mm512_castsi512_si256 (at));
    const __m512 y = pairsAt (tables, _mm512_extracti64x4_epi64 (at, 1));
    const __m512i evens = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512 first = _mm512_permutex2var_ps (x, evens, y);
    const __m512 second = _mm512_permutex2var_ps (x, _mm512_add_epi32 (evens, _mm512_set1_epi32 (1)), y);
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
        __m256 v = interpolate (t.tables, w.atA, w.fraction);
        if (t.lastFrame > 0)
        {
            const __m256 vb = interpolate (t.tables, w.atB, w.fraction);
            v = _mm256_add_ps (v, _mm256_mul_ps (_mm256_sub_ps (vb, v), w.weight));
        }
        contribute (q.grainPan, w, v, pan, toLeft, toRight);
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
        __m512 v = interpolate (t.tables, _mm512_add_epi32 (_mm512_madd_epi16 (frameA, floats), levelAt), fraction);
        if (t.lastFrame > 0)
        {
            const __m512 vb = interpolate (t.tables, _mm512_add_epi32 (_mm512_madd_epi16 (frameB, floats), levelAt), fraction);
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
                     float (*toLeft)[8], float (*toRight)[8]) noexcept
    {
        const Cycle c0 = cycleOf (q);
        step (q);
        if (! two || anyEnded (q))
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
