// The Ensemble's voices read ahead eight samples to an AVX register.
//
// Built with -mavx2 for this file alone and called only on a processor that has
// AVX2. No FMA: each lane does what readHistory and the per-sample voice loop
// do, in their order, so the sums are bit for bit those of the SSE2 path. The
// file calls no inline function it shares with other files.

#include "effects/extended/EnsembleAheadAvx2.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::ensembleavx2
{
namespace
{
// valid and cubic are masks, each 64-bit lane all ones or all zeros. e is the read position in the
// ring: its whole part becomes the index, its remainder the interpolation fraction.
struct Half
{
    __m256d valid, cubic, e;
};

// readHistory's index work on four lanes of doubles.
inline Half prepareHalf (const Job& job, __m256d d, __m256d write, __m256d filled) noexcept
{
    Half r;
    // Tested before the clamp below, which would hide bad values: infinity would become readLimit,
    // and NaN would become 0 because max returns its second operand. The ordered compare is false
    // for both.
    const __m256d finite = _mm256_cmp_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), d), _mm256_set1_pd (1.7976931348623157e308), _CMP_LE_OQ);
    d = _mm256_min_pd (_mm256_max_pd (d, _mm256_setzero_pd()), _mm256_set1_pd (job.readLimit));
    r.valid = _mm256_and_pd (finite, _mm256_cmp_pd (_mm256_add_pd (d, _mm256_set1_pd (1.0)), filled, _CMP_LE_OQ));
    const __m256d hq = _mm256_castsi256_pd (_mm256_set1_epi32 (job.highQuality ? -1 : 0));
    // The curve needs one older and two newer neighbours, hence the margin of 2 at each end. With
    // filled 100, delays from 2 to 98 qualify; other valid delays use the straight line.
    r.cubic = _mm256_and_pd (hq, _mm256_and_pd (_mm256_cmp_pd (d, _mm256_set1_pd (2.0), _CMP_GE_OQ),
                                                _mm256_cmp_pd (filled, _mm256_add_pd (d, _mm256_set1_pd (2.0)), _CMP_GE_OQ)));
    const __m256d e = _mm256_sub_pd (write, d);
    // A position before the start of the ring comes in again from its end: write 3, delay 10.25
    // and length 1000 give -7.25, then 992.75.
    r.e = _mm256_add_pd (e, _mm256_and_pd (_mm256_cmp_pd (e, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_set1_pd ((double) job.length)));
    return r;
}

// The low 32 bits of each 64-bit mask lane, as four float lanes.
inline __m128 narrowMask (__m256d mask) noexcept
{
    const __m256 m = _mm256_permutevar8x32_ps (_mm256_castpd_ps (mask), _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6));
    return _mm256_castps256_ps128 (m);
}
} // namespace

// Works in whole registers, so a count of 12 would read and write 16 samples per channel.
void voiceSums (const Job& job, float* const* sums) noexcept
{
    const int length = job.length;
    const __m256i steps = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    for (int first = 0; first < job.count; first += 8)
    {
        // Where the history stands on these eight samples.
        __m256i w = _mm256_add_epi32 (_mm256_set1_epi32 (job.write + first), steps);
        // One subtraction is enough while write + first + 7 stays below twice the length. With
        // length 1000 and write 996 the lanes hold 996 to 999, then 0 to 3.
        w = _mm256_sub_epi32 (w, _mm256_and_si256 (_mm256_cmpgt_epi32 (w, _mm256_set1_epi32 (length - 1)), _mm256_set1_epi32 (length)));
        __m256i f = _mm256_min_epi32 (_mm256_add_epi32 (_mm256_set1_epi32 (job.filled + first), steps), _mm256_set1_epi32 (length - 1));
        const __m256d write0 = _mm256_cvtepi32_pd (_mm256_castsi256_si128 (w)), write1 = _mm256_cvtepi32_pd (_mm256_extracti128_si256 (w, 1));
        const __m256d filled0 = _mm256_cvtepi32_pd (_mm256_castsi256_si128 (f)), filled1 = _mm256_cvtepi32_pd (_mm256_extracti128_si256 (f, 1));

        for (int i = 0; i < 2; ++i)
        {
            __m256 acc = _mm256_setzero_ps();
            for (int k = 0; k < job.voices; ++k)
            {
                const __m256 m = _mm256_loadu_ps (&job.modulation[i][k][first]);
                // The delay never falls below half a millisecond: m -1, depthShare 0.5, depth 4
                // and delay 1.5 give -0.5, raised to 0.5, which is 24 samples at 48 per ms. The
                // floor is the second operand, so a NaN also ends as 0.5.
                const __m256 ms = _mm256_max_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (m, _mm256_set1_ps (job.depthShare)), _mm256_set1_ps (job.depth)),
                                                                _mm256_set1_ps (job.delay)),
                                                 _mm256_set1_ps (0.5f));
                const __m256 samples = _mm256_mul_ps (ms, _mm256_set1_ps (job.samplesPerMs));
                const Half lo = prepareHalf (job, _mm256_cvtps_pd (_mm256_castps256_ps128 (samples)), write0, filled0);
                const Half hi = prepareHalf (job, _mm256_cvtps_pd (_mm256_extractf128_ps (samples, 1)), write1, filled1);

                // e >= 0, so truncation is floor.
                const __m128i i0 = _mm256_cvttpd_epi32 (lo.e), i1 = _mm256_cvttpd_epi32 (hi.e);
                const __m256 frac = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (hi.e, _mm256_cvtepi32_pd (i1))),
                                                     _mm256_cvtpd_ps (_mm256_sub_pd (lo.e, _mm256_cvtepi32_pd (i0))));
                __m256i index = _mm256_set_m128i (i1, i0);
                // Adding length to a very small negative e can round to length itself, one past
                // the ring; this brings that index back to 0.
                index = _mm256_sub_epi32 (index, _mm256_and_si256 (_mm256_cmpgt_epi32 (index, _mm256_set1_epi32 (length - 1)), _mm256_set1_epi32 (length)));
                const __m256 valid = _mm256_set_m128 (narrowMask (hi.valid), narrowMask (lo.valid));
                const __m256 cubic = _mm256_set_m128 (narrowMask (hi.cubic), narrowMask (lo.cubic));

                // With dimension on, odd voices cross over: voice 1 of channel 0 reads the history
                // of channel 1.
                const int source = job.dimension && (k & 1) != 0 ? 1 - i : i;
                const float* h = job.history[source];
                const int at = _mm256_cvtsi256_si32 (index);
                const __m256i expected = _mm256_add_epi32 (_mm256_set1_epi32 (at), steps);
                __m256 a, b, c, d;
                // The last of the four loads ends at at + 9 and the first begins at at - 1, so
                // both bounds are needed to stay inside the ring. With length 1000, at may run
                // from 1 to 990.
                if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (index, expected)) == -1 && at >= 1 && at + 10 <= length)
                {
                    // A slowly swept delay reads neighbouring positions on neighbouring samples.
                    a = _mm256_loadu_ps (h + at - 1);
                    b = _mm256_loadu_ps (h + at);
                    c = _mm256_loadu_ps (h + at + 1);
                    d = _mm256_loadu_ps (h + at + 2);
                }
                else
                {
                    alignas (32) int at8[8];
                    alignas (32) float ya[8], yb[8], yc[8], yd[8];
                    _mm256_store_si256 (reinterpret_cast<__m256i*> (at8), index);
                    for (int j = 0; j < 8; ++j)
                    {
                        // Each neighbour wraps on its own, which also serves runs that touch the
                        // ring's ends: with length 1000, p 999 reads 998, 999, 0 and 1.
                        const int p = at8[j];
                        const int pm = p - 1 < 0 ? p - 1 + length : p - 1;
                        const int p1 = p + 1 >= length ? p + 1 - length : p + 1;
                        const int p2 = p + 2 >= length ? p + 2 - length : p + 2;
                        ya[j] = h[pm];
                        yb[j] = h[p];
                        yc[j] = h[p1];
                        yd[j] = h[p2];
                    }
                    a = _mm256_load_ps (ya);
                    b = _mm256_load_ps (yb);
                    c = _mm256_load_ps (yc);
                    d = _mm256_load_ps (yd);
                }

                // y0 + 0.5 f ((y1 - y-1) + f ((2 y-1 - 5 y0 + 4 y1 - y2) + f (3 (y0 - y1) + y2 - y-1))), in readHistory's order.
                const __m256 inner = _mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (3.0f), _mm256_sub_ps (b, c)), d), a);
                const __m256 mid = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), a), _mm256_mul_ps (_mm256_set1_ps (5.0f), b)),
                                                                 _mm256_mul_ps (_mm256_set1_ps (4.0f), c)),
                                                  d);
                const __m256 curve = _mm256_add_ps (
                    b, _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (0.5f), frac),
                                      _mm256_add_ps (_mm256_sub_ps (c, a), _mm256_mul_ps (frac, _mm256_add_ps (mid, _mm256_mul_ps (frac, inner))))));
                const __m256 line = _mm256_add_ps (b, _mm256_mul_ps (frac, _mm256_sub_ps (c, b)));
                // Both shapes are computed for all lanes and the mask picks one. Lanes that are
                // not valid have still loaded from inside the ring, thanks to the clamped delay,
                // and are zeroed here.
                const __m256 read = _mm256_and_ps (valid, _mm256_blendv_ps (line, curve, cubic));
                // Scaled voice by voice, not once after the loop, because the rounding would
                // differ and the sums would no longer match the SSE2 path.
                acc = _mm256_add_ps (acc, _mm256_mul_ps (read, _mm256_set1_ps (job.inverseCount)));
            }
            _mm256_storeu_ps (sums[i] + first, acc);
        }
    }
    // Clears the upper register halves so that SSE code running afterwards pays no transition
    // penalty.
    _mm256_zeroupper();
}
} // namespace kvane::ensembleavx2
#else
namespace kvane::ensembleavx2
{
// Lets other processors link; it leaves sums untouched.
void voiceSums (const Job&, float* const*) noexcept {}
} // namespace kvane::ensembleavx2
#endif
