// The AVX2 kernel of a cloud's grains: all eight grains side by side, their
// phases and lives four to a register of doubles, everything else eight to a
// register of floats. The grains' fields come in as one 16-byte load per grain
// and field group, turned into lanes by shuffles; each grain's four table
// samples (two frames, two neighbours) come in as two 8-byte loads through one
// table offset. A run is built for its cloud's count (only those lanes read),
// sums its samples eight at a time, grain rows in grain order, and compares
// lives with 1 only where a grain may end.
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

 #include <utility>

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
    Avx2Lanes<8>::State q;
    if (! Avx2Lanes<8>::load (grains, count, q))
    {
        readGrainsScalar (grains, count, read, left, right);
        return;
    }
    const Tables t = tablesOf (read.tables, read.lastFrame);
    const Spot w = Avx2Lanes<8>::locate (q, t, read.position);
    alignas (32) float toLeft[8], toRight[8];
    contribute (sidesOf (q.grainPan, read.pan), w.u, readPair<8> (t, w), toLeft, toRight);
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

namespace
{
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
        }
        for (int c = 0; c < clouds; ++c)
            sidesPans[c] = 0.0f;
        return taken;
    }

    void store (const CloudRuns& run) noexcept
    {
        for (int r = 0; r < registers; ++r)
        {
            const auto& q = reg[r].q;
            const __m256d phase[2] = { _mm256_mul_pd (q.phase[0], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)),
                                       _mm256_mul_pd (q.phase[1], _mm256_set1_pd (1.0 / Avx2Lanes<8>::cycle)) };
            storeStepsTo (phase, q.life, [&run, r] (int j) { return record (run, r, j); }, liveIn (r));
        }
    }

    template <int r>
    bool endedIn() const noexcept
    {
        if constexpr (halves<r> == 1)
            return _mm256_movemask_pd (_mm256_cmp_pd (reg[r].q.life[0], _mm256_set1_pd (1.0), _CMP_GE_OQ)) != 0;
        else
            return nebulalanes::anyEnded (reg[r].q);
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

    // Each lane's cloud's value of a cloud's value in every lane: a register
    // holds lanes of at most two clouds (six lanes a cloud, registers of eight
    // from lane 0), the first's below the second's.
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
        __m128 fraction[2];
        const __m128i index0 = indexOf (q.phase[0], fraction[0]);
        __m256i levelAt;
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
        const __m256i frameA = frameAOf (q.sweep, q.offset, g.last, spread<r> (positions), w.u, w.weight);
        w.belowLast = _mm256_cmpgt_epi32 (g.lastFrameAt, frameA);
        const __m256i frameP = _mm256_min_epi32 (frameA, g.highestP);
        w.at = _mm256_add_epi32 (_mm256_madd_epi16 (frameP, _mm256_set1_epi32 (frameFloats)), levelAt);
        return w;
    }

    template <int r>
    void stepIn() noexcept
    {
        auto& q = reg[r].q;
        const __m256d whole = _mm256_set1_pd (Avx2Lanes<8>::cycle);
        for (int h = 0; h < halves<r>; ++h)
        {
            const __m256d stepped = _mm256_add_pd (q.phase[h], q.increment[h]);
            q.phase[h] = _mm256_sub_pd (stepped, _mm256_and_pd (_mm256_cmp_pd (stepped, whole, _CMP_GE_OQ), whole));
            q.life[h] = _mm256_add_pd (q.life[h], q.lifeIncrement[h]);
        }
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

    struct Sample
    {
        const float* positions[clouds];
        const float* pans[clouds];
    };

    // Every register's lanes of one sample, or of two (the second into row k
    // + 1) where asked and no grain ended on the first (sure: none can); says
    // how many it took. Two registers go two samples at a time, so that as
    // many table loads are on their way as three registers give.
    int take (const Sample& a, const Sample& b, bool two, bool sure, float (*toLeft)[8][8], float (*toRight)[8][8],
              int k) noexcept
    {
        constexpr bool pairs = registers < 3;
        return [&]<int... r> (std::integer_sequence<int, r...>)
        {
            __m256 at[clouds];
            for (int c = 0; c < clouds; ++c)
                at[c] = _mm256_broadcast_ss (a.positions[c]);
            const Spot w[] = { locateIn<r> (at)... };
            (stepIn<r>(), ...);
            if (! pairs || ! two || (! sure && anyEnded()))
            {
                const __m256 v[] = { readIn<r> (w[r])... };
                sidesFor (a.pans);
                (contribute (reg[r].sides, w[r].u, v[r], toLeft[r][k], toRight[r][k]), ...);
                return 1;
            }
            for (int c = 0; c < clouds; ++c)
                at[c] = _mm256_broadcast_ss (b.positions[c]);
            const Spot x[] = { locateIn<r> (at)... };
            (stepIn<r>(), ...);
            const __m256 v[] = { readIn<r> (w[r])... };
            const __m256 y[] = { readIn<r> (x[r])... };
            sidesFor (a.pans);
            (contribute (reg[r].sides, w[r].u, v[r], toLeft[r][k], toRight[r][k]), ...);
            sidesFor (b.pans);
            (contribute (reg[r].sides, x[r].u, y[r], toLeft[r][k + 1], toRight[r][k + 1]), ...);
            return 2;
        }(std::make_integer_sequence<int, registers> {});
    }
};

// A run of a voice's clouds, as readRun takes one cloud's: blocks of eight
// samples, each cloud's sums taken eight samples at a time in grain order.
template <int clouds>
int readCloudRuns (const CloudRuns& run, int samples) noexcept
{
    using Slots = CloudSlots<clouds>;
    constexpr int registers = Slots::registers;
    Slots lanes;
    if (! lanes.load (run))
        return 0;
    alignas (64) float toLeft[registers][8][8], toRight[registers][8][8];
    const int quiet = lanes.quietSamples (samples);
    const float* positions[clouds];
    const float* pans[clouds];
    int strides[clouds];
    for (int c = 0; c < clouds; ++c)
    {
        positions[c] = run.positions[c];
        pans[c] = run.pans[c];
        strides[c] = run.positionStride[c];
    }
    int done = 0;
    while (done < samples)
    {
        const int block = samples - done < 8 ? samples - done : 8;
        int k = 0;
        while (k < block && (done + k < quiet || ! lanes.anyEnded()))
        {
            const int at = done + k;
            const bool two = k + 1 < block;
            typename Slots::Sample a, b;
            for (int c = 0; c < clouds; ++c)
            {
                a.positions[c] = positions[c] + at * strides[c];
                a.pans[c] = pans[c] + at;
                b.positions[c] = positions[c] + (two ? at + 1 : at) * strides[c];
                b.pans[c] = pans[c] + (two ? at + 1 : at);
            }
            k += lanes.take (a, b, two, at + 2 <= quiet, toLeft, toRight, k);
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
} // namespace

int readCloudRunsAvx2 (const CloudRuns& run, int samples) noexcept
{
    switch (run.clouds)
    {
        case 2:  return readCloudRuns<2> (run, samples);
        case 3:  return readCloudRuns<3> (run, samples);
        case 4:  return readCloudRuns<4> (run, samples);
        default: return 0;
    }
}
} // namespace kvane::nebulalanes
#endif
