// The SSE2 kernel of a cloud's grains: groups of four grains side by side,
// phases and lives as two pairs of doubles, everything else four to a register
// of floats; each grain's two neighbouring table samples of a frame come in
// one 64-bit load (SSE2 has no gather). Each step is the scalar read's own
// operation in the same order and precision, so a lane gives the scalar result
// bit for bit.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>

namespace kvane::nebulalanes
{
namespace
{
using Grain = NebulaCloud::Grain;

struct Group
{
    __m128d phase[2], increment[2], life[2], lifeIncrement[2];
    __m128 offset, sweep, pan;
    __m128i level;
};

// Grains g[0..3]; lanes whose keep bit is clear stand at zero.
inline Group load (const Grain* g, __m128i keep) noexcept
{
    const __m128d keepPd[2] = { _mm_castsi128_pd (_mm_unpacklo_epi32 (keep, keep)),
                                _mm_castsi128_pd (_mm_unpackhi_epi32 (keep, keep)) };
    const __m128 keepPs = _mm_castsi128_ps (keep);
    Group q;
    for (int h = 0; h < 2; ++h)
    {
        const Grain& a = g[2 * h];
        const Grain& b = g[2 * h + 1];
        q.phase[h] = _mm_and_pd (keepPd[h], _mm_set_pd (b.phase, a.phase));
        q.increment[h] = _mm_and_pd (keepPd[h], _mm_set_pd (b.phaseIncrement, a.phaseIncrement));
        q.life[h] = _mm_and_pd (keepPd[h], _mm_set_pd (b.life, a.life));
        q.lifeIncrement[h] = _mm_and_pd (keepPd[h], _mm_set_pd (b.lifeIncrement, a.lifeIncrement));
    }
    q.offset = _mm_and_ps (keepPs, _mm_set_ps (g[3].frameOffset, g[2].frameOffset, g[1].frameOffset, g[0].frameOffset));
    q.sweep = _mm_and_ps (keepPs, _mm_set_ps (g[3].frameSweep, g[2].frameSweep, g[1].frameSweep, g[0].frameSweep));
    q.pan = _mm_and_ps (keepPs, _mm_set_ps (g[3].pan, g[2].pan, g[1].pan, g[0].pan));
    q.level = _mm_and_si128 (keep, _mm_set_epi32 ((int) g[3].mipLevel, (int) g[2].mipLevel, (int) g[1].mipLevel,
                                                  (int) g[0].mipLevel));
    return q;
}

// Phases and increments in [0, 1), mip levels 0..10 (see the AVX2 kernel).
inline bool inRange (const Group& q) noexcept
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd (1.0);
    __m128d bad = zero;
    for (int h = 0; h < 2; ++h)
    {
        bad = _mm_or_pd (bad, _mm_cmpnge_pd (q.phase[h], zero));
        bad = _mm_or_pd (bad, _mm_cmpnlt_pd (q.phase[h], one));
        bad = _mm_or_pd (bad, _mm_cmpnge_pd (q.increment[h], zero));
        bad = _mm_or_pd (bad, _mm_cmpnlt_pd (q.increment[h], one));
    }
    // Unsigned: a level of 2^31 or more is negative here.
    const __m128i levelBad = _mm_or_si128 (_mm_cmpgt_epi32 (q.level, _mm_set1_epi32 (10)),
                                           _mm_cmplt_epi32 (q.level, _mm_setzero_si128()));
    return _mm_movemask_pd (bad) == 0 && _mm_movemask_epi8 (levelBad) == 0;
}

// The pairs (t[i], t[i + 1]) at the four offsets, as first and second samples.
inline void pairsAt (const float* t, const std::int32_t* at, __m128& first, __m128& second) noexcept
{
    const auto pair = [t] (std::int32_t i) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (t + i))); };
    const __m128 low = _mm_movelh_ps (pair (at[0]), pair (at[1]));
    const __m128 high = _mm_movelh_ps (pair (at[2]), pair (at[3]));
    first = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

// The contributions of one group to the left and right sums.
inline void readGroup (const Group& q, const GrainRead& read, float* toLeft, float* toRight) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 u = _mm_movelh_ps (_mm_cvtpd_ps (q.life[0]), _mm_cvtpd_ps (q.life[1]));

    // The frame, clamped to 0..1 as the cloud clamps it (a NaN stays NaN),
    // then as the read takes it (a NaN reads the first frame).
    __m128 frame = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (u, _mm_set1_ps (0.5f)), q.sweep), _mm_set1_ps (read.position)),
                               q.offset);
    frame = _mm_min_ps (one, _mm_max_ps (zero, frame));
    frame = _mm_and_ps (_mm_cmpord_ps (frame, frame), frame);
    const __m128 last = _mm_set1_ps (static_cast<float> (read.lastFrame));
    const __m128 s = _mm_mul_ps (last, frame);
    const __m128i frameA = _mm_cvttps_epi32 (s);
    const __m128 frameAf = _mm_cvtepi32_ps (frameA);
    const __m128 weight = _mm_sub_ps (s, frameAf);
    // Whole numbers below 256: exact as floats.
    const __m128i frameB = _mm_cvttps_epi32 (_mm_min_ps (_mm_add_ps (frameAf, one), last));

    const __m128d size = _mm_set1_pd (2048.0);
    const __m128d x0 = _mm_mul_pd (q.phase[0], size);
    const __m128d x1 = _mm_mul_pd (q.phase[1], size);
    const __m128i i0 = _mm_cvttpd_epi32 (x0);
    const __m128i i1 = _mm_cvttpd_epi32 (x1);
    const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x0, _mm_cvtepi32_pd (i0))),
                                    _mm_cvtpd_ps (_mm_sub_pd (x1, _mm_cvtepi32_pd (i1))));
    // Products of numbers below 2^15 as pairs of 16-bit halves, the upper 0.
    const __m128i levelAt = _mm_add_epi32 (_mm_madd_epi16 (q.level, _mm_set1_epi32 (levelFloats)), _mm_unpacklo_epi64 (i0, i1));
    alignas (16) std::int32_t atA[4], atB[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (atA), _mm_add_epi32 (_mm_madd_epi16 (frameA, _mm_set1_epi32 (frameFloats)), levelAt));

    __m128 a0, a1;
    pairsAt (read.tables, atA, a0, a1);
    __m128 v = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (a1, a0), f));
    if (read.lastFrame > 0)
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (atB), _mm_add_epi32 (_mm_madd_epi16 (frameB, _mm_set1_epi32 (frameFloats)), levelAt));
        __m128 b0, b1;
        pairsAt (read.tables, atB, b0, b1);
        const __m128 vb = _mm_add_ps (b0, _mm_mul_ps (_mm_sub_ps (b1, b0), f));
        v = _mm_add_ps (v, _mm_mul_ps (_mm_sub_ps (vb, v), weight));
    }

    const __m128 rest = _mm_sub_ps (one, u);
    const __m128 window = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (16.0f), u), u), rest), rest);
    const __m128 p = _mm_min_ps (one, _mm_max_ps (_mm_set1_ps (-1.0f), _mm_add_ps (_mm_set1_ps (read.pan), q.pan)));
    const __m128 equalPower = _mm_set1_ps (0.70710677f);
    _mm_store_ps (toLeft, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (one, p), v), window), equalPower));
    _mm_store_ps (toRight, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_add_ps (one, p), v), window), equalPower));
}

// Phases (wrapped by one exact subtraction of 1, as phase - floor (phase)
// does below 2) and lives one step on.
inline void step (const Group& q, double* nextPhase, double* nextLife) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    for (int h = 0; h < 2; ++h)
    {
        const __m128d next = _mm_add_pd (q.phase[h], q.increment[h]);
        _mm_store_pd (nextPhase + 2 * h, _mm_sub_pd (next, _mm_and_pd (_mm_cmpge_pd (next, one), one)));
        _mm_store_pd (nextLife + 2 * h, _mm_add_pd (q.life[h], q.lifeIncrement[h]));
    }
}
} // namespace

void readGrainsSse2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    // Nothing is written back until every group has passed its check.
    alignas (16) float toLeft[8], toRight[8];
    alignas (16) double nextPhase[8], nextLife[8];
    const int groups = count > 4 ? 2 : 1;
    for (int g = 0; g < groups; ++g)
    {
        const __m128i keep = _mm_cmpgt_epi32 (_mm_set1_epi32 (count - 4 * g), _mm_setr_epi32 (0, 1, 2, 3));
        const Group q = load (grains + 4 * g, keep);
        if (! inRange (q))
        {
            readGrainsScalar (grains, count, read, left, right);
            return;
        }
        readGroup (q, read, toLeft + 4 * g, toRight + 4 * g);
        step (q, nextPhase + 4 * g, nextLife + 4 * g);
    }

    float l = 0.0f, r = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        l += toLeft[j];
        r += toRight[j];
        grains[j].phase = nextPhase[j];
        grains[j].life = nextLife[j];
    }
    left = l;
    right = r;
}
} // namespace kvane::nebulalanes
#endif
