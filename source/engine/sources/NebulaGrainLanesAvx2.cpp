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
// bit. The file calls no inline function it shares with other files, so no
// AVX2 copy of one can stand in for the baseline copy elsewhere.

#include "engine/sources/NebulaGrainLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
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

// Table index and fraction of four lanes from phases in [0, 1), as the scalar
// read takes them: x = phase x 2048, i = (int) x, f = (float) (x - i).
inline __m128i indexOf (__m256d phase, __m128& fraction) noexcept
{
    const __m256d x = _mm256_mul_pd (phase, _mm256_set1_pd (2048.0));
    const __m128i i = _mm256_cvttpd_epi32 (x);
    fraction = _mm256_cvtpd_ps (_mm256_sub_pd (x, _mm256_cvtepi32_pd (i)));
    return i;
}

// Each lane's two neighbouring table samples, at[lane] and at[lane] + 1, as
// one 8-byte load a lane: half the loads of two gathers, and plain loads run
// at several a cycle where a gather of eight takes many. The offsets (never
// negative) leave the register two at a time, which halves the moves from
// vector to general registers.
inline void readNeighbours (const float* tables, __m256i at, __m256& first, __m256& second) noexcept
{
    const __m128i low = _mm256_castsi256_si128 (at);
    const __m128i high = _mm256_extracti128_si256 (at, 1);
    const auto pair = [tables] (unsigned long long offsets)
    {
        const __m128 a = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (tables + static_cast<unsigned> (offsets)));
        return _mm_loadh_pi (a, reinterpret_cast<const __m64*> (tables + (offsets >> 32)));
    };
    // x: lanes 0, 1 | 4, 5 and y: lanes 2, 3 | 6, 7, each lane's pair side by side.
    const __m256 x = _mm256_insertf128_ps (_mm256_castps128_ps256 (pair (static_cast<unsigned long long> (_mm_cvtsi128_si64 (low)))),
                                           pair (static_cast<unsigned long long> (_mm_cvtsi128_si64 (high))), 1);
    const __m256 y = _mm256_insertf128_ps (_mm256_castps128_ps256 (pair (static_cast<unsigned long long> (_mm_extract_epi64 (low, 1)))),
                                           pair (static_cast<unsigned long long> (_mm_extract_epi64 (high, 1))), 1);
    first = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1));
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

// Loads grains 0..count-1; false when a lane's state is beyond what the lanes
// read (see inRange).
inline bool load (const Grain* grains, int count, Lanes& q) noexcept
{
    for (int h = 0; h < 2; ++h)
    {
        const Grain* g = grains + 4 * h;
        const __m256d even = _mm256_loadu2_m128d (&g[2].phase, &g[0].phase); // phase 0, life 0, phase 2, life 2
        const __m256d odd = _mm256_loadu2_m128d (&g[3].phase, &g[1].phase);
        q.phase[h] = _mm256_unpacklo_pd (even, odd);
        q.life[h] = _mm256_unpackhi_pd (even, odd);
        q.increment[h] = _mm256_unpacklo_pd (_mm256_loadu2_m128d (&g[2].phaseIncrement, &g[0].phaseIncrement),
                                             _mm256_loadu2_m128d (&g[3].phaseIncrement, &g[1].phaseIncrement));
        q.lifeIncrement[h] = _mm256_unpacklo_pd (_mm256_loadu2_m128d (&g[2].lifeIncrement, &g[0].lifeIncrement),
                                                 _mm256_loadu2_m128d (&g[3].lifeIncrement, &g[1].lifeIncrement));
    }
    __m256i level;
    {
        __m256 row[4]; // grain j and j + 4: offset, sweep, pan, level
        for (int j = 0; j < 4; ++j)
            row[j] = _mm256_loadu2_m128 (&grains[j + 4].frameOffset, &grains[j].frameOffset);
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

inline Where locate (const Lanes& q, const Tables& t, float position) noexcept
{
    Where w;
    w.u = joinPs (_mm256_cvtpd_ps (q.life[0]), _mm256_cvtpd_ps (q.life[1]));

    // The frame, clamped to 0..1 as the cloud clamps it (a NaN stays NaN),
    // then as the read takes it (a NaN reads the first frame).
    __m256 frame = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (w.u, _mm256_set1_ps (0.5f)), q.sweep),
                                                 _mm256_set1_ps (position)),
                                  q.offset);
    frame = _mm256_min_ps (_mm256_set1_ps (1.0f), _mm256_max_ps (_mm256_setzero_ps(), frame));
    frame = _mm256_and_ps (_mm256_cmp_ps (frame, frame, _CMP_ORD_Q), frame);
    const __m256 s = _mm256_mul_ps (t.last, frame);
    const __m256i frameA = _mm256_cvttps_epi32 (s);
    w.weight = _mm256_sub_ps (s, _mm256_cvtepi32_ps (frameA));
    const __m256i frameB = _mm256_min_epi32 (_mm256_add_epi32 (frameA, _mm256_set1_epi32 (1)), t.lastFrameAt);

    __m128 fraction[2];
    const __m128i index0 = indexOf (q.phase[0], fraction[0]);
    const __m128i index1 = indexOf (q.phase[1], fraction[1]);
    w.fraction = joinPs (fraction[0], fraction[1]);
    const __m256i levelAt = _mm256_add_epi32 (q.levelAt, _mm256_set_m128i (index1, index0));
    // Frames below 256: products below 2^15 x 2^15, as madd takes them.
    w.atA = _mm256_add_epi32 (_mm256_madd_epi16 (frameA, _mm256_set1_epi32 (frameFloats)), levelAt);
    w.atB = _mm256_add_epi32 (_mm256_madd_epi16 (frameB, _mm256_set1_epi32 (frameFloats)), levelAt);
    return w;
}

// The lanes' table reads: frame A's and B's neighbours interpolated at the
// fraction, then blended by the weight.
inline __m256 readAt (const Tables& t, const Where& w) noexcept
{
    __m256 a0, a1;
    readNeighbours (t.tables, w.atA, a0, a1);
    __m256 v = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), w.fraction));
    if (t.lastFrame > 0)
    {
        __m256 b0, b1;
        readNeighbours (t.tables, w.atB, b0, b1);
        const __m256 vb = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), w.fraction));
        v = _mm256_add_ps (v, _mm256_mul_ps (_mm256_sub_ps (vb, v), w.weight));
    }
    return v;
}

// The lanes' reads windowed and panned: what each adds to the sums.
inline void contribute (const Lanes& q, const Where& w, __m256 v, float pan, float* toLeft, float* toRight) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 rest = _mm256_sub_ps (one, w.u);
    const __m256 window = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (16.0f), w.u), w.u), rest), rest);
    const __m256 p = _mm256_min_ps (one, _mm256_max_ps (_mm256_set1_ps (-1.0f), _mm256_add_ps (_mm256_set1_ps (pan), q.grainPan)));
    const __m256 equalPower = _mm256_set1_ps (0.70710677f);
    _mm256_store_ps (toLeft, _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (one, p), v), window), equalPower));
    _mm256_store_ps (toRight, _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (one, p), v), window), equalPower));
}

// The steps: a phase below 2 wraps by one exact subtraction of 1, as
// phase - floor (phase) does.
inline void step (Lanes& q) noexcept
{
    const __m256d onePd = _mm256_set1_pd (1.0);
    for (int h = 0; h < 2; ++h)
    {
        const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
        q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, onePd, _CMP_GE_OQ), onePd));
        q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
    }
}

// Each grain's (phase, life) goes back as one pair, as the next load takes it.
inline void storeSteps (const Lanes& q, Grain* grains, int count) noexcept
{
    alignas (32) double next[16]; // phase j, life j
    for (int h = 0; h < 2; ++h)
    {
        const __m256d even = _mm256_unpacklo_pd (q.phase[h], q.life[h]); // grains 0 and 2 of the four
        const __m256d odd = _mm256_unpackhi_pd (q.phase[h], q.life[h]);
        _mm256_store_pd (next + 8 * h, _mm256_permute2f128_pd (even, odd, 0x20));
        _mm256_store_pd (next + 8 * h + 4, _mm256_permute2f128_pd (even, odd, 0x31));
    }
    for (int j = 0; j < count; ++j)
        _mm_storeu_pd (&grains[j].phase, _mm_load_pd (next + 2 * j));
}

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

// A lane whose life has reached 1 (lanes past the count never end).
inline bool anyEnded (const Lanes& q) noexcept
{
    const __m256d onePd = _mm256_set1_pd (1.0);
    const __m256d ended = _mm256_or_pd (_mm256_cmp_pd (q.life[0], onePd, _CMP_GE_OQ), _mm256_cmp_pd (q.life[1], onePd, _CMP_GE_OQ));
    return _mm256_movemask_pd (ended) != 0;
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
    const Where w = locate (q, t, read.position);
    alignas (32) float toLeft[8], toRight[8];
    contribute (q, w, readAt (t, w), read.pan, toLeft, toRight);
    step (q);
    storeSteps (q, grains, count);
    sum (toLeft, toRight, count, left, right);
}

int readGrainRunAvx2 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept
{
    Lanes q;
    if (! load (grains, count, q))
    {
        // One sample the scalar way; the next call looks again.
        if (samples < 1 || anyEnded (q))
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
    alignas (32) float toLeft[8][8], toRight[8][8];
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        bool ended = anyEnded (q);
        // Two samples at a time: the second's offsets are ready while the
        // first's loads are on their way. The second is taken only when the
        // block has it and no grain ended on the first.
        while (k < block && ! ended)
        {
            const Where w0 = locate (q, t, positions[(done + k) * stride]);
            step (q);
            ended = anyEnded (q);
            if (k + 1 == block || ended)
            {
                contribute (q, w0, readAt (t, w0), pans[done + k], toLeft[k], toRight[k]);
                ++k;
                break;
            }
            const Where w1 = locate (q, t, positions[(done + k + 1) * stride]);
            step (q);
            ended = anyEnded (q);
            const __m256 v0 = readAt (t, w0);
            const __m256 v1 = readAt (t, w1);
            contribute (q, w0, v0, pans[done + k], toLeft[k], toRight[k]);
            contribute (q, w1, v1, pans[done + k + 1], toLeft[k + 1], toRight[k + 1]);
            k += 2;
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
    storeSteps (q, grains, count);
    return done;
}
} // namespace kvane::nebulalanes
#endif
