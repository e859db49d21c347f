#pragma once

// The run of a voice's three clouds of six grains side by side (four take
// NebulaCloudQuadLanes.h's lanes grain by grain, which need no transposes), as
// the AVX2 kernel (NebulaCloudRunsAvx2.cpp) and the AVX-512 one
// (NebulaCloudRunsAvx512.cpp) build it: the same lanes of floats, where the
// AVX-512 build holds each register's eight phases and lives in one register
// of doubles and converts them eight at a time. Included only by those two
// files; internal linkage, as NebulaGrainLanesAvx2Ops.h.

#include "engine/sources/NebulaGrainLanesAvx2Frames.h"

#include <utility>

namespace kvane::nebulalanes
{
namespace
{
 #if defined(__AVX512F__)
inline __m512d joinPd (const __m256d (&halves)[2]) noexcept
{
    return _mm512_insertf64x4 (_mm512_castpd256_pd512 (halves[0]), halves[1], 1);
}
 #endif

// A voice's clouds of six grains side by side: cloud c's grain g in slot 6c +
// g, the slots eight to a register (Lanes), so that four clouds fill three
// registers where one by one they fill three quarters of four. Every lane's
// arithmetic is the one lane's of its own cloud's run (Avx2Lanes), with that
// cloud's position, pan and bank in the lane; the sums take each cloud's six
// rows in grain order. Both lanes of a pair of slots belong to one cloud (six
// is even), so each pair's table loads take one cloud's tables. Slots past the
// last cloud's stand as Lanes' lanes past a count do, on that cloud's bank.
template <int clouds>
struct CloudSlots
{
    static constexpr int grains = 6;
    static constexpr int slots = grains * clouds;
    static constexpr int registers = (slots + 7) / 8;
    static constexpr int liveIn (int r) noexcept { return slots - 8 * r < 8 ? slots - 8 * r : 8; }
    static constexpr int cloudOf (int slot) noexcept { return slot < slots ? slot / grains : clouds - 1; }

    struct Register
    {
        Lanes q;
        Sides sides;
        __m256 last;                       // each lane's bank's last frame, as a float
        __m256i lastFrameAt, highestP;     // the same, and the highest frame P of a pair
 #if defined(__AVX512F__)
        // The register's eight phases, increments, lives and life increments
        // in one register of doubles each (q's halves hold them only as
        // loaded, for quietSamples, and as stored).
        __m512d phase, increment, life, lifeIncrement;
 #endif
    };
    Register reg[registers];
    float sidesPans[clouds]; // the pans the sides were made for
    const float* tables[clouds];

    template <int r>
    static constexpr int halves = liveIn (r) > 4 ? 2 : 1;
    template <int r>
    static constexpr int reads = liveIn (r) > 6 ? 8 : liveIn (r) > 4 ? 6 : liveIn (r) > 2 ? 4 : 2;

    // The record slot j of register r reads (one of the last cloud's past the
    // slots, which is only read).
    static Grain* record (const CloudRuns& run, int r, int j) noexcept
    {
        const int slot = 8 * r + j;
        return run.grains[cloudOf (slot)] + (slot < slots ? slot % grains : 0);
    }

    bool load (const CloudRuns& run) noexcept
    {
        bool taken = true;
        alignas (32) int lastAt[8];
        for (int c = 0; c < clouds; ++c)
            tables[c] = run.tables[c];
        for (int r = 0; r < registers; ++r)
        {
            auto& g = reg[r];
            taken = loadFrom ([&run, r] (int j) { return record (run, r, j); }, liveIn (r), g.q) && taken;
            for (int h = 0; h < 2; ++h)
            {
                g.q.phase[h] = _mm256_mul_pd (g.q.phase[h], _mm256_set1_pd (Avx2Lanes<8>::cycle));
                g.q.increment[h] = _mm256_mul_pd (g.q.increment[h], _mm256_set1_pd (Avx2Lanes<8>::cycle));
            }
            for (int j = 0; j < 8; ++j)
                lastAt[j] = run.lastFrame[cloudOf (8 * r + j)];
            g.lastFrameAt = _mm256_load_si256 (reinterpret_cast<const __m256i*> (lastAt));
            g.last = _mm256_cvtepi32_ps (g.lastFrameAt);
            g.highestP = _mm256_max_epi32 (_mm256_sub_epi32 (g.lastFrameAt, _mm256_set1_epi32 (1)), _mm256_setzero_si256());
            g.sides = sidesOf (g.q.grainPan, 0.0f);
 #if defined(__AVX512F__)
            g.phase = joinPd (g.q.phase);
            g.increment = joinPd (g.q.increment);
            g.life = joinPd (g.q.life);
            g.lifeIncrement = joinPd (g.q.lifeIncrement);
 #endif
        }
        for (int c = 0; c < clouds; ++c)
            sidesPans[c] = 0.0f;
        return taken;
    }

    void store (const CloudRuns& run) noexcept
    {
        for (int r = 0; r < registers; ++r)
        {
 #if defined(__AVX512F__)
            const auto& g = reg[r];
            const __m512d scaled = _mm512_mul_pd (g.phase, _mm512_set1_pd (1.0 / Avx2Lanes<8>::cycle));
            const __m256d phase[2] = { _mm512_castpd512_pd256 (scaled), _mm512_extractf64x4_pd (scaled, 1) };
            const __m256d life[2] = { _mm512_castpd512_pd256 (g.life), _mm512_extractf64x4_pd (g.life, 1) };
            storeStepsTo (phase, life, [&run, r] (int j) { return record (run, r, j); }, liveIn (r));
 #else
            const auto& q = reg[r].q;
            const __m256d phase[2] = { _mm256_mul_pd (q.phase[0], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)),
                                       _mm256_mul_pd (q.phase[1], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)) };
            storeStepsTo (phase, q.life, [&run, r] (int j) { return record (run, r, j); }, liveIn (r));
 #endif
        }
    }

    template <int r>
    bool endedIn() const noexcept
    {
 #if defined(__AVX512F__)
        return _mm512_cmp_pd_mask (reg[r].life, _mm512_set1_pd (1.0), _CMP_GE_OQ) != 0;
 #else
        if constexpr (halves<r> == 1)
            return _mm256_movemask_pd (_mm256_cmp_pd (reg[r].q.life[0], _mm256_set1_pd (1.0), _CMP_GE_OQ)) != 0;
        else
            return nebulalanes::anyEnded (reg[r].q);
 #endif
    }

    bool anyEnded() const noexcept
    {
        return [this]<int... r> (std::integer_sequence<int, r...>) { return (endedIn<r>() || ...); }(
            std::make_integer_sequence<int, registers> {});
    }

    int quietSamples (int samples) const noexcept
    {
        int quiet = samples;
        for (int r = 0; r < registers; ++r)
        {
            const int q = liveIn (r) > 4 ? Avx2Lanes<8>::quietSamples (reg[r].q, liveIn (r), samples)
                                         : Avx2Lanes<4>::quietSamples (reg[r].q, liveIn (r), samples);
            quiet = q < quiet ? q : quiet;
        }
        return quiet;
    }

    // A value of each cloud (in every lane of its register) to register r's
    // lanes, each lane its own cloud's: a register holds lanes of at most two
    // clouds (six lanes a cloud, registers of eight from slot 0), the first's
    // below the second's.
    template <int r>
    static __m256 spread (const __m256 (&byCloud)[clouds]) noexcept
    {
        constexpr int first = cloudOf (8 * r), second = cloudOf (8 * r + 7);
        if constexpr (first == second)
            return byCloud[first];
        else
        {
            constexpr int mask = [] {
                int m = 0;
                for (int j = 0; j < 8; ++j)
                    m |= cloudOf (8 * r + j) == second ? 1 << j : 0;
                return m;
            }();
            static_assert (mask == (0xff & ~((1 << (8 - __builtin_popcount (mask))) - 1)), "the second cloud's lanes above the first's");
            return _mm256_blend_ps (byCloud[first], byCloud[second], mask);
        }
    }

    // Register r's lanes of one sample, as Avx2Lanes' take gives each lane, in
    // three parts (where each lane reads, its step on, its read) so that a
    // sample's registers go through each part together: their table loads
    // are then on their way at once, where one register's would wait for the
    // one before it.
    template <int r>
    Spot locateIn (const __m256 (&positions)[clouds]) const noexcept
    {
        const auto& g = reg[r];
        const auto& q = g.q;
        Spot w;
        __m256i levelAt;
 #if defined(__AVX512F__)
        // As indexOf and the lives' conversion, eight lanes at once.
        const __m256i index = _mm512_cvttpd_epi32 (g.phase);
        w.fraction = _mm512_cvtpd_ps (_mm512_sub_pd (g.phase, _mm512_cvtepi32_pd (index)));
        w.u = _mm512_cvtpd_ps (g.life);
        levelAt = _mm256_add_epi32 (q.levelAt, index);
 #else
        __m128 fraction[2];
        const __m128i index0 = indexOf (q.phase[0], fraction[0]);
        if constexpr (halves<r> == 1)
        {
            w.u = _mm256_zextps128_ps256 (_mm256_cvtpd_ps (q.life[0]));
            w.fraction = _mm256_zextps128_ps256 (fraction[0]);
            levelAt = _mm256_add_epi32 (q.levelAt, _mm256_zextsi128_si256 (index0));
        }
        else
        {
            w.u = joinPs (_mm256_cvtpd_ps (q.life[0]), _mm256_cvtpd_ps (q.life[1]));
            const __m128i index1 = indexOf (q.phase[1], fraction[1]);
            w.fraction = joinPs (fraction[0], fraction[1]);
            levelAt = _mm256_add_epi32 (q.levelAt, _mm256_set_m128i (index1, index0));
        }
 #endif
        const __m256i frameA = frameAOf (q.sweep, q.offset, g.last, spread<r> (positions), w.u, w.weight);
        w.belowLast = _mm256_cmpgt_epi32 (g.lastFrameAt, frameA);
        const __m256i frameP = _mm256_min_epi32 (frameA, g.highestP);
        w.at = _mm256_add_epi32 (_mm256_madd_epi16 (frameP, _mm256_set1_epi32 (frameFloats)), levelAt);
        return w;
    }

    template <int r>
    void stepIn() noexcept
    {
 #if defined(__AVX512F__)
        // The phases and lives in range (load's check): a phase wraps where
        // the step reaches the cycle, stepped - whole as the halves' stepped -
        // (whole or 0) gives it.
        auto& g = reg[r];
        const __m512d whole = _mm512_set1_pd (Avx2Lanes<8>::cycle);
        const __m512d stepped = _mm512_add_pd (g.phase, g.increment);
        g.phase = _mm512_mask_sub_pd (stepped, _mm512_cmp_pd_mask (stepped, whole, _CMP_GE_OQ), stepped, whole);
        g.life = _mm512_add_pd (g.life, g.lifeIncrement);
 #else
        auto& q = reg[r].q;
        const __m256d whole = _mm256_set1_pd (Avx2Lanes<8>::cycle);
        for (int h = 0; h < halves<r>; ++h)
        {
            const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
            q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, whole, _CMP_GE_OQ), whole));
            q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
        }
 #endif
    }

    template <int r>
    __m256 readIn (const Spot& w) const noexcept
    {
        __m256 p0, p1, n0, n1;
        const float* const* bases = tables;
        readNeighbourFramesFrom<reads<r>> ([bases] (int i) { return bases[cloudOf (8 * r + 2 * i)]; }, w.at, p0, p1, n0, n1);
        return blendPair (p0, p1, n0, n1, w);
    }

    // The sides for a sample's pans, made again only when a cloud's pan moves
    // (unequal, or a NaN).
    void sidesFor (const float* const (&pans)[clouds]) noexcept
    {
        bool moved = false;
        for (int c = 0; c < clouds; ++c)
            moved = moved || *pans[c] != sidesPans[c];
        if (! moved)
            return;
        __m256 byCloud[clouds];
        for (int c = 0; c < clouds; ++c)
        {
            byCloud[c] = _mm256_broadcast_ss (pans[c]);
            sidesPans[c] = *pans[c];
        }
        [&]<int... r> (std::integer_sequence<int, r...>) {
            ((reg[r].sides = sidesOf (reg[r].q.grainPan, spread<r> (byCloud))), ...);
        }(std::make_integer_sequence<int, registers> {});
    }

    // Every register's lanes of one sample into row k, each cloud's position
    // in every lane of at[c], its pan from its own pointer; with pansHeld, the
    // sides as they stand. Always inline: with a run for each kind of stride,
    // the compiler would otherwise call it, and a sample's lanes would go
    // through memory.
    template <bool pansHeld>
    [[gnu::always_inline]] void take (const __m256 (&at)[clouds], const float* const (&pans)[clouds], float (*toLeft)[8][8],
                                      float (*toRight)[8][8], int k) noexcept
    {
        [&]<int... r> (std::integer_sequence<int, r...>) __attribute__ ((always_inline))
        {
            const Spot w[] = { locateIn<r> (at)... };
            (stepIn<r>(), ...);
            const __m256 v[] = { readIn<r> (w[r])... };
            if constexpr (! pansHeld)
                sidesFor (pans);
            (contribute (reg[r].sides, w[r].u, v[r], toLeft[r][k], toRight[r][k]), ...);
        }(std::make_integer_sequence<int, registers> {});
    }
};

// A run of a voice's clouds, as readRun takes one cloud's: blocks of eight
// samples, each cloud's sums taken eight samples at a time in grain order.
// Where every cloud's pans hold through the run (pansHeld), the sides made
// for its first sample serve every sample. A step of 0 or 1 is every cloud's
// position stride (a voice's runs give all its clouds one: held, or one
// position a sample), so each sample reads the positions at its own index, or
// not at all, where a step of -1 (strides of their own) keeps a pointer a
// cloud, stepped on after each sample; the positions read are the same.
template <int clouds, bool pansHeld, int step>
int readCloudRunsFrom (CloudSlots<clouds>& lanes, const CloudRuns& run, int samples) noexcept
{
    using Slots = CloudSlots<clouds>;
    constexpr int registers = Slots::registers;
    alignas (64) float toLeft[registers][8][8], toRight[registers][8][8];
    const int quiet = lanes.quietSamples (samples);
    const float* positionAt[clouds];
    const float* panAt[clouds];
    int strides[clouds];
    __m256 heldAt[clouds];
    for (int c = 0; c < clouds; ++c)
    {
        positionAt[c] = run.positions[c];
        panAt[c] = run.pans[c];
        strides[c] = run.positionStride[c];
        heldAt[c] = _mm256_broadcast_ss (run.positions[c]);
    }
    if constexpr (pansHeld)
        lanes.sidesFor (panAt);
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        while (k < block && (done + k < quiet || ! lanes.anyEnded()))
        {
            __m256 at[clouds];
            for (int c = 0; c < clouds; ++c)
            {
                if constexpr (step == 0)
                    at[c] = heldAt[c];
                else if constexpr (step == 1)
                    at[c] = _mm256_broadcast_ss (positionAt[c] + done + k);
                else
                    at[c] = _mm256_broadcast_ss (positionAt[c]);
            }
            lanes.template take<pansHeld> (at, panAt, toLeft, toRight, k);
            for (int c = 0; c < clouds; ++c)
            {
                if constexpr (step < 0)
                    positionAt[c] += strides[c];
                if constexpr (! pansHeld)
                    ++panAt[c];
            }
            ++k;
        }
        // The rows the block did not reach (zeros) are summed but not kept.
        for (int r = 0; r < registers; ++r)
            for (int s = k; s < 8; ++s)
            {
                _mm256_store_ps (toLeft[r][s], _mm256_setzero_ps());
                _mm256_store_ps (toRight[r][s], _mm256_setzero_ps());
            }
        const __m256i taken = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        for (int side = 0; side < 2; ++side)
        {
            auto& rows = side == 0 ? toLeft : toRight;
            __m256 byGrain[registers][8];
            for (int r = 0; r < registers; ++r)
            {
                for (int s = 0; s < 8; ++s)
                    byGrain[r][s] = _mm256_load_ps (rows[r][s]);
                transpose (byGrain[r]);
            }
            for (int c = 0; c < clouds; ++c)
            {
                __m256 total = _mm256_setzero_ps();
                for (int j = 0; j < Slots::grains; ++j)
                {
                    const int slot = Slots::grains * c + j;
                    total = _mm256_add_ps (total, byGrain[slot / 8][slot % 8]);
                }
                // The cloud's normaliser, as the cloud's own run scales its sums.
                total = _mm256_mul_ps (total, _mm256_set1_ps (run.normaliser[c]));
                float* out = (side == 0 ? run.left[c] : run.right[c]) + done;
                if (k == 8)
                    _mm256_storeu_ps (out, total);
                else
                    _mm256_maskstore_ps (out, taken, total);
            }
        }
        done += k;
        if (k < block)
            break;
    }
    lanes.store (run);
    return done;
}

template <int clouds>
int readCloudRuns (const CloudRuns& run, int samples) noexcept
{
    CloudSlots<clouds> lanes;
    if (! lanes.load (run))
        return 0;
    bool held = true;
    for (int c = 0; c < clouds && held; ++c)
        held = pansHold (run.pans[c], samples);
    int step = run.positionStride[0];
    for (int c = 1; c < clouds; ++c)
        step = run.positionStride[c] == step ? step : -1;
    const auto from = [&]<bool pansHeld> () {
        switch (step)
        {
            case 0:  return readCloudRunsFrom<clouds, pansHeld, 0> (lanes, run, samples);
            case 1:  return readCloudRunsFrom<clouds, pansHeld, 1> (lanes, run, samples);
            default: return readCloudRunsFrom<clouds, pansHeld, -1> (lanes, run, samples);
        }
    };
    return held ? from.template operator()<true>() : from.template operator()<false>();
}
} // namespace
} // namespace kvane::nebulalanes
