// Built with -mavx512f for this file alone and called only on a processor
// that has AVX-512. No FMA: every product is rounded before its sum, as in
// the baseline mix. The file calls no inline function it shares with other
// files, so nothing built for AVX-512 can stand in for another file's code.
//
// foldRouteRunAvx2 sixteen samples a step: the copies of sixteen samples are
// turned into one register per copy (sample t in lane t) by three rounds of
// two-register permutes, each side of each sum is then folded with plain
// vertical operations in the order of the one-sample sums, and the inputs
// gather the sums in registers before they go back to one sample per row.

#include "engine/voice/VoiceMixLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::voicemixlanes
{
namespace
{
constexpr std::size_t blockSamples = 16;

// Whether the ring's sum can be +-0 on every sample of a run without a look at
// its copies: its gain is +-0 and its pans lie below 2^40. Every term of its
// sum is then finite where the copies of oscillators 1 and 2 lie below 2 in
// size (the sum stays far below the float range), and the sum is +-0.
bool ringMayVanish (const RunFold& run) noexcept
{
    if (run.ringSilent || ! (run.ringGain == 0.0f))
        return false;
    const __m512 panLimit = _mm512_set1_ps (0x1p40f);
    const __m512i absMask = _mm512_set1_epi32 (0x7fffffff);
    const __mmask16 used = run.groups == 2 ? 0xffff : 0x0f0f; // copies in use, left then right
    const __m512 pans = _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (_mm512_loadu_ps (run.ringPans)), absMask));
    return _mm512_mask_cmp_ps_mask (used, pans, panLimit, _CMP_LT_OQ) == used;
}

// The copies whose bits OR to bits all lie below 2 in size: the exponent
// fields OR to at most 0x7f exactly when every copy does (an OR of larger
// exponents only sends the run the long way, which is exact too); an infinity
// or a NaN shows as 0xff.
bool copiesBelowTwo (__m512 bits) noexcept
{
    const __m512i exponents = _mm512_and_si512 (_mm512_castps_si512 (bits), _mm512_set1_epi32 (0x7f800000));
    return _mm512_cmpgt_epi32_mask (exponents, _mm512_set1_epi32 (0x3f800000)) == 0;
}

// The bits of a and b ORed (AVX-512F has no float form).
inline __m512 orOf (__m512 a, __m512 b) noexcept
{
    return _mm512_castsi512_ps (_mm512_or_si512 (_mm512_castps_si512 (a), _mm512_castps_si512 (b)));
}

// The rows of samples 2j and 2j + 1 of a block (+0 past its samples).
template <bool full>
inline __m512 rowPair (const float* row, std::size_t j, std::size_t samples) noexcept
{
    if constexpr (full)
        return _mm512_loadu_ps (row + j * 2 * maxCopies);
    else
        return 2 * j < samples ? _mm512_loadu_ps (row + j * 2 * maxCopies) : _mm512_setzero_ps();
}

// Copies first..first + 3 of a block's samples, copy first + c in x[c] with
// sample t in lane t; the lanes past the block's samples hold +0. Their bits
// are ORed into bits where check.
template <bool full>
inline void columnsOf (const float* row, std::size_t samples, int first, __m512* x, bool check, __m512& bits) noexcept
{
    // Four samples' copies, copy by copy: lane c of quad i holds copy c of
    // samples 4i..4i + 3.
    const auto quadIndex = [first] (int e)
    {
        const int c = e / 4, s = e % 4;
        return (s >= 2 ? 16 : 0) + (s % 2) * 8 + first + c;
    };
    const __m512i quad = _mm512_setr_epi32 (quadIndex (0), quadIndex (1), quadIndex (2), quadIndex (3), quadIndex (4), quadIndex (5),
                                            quadIndex (6), quadIndex (7), quadIndex (8), quadIndex (9), quadIndex (10),
                                            quadIndex (11), quadIndex (12), quadIndex (13), quadIndex (14), quadIndex (15));
    __m512 q[4];
    for (std::size_t i = 0; i < 4; ++i)
        q[i] = _mm512_permutex2var_ps (rowPair<full> (row, 2 * i, samples), quad, rowPair<full> (row, 2 * i + 1, samples));
    if (check)
        bits = orOf (bits, orOf (orOf (q[0], q[1]), orOf (q[2], q[3])));
    // Two quads' copies c and c + 1 (or c + 2 and c + 3), eight samples each.
    const __m512i low = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i high = _mm512_setr_epi32 (8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
    const __m512 e01 = _mm512_permutex2var_ps (q[0], low, q[1]), e23 = _mm512_permutex2var_ps (q[0], high, q[1]);
    const __m512 f01 = _mm512_permutex2var_ps (q[2], low, q[3]), f23 = _mm512_permutex2var_ps (q[2], high, q[3]);
    x[0] = _mm512_shuffle_f32x4 (e01, f01, _MM_SHUFFLE (1, 0, 1, 0));
    x[1] = _mm512_shuffle_f32x4 (e01, f01, _MM_SHUFFLE (3, 2, 3, 2));
    x[2] = _mm512_shuffle_f32x4 (e23, f23, _MM_SHUFFLE (1, 0, 1, 0));
    x[3] = _mm512_shuffle_f32x4 (e23, f23, _MM_SHUFFLE (3, 2, 3, 2));
}

// The copies of a block, x[c] copy c, for one or two groups.
template <std::size_t groups, bool full>
inline void copiesOf (const float* row, std::size_t samples, __m512 (&x)[8], bool check, __m512& bits) noexcept
{
    columnsOf<full> (row, samples, 0, x, check, bits);
    if constexpr (groups == 2)
        columnsOf<full> (row, samples, 4, x + 4, check, bits);
}

// One side's sum of a block, as the one-sample sums fold it: lane c takes
// pan(c) x(c) (plus pan(c + 4) x(c + 4) with two groups), then (0 + 1) +
// (2 + 3), times the gain.
template <std::size_t groups>
inline __m512 sideSum (const float* pan, const __m512 (&x)[8], __m512 gain) noexcept
{
    __m512 lane[4];
    for (std::size_t c = 0; c < 4; ++c)
    {
        lane[c] = _mm512_mul_ps (_mm512_set1_ps (pan[c]), x[c]);
        if constexpr (groups == 2)
            lane[c] = _mm512_add_ps (lane[c], _mm512_mul_ps (_mm512_set1_ps (pan[c + 4]), x[c + 4]));
    }
    return _mm512_mul_ps (_mm512_add_ps (_mm512_add_ps (lane[0], lane[1]), _mm512_add_ps (lane[2], lane[3])), gain);
}

// Lane j of v (j fixed).
template <int j>
inline __m128 laneOf (__m512 v) noexcept
{
    if constexpr (j == 0)
        return _mm512_castps512_ps128 (v);
    else
        return _mm512_extractf32x4_ps (v, j);
}

// Samples 4j..4j + 3 of a block back to one per row (see storeBlock).
template <int j>
inline void storeFour (__m512 s0, __m512 s1, __m512 s2, __m512 s3, __m512 d01, __m512 d23, float* o, std::size_t s) noexcept
{
    float* p = o + static_cast<std::size_t> (4 * j) * s;
    _mm_storeu_ps (p, laneOf<j> (s0));
    _mm_storeu_ps (p + s, laneOf<j> (s1));
    _mm_storeu_ps (p + 2 * s, laneOf<j> (s2));
    _mm_storeu_ps (p + 3 * s, laneOf<j> (s3));
    const __m128 e01 = laneOf<j> (d01), e23 = laneOf<j> (d23);
    _mm_storel_pi (reinterpret_cast<__m64*> (p + 4), e01);
    _mm_storeh_pi (reinterpret_cast<__m64*> (p + s + 4), e01);
    _mm_storel_pi (reinterpret_cast<__m64*> (p + 2 * s + 4), e23);
    _mm_storeh_pi (reinterpret_cast<__m64*> (p + 3 * s + 4), e23);
}

// A block's inputs back to one sample per row: aL aR bL bR, then dL dR; the
// floats after them are left alone.
inline void storeBlock (__m512 aL, __m512 aR, __m512 bL, __m512 bR, __m512 dL, __m512 dR, float* o, std::size_t s,
                        std::size_t samples) noexcept
{
    const __m512 a01 = _mm512_unpacklo_ps (aL, aR), a23 = _mm512_unpackhi_ps (aL, aR);
    const __m512 b01 = _mm512_unpacklo_ps (bL, bR), b23 = _mm512_unpackhi_ps (bL, bR);
    const __m512 d01 = _mm512_unpacklo_ps (dL, dR), d23 = _mm512_unpackhi_ps (dL, dR);
    const __m512 s0 = _mm512_shuffle_ps (a01, b01, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm512_shuffle_ps (a01, b01, _MM_SHUFFLE (3, 2, 3, 2));
    const __m512 s2 = _mm512_shuffle_ps (a23, b23, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm512_shuffle_ps (a23, b23, _MM_SHUFFLE (3, 2, 3, 2));
    storeFour<0> (s0, s1, s2, s3, d01, d23, o, s);
    if (samples > 4)
        storeFour<1> (s0, s1, s2, s3, d01, d23, o, s);
    if (samples > 8)
        storeFour<2> (s0, s1, s2, s3, d01, d23, o, s);
    if (samples > 12)
        storeFour<3> (s0, s1, s2, s3, d01, d23, o, s);
}

// What a run's block needs of an oscillator that adds something.
struct Source
{
    const float* row;
    const float* left; // pans
    const float* right;
    float gain;
    Into into;
    bool silent, check;
};

// What a run's block needs of the ring and the mono part.
struct Rest
{
    const float* x0; // the rows of oscillators 1 and 2
    const float* x1;
    const float* ringPans;
    float ringGain;
    bool ringHeard, split;
};

// One block of a run: each oscillator's sums into the inputs in turn, the
// mono part and the ring's sums after them, and the inputs out.
template <std::size_t groups, bool full>
[[gnu::always_inline]] inline void routeBlock (const Source* sources, std::size_t live, const Rest& rest, std::size_t t, std::size_t samples,
                        const RunRoute& route, __m512& bits) noexcept
{
    const __m512 zero = _mm512_setzero_ps(), half = _mm512_set1_ps (0.5f);
    __m512 aL = zero, aR = zero, bL = zero, bR = zero, dL = zero, dR = zero;
    for (std::size_t j = 0; j < live; ++j)
    {
        const Source& src = sources[j];
        const __m512 gain = _mm512_set1_ps (src.gain);
        __m512 l, r;
        if (src.silent)
        {
            l = _mm512_mul_ps (zero, gain);
            r = l;
        }
        else
        {
            __m512 x[8];
            copiesOf<groups, full> (src.row + t * maxCopies, samples, x, src.check, bits);
            l = sideSum<groups> (src.left, x, gain);
            r = sideSum<groups> (src.right, x, gain);
        }
        switch (src.into)
        {
            case Into::filter1:
                aL = _mm512_add_ps (aL, l);
                aR = _mm512_add_ps (aR, r);
                break;
            case Into::filter2:
                bL = _mm512_add_ps (bL, l);
                bR = _mm512_add_ps (bR, r);
                break;
            case Into::halves:
            {
                const __m512 hl = _mm512_mul_ps (half, l), hr = _mm512_mul_ps (half, r);
                aL = _mm512_add_ps (aL, hl);
                aR = _mm512_add_ps (aR, hr);
                bL = _mm512_add_ps (bL, hl);
                bR = _mm512_add_ps (bR, hr);
                break;
            }
            case Into::direct:
                dL = _mm512_add_ps (dL, l);
                dR = _mm512_add_ps (dR, r);
                break;
            case Into::nowhere: break;
        }
    }
    const __m512 ringGain = _mm512_set1_ps (rest.ringGain);
    __m512 ringL = _mm512_mul_ps (zero, ringGain), ringR = ringL;
    if (rest.ringHeard)
    {
        __m512 a[8], b[8], product[8];
        __m512 unused = zero;
        copiesOf<groups, full> (rest.x0 + t * maxCopies, samples, a, false, unused);
        copiesOf<groups, full> (rest.x1 + t * maxCopies, samples, b, false, unused);
        for (std::size_t c = 0; c < groups * 4; ++c)
            product[c] = _mm512_mul_ps (a[c], b[c]);
        ringL = sideSum<groups> (rest.ringPans, product, ringGain);
        ringR = sideSum<groups> (rest.ringPans + maxCopies, product, ringGain);
    }
    const __m512 m = full ? _mm512_loadu_ps (route.mono + t) : _mm512_maskz_loadu_ps (static_cast<__mmask16> ((1u << samples) - 1u), route.mono + t);
    const __m512 monoL = _mm512_add_ps (m, ringL), monoR = _mm512_add_ps (m, ringR);
    if (rest.split)
    {
        aL = _mm512_add_ps (aL, monoL);
        aR = _mm512_add_ps (aR, monoR);
    }
    else
    {
        const __m512 l = _mm512_mul_ps (half, monoL), r = _mm512_mul_ps (half, monoR);
        aL = _mm512_add_ps (aL, l);
        aR = _mm512_add_ps (aR, r);
        bL = _mm512_add_ps (bL, l);
        bR = _mm512_add_ps (bR, r);
    }
    storeBlock (aL, aR, bL, bR, dL, dR, route.out + t * route.stride, route.stride, samples);
}

// Whether the ring adds nothing to any sample of a part of a run whose copies
// were not read with their bits gathered.
template <std::size_t groups>
bool ringVanishesOver (const RunFold& run, std::size_t first, std::size_t end) noexcept
{
    __m512 bits = _mm512_setzero_ps(), x[8];
    for (std::size_t t = first; t < end; t += blockSamples)
    {
        const std::size_t n = end - t < blockSamples ? end - t : blockSamples;
        copiesOf<groups, false> (run.rows[0] + t * maxCopies, n, x, true, bits);
        copiesOf<groups, false> (run.rows[1] + t * maxCopies, n, x, true, bits);
    }
    return copiesBelowTwo (bits);
}

template <std::size_t groups>
void foldRoute (const RunFold& run, const RunRoute& route) noexcept
{
    // As the AVX2 form: the inputs start from +0 and only ever add, so the
    // sums leave out the +0 each copy's product starts from, and an
    // oscillator routed nowhere or silent with a finite gain is left out, as
    // is a ring whose sum is +-0 on every sample.
    Source sources[4];
    std::size_t live = 0;
    bool reads[2] {}; // oscillators 1 and 2 folded with their copies read
    for (std::size_t k = 0; k < 4; ++k)
    {
        const bool finite = run.gain[k] - run.gain[k] == 0.0f;
        const Into into = route.into[k];
        if (into == Into::nowhere || (run.silent[k] && finite))
            continue;
        const float* left = run.pans + (k * 2) * maxCopies;
        sources[live++] = { run.rows[k], left, left + maxCopies, run.gain[k], into, run.silent[k], false };
        if (k < 2)
            reads[k] = ! run.silent[k];
    }
    // Where the ring may add nothing, the copies of oscillators 1 and 2 decide
    // it, block by block: their bits are gathered as they are folded, or read
    // on their own. A block whose ring adds something is routed again with it.
    const bool mayVanish = ringMayVanish (run);
    const bool gather = mayVanish && reads[0] && reads[1];
    if (gather)
        for (std::size_t j = 0; j < live; ++j)
            sources[j].check = sources[j].row == run.rows[0] || sources[j].row == run.rows[1];
    Rest rest { run.rows[0], run.rows[1], run.ringPans, run.ringGain, ! run.ringSilent && ! mayVanish,
                route.split };

    const std::size_t samples = run.quads * 4;
    const auto block = [&]<bool full> (std::size_t t, std::size_t n)
    {
        __m512 bits = _mm512_setzero_ps();
        if (mayVanish && ! gather)
            rest.ringHeard = ! ringVanishesOver<groups> (run, t, t + n);
        routeBlock<groups, full> (sources, live, rest, t, n, route, bits);
        if (gather && ! copiesBelowTwo (bits))
        {
            rest.ringHeard = true;
            routeBlock<groups, full> (sources, live, rest, t, n, route, bits);
            rest.ringHeard = false;
        }
    };
    std::size_t t = 0;
    for (; t + blockSamples <= samples; t += blockSamples)
        block.template operator()<true> (t, blockSamples);
    if (t < samples)
        block.template operator()<false> (t, samples - t);
}
} // namespace

void foldRouteRunAvx512 (const RunFold& run, const RunRoute& route) noexcept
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
void foldRouteRunAvx512 (const RunFold&, const RunRoute&) noexcept {}
} // namespace kvane::voicemixlanes
#endif
