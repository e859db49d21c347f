#pragma once

// The run of a voice's four clouds of six grains side by side, laid out grain
// by grain: register r holds grains 2r and 2r + 1 of the four clouds, lane l
// cloud l % 4's grain 2r + l / 4. Every register then holds the same clouds
// in the same lanes, so one register of a sample's positions, one of its pans
// and one set of the banks' last frames serve all three; and a sample's sums
// need no transposes of the grains: the registers' halves, taken in grain
// order, add up every cloud's left and right sums in one register (clouds
// 0-3 left, then right), and only those rows, one a sample, are turned into
// each cloud's run of samples at the end of a block of eight.
//
// Each lane's arithmetic is that of its cloud's own run (Avx2Lanes), and each
// cloud's sums take its six grains in order from +0, then its normaliser, so
// each cloud gets its own run's bits. Included only by the AVX2 and AVX-512
// runs of clouds side by side (NebulaCloudRunsAvx2.cpp,
// NebulaCloudRunsAvx512.cpp); internal linkage, as NebulaGrainLanesAvx2Ops.h.

#include "engine/sources/NebulaCloudRunsLanes.h"

namespace kvane::nebulalanes
{
namespace
{
// Each pair of lanes 2i, 2i + 1 reads frames P and P + 1 of its own two
// clouds' tables (pairs 0 and 2: clouds 0 and 1; pairs 1 and 3: clouds 2 and
// 3), as readNeighbourFramesFrom reads a pair of one cloud's.
inline void readQuadFrames (const float* const (&tables)[4], __m256i at, __m256& first, __m256& second, __m256& nextFirst,
                            __m256& nextSecond) noexcept
{
    struct Pairs
    {
        __m128 here, next;
    };
    const auto pair = [] (const float* low, const float* high, unsigned long long offsets)
    {
        const float* a = low + static_cast<unsigned> (offsets);
        const float* b = high + (offsets >> 32);
        const auto two = [] (const float* x, const float* y)
        {
            return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x)), reinterpret_cast<const __m64*> (y));
        };
        return Pairs { two (a, b), two (a + frameFloats, b + frameFloats) };
    };
    const __m128i low = _mm256_castsi256_si128 (at);
    const __m128i high = _mm256_extracti128_si256 (at, 1);
    // x: lanes 0, 1 | 4, 5 and y: lanes 2, 3 | 6, 7, each lane's pair side by side.
    const Pairs x0 = pair (tables[0], tables[1], static_cast<unsigned long long> (_mm_cvtsi128_si64 (low)));
    const Pairs y0 = pair (tables[2], tables[3], static_cast<unsigned long long> (_mm_extract_epi64 (low, 1)));
    const Pairs x1 = pair (tables[0], tables[1], static_cast<unsigned long long> (_mm_cvtsi128_si64 (high)));
    const Pairs y1 = pair (tables[2], tables[3], static_cast<unsigned long long> (_mm_extract_epi64 (high, 1)));
    const __m256 x = joinPs (x0.here, x1.here), y = joinPs (y0.here, y1.here);
    const __m256 nx = joinPs (x0.next, x1.next), ny = joinPs (y0.next, y1.next);
    first = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1));
    nextFirst = _mm256_shuffle_ps (nx, ny, _MM_SHUFFLE (2, 0, 2, 0));
    nextSecond = _mm256_shuffle_ps (nx, ny, _MM_SHUFFLE (3, 1, 3, 1));
}

// Four values, one a cloud, in the lanes of every register (cloud l % 4 in
// lane l).
inline __m256 byLane (float c0, float c1, float c2, float c3) noexcept
{
    const __m128 four = _mm_setr_ps (c0, c1, c2, c3);
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (four), four, 1);
}

struct CloudQuad
{
    static constexpr int registers = 3;

    struct Register
    {
        Lanes q;
        Sides sides;
 #if defined(__AVX512F__)
        // As CloudSlots: the eight phases, increments, lives and life
        // increments in one register of doubles each.
        __m512d phase, increment, life, lifeIncrement;
 #endif
    };
    Register reg[registers];
    __m256 last;                   // each lane's bank's last frame, as a float
    __m256i lastFrameAt, highestP; // the same, and the highest frame P of a pair
    __m256 normalisers;            // each cloud's, left lanes and right
    float sidesPans[4];            // the pans the sides were made for
    const float* tables[4];

    static Grain* record (const CloudRuns& run, int r, int j) noexcept { return run.grains[j & 3] + 2 * r + (j >> 2); }

    bool load (const CloudRuns& run) noexcept
    {
        bool taken = true;
        for (int c = 0; c < 4; ++c)
            tables[c] = run.tables[c];
        const __m128i lastFour = _mm_setr_epi32 (run.lastFrame[0], run.lastFrame[1], run.lastFrame[2], run.lastFrame[3]);
        lastFrameAt = _mm256_inserti128_si256 (_mm256_castsi128_si256 (lastFour), lastFour, 1);
        last = _mm256_cvtepi32_ps (lastFrameAt);
        highestP = _mm256_max_epi32 (_mm256_sub_epi32 (lastFrameAt, _mm256_set1_epi32 (1)), _mm256_setzero_si256());
        normalisers = byLane (run.normaliser[0], run.normaliser[1], run.normaliser[2], run.normaliser[3]);
        for (int r = 0; r < registers; ++r)
        {
            auto& g = reg[r];
            taken = loadFrom ([&run, r] (int j) { return record (run, r, j); }, 8, g.q) && taken;
            for (int h = 0; h < 2; ++h)
            {
                g.q.phase[h] = _mm256_mul_pd (g.q.phase[h], _mm256_set1_pd (Avx2Lanes<8>::cycle));
                g.q.increment[h] = _mm256_mul_pd (g.q.increment[h], _mm256_set1_pd (Avx2Lanes<8>::cycle));
            }
            g.sides = sidesOf (g.q.grainPan, 0.0f);
 #if defined(__AVX512F__)
            g.phase = joinPd (g.q.phase);
            g.increment = joinPd (g.q.increment);
            g.life = joinPd (g.q.life);
            g.lifeIncrement = joinPd (g.q.lifeIncrement);
 #endif
        }
        for (int c = 0; c < 4; ++c)
            sidesPans[c] = 0.0f;
        return taken;
    }

    void store (const CloudRuns& run) const noexcept
    {
        for (int r = 0; r < registers; ++r)
        {
            const auto& g = reg[r];
 #if defined(__AVX512F__)
            const __m512d scaled = _mm512_mul_pd (g.phase, _mm512_set1_pd (1.0 / Avx2Lanes<8>::cycle));
            const __m256d phase[2] = { _mm512_castpd512_pd256 (scaled), _mm512_extractf64x4_pd (scaled, 1) };
            const __m256d life[2] = { _mm512_castpd512_pd256 (g.life), _mm512_extractf64x4_pd (g.life, 1) };
 #else
            const __m256d phase[2] = { _mm256_mul_pd (g.q.phase[0], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)),
                                       _mm256_mul_pd (g.q.phase[1], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)) };
            const auto& life = g.q.life;
 #endif
            storeStepsTo (phase, life, [&run, r] (int j) { return record (run, r, j); }, 8);
        }
    }

    bool anyEnded() const noexcept
    {
 #if defined(__AVX512F__)
        const __m512d one = _mm512_set1_pd (1.0);
        return (_mm512_cmp_pd_mask (reg[0].life, one, _CMP_GE_OQ) | _mm512_cmp_pd_mask (reg[1].life, one, _CMP_GE_OQ)
                | _mm512_cmp_pd_mask (reg[2].life, one, _CMP_GE_OQ))
               != 0;
 #else
        return nebulalanes::anyEnded (reg[0].q) || nebulalanes::anyEnded (reg[1].q) || nebulalanes::anyEnded (reg[2].q);
 #endif
    }

    int quietSamples (int samples) const noexcept
    {
        int quiet = samples;
        for (int r = 0; r < registers; ++r)
        {
            const int q = Avx2Lanes<8>::quietSamples (reg[r].q, 8, samples);
            quiet = q < quiet ? q : quiet;
        }
        return quiet;
    }

    // Register r's lanes of one sample, as CloudSlots::locateIn.
    template <int r>
    Spot locateIn (__m256 position) const noexcept
    {
        const auto& g = reg[r];
        const auto& q = g.q;
        Spot w;
        __m256i levelAt;
 #if defined(__AVX512F__)
        const __m256i index = _mm512_cvttpd_epi32 (g.phase);
        w.fraction = _mm512_cvtpd_ps (_mm512_sub_pd (g.phase, _mm512_cvtepi32_pd (index)));
        w.u = _mm512_cvtpd_ps (g.life);
        levelAt = _mm256_add_epi32 (q.levelAt, index);
 #else
        __m128 fraction[2];
        const __m128i index0 = indexOf (q.phase[0], fraction[0]);
        const __m128i index1 = indexOf (q.phase[1], fraction[1]);
        w.u = joinPs (_mm256_cvtpd_ps (q.life[0]), _mm256_cvtpd_ps (q.life[1]));
        w.fraction = joinPs (fraction[0], fraction[1]);
        levelAt = _mm256_add_epi32 (q.levelAt, _mm256_set_m128i (index1, index0));
 #endif
        const __m256i frameA = frameAOf (q.sweep, q.offset, last, position, w.u, w.weight);
        w.belowLast = _mm256_cmpgt_epi32 (lastFrameAt, frameA);
        const __m256i frameP = _mm256_min_epi32 (frameA, highestP);
        w.at = _mm256_add_epi32 (_mm256_madd_epi16 (frameP, _mm256_set1_epi32 (frameFloats)), levelAt);
        return w;
    }

    template <int r>
    void stepIn() noexcept
    {
 #if defined(__AVX512F__)
        auto& g = reg[r];
        const __m512d whole = _mm512_set1_pd (Avx2Lanes<8>::cycle);
        const __m512d stepped = _mm512_add_pd (g.phase, g.increment);
        g.phase = _mm512_mask_sub_pd (stepped, _mm512_cmp_pd_mask (stepped, whole, _CMP_GE_OQ), stepped, whole);
        g.life = _mm512_add_pd (g.life, g.lifeIncrement);
 #else
        auto& q = reg[r].q;
        const __m256d whole = _mm256_set1_pd (Avx2Lanes<8>::cycle);
        for (int h = 0; h < 2; ++h)
        {
            const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
            q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, whole, _CMP_GE_OQ), whole));
            q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
        }
 #endif
    }

    __m256 readIn (const Spot& w) const noexcept
    {
        __m256 p0, p1, n0, n1;
        readQuadFrames (tables, w.at, p0, p1, n0, n1);
        return blendPair (p0, p1, n0, n1, w);
    }

    // The sides for a sample's pans, made again only when a cloud's pan moves
    // (unequal, or a NaN).
    void sidesFor (const float* const (&pans)[4]) noexcept
    {
        bool moved = false;
        for (int c = 0; c < 4; ++c)
            moved = moved || *pans[c] != sidesPans[c];
        if (! moved)
            return;
        const __m256 pan = byLane (*pans[0], *pans[1], *pans[2], *pans[3]);
        for (int c = 0; c < 4; ++c)
            sidesPans[c] = *pans[c];
        for (int r = 0; r < registers; ++r)
            reg[r].sides = sidesOf (reg[r].q.grainPan, pan);
    }

    struct Spots
    {
        Spot w[registers];
    };

    // Every register's lanes at the sample they stand at, each cloud's
    // position in lanes c and c + 4 of position.
    [[gnu::always_inline]] Spots locate (__m256 position) const noexcept
    {
        return { { locateIn<0> (position), locateIn<1> (position), locateIn<2> (position) } };
    }

    [[gnu::always_inline]] void step() noexcept
    {
        stepIn<0>();
        stepIn<1>();
        stepIn<2>();
    }

    // One sample's reads where at says, into every cloud's left sum (lanes
    // 0-3) and right sum (4-7), its grains added in order from +0, times its
    // normaliser. With pansHeld, the sides as they stand. Always inline, as
    // CloudSlots::take.
    template <bool pansHeld>
    [[gnu::always_inline]] __m256 sum (const Spots& at, const float* const (&pans)[4]) noexcept
    {
        const __m256 v[] = { readIn (at.w[0]), readIn (at.w[1]), readIn (at.w[2]) };
        if constexpr (! pansHeld)
            sidesFor (pans);
        __m256 total = _mm256_setzero_ps();
        for (int r = 0; r < registers; ++r)
        {
            // Grain 2r's left and right, then grain 2r + 1's.
            const Sides added = contributions (reg[r].sides, at.w[r].u, v[r]);
            total = _mm256_add_ps (total, _mm256_permute2f128_ps (added.left, added.right, 0x20));
            total = _mm256_add_ps (total, _mm256_permute2f128_ps (added.left, added.right, 0x31));
        }
        return _mm256_mul_ps (total, normalisers);
    }
};

// A run of a voice's four clouds, as readCloudRunsFrom takes three: blocks of
// eight samples, a row of every cloud's sums a sample, the rows turned into
// each cloud's samples at the end of a block. The lanes are this function's
// own, so that they stay in registers over the loop rather than being read
// again after each row's store.
template <bool pansHeld, int step>
int readCloudQuadFrom (const CloudRuns& run, int samples) noexcept
{
    CloudQuad lanes;
    if (! lanes.load (run))
        return 0;
    alignas (32) float rows[8][8];
    const int quiet = lanes.quietSamples (samples);
    const float* positionAt[4];
    const float* panAt[4];
    for (int c = 0; c < 4; ++c)
    {
        positionAt[c] = run.positions[c];
        panAt[c] = run.pans[c];
    }
    const __m256 held = byLane (*run.positions[0], *run.positions[1], *run.positions[2], *run.positions[3]);
    // Each cloud's position at sample at (positionAt stepped on to it where
    // the clouds take strides of their own).
    const auto positionOf = [&] (int at) noexcept
    {
        if constexpr (step == 1)
            return byLane (positionAt[0][at], positionAt[1][at], positionAt[2][at], positionAt[3][at]);
        else if constexpr (step < 0)
            return byLane (*positionAt[0], *positionAt[1], *positionAt[2], *positionAt[3]);
        else
            return held;
    };
    if constexpr (pansHeld)
        lanes.sidesFor (panAt);
    // Where the next sample reads is found before the sample's own reads, so
    // that the next loads' offsets are ready when they come: a sample's
    // locating, reads and sums are a chain longer than the processor looks
    // ahead over one sample's instructions. Only with the 32 registers: in
    // the AVX2 build's 16 the spots carried over go through memory, which
    // costs what the earlier loads gain.
 #if defined(__AVX512F__)
    constexpr bool ahead = true;
 #else
    constexpr bool ahead = false;
 #endif
    CloudQuad::Spots at;
    if constexpr (ahead)
        at = lanes.locate (positionOf (0));
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        while (k < block && (done + k < quiet || ! lanes.anyEnded()))
        {
            if constexpr (ahead)
            {
                lanes.step();
                for (int c = 0; c < 4; ++c)
                    if constexpr (step < 0)
                        positionAt[c] += run.positionStride[c];
                // Past the run's last sample (no next sample) the spots are
                // found again at the last sample's position, and never read.
                const int next = done + k + 1 < samples ? done + k + 1 : done + k;
                if constexpr (step < 0)
                    if (next == done + k)
                        for (int c = 0; c < 4; ++c)
                            positionAt[c] -= run.positionStride[c];
                const CloudQuad::Spots following = lanes.locate (positionOf (next));
                _mm256_store_ps (rows[k], lanes.template sum<pansHeld> (at, panAt));
                at = following;
            }
            else
            {
                const CloudQuad::Spots here = lanes.locate (positionOf (done + k));
                lanes.step();
                _mm256_store_ps (rows[k], lanes.template sum<pansHeld> (here, panAt));
                for (int c = 0; c < 4; ++c)
                    if constexpr (step < 0)
                        positionAt[c] += run.positionStride[c];
            }
            if constexpr (! pansHeld)
                for (int c = 0; c < 4; ++c)
                    ++panAt[c];
            ++k;
        }
        // The rows the block did not reach (zeros) are turned but not kept.
        for (int s = k; s < 8; ++s)
            _mm256_store_ps (rows[s], _mm256_setzero_ps());
        __m256 byCloud[8];
        for (int s = 0; s < 8; ++s)
            byCloud[s] = _mm256_load_ps (rows[s]);
        transpose (byCloud);
        const __m256i taken = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        for (int j = 0; j < 8; ++j)
        {
            float* out = (j < 4 ? run.left[j] : run.right[j - 4]) + done;
            if (k == 8)
                _mm256_storeu_ps (out, byCloud[j]);
            else
                _mm256_maskstore_ps (out, taken, byCloud[j]);
        }
        done += k;
        if (k < block)
            break;
    }
    lanes.store (run);
    return done;
}

inline int readCloudQuad (const CloudRuns& run, int samples) noexcept
{
    bool held = true;
    for (int c = 0; c < 4 && held; ++c)
        held = pansHold (run.pans[c], samples);
    int step = run.positionStride[0];
    for (int c = 1; c < 4; ++c)
        step = run.positionStride[c] == step ? step : -1;
    const auto from = [&]<bool pansHeld> () {
        switch (step)
        {
            case 0:  return readCloudQuadFrom<pansHeld, 0> (run, samples);
            case 1:  return readCloudQuadFrom<pansHeld, 1> (run, samples);
            default: return readCloudQuadFrom<pansHeld, -1> (run, samples);
        }
    };
    return held ? from.template operator()<true>() : from.template operator()<false>();
}
} // namespace
} // namespace kvane::nebulalanes
