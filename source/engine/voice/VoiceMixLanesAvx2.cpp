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
template <std::size_t groups, typename Copy>
inline __m256 foldFour (__m256 pan0, __m256 pan1, Copy copy) noexcept
{
    __m256 lanes[4];
    for (std::size_t t = 0; t < 4; ++t)
    {
        lanes[t] = _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (pan0, copy (t, 0)));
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

template <std::size_t groups>
void fold (const RunFold& run, QuadSums* out) noexcept
{
    __m256 pan[4][2], gain[4];
    for (std::size_t k = 0; k < 4; ++k)
    {
        const float* left = run.pans + (k * 2) * maxCopies;
        const float* right = left + maxCopies;
        pan[k][0] = sides (left, right);
        pan[k][1] = groups == 2 ? sides (left + 4, right + 4) : pan[k][0];
        gain[k] = _mm256_set1_ps (run.gain[k]);
    }
    const __m256 ringPan0 = sides (run.ringPans, run.ringPans + maxCopies);
    const __m256 ringPan1 = groups == 2 ? sides (run.ringPans + 4, run.ringPans + maxCopies + 4) : ringPan0;
    const __m256 ringGain = _mm256_set1_ps (run.ringGain);

    for (std::size_t q = 0; q < run.quads; ++q)
    {
        auto& o = out[q];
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
            store (sum, o.left[k], o.right[k]);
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
        store (ring, o.ringLeft, o.ringRight);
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
} // namespace kvane::voicemixlanes

#else
namespace kvane::voicemixlanes
{
// Never called on other processors; present so the engine links.
void foldRunAvx2 (const RunFold&, QuadSums*) noexcept {}
} // namespace kvane::voicemixlanes
#endif
