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

// Whether the ring's sum is +-0 on every sample of the run: its gain is +-0,
// and every term of its sum is finite, which holds when the copies of
// oscillators 1 and 2 lie below 2 in size and the ring's pans below 2^40 (the
// sum then stays far below the float range). The copies are checked by one
// OR of their bits per row: the exponent fields OR to at most 0x7f exactly
// when every copy lies below 2 (an OR of larger exponents only sends the
// run the long way, which is exact too); an infinity or a NaN shows as 0xff.
bool ringVanishes (const RunFold& run) noexcept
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
    const __m256 bits = _mm256_or_ps (_mm256_or_ps (part[0], part[1]), _mm256_or_ps (part[2], part[3]));
    const __m256i exponents = _mm256_and_si256 (_mm256_castps_si256 (bits), _mm256_set1_epi32 (0x7f800000));
    return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (exponents, _mm256_set1_epi32 (0x3f800000)))) == 0;
}

template <std::size_t groups>
void foldRoute (const RunFold& run, const RunRoute& route) noexcept
{
    const FoldLanes lanes = foldLanes<groups> (run);
    const __m256 half = _mm256_set1_ps (0.5f);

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
        const float* row;
        __m256 pan0, pan1, gain;
        Into into;
        bool silent;
    };
    Source sources[4];
    std::size_t live = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const bool finite = run.gain[k] - run.gain[k] == 0.0f; // no shared inline std::isfinite here
        if (route.into[k] == Into::nowhere || (run.silent[k] && finite))
            continue;
        sources[live++] = { run.rows[k], lanes.pan[k][0], lanes.pan[k][1], lanes.gain[k], route.into[k], run.silent[k] };
    }
    const bool ringHeard = ! run.ringSilent && ! ringVanishes (run);
    const __m256 ringConstant = _mm256_mul_ps (_mm256_setzero_ps(), lanes.ringGain);

    for (std::size_t q = 0; q < run.quads; ++q)
    {
        const std::size_t first = q * 4 * maxCopies;
        __m256 a = _mm256_setzero_ps(), b = a, d = a;
        for (std::size_t j = 0; j < live; ++j)
        {
            const Source& src = sources[j];
            __m256 sum;
            if (src.silent)
                sum = _mm256_mul_ps (_mm256_setzero_ps(), src.gain);
            else
            {
                const float* row = src.row + first;
                const auto copy = [row] (std::size_t t, std::size_t c) { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (row + t * maxCopies + c)); };
                sum = _mm256_mul_ps (foldFour<groups, false> (src.pan0, src.pan1, copy), src.gain);
            }
            switch (src.into)
            {
                case Into::filter1: a = _mm256_add_ps (a, sum); break;
                case Into::filter2: b = _mm256_add_ps (b, sum); break;
                case Into::halves:
                    a = _mm256_add_ps (a, _mm256_mul_ps (half, sum));
                    b = _mm256_add_ps (b, _mm256_mul_ps (half, sum));
                    break;
                case Into::direct: d = _mm256_add_ps (d, sum); break;
                case Into::nowhere: break;
            }
        }
        __m256 ring = ringConstant;
        if (ringHeard)
        {
            const float* x = run.rows[0] + first;
            const float* y = run.rows[1] + first;
            const auto product = [x, y] (std::size_t t, std::size_t c)
            {
                const std::size_t i = t * maxCopies + c;
                return _mm256_mul_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (x + i)),
                                      _mm256_broadcast_ps (reinterpret_cast<const __m128*> (y + i)));
            };
            ring = _mm256_mul_ps (foldFour<groups, false> (lanes.ringPan0, lanes.ringPan1, product), lanes.ringGain);
        }
        const __m128 m = _mm_loadu_ps (route.mono + q * 4);
        const __m256 mono = _mm256_add_ps (_mm256_set_m128 (m, m), ring);
        if (route.split)
            a = _mm256_add_ps (a, mono);
        else
        {
            a = _mm256_add_ps (a, _mm256_mul_ps (half, mono));
            b = _mm256_add_ps (b, _mm256_mul_ps (half, mono));
        }

        // Back to one sample per row: aL aR bL bR, then dL dR.
        const __m128 aL = _mm256_castps256_ps128 (a), aR = _mm256_extractf128_ps (a, 1);
        const __m128 bL = _mm256_castps256_ps128 (b), bR = _mm256_extractf128_ps (b, 1);
        const __m128 dL = _mm256_castps256_ps128 (d), dR = _mm256_extractf128_ps (d, 1);
        const __m128 a01 = _mm_unpacklo_ps (aL, aR), a23 = _mm_unpackhi_ps (aL, aR);
        const __m128 b01 = _mm_unpacklo_ps (bL, bR), b23 = _mm_unpackhi_ps (bL, bR);
        const __m128 d01 = _mm_unpacklo_ps (dL, dR), d23 = _mm_unpackhi_ps (dL, dR);
        float* o = route.out + q * 4 * route.stride;
        const std::size_t s = route.stride;
        _mm_storeu_ps (o, _mm_movelh_ps (a01, b01));
        _mm_storeu_ps (o + s, _mm_movehl_ps (b01, a01));
        _mm_storeu_ps (o + 2 * s, _mm_movelh_ps (a23, b23));
        _mm_storeu_ps (o + 3 * s, _mm_movehl_ps (b23, a23));
        _mm_storel_pi (reinterpret_cast<__m64*> (o + 4), d01);
        _mm_storeh_pi (reinterpret_cast<__m64*> (o + s + 4), d01);
        _mm_storel_pi (reinterpret_cast<__m64*> (o + 2 * s + 4), d23);
        _mm_storeh_pi (reinterpret_cast<__m64*> (o + 3 * s + 4), d23);
    }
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
} // namespace kvane::voicemixlanes
#endif
