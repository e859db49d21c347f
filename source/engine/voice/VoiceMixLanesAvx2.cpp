// Built with -mavx2 for this file alone and called only on a processor that
// has AVX2. No FMA: every product is rounded before its sum, as in the
// baseline mix. The file calls no inline function it shares with other files.

#include "engine/voice/VoiceMixLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::voicemixlanes
{
namespace
{
// Within each half: [a0 + a1, a2 + a3, b0 + b1, b2 + b3].
inline __m256 pairSums (__m256 a, __m256 b) noexcept
{
    return _mm256_add_ps (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
}

// Left copies in the low half, right copies in the high half.
inline __m256 sides (const float* left, const float* right) noexcept
{
    return _mm256_set_m128 (_mm_loadu_ps (right), _mm_loadu_ps (left));
}

// Four samples of one side pair: lane t of each half the sum of sample t.
// Each copy's product is added to +0 first, as the one-sample sums do, which
// only turns a -0 into +0; where the sum goes next into an input that started
// from +0 the sign of a zero is lost anyway, and zeroSigned false leaves the
// additions out (see foldRoute).
template <std::size_t groups, bool zeroSigned = true, typename Copy>
inline __m256 foldFour (__m256 pan0, __m256 pan1, Copy copy) noexcept
{
    __m256 lanes[4];
    for (std::size_t t = 0; t < 4; ++t)
    {
        lanes[t] = _mm256_mul_ps (pan0, copy (t, 0));
        if constexpr (zeroSigned)
            lanes[t] = _mm256_add_ps (_mm256_setzero_ps(), lanes[t]);
        if constexpr (groups == 2)
            lanes[t] = _mm256_add_ps (lanes[t], _mm256_mul_ps (pan1, copy (t, 4)));
    }
    return pairSums (pairSums (lanes[0], lanes[1]), pairSums (lanes[2], lanes[3]));
}

inline void store (__m256 v, float* left, float* right) noexcept
{
    _mm_store_ps (left, _mm256_castps256_ps128 (v));
    _mm_store_ps (right, _mm256_extractf128_ps (v, 1));
}

// The sums of one quad: each oscillator's [left | right], then the ring's.
template <std::size_t groups, typename Take>
inline void sumQuad (const RunFold& run, std::size_t q, const __m256 (&pan)[4][2], const __m256 (&gain)[4],
                     __m256 ringPan0, __m256 ringPan1, __m256 ringGain, Take take) noexcept
{
    const std::size_t first = q * 4 * maxCopies;
    for (std::size_t k = 0; k < 4; ++k)
    {
        __m256 sum;
        if (run.silent[k])
            sum = _mm256_mul_ps (_mm256_setzero_ps(), gain[k]);
        else
        {
            const float* row = run.rows[k] + first;
            const auto copy = [row] (std::size_t t, std::size_t c) { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (row + t * maxCopies + c)); };
            sum = _mm256_mul_ps (foldFour<groups> (pan[k][0], pan[k][1], copy), gain[k]);
        }
        take (k, sum);
    }
    __m256 ring;
    if (run.ringSilent)
        ring = _mm256_mul_ps (_mm256_setzero_ps(), ringGain);
    else
    {
        const float* a = run.rows[0] + first;
        const float* b = run.rows[1] + first;
        const auto product = [a, b] (std::size_t t, std::size_t c)
        {
            const std::size_t i = t * maxCopies + c;
            return _mm256_mul_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (a + i)),
                                  _mm256_broadcast_ps (reinterpret_cast<const __m128*> (b + i)));
        };
        ring = _mm256_mul_ps (foldFour<groups> (ringPan0, ringPan1, product), ringGain);
    }
    take (4, ring);
}

// A run's pans and gains in registers, both sides side by side; a second
// group of copies takes its own pans where there is one.
struct FoldLanes
{
    __m256 pan[4][2], gain[4], ringPan0, ringPan1, ringGain;
};

template <std::size_t groups>
FoldLanes foldLanes (const RunFold& run) noexcept
{
    FoldLanes l;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const float* left = run.pans + (k * 2) * maxCopies;
        const float* right = left + maxCopies;
        l.pan[k][0] = sides (left, right);
        l.pan[k][1] = groups == 2 ? sides (left + 4, right + 4) : l.pan[k][0];
        l.gain[k] = _mm256_set1_ps (run.gain[k]);
    }
    l.ringPan0 = sides (run.ringPans, run.ringPans + maxCopies);
    l.ringPan1 = groups == 2 ? sides (run.ringPans + 4, run.ringPans + maxCopies + 4) : l.ringPan0;
    l.ringGain = _mm256_set1_ps (run.ringGain);
    return l;
}

// Whether the ring's sum can be +-0 on every sample of a run without a look at
// its copies: its gain is +-0 and its pans lie below 2^40. Every term of its
// sum is then finite where the copies of oscillators 1 and 2 lie below 2 in
// size (the sum stays far below the float range), and the sum is +-0.
bool ringMayVanish (const RunFold& run) noexcept
{
    if (run.ringSilent || ! (run.ringGain == 0.0f))
        return false;
    // The pans of the copies the sum takes, four at a time.
    const __m128 panLimit = _mm_set1_ps (0x1p40f);
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (std::size_t side = 0; side < 2; ++side)
        for (std::size_t c = 0; c < run.groups * 4; c += 4)
        {
            const __m128 pan = _mm_and_ps (_mm_loadu_ps (run.ringPans + side * maxCopies + c), absMask);
            if (_mm_movemask_ps (_mm_cmplt_ps (pan, panLimit)) != 0xf)
                return false;
        }
    return true;
}

// The copies whose bits OR to bits all lie below 2 in size: the exponent
// fields OR to at most 0x7f exactly when every copy does (an OR of larger
// exponents only sends the run the long way, which is exact too); an infinity
// or a NaN shows as 0xff.
bool copiesBelowTwo (__m256 bits) noexcept
{
    const __m256i exponents = _mm256_and_si256 (_mm256_castps_si256 (bits), _mm256_set1_epi32 (0x7f800000));
    return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (exponents, _mm256_set1_epi32 (0x3f800000)))) == 0;
}

// Whether the ring's sum is +-0 on every sample of the run (see ringMayVanish),
// with the copies of oscillators 1 and 2 checked by one OR of their bits per
// row.
bool ringVanishes (const RunFold& run) noexcept
{
    if (! ringMayVanish (run))
        return false;
    // A quad's four rows a step, into four ORs of their own: one running OR
    // would make the loop wait on each before the next.
    __m256 part[4] { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    const std::size_t floats = run.quads * 4 * maxCopies;
    for (std::size_t i = 0; i < floats; i += 4 * maxCopies)
        for (std::size_t r = 0; r < 4; ++r)
        {
            const std::size_t at = i + r * maxCopies;
            part[r] = _mm256_or_ps (part[r], _mm256_or_ps (_mm256_loadu_ps (run.rows[0] + at), _mm256_loadu_ps (run.rows[1] + at)));
        }
    return copiesBelowTwo (_mm256_or_ps (_mm256_or_ps (part[0], part[1]), _mm256_or_ps (part[2], part[3])));
}

// --- The fold and the routing in one pass ------------------------------------
//
// A run goes in chunks of up to 64 samples, each in blocks of eight samples
// (the last one four where the run has an odd number of quads) with each side
// of a sum or an input in its own register, sample t in lane t. Each
// oscillator that adds something is folded over the whole chunk in a loop of
// its own and added into the inputs gathered for the chunk; the ring follows
// where it is heard, then the mono part goes in and the inputs go back to one
// sample per row. The inputs take the same sums in the same order as one
// sample's routing does, so the order of the additions into each input is
// that of the oscillators.

constexpr std::size_t chunkBlocks = 8;

struct Chunk
{
    alignas (32) float in[chunkBlocks][6][8]; // per block: aL aR bL bR dL dR
    alignas (32) float ring[chunkBlocks][2][8];
};

// Copies 0..3 of a block's samples (of the first four where full is false,
// the lanes of the rest +0) from rows of maxCopies floats starting at row,
// copy c in x[c].
template <bool full>
inline void columnsOf (const float* row, __m256 (&x)[4]) noexcept
{
    __m256 y[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const __m128 low = _mm_loadu_ps (row + i * maxCopies);
        if constexpr (full)
            y[i] = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), _mm_loadu_ps (row + (i + 4) * maxCopies), 1);
        else
            y[i] = _mm256_zextps128_ps256 (low);
    }
    const __m256 t0 = _mm256_unpacklo_ps (y[0], y[1]), t1 = _mm256_unpackhi_ps (y[0], y[1]);
    const __m256 t2 = _mm256_unpacklo_ps (y[2], y[3]), t3 = _mm256_unpackhi_ps (y[2], y[3]);
    x[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    x[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    x[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    x[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// One side of four copies, as the one-sample sums fold them: (p0 x0 + p1 x1)
// + (p2 x2 + p3 x3), each sample in its own lane.
inline __m256 pairwise (const __m256 (&pan)[4], const __m256 (&x)[4]) noexcept
{
    return _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (pan[0], x[0]), _mm256_mul_ps (pan[1], x[1])),
                          _mm256_add_ps (_mm256_mul_ps (pan[2], x[2]), _mm256_mul_ps (pan[3], x[3])));
}

// The pans of one sum (an oscillator's or the ring's) as the block folds take
// them: with one group each side's four pans in registers of their own, with
// two the left and right pans of four copies side by side (foldFour).
template <std::size_t groups>
struct BlockPans
{
    __m256 left[4], right[4];
    __m256 pan0, pan1;

    BlockPans (const float* leftPans, const float* rightPans) noexcept
    {
        if constexpr (groups == 1)
            for (std::size_t c = 0; c < 4; ++c)
            {
                left[c] = _mm256_set1_ps (leftPans[c]);
                right[c] = _mm256_set1_ps (rightPans[c]);
            }
        else
        {
            pan0 = sides (leftPans, rightPans);
            pan1 = sides (leftPans + 4, rightPans + 4);
        }
    }
};

// Quads of four samples folded as foldFour does, [left | right], into a
// block's two sides.
inline void splitSides (__m256 first, __m256 second, __m256& left, __m256& right) noexcept
{
    left = _mm256_permute2f128_ps (first, second, 0x20);
    right = _mm256_permute2f128_ps (first, second, 0x31);
}

// A block's sums of one oscillator at its gain; with check the copies' bits
// are ORed into bits (one group only).
template <std::size_t groups, bool full, bool check>
inline void blockSums (const float* row, const BlockPans<groups>& p, __m256 gain, __m256& left, __m256& right, __m256& bits) noexcept
{
    if constexpr (groups == 1)
    {
        __m256 x[4];
        columnsOf<full> (row, x);
        if constexpr (check)
            bits = _mm256_or_ps (bits, _mm256_or_ps (_mm256_or_ps (x[0], x[1]), _mm256_or_ps (x[2], x[3])));
        left = _mm256_mul_ps (pairwise (p.left, x), gain);
        right = _mm256_mul_ps (pairwise (p.right, x), gain);
    }
    else
    {
        const auto quad = [&p, gain] (const float* r)
        {
            const auto copy = [r] (std::size_t t, std::size_t c) { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (r + t * maxCopies + c)); };
            return _mm256_mul_ps (foldFour<groups, false> (p.pan0, p.pan1, copy), gain);
        };
        splitSides (quad (row), full ? quad (row + 4 * maxCopies) : _mm256_setzero_ps(), left, right);
    }
}

// A block's sums of the ring product of oscillators 1 and 2 at its gain.
template <std::size_t groups, bool full>
inline void blockRing (const float* x0, const float* x1, const BlockPans<groups>& p, __m256 gain, __m256& left, __m256& right) noexcept
{
    if constexpr (groups == 1)
    {
        __m256 a[4], b[4], product[4];
        columnsOf<full> (x0, a);
        columnsOf<full> (x1, b);
        for (std::size_t c = 0; c < 4; ++c)
            product[c] = _mm256_mul_ps (a[c], b[c]);
        left = _mm256_mul_ps (pairwise (p.left, product), gain);
        right = _mm256_mul_ps (pairwise (p.right, product), gain);
    }
    else
    {
        const auto quad = [&p, gain] (const float* a, const float* b)
        {
            const auto product = [a, b] (std::size_t t, std::size_t c)
            {
                const std::size_t i = t * maxCopies + c;
                return _mm256_mul_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (a + i)),
                                      _mm256_broadcast_ps (reinterpret_cast<const __m128*> (b + i)));
            };
            return _mm256_mul_ps (foldFour<groups, false> (p.pan0, p.pan1, product), gain);
        };
        const std::size_t next = 4 * maxCopies;
        splitSides (quad (x0, x1), full ? quad (x0 + next, x1 + next) : _mm256_setzero_ps(), left, right);
    }
}

// A block's sums into its inputs as into routes them; fresh1 (fresh2, for the
// second filter of halves) where the input has taken nothing yet, and so
// starts from +0.
template <Into into, bool fresh1, bool fresh2>
inline void take (float (&in)[6][8], __m256 left, __m256 right) noexcept
{
    const auto add = [&in] (std::size_t i, __m256 v, bool fresh)
    {
        const __m256 input = fresh ? _mm256_setzero_ps() : _mm256_load_ps (in[i]);
        _mm256_store_ps (in[i], _mm256_add_ps (input, v));
    };
    if constexpr (into == Into::filter1)
    {
        add (0, left, fresh1);
        add (1, right, fresh1);
    }
    else if constexpr (into == Into::filter2)
    {
        add (2, left, fresh1);
        add (3, right, fresh1);
    }
    else if constexpr (into == Into::direct)
    {
        add (4, left, fresh1);
        add (5, right, fresh1);
    }
    else if constexpr (into == Into::halves)
    {
        const __m256 half = _mm256_set1_ps (0.5f);
        const __m256 l = _mm256_mul_ps (half, left), r = _mm256_mul_ps (half, right);
        add (0, l, fresh1);
        add (1, r, fresh1);
        add (2, l, fresh2);
        add (3, r, fresh2);
    }
}

// One oscillator over a chunk of quads into the chunk's inputs. A silent one
// (whose gain is not finite) adds the same 0 x gain on every sample.
template <std::size_t groups, Into into, bool fresh1, bool fresh2, bool silent, bool check>
void takeSource (const float* row, const float* leftPans, const float* rightPans, float gainValue, Chunk& chunk,
                 std::size_t quads, __m256& bits) noexcept
{
    const __m256 gain = _mm256_set1_ps (gainValue);
    if constexpr (silent)
    {
        const __m256 sum = _mm256_mul_ps (_mm256_setzero_ps(), gain);
        for (std::size_t q = 0; q < quads; q += 2)
            take<into, fresh1, fresh2> (chunk.in[q / 2], sum, sum);
        return;
    }
    const BlockPans<groups> p (leftPans, rightPans);
    std::size_t q = 0;
    for (; q + 2 <= quads; q += 2)
    {
        __m256 left, right;
        blockSums<groups, true, check> (row + q * 4 * maxCopies, p, gain, left, right, bits);
        take<into, fresh1, fresh2> (chunk.in[q / 2], left, right);
    }
    if (q < quads)
    {
        __m256 left, right;
        blockSums<groups, false, check> (row + q * 4 * maxCopies, p, gain, left, right, bits);
        take<into, fresh1, fresh2> (chunk.in[q / 2], left, right);
    }
}

// takeSource with what it is given at run time made fixed.
template <std::size_t groups, bool check>
void takeSourceAs (Into into, bool fresh1, bool fresh2, bool silent, const float* row, const float* leftPans,
                   const float* rightPans, float gain, Chunk& chunk, std::size_t quads, __m256& bits) noexcept
{
    const auto go = [&]<Into i, bool f1, bool f2>
    {
        if (silent)
            takeSource<groups, i, f1, f2, true, false> (row, leftPans, rightPans, gain, chunk, quads, bits);
        else
            takeSource<groups, i, f1, f2, false, check> (row, leftPans, rightPans, gain, chunk, quads, bits);
    };
    const auto withFresh = [&]<Into i>
    {
        if (fresh1)
        {
            if (fresh2)
                go.template operator()<i, true, true>();
            else
                go.template operator()<i, true, false>();
        }
        else if (fresh2)
            go.template operator()<i, false, true>();
        else
            go.template operator()<i, false, false>();
    };
    switch (into)
    {
        case Into::filter1: withFresh.template operator()<Into::filter1>(); break;
        case Into::filter2: withFresh.template operator()<Into::filter2>(); break;
        case Into::halves: withFresh.template operator()<Into::halves>(); break;
        case Into::direct: withFresh.template operator()<Into::direct>(); break;
        case Into::nowhere: break;
    }
}

// The ring's sums over a chunk of quads.
template <std::size_t groups>
void ringSums (const float* x0, const float* x1, const float* ringPans, float gainValue, Chunk& chunk, std::size_t quads) noexcept
{
    const BlockPans<groups> p (ringPans, ringPans + maxCopies);
    const __m256 gain = _mm256_set1_ps (gainValue);
    std::size_t q = 0;
    for (; q + 2 <= quads; q += 2)
    {
        __m256 left, right;
        const std::size_t at = q * 4 * maxCopies;
        blockRing<groups, true> (x0 + at, x1 + at, p, gain, left, right);
        _mm256_store_ps (chunk.ring[q / 2][0], left);
        _mm256_store_ps (chunk.ring[q / 2][1], right);
    }
    if (q < quads)
    {
        __m256 left, right;
        const std::size_t at = q * 4 * maxCopies;
        blockRing<groups, false> (x0 + at, x1 + at, p, gain, left, right);
        _mm256_store_ps (chunk.ring[q / 2][0], left);
        _mm256_store_ps (chunk.ring[q / 2][1], right);
    }
}

// A block's inputs back to one sample per row: aL aR bL bR, then dL dR; the
// floats after them are left alone. Four samples where full is false.
template <bool full>
inline void storeBlock (__m256 aL, __m256 aR, __m256 bL, __m256 bR, __m256 dL, __m256 dR, float* o, std::size_t s) noexcept
{
    const __m256 a01 = _mm256_unpacklo_ps (aL, aR), a23 = _mm256_unpackhi_ps (aL, aR);
    const __m256 b01 = _mm256_unpacklo_ps (bL, bR), b23 = _mm256_unpackhi_ps (bL, bR);
    const __m256 d01 = _mm256_unpacklo_ps (dL, dR), d23 = _mm256_unpackhi_ps (dL, dR);
    const __m256 s0 = _mm256_shuffle_ps (a01, b01, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm256_shuffle_ps (a01, b01, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps (a23, b23, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm256_shuffle_ps (a23, b23, _MM_SHUFFLE (3, 2, 3, 2));
    const auto four = [o, s] (std::size_t first, __m128 v0, __m128 v1, __m128 v2, __m128 v3, __m128 d01, __m128 d23)
    {
        float* p = o + first * s;
        _mm_storeu_ps (p, v0);
        _mm_storeu_ps (p + s, v1);
        _mm_storeu_ps (p + 2 * s, v2);
        _mm_storeu_ps (p + 3 * s, v3);
        _mm_storel_pi (reinterpret_cast<__m64*> (p + 4), d01);
        _mm_storeh_pi (reinterpret_cast<__m64*> (p + s + 4), d01);
        _mm_storel_pi (reinterpret_cast<__m64*> (p + 2 * s + 4), d23);
        _mm_storeh_pi (reinterpret_cast<__m64*> (p + 3 * s + 4), d23);
    };
    const auto low = [] (__m256 v) { return _mm256_castps256_ps128 (v); };
    const auto high = [] (__m256 v) { return _mm256_extractf128_ps (v, 1); };
    four (0, low (s0), low (s1), low (s2), low (s3), low (d01), low (d23));
    if constexpr (full)
        four (4, high (s0), high (s1), high (s2), high (s3), high (d01), high (d23));
}

// A block's mono part (plus the ring's sums where heard, else ringConstant)
// into its inputs, and the inputs out.
template <bool full>
inline void finishBlock (const float (&in)[6][8], const bool (&taken)[3], const float* ring, __m256 ringConstant,
                         const float* mono, bool split, float* o, std::size_t s) noexcept
{
    const auto input = [&in, &taken] (std::size_t i) { return taken[i / 2] ? _mm256_load_ps (in[i]) : _mm256_setzero_ps(); };
    __m256 aL = input (0), aR = input (1), bL = input (2), bR = input (3);
    const __m256 m = full ? _mm256_loadu_ps (mono) : _mm256_zextps128_ps256 (_mm_loadu_ps (mono));
    const __m256 monoL = _mm256_add_ps (m, ring != nullptr ? _mm256_load_ps (ring) : ringConstant);
    const __m256 monoR = _mm256_add_ps (m, ring != nullptr ? _mm256_load_ps (ring + 8) : ringConstant);
    if (split)
    {
        aL = _mm256_add_ps (aL, monoL);
        aR = _mm256_add_ps (aR, monoR);
    }
    else
    {
        const __m256 half = _mm256_set1_ps (0.5f);
        const __m256 l = _mm256_mul_ps (half, monoL), r = _mm256_mul_ps (half, monoR);
        aL = _mm256_add_ps (aL, l);
        aR = _mm256_add_ps (aR, r);
        bL = _mm256_add_ps (bL, l);
        bR = _mm256_add_ps (bR, r);
    }
    storeBlock<full> (aL, aR, bL, bR, input (4), input (5), o, s);
}

template <std::size_t groups>
void foldRoute (const RunFold& run, const RunRoute& route) noexcept
{
    // The inputs start from +0 and only ever add, so in round-to-nearest none
    // of them is ever -0 and adding +-0 to one changes nothing. So the sums
    // leave out the +0 each copy's product starts from (it only changes the
    // sign of a zero), and an oscillator routed nowhere, or silent with a
    // finite gain (+-0 on both sides), is left out; a silent one with a gain
    // that is not finite adds the NaN it gives every sample. The same holds
    // for the ring's sum against the mono part, which the inputs take next:
    // a ring whose sum is +-0 on every sample is left out.
    struct Source
    {
        std::size_t k;
        bool fresh1, fresh2;
    };
    Source sources[4];
    std::size_t live = 0;
    bool taken[3] {}; // filter 1, filter 2, direct
    bool takes[2] {}; // oscillators 1 and 2 folded with their copies read
    for (std::size_t k = 0; k < 4; ++k)
    {
        const bool finite = run.gain[k] - run.gain[k] == 0.0f; // no shared inline std::isfinite here
        const Into into = route.into[k];
        if (into == Into::nowhere || (run.silent[k] && finite))
            continue;
        const std::size_t first = into == Into::filter2 ? 1 : (into == Into::direct ? 2 : 0);
        sources[live++] = { k, ! taken[first], into == Into::halves && ! taken[1] };
        taken[first] = true;
        if (into == Into::halves)
            taken[1] = true;
        if (k < 2)
            takes[k] = ! run.silent[k];
    }
    // Where the ring may add nothing, the copies of oscillators 1 and 2 decide
    // it: with one group their bits are gathered as they are folded.
    const bool mayVanish = ringMayVanish (run);
    const bool gather = mayVanish && groups == 1 && takes[0] && takes[1];
    const __m256 ringConstant = _mm256_mul_ps (_mm256_setzero_ps(), _mm256_set1_ps (run.ringGain));

    Chunk chunk;
    for (std::size_t done = 0; done < run.quads; done += 2 * chunkBlocks)
    {
        const std::size_t quads = run.quads - done < 2 * chunkBlocks ? run.quads - done : 2 * chunkBlocks;
        const std::size_t at = done * 4 * maxCopies;
        __m256 bits = _mm256_setzero_ps();
        for (std::size_t j = 0; j < live; ++j)
        {
            const std::size_t k = sources[j].k;
            const float* left = run.pans + (k * 2) * maxCopies;
            const auto as = gather && k < 2 ? takeSourceAs<groups, true> : takeSourceAs<groups, false>;
            as (route.into[k], sources[j].fresh1, sources[j].fresh2, run.silent[k], run.rows[k] + at, left, left + maxCopies,
                run.gain[k], chunk, quads, bits);
        }
        bool ringHeard = ! run.ringSilent;
        if (ringHeard && mayVanish)
        {
            if (gather)
                ringHeard = ! copiesBelowTwo (bits);
            else
            {
                RunFold part = run;
                part.rows[0] += at;
                part.rows[1] += at;
                part.quads = quads;
                ringHeard = ! ringVanishes (part);
            }
        }
        if (ringHeard)
            ringSums<groups> (run.rows[0] + at, run.rows[1] + at, run.ringPans, run.ringGain, chunk, quads);

        float* out = route.out + done * 4 * route.stride;
        const float* mono = route.mono + done * 4;
        std::size_t q = 0;
        for (; q + 2 <= quads; q += 2)
            finishBlock<true> (chunk.in[q / 2], taken, ringHeard ? chunk.ring[q / 2][0] : nullptr, ringConstant, mono + q * 4,
                               route.split, out + q * 4 * route.stride, route.stride);
        if (q < quads)
            finishBlock<false> (chunk.in[q / 2], taken, ringHeard ? chunk.ring[q / 2][0] : nullptr, ringConstant, mono + q * 4,
                                route.split, out + q * 4 * route.stride, route.stride);
    }
}

// --- One or two copies -------------------------------------------------------
//
// A run whose copies beyond the first one or two add nothing (RunMix::columns
// in the voice): each sample's copies are columns of their own, lane t
// holding +0 + pan(0) x(0) (+ (+0 + pan(1) x(1))) of sample t, eight samples
// a step, with the routing of the one-pass fold.

// Copies 0 and (where used is 2) 1 of a block's samples (of the first four
// where full is false, the lanes of the rest +0).
template <std::size_t used, bool full>
inline void firstColumns (const float* row, __m256 (&x)[2]) noexcept
{
    __m256 y[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const __m128 low = _mm_loadu_ps (row + i * maxCopies);
        if constexpr (full)
            y[i] = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), _mm_loadu_ps (row + (i + 4) * maxCopies), 1);
        else
            y[i] = _mm256_zextps128_ps256 (low);
    }
    const __m256 t0 = _mm256_unpacklo_ps (y[0], y[1]), t2 = _mm256_unpacklo_ps (y[2], y[3]);
    x[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    x[1] = used == 2 ? _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2)) : _mm256_setzero_ps();
}

template <std::size_t used>
inline __m256 columnSum (const __m256 (&pan)[2], const __m256 (&x)[2]) noexcept
{
    __m256 sum = _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (pan[0], x[0]));
    if constexpr (used == 2)
        sum = _mm256_add_ps (sum, _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (pan[1], x[1])));
    return sum;
}

template <std::size_t used>
void routeColumns (const RunFold& run, const RunRoute& route) noexcept
{
    // The inputs start from +0 and add only sums, so in round-to-nearest none
    // of them is ever -0, and adding +-0 to one changes nothing: an
    // oscillator that sums to +0 with a finite gain (+-0 on both sides) is
    // left out, as is one routed nowhere. A silent one whose gain is not
    // finite adds the same NaN every sample.
    struct Source
    {
        const float* row;
        __m256 left[2], right[2], gain, constant;
        std::size_t k;
        Into into;
        bool silent;
    };
    Source sources[4];
    std::size_t live = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const bool finite = run.gain[k] - run.gain[k] == 0.0f;
        const Into into = route.into[k];
        if (into == Into::nowhere || (run.silent[k] && finite))
            continue;
        Source& src = sources[live++];
        src.k = k;
        src.row = run.rows[k];
        src.into = into;
        src.silent = run.silent[k];
        src.gain = _mm256_set1_ps (run.gain[k]);
        src.constant = _mm256_mul_ps (_mm256_setzero_ps(), src.gain);
        for (std::size_t c = 0; c < 2; ++c)
        {
            src.left[c] = _mm256_set1_ps (run.pans[(k * 2) * maxCopies + c]);
            src.right[c] = _mm256_set1_ps (run.pans[(k * 2 + 1) * maxCopies + c]);
        }
    }
    // The ring's product likewise: summing to +0 at a finite gain it adds
    // +-0 to the mono part, which the inputs then take as they would the mono
    // part alone (a -0 there included).
    const __m256 ringGain = _mm256_set1_ps (run.ringGain);
    const bool ringLeftOut = run.ringSilent && run.ringGain - run.ringGain == 0.0f;
    const __m256 ringConstant = _mm256_mul_ps (_mm256_setzero_ps(), ringGain);
    const __m256 ringLeft[2] { _mm256_set1_ps (run.ringPans[0]), _mm256_set1_ps (run.ringPans[1]) };
    const __m256 ringRight[2] { _mm256_set1_ps (run.ringPans[maxCopies]), _mm256_set1_ps (run.ringPans[maxCopies + 1]) };
    const __m256 half = _mm256_set1_ps (0.5f);
    // At a ring gain of +-0 with pans below 2^40, a block whose copies of
    // oscillators 1 and 2 lie below 2 gives the ring +-0 on every sample
    // (see ringMayVanish), which the inputs take as they take the constant.
    bool ringMayVanishHere = ! run.ringSilent && run.ringGain == 0.0f;
    for (std::size_t side = 0; side < 2; ++side)
        for (std::size_t c = 0; c < used; ++c)
        {
            const float pan = run.ringPans[side * maxCopies + c];
            ringMayVanishHere = ringMayVanishHere && pan < 0x1p40f && pan > -0x1p40f;
        }

    const auto block = [&]<bool full> (std::size_t q)
    {
        const std::size_t first = q * 4 * maxCopies;
        __m256 aL = _mm256_setzero_ps(), aR = aL, bL = aL, bR = aL, dL = aL, dR = aL;
        // The columns of oscillators 1 and 2 as their folds read them, for the
        // ring.
        __m256 read[2][2];
        bool readAlready[2] {};
        for (std::size_t j = 0; j < live; ++j)
        {
            const Source& src = sources[j];
            __m256 l = src.constant, r = src.constant;
            if (! src.silent)
            {
                __m256 x[2];
                firstColumns<used, full> (src.row + first, x);
                if (src.k < 2)
                {
                    read[src.k][0] = x[0];
                    read[src.k][1] = x[1];
                    readAlready[src.k] = true;
                }
                l = _mm256_mul_ps (columnSum<used> (src.left, x), src.gain);
                r = _mm256_mul_ps (columnSum<used> (src.right, x), src.gain);
            }
            switch (src.into)
            {
                case Into::filter1:
                    aL = _mm256_add_ps (aL, l);
                    aR = _mm256_add_ps (aR, r);
                    break;
                case Into::filter2:
                    bL = _mm256_add_ps (bL, l);
                    bR = _mm256_add_ps (bR, r);
                    break;
                case Into::halves:
                    aL = _mm256_add_ps (aL, _mm256_mul_ps (half, l));
                    aR = _mm256_add_ps (aR, _mm256_mul_ps (half, r));
                    bL = _mm256_add_ps (bL, _mm256_mul_ps (half, l));
                    bR = _mm256_add_ps (bR, _mm256_mul_ps (half, r));
                    break;
                case Into::direct:
                    dL = _mm256_add_ps (dL, l);
                    dR = _mm256_add_ps (dR, r);
                    break;
                case Into::nowhere: break;
            }
        }
        const float* mono = route.mono + q * 4;
        __m256 monoL = full ? _mm256_loadu_ps (mono) : _mm256_zextps128_ps256 (_mm_loadu_ps (mono)), monoR = monoL;
        if (! ringLeftOut)
        {
            __m256 ringL = ringConstant, ringR = ringConstant;
            if (! run.ringSilent)
            {
                // A silent oscillator's rows hold +0.
                __m256 c[2][2] { { _mm256_setzero_ps(), _mm256_setzero_ps() }, { _mm256_setzero_ps(), _mm256_setzero_ps() } };
                for (std::size_t k = 0; k < 2; ++k)
                    if (readAlready[k])
                    {
                        c[k][0] = read[k][0];
                        c[k][1] = read[k][1];
                    }
                    else if (! run.silent[k])
                        firstColumns<used, full> (run.rows[k] + first, c[k]);
                bool vanishes = false;
                if (ringMayVanishHere)
                {
                    __m256 bits = _mm256_or_ps (c[0][0], c[1][0]);
                    if constexpr (used == 2)
                        bits = _mm256_or_ps (bits, _mm256_or_ps (c[0][1], c[1][1]));
                    vanishes = copiesBelowTwo (bits);
                }
                if (! vanishes)
                {
                    __m256 product[2];
                    for (std::size_t i = 0; i < used; ++i)
                        product[i] = _mm256_mul_ps (c[0][i], c[1][i]);
                    ringL = _mm256_mul_ps (columnSum<used> (ringLeft, product), ringGain);
                    ringR = _mm256_mul_ps (columnSum<used> (ringRight, product), ringGain);
                }
            }
            monoL = _mm256_add_ps (monoL, ringL);
            monoR = _mm256_add_ps (monoR, ringR);
        }
        if (route.split)
        {
            aL = _mm256_add_ps (aL, monoL);
            aR = _mm256_add_ps (aR, monoR);
        }
        else
        {
            aL = _mm256_add_ps (aL, _mm256_mul_ps (half, monoL));
            aR = _mm256_add_ps (aR, _mm256_mul_ps (half, monoR));
            bL = _mm256_add_ps (bL, _mm256_mul_ps (half, monoL));
            bR = _mm256_add_ps (bR, _mm256_mul_ps (half, monoR));
        }
        storeBlock<full> (aL, aR, bL, bR, dL, dR, route.out + q * 4 * route.stride, route.stride);
    };
    std::size_t q = 0;
    for (; q + 2 <= run.quads; q += 2)
        block.template operator()<true> (q);
    if (q < run.quads)
        block.template operator()<false> (q);
}

template <std::size_t groups>
void fold (const RunFold& run, QuadSums* out) noexcept
{
    const FoldLanes lanes = foldLanes<groups> (run);
    const auto& pan = lanes.pan;
    const auto& gain = lanes.gain;
    const __m256 ringPan0 = lanes.ringPan0, ringPan1 = lanes.ringPan1, ringGain = lanes.ringGain;

    for (std::size_t q = 0; q < run.quads; ++q)
    {
        auto& o = out[q];
        sumQuad<groups> (run, q, pan, gain, ringPan0, ringPan1, ringGain, [&o] (std::size_t k, __m256 sum)
        {
            if (k < 4)
                store (sum, o.left[k], o.right[k]);
            else
                store (sum, o.ringLeft, o.ringRight);
        });
    }
}
} // namespace

void foldRunAvx2 (const RunFold& run, QuadSums* out) noexcept
{
    if (run.groups == 2)
        fold<2> (run, out);
    else
        fold<1> (run, out);
}

void foldRouteColumnsAvx2 (const RunFold& run, const RunRoute& route, std::size_t columns) noexcept
{
    if (columns == 2)
        routeColumns<2> (run, route);
    else
        routeColumns<1> (run, route);
}

void foldRouteRunAvx2 (const RunFold& run, const RunRoute& route) noexcept
{
    if (run.groups == 2)
        foldRoute<2> (run, route);
    else
        foldRoute<1> (run, route);
}
} // namespace kvane::voicemixlanes

#else
namespace kvane::voicemixlanes
{
// Never called on other processors; present so the engine links.
void foldRunAvx2 (const RunFold&, QuadSums*) noexcept {}
void foldRouteRunAvx2 (const RunFold&, const RunRoute&) noexcept {}
void foldRouteColumnsAvx2 (const RunFold&, const RunRoute&, std::size_t) noexcept {}
} // namespace kvane::voicemixlanes
#endif
