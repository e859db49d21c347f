#pragma once

// The run of a voice's two clouds of six grains side by side, as the AVX2
// kernel (NebulaCloudPairAvx2.cpp) and the AVX-512 one
// (NebulaCloudRunsAvx512.cpp, which hands two clouds to readCloudPair) build
// it. Cloud 0's grains and cloud 1's first two fill one register of eight
// lanes a sample; cloud 1's last four fill half of one, whose other half takes
// the next sample's same four grains. So two samples of two clouds take three
// registers of floats where cloud by cloud they take four, three quarters
// full. Each lane's arithmetic is that of its cloud's own run
// (NebulaGrainLanesAvx2Frames.h), so each cloud gets its own run's bits.
// Included only by those two files; internal linkage, as
// NebulaGrainLanesAvx2Ops.h.

#include "engine/sources/NebulaGrainLanesAvx2Frames.h"

namespace kvane::nebulalanes
{
namespace
{
constexpr double cycle = Avx2Lanes<8>::cycle;

// Lanes 6 and 7 of the full register are cloud 1's.
constexpr int secondInFull = 0xc0;

inline __m256 twoClouds (float first, float second) noexcept
{
    return _mm256_blend_ps (_mm256_set1_ps (first), _mm256_set1_ps (second), secondInFull);
}

inline __m256 twoSamples (float first, float second) noexcept
{
    return _mm256_setr_m128 (_mm_set1_ps (first), _mm_set1_ps (second));
}

inline __m256 lowTwice (__m256 x) noexcept { return _mm256_permute2f128_ps (x, x, 0x00); }
inline __m256i lowTwice (__m256i x) noexcept { return _mm256_permute2x128_si256 (x, x, 0x00); }

// What a lane needs of its bank besides the tables.
struct Bank
{
    __m256 last;                   // the last frame, as a float
    __m256i lastFrameAt, highestP; // the same, and the highest frame P of a pair
};

inline Bank bankOf (__m256i lastFrameAt) noexcept
{
    return { _mm256_cvtepi32_ps (lastFrameAt), lastFrameAt,
             _mm256_max_epi32 (_mm256_sub_epi32 (lastFrameAt, _mm256_set1_epi32 (1)), _mm256_setzero_si256()) };
}

// Where a register's lanes read, as placeFramePair finds it, from each lane's
// life (u), table index at its level and fraction, position and bank.
inline Spot place (const Lanes& q, const Bank& b, __m256 u, __m256 fraction, __m256i index, __m256 position) noexcept
{
    Spot w;
    w.u = u;
    w.fraction = fraction;
    const __m256i frameA = frameAOf (q.sweep, q.offset, b.last, position, u, w.weight);
    w.belowLast = _mm256_cmpgt_epi32 (b.lastFrameAt, frameA);
    const __m256i frameP = _mm256_min_epi32 (frameA, b.highestP);
    w.at = _mm256_add_epi32 (_mm256_madd_epi16 (frameP, _mm256_set1_epi32 (frameFloats)), _mm256_add_epi32 (q.levelAt, index));
    return w;
}

inline void stepHalf (Lanes& q, int h) noexcept
{
    const __m256d whole = _mm256_set1_pd (cycle);
    const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
    q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, whole, _CMP_GE_OQ), whole));
    q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
}

struct CloudPair
{
    // full: cloud 0's grains 0-5 and cloud 1's 0-1 (slots 0-7); half: cloud
    // 1's grains 2-5 in lanes 0-3 of its doubles, its floats' lanes 0-3
    // repeated in 4-7 for the second sample.
    Lanes full, half;
    Bank fullBank, halfBank;
    Sides fullSides, halfSides;
    float fullPans[2], halfPans[2]; // the pans the sides were made for
    const float* tables[2];

    static Grain* fullRecord (const CloudRuns& run, int j) noexcept { return j < 6 ? run.grains[0] + j : run.grains[1] + (j - 6); }
    // Lanes past the four read cloud 1's grain 2 (only read).
    static Grain* halfRecord (const CloudRuns& run, int j) noexcept { return run.grains[1] + 2 + (j < 4 ? j : 0); }

    bool load (const CloudRuns& run) noexcept
    {
        bool taken = loadFrom ([&run] (int j) { return fullRecord (run, j); }, 8, full);
        taken = loadFrom ([&run] (int j) { return halfRecord (run, j); }, 4, half) && taken;
        // Written out rather than looped over an initializer list, whose
        // members would be inline code of this AVX2 file.
        for (int h = 0; h < 2; ++h)
        {
            full.phase[h] = _mm256_mul_pd (full.phase[h], _mm256_set1_pd (cycle));
            full.increment[h] = _mm256_mul_pd (full.increment[h], _mm256_set1_pd (cycle));
            half.phase[h] = _mm256_mul_pd (half.phase[h], _mm256_set1_pd (cycle));
            half.increment[h] = _mm256_mul_pd (half.increment[h], _mm256_set1_pd (cycle));
        }
        half.offset = lowTwice (half.offset);
        half.sweep = lowTwice (half.sweep);
        half.grainPan = lowTwice (half.grainPan);
        half.levelAt = lowTwice (half.levelAt);
        tables[0] = run.tables[0];
        tables[1] = run.tables[1];
        fullBank = bankOf (_mm256_blend_epi32 (_mm256_set1_epi32 (run.lastFrame[0]), _mm256_set1_epi32 (run.lastFrame[1]), secondInFull));
        halfBank = bankOf (_mm256_set1_epi32 (run.lastFrame[1]));
        fullSides = sidesOf (full.grainPan, 0.0f);
        halfSides = sidesOf (half.grainPan, 0.0f);
        fullPans[0] = fullPans[1] = halfPans[0] = halfPans[1] = 0.0f;
        return taken;
    }

    void store (const CloudRuns& run) const noexcept
    {
        const auto back = [] (const Lanes& q, auto at, int count)
        {
            const __m256d phase[2] = { _mm256_mul_pd (q.phase[0], _mm256_set1_pd (1.0 / cycle)),
                                       _mm256_mul_pd (q.phase[1], _mm256_set1_pd (1.0 / cycle)) };
            storeStepsTo (phase, q.life, at, count);
        };
        back (full, [&run] (int j) { return fullRecord (run, j); }, 8);
        back (half, [&run] (int j) { return halfRecord (run, j); }, 4);
    }

    bool anyEnded() const noexcept
    {
        const __m256d one = _mm256_set1_pd (1.0);
        const __m256d ended = _mm256_or_pd (_mm256_or_pd (_mm256_cmp_pd (full.life[0], one, _CMP_GE_OQ), _mm256_cmp_pd (full.life[1], one, _CMP_GE_OQ)),
                                            _mm256_cmp_pd (half.life[0], one, _CMP_GE_OQ));
        return _mm256_movemask_pd (ended) != 0;
    }

    int quietSamples (int samples) const noexcept
    {
        const int a = Avx2Lanes<8>::quietSamples (full, 8, samples);
        const int b = Avx2Lanes<4>::quietSamples (half, 4, samples);
        return a < b ? a : b;
    }

    // The full register's lanes at the sample they stand at, then stepped on.
    Spot locateFull (__m256 position) noexcept
    {
        __m128 fraction[2];
        const __m128i index0 = indexOf (full.phase[0], fraction[0]);
        const __m128i index1 = indexOf (full.phase[1], fraction[1]);
        const __m256 u = joinPs (_mm256_cvtpd_ps (full.life[0]), _mm256_cvtpd_ps (full.life[1]));
        const Spot w = place (full, fullBank, u, joinPs (fraction[0], fraction[1]), _mm256_set_m128i (index1, index0), position);
        stepHalf (full, 0);
        stepHalf (full, 1);
        return w;
    }

    // The half register's four grains at one sample (two: at the next as well,
    // in lanes 4-7; else lanes 4-7 repeat 0-3), stepped on past them.
    Spot locateHalf (__m256 position, bool two) noexcept
    {
        __m128 fraction0, fraction1;
        const __m128i index0 = indexOf (half.phase[0], fraction0);
        const __m128 u0 = _mm256_cvtpd_ps (half.life[0]);
        stepHalf (half, 0);
        __m128i index1 = index0;
        __m128 u1 = u0;
        fraction1 = fraction0;
        if (two)
        {
            index1 = indexOf (half.phase[0], fraction1);
            u1 = _mm256_cvtpd_ps (half.life[0]);
            stepHalf (half, 0);
        }
        return place (half, halfBank, joinPs (u0, u1), joinPs (fraction0, fraction1), _mm256_set_m128i (index1, index0), position);
    }

    __m256 readFull (const Spot& w) const noexcept
    {
        __m256 p0, p1, n0, n1;
        const float* const* bases = tables;
        readNeighbourFramesFrom<8> ([bases] (int i) { return bases[i < 3 ? 0 : 1]; }, w.at, p0, p1, n0, n1);
        return blendPair (p0, p1, n0, n1, w);
    }

    __m256 readHalf (const Spot& w) const noexcept
    {
        __m256 p0, p1, n0, n1;
        readNeighbourFrames<8> (tables[1], w.at, p0, p1, n0, n1);
        return blendPair (p0, p1, n0, n1, w);
    }

    // The sides for pans a and b (the full register's two clouds, or the half
    // register's two samples), made again only when one moves (unequal, or
    // a NaN).
    static const Sides& sidesAt (Sides& sides, float (&pans)[2], const Lanes& q, float a, float b, bool fullLanes) noexcept
    {
        if (a != pans[0] || b != pans[1])
        {
            sides = sidesOf (q.grainPan, fullLanes ? twoClouds (a, b) : twoSamples (a, b));
            pans[0] = a;
            pans[1] = b;
        }
        return sides;
    }
};

// A run of a voice's two clouds, as readCloudRuns takes three or four: blocks
// of eight samples, each cloud's sums taken eight samples at a time in grain
// order and scaled by its normaliser. Two samples go through the registers
// together where no grain can end on either; else one. Where both clouds'
// pans hold through the run (pansHeld), the sides made for its first sample
// serve every sample.
template <bool pansHeld>
int readCloudPairRun (CloudPair& lanes, const CloudRuns& run, int samples) noexcept
{
    // Rows of the full register a sample; the half register's four a sample
    // (a take of one sample writes eight, the four after it overwritten or
    // never summed).
    alignas (64) float fullLeft[8][8], fullRight[8][8];
    alignas (64) float halfLeft[8 * 4 + 4], halfRight[8 * 4 + 4];
    const int quiet = lanes.quietSamples (samples);
    // Each cloud's position at the sample the lanes stand at, stepped on with
    // them (a multiply a cloud and sample cost more).
    const float* position0 = run.positions[0];
    const float* position1 = run.positions[1];
    const int stride0 = run.positionStride[0], stride1 = run.positionStride[1];
    const float* const pan0 = run.pans[0];
    const float* const pan1 = run.pans[1];
    if constexpr (pansHeld)
    {
        CloudPair::sidesAt (lanes.fullSides, lanes.fullPans, lanes.full, pan0[0], pan1[0], true);
        CloudPair::sidesAt (lanes.halfSides, lanes.halfPans, lanes.half, pan1[0], pan1[0], false);
    }
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        while (k < block && (done + k < quiet || ! lanes.anyEnded()))
        {
            const int at = done + k;
            const bool two = k + 1 < block && at + 2 <= quiet;
            const float p1 = position1[0], p1Next = position1[two ? stride1 : 0];
            const Spot w0 = lanes.locateFull (twoClouds (position0[0], p1));
            Spot w1 = w0;
            if (two)
                w1 = lanes.locateFull (twoClouds (position0[stride0], p1Next));
            const Spot wh = lanes.locateHalf (twoSamples (p1, p1Next), two);
            const __m256 v0 = lanes.readFull (w0);
            const __m256 v1 = two ? lanes.readFull (w1) : v0;
            const __m256 vh = lanes.readHalf (wh);
            const int next = two ? at + 1 : at;
            const auto fullSides = [&] (int t) -> const Sides&
            {
                if constexpr (pansHeld)
                    return lanes.fullSides;
                else
                    return CloudPair::sidesAt (lanes.fullSides, lanes.fullPans, lanes.full, pan0[t], pan1[t], true);
            };
            contribute (fullSides (at), w0.u, v0, fullLeft[k], fullRight[k]);
            if (two)
                contribute (fullSides (next), w1.u, v1, fullLeft[k + 1], fullRight[k + 1]);
            alignas (32) float hl[8], hr[8];
            if constexpr (pansHeld)
                contribute (lanes.halfSides, wh.u, vh, hl, hr);
            else
                contribute (CloudPair::sidesAt (lanes.halfSides, lanes.halfPans, lanes.half, pan1[at], pan1[next], false), wh.u, vh,
                            hl, hr);
            _mm256_storeu_ps (halfLeft + 4 * k, _mm256_load_ps (hl));
            _mm256_storeu_ps (halfRight + 4 * k, _mm256_load_ps (hr));
            const int taken = two ? 2 : 1;
            position0 += taken * stride0;
            position1 += taken * stride1;
            k += taken;
        }
        // The rows the block did not reach (zeros) are summed but not kept.
        for (int s = k; s < 8; ++s)
        {
            _mm256_store_ps (fullLeft[s], _mm256_setzero_ps());
            _mm256_store_ps (fullRight[s], _mm256_setzero_ps());
            _mm_storeu_ps (halfLeft + 4 * s, _mm_setzero_ps());
            _mm_storeu_ps (halfRight + 4 * s, _mm_setzero_ps());
        }
        const __m256i taken = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        for (int side = 0; side < 2; ++side)
        {
            __m256 byGrain[8];
            const auto& rows = side == 0 ? fullLeft : fullRight;
            for (int s = 0; s < 8; ++s)
                byGrain[s] = _mm256_load_ps (rows[s]);
            transpose (byGrain);
            // The half rows, sample s's four at 4 s: grain j's eight samples.
            const float* h = side == 0 ? halfLeft : halfRight;
            const __m256 r0 = _mm256_loadu_ps (h), r1 = _mm256_loadu_ps (h + 8), r2 = _mm256_loadu_ps (h + 16), r3 = _mm256_loadu_ps (h + 24);
            const __m256 a0 = _mm256_permute2f128_ps (r0, r2, 0x20), a1 = _mm256_permute2f128_ps (r0, r2, 0x31);
            const __m256 a2 = _mm256_permute2f128_ps (r1, r3, 0x20), a3 = _mm256_permute2f128_ps (r1, r3, 0x31);
            const __m256 t0 = _mm256_unpacklo_ps (a0, a1), t1 = _mm256_unpackhi_ps (a0, a1);
            const __m256 t2 = _mm256_unpacklo_ps (a2, a3), t3 = _mm256_unpackhi_ps (a2, a3);
            const __m256 late[4] = { _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2)),
                                     _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2)) };
            __m256 first = _mm256_setzero_ps(), second = _mm256_setzero_ps();
            for (int j = 0; j < 6; ++j)
                first = _mm256_add_ps (first, byGrain[j]);
            second = _mm256_add_ps (_mm256_add_ps (second, byGrain[6]), byGrain[7]);
            for (int j = 0; j < 4; ++j)
                second = _mm256_add_ps (second, late[j]);
            const __m256 totals[2] = { _mm256_mul_ps (first, _mm256_set1_ps (run.normaliser[0])),
                                       _mm256_mul_ps (second, _mm256_set1_ps (run.normaliser[1])) };
            for (int c = 0; c < 2; ++c)
            {
                float* out = (side == 0 ? run.left[c] : run.right[c]) + done;
                if (k == 8)
                    _mm256_storeu_ps (out, totals[c]);
                else
                    _mm256_maskstore_ps (out, taken, totals[c]);
            }
        }
        done += k;
        if (k < block)
            break;
    }
    lanes.store (run);
    return done;
}

int readCloudPair (const CloudRuns& run, int samples) noexcept
{
    CloudPair lanes;
    if (! lanes.load (run))
        return 0;
    return pansHold (run.pans[0], samples) && pansHold (run.pans[1], samples) ? readCloudPairRun<true> (lanes, run, samples)
                                                                              : readCloudPairRun<false> (lanes, run, samples);
}
} // namespace
} // namespace kvane::nebulalanes
