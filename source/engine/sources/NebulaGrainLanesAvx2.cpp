// The AVX2 kernel of a cloud's grains: all eight grains side by side, their
// phases and lives four to a register of doubles, everything else eight to a
// register of floats. The grains' fields come in as one 16-byte load per grain
// and field group, turned into lanes by shuffles; each grain's four table
// samples (two frames, two neighbours) come in as two 8-byte loads. A run
// sums its samples eight at a time, grain rows in grain order.
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2. No FMA: a fused multiply-add rounds once where the
// scalar read rounds twice, and every lane must give the scalar result bit for
// bit. What it shares with the AVX-512 kernel (NebulaGrainLanesAvx2Ops.h) has
// internal linkage, so no AVX2 copy of it can stand in for a baseline copy
// elsewhere.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/NebulaGrainLanesAvx2Ops.h"

namespace kvane::nebulalanes
{
namespace
{
// Table index and fraction of four lanes from phases in [0, 1), as the scalar
// read takes them: x = phase x 2048, i = (int) x, f = (float) (x - i).
inline __m128i indexOf (__m256d phase, __m128& fraction) noexcept
{
    const __m256d x = _mm256_mul_pd (phase, _mm256_set1_pd (2048.0));
    const __m128i i = _mm256_cvttpd_epi32 (x);
    fraction = _mm256_cvtpd_ps (_mm256_sub_pd (x, _mm256_cvtepi32_pd (i)));
    return i;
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

    static bool load (const Grain* grains, int count, State& q) noexcept
    {
        const bool taken = nebulalanes::load (grains, count, q);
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
    static void store (const Lanes& q, Grain* grains, int count) noexcept { storeSteps (q.phase, q.life, grains, count); }

    static Where locate (const Lanes& q, const Tables& t, float position) noexcept
    {
        Where w;
        __m128 fraction[2];
        const __m128i index0 = indexOf (q.phase[0], fraction[0]);
        if constexpr (halves == 1)
        {
            w.u = _mm256_zextps128_ps256 (_mm256_cvtpd_ps (q.life[0]));
            w.fraction = _mm256_zextps128_ps256 (fraction[0]);
            placeFrames (q.sweep, q.offset, t, position, _mm256_add_epi32 (q.levelAt, _mm256_zextsi128_si256 (index0)), w);
        }
        else
        {
            w.u = joinPs (_mm256_cvtpd_ps (q.life[0]), _mm256_cvtpd_ps (q.life[1]));
            const __m128i index1 = indexOf (q.phase[1], fraction[1]);
            w.fraction = joinPs (fraction[0], fraction[1]);
            placeFrames (q.sweep, q.offset, t, position, _mm256_add_epi32 (q.levelAt, _mm256_set_m128i (index1, index0)), w);
        }
        return w;
    }

    // The steps: a phase below 2 wraps by one exact subtraction of 1, as
    // phase - floor (phase) does.
    static void step (Lanes& q) noexcept
    {
        const __m256d onePd = _mm256_set1_pd (1.0);
        for (int h = 0; h < halves; ++h)
        {
            const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
            q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, onePd, _CMP_GE_OQ), onePd));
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
        const Where w0 = locate (q, t, position0);
        step (q);
        if (! two || (! sure && anyEnded (q)))
        {
            contribute (sidesAt (q, pan0), w0, nebulalanes::readAt<lanes> (t, w0), toLeft[0], toRight[0]);
            return 1;
        }
        const Where w1 = locate (q, t, position1);
        step (q);
        const __m256 v0 = nebulalanes::readAt<lanes> (t, w0);
        const __m256 v1 = nebulalanes::readAt<lanes> (t, w1);
        contribute (sidesAt (q, pan0), w0, v0, toLeft[0], toRight[0]);
        contribute (sidesAt (q, pan1), w1, v1, toLeft[1], toRight[1]);
        return 2;
    }
};

// The lanes' sums in grain order, as the scalar loop adds them.
inline void sum (const float* toLeft, const float* toRight, int count, float& left, float& right) noexcept
{
    float l = 0.0f, r = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        l += toLeft[j];
        r += toRight[j];
    }
    left = l;
    right = r;
}
} // namespace

void readGrainsAvx2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    Lanes q;
    if (! load (grains, count, q))
    {
        readGrainsScalar (grains, count, read, left, right);
        return;
    }
    const Tables t = tablesOf (read.tables, read.lastFrame);
    const Where w = Avx2Lanes<8>::locate (q, t, read.position);
    alignas (32) float toLeft[8], toRight[8];
    contribute (q.grainPan, w, nebulalanes::readAt (t, w), read.pan, toLeft, toRight);
    Avx2Lanes<8>::step (q);
    Avx2Lanes<8>::store (q, grains, count);
    sum (toLeft, toRight, count, left, right);
}

int readGrainRunAvx2 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept
{
    // The clouds' qualities give four, six or eight grains.
    switch (count)
    {
        case 4:  return readRun<Avx2Lanes<4>, 4> (grains, count, run, samples, left, right);
        case 6:  return readRun<Avx2Lanes<6>, 6> (grains, count, run, samples, left, right);
        case 8:  return readRun<Avx2Lanes<8>, 8> (grains, count, run, samples, left, right);
        default: return readRun<Avx2Lanes<8>> (grains, count, run, samples, left, right);
    }
}
} // namespace kvane::nebulalanes
#endif
