// Compiled for AVX2 (see korvane_avx2_source_options): this file calls no
// inline code it shares with the rest of the program, so no AVX2 instruction
// can reach the baseline paths through a shared inline function.

#include "engine/voice/VoiceTanhFit.h"
#include "engine/voice/VoiceFilterDrive.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace kvane::voicefilterdrive
{
namespace
{
using namespace kvane::voicemath::detail; // the tanh fit's constants

using V = __m256;

V set (float x) noexcept { return _mm256_set1_ps (x); }
V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
// Masks here are whole lanes of ones or zeros, so the sign bit alone can choose.
V select (V mask, V ifTrue, V ifFalse) noexcept { return _mm256_blendv_ps (ifFalse, ifTrue, mask); }
V absolute (V a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }

V flushToZero (V x) noexcept
{
    const __m256i bits = _mm256_castps_si256 (x);
    const __m256i exponent = _mm256_and_si256 (bits, _mm256_set1_epi32 (0x7f800000));
    const __m256i zero = _mm256_cmpeq_epi32 (exponent, _mm256_setzero_si256());
    const __m256i full = _mm256_cmpeq_epi32 (exponent, _mm256_set1_epi32 (0x7f800000));
    return _mm256_andnot_ps (_mm256_castsi256_ps (_mm256_or_si256 (zero, full)), x);
}

// voicemath::tanh, lane by lane in the same order. Two shortcuts give the same
// bits: the clamp is a max and a min (they differ from the compare-and-select
// clamp only for NaN, and a NaN lane returns its input), and "tiny or NaN" is
// one unordered compare, "not |x| >= tiny".
V tanh (V x) noexcept
{
    const V c = _mm256_min_ps (_mm256_max_ps (x, set (-tanhClamp)), set (tanhClamp));
    const V x2 = mul (c, c);
    const V x4 = mul (x2, x2);
    const V x8 = mul (x4, x4);
    const V p = mul (c, add (add (add (set (n1), mul (set (n3), x2)), mul (x4, add (set (n5), mul (set (n7), x2)))),
                             mul (x8, add (add (set (n9), mul (set (n11), x2)), mul (x4, set (n13))))));
    const V q = add (add (set (d0), mul (set (d2), x2)), mul (x4, add (set (d4), mul (set (d6), x2))));
    const V small = _mm256_cmp_ps (absolute (x), set (tanhTiny), _CMP_NGE_UQ);
    return select (small, x, div (p, q));
}

template <int style, bool unitDrive>
V drive (V x, V gains, V roots) noexcept
{
    const V d0 = unitDrive ? x : mul (gains, x);
    V d;
    if constexpr (style == 1)
        d = div (mul (set (1.25f), d0), add (absolute (d0), set (1.0f)));
    else if constexpr (style == 2)
        d = tanh (d0);
    else // one tanh of the argument the sign chooses: each lane needs only its own
        d = tanh (select (_mm256_cmp_ps (d0, _mm256_setzero_ps(), _CMP_GE_OQ), mul (set (1.35f), d0), mul (set (0.72f), d0)));
    if constexpr (! unitDrive)
        d = div (d, roots);
    // A unit tanh needs no flush: its input is flushed (zero or normal), a
    // tiny input comes back as it is, and any other gives p / q with q above
    // zero, between 0.0004 and 1 in size. The other styles can scale a normal
    // input below the normal range or meet a bad gain or root.
    if constexpr (style == 2 && unitDrive)
        return d;
    else
        return flushToZero (d);
}

template <int style, bool unitDrive>
void run (const float* in, int inStride, int count, const float* gains4, const float* roots4, float* out) noexcept
{
    const __m128 g = _mm_loadu_ps (gains4), r = _mm_loadu_ps (roots4);
    const V gains = _mm256_insertf128_ps (_mm256_castps128_ps256 (g), g, 1);
    const V roots = _mm256_insertf128_ps (_mm256_castps128_ps256 (r), r, 1);
    const auto pairAt = [inStride] (const float* at)
    { return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (at)), _mm_loadu_ps (at + inStride), 1); };
    int i = 0;
    // Four samples in two independent registers, so one pair's divisions run
    // while the other's polynomial is computed.
    for (; i + 4 <= count; i += 4, in += 4 * inStride, out += 16)
    {
        const V x0 = pairAt (in), x1 = pairAt (in + 2 * inStride);
        _mm256_storeu_ps (out, drive<style, unitDrive> (flushToZero (x0), gains, roots));
        _mm256_storeu_ps (out + 8, drive<style, unitDrive> (flushToZero (x1), gains, roots));
    }
    if (i + 2 <= count)
    {
        _mm256_storeu_ps (out, drive<style, unitDrive> (flushToZero (pairAt (in)), gains, roots));
        i += 2;
        in += 2 * inStride;
        out += 8;
    }
    if (i < count)
    {
        const __m128 last = _mm_loadu_ps (in);
        const V x = _mm256_insertf128_ps (_mm256_castps128_ps256 (last), last, 1);
        _mm_storeu_ps (out, _mm256_castps256_ps128 (drive<style, unitDrive> (flushToZero (x), gains, roots)));
    }
}
// Filter 2's blocks (lanes 2 and 3) take +0 on every sample of a run where
// nothing is routed into it, as in the default sound. A +0 drives to +0 in
// every style whatever the gain and root (a unit tanh returns it, any other
// form is flushed at the end, and the flush makes +0 of a -0 or a NaN a bad
// gain or root brings), so those lanes need no evaluation: lanes 0 and 1 of
// four samples share one register instead.
bool upperLanesZero (const float* in, int inStride, int count) noexcept
{
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i, in += inStride)
    {
        std::uint64_t pair;
        std::memcpy (&pair, in + 2, sizeof pair);
        bits |= pair;
    }
    return bits == 0;
}

template <int style, bool unitDrive>
void runLowerLanes (const float* in, int inStride, int count, const float* gains4, const float* roots4, float* out) noexcept
{
    const auto twice = [] (const float* p)
    {
        const __m128 pair = _mm_castpd_ps (_mm_load1_pd (reinterpret_cast<const double*> (p)));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (pair), pair, 1);
    };
    const V gains = twice (gains4), roots = twice (roots4);
    const auto lowPair = [] (const float* p) { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); };
    const auto quadAt = [&] (const float* at)
    {
        const __m128 a = _mm_loadh_pi (lowPair (at), reinterpret_cast<const __m64*> (at + inStride));
        const __m128 b = _mm_loadh_pi (lowPair (at + 2 * inStride), reinterpret_cast<const __m64*> (at + 3 * inStride));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (a), b, 1);
    };
    const __m128 zero = _mm_setzero_ps();
    const auto storeQuad = [zero] (V d, float* to)
    {
        const __m128 a = _mm256_castps256_ps128 (d), b = _mm256_extractf128_ps (d, 1);
        _mm_storeu_ps (to, _mm_movelh_ps (a, zero));
        _mm_storeu_ps (to + 4, _mm_movehl_ps (zero, a));
        _mm_storeu_ps (to + 8, _mm_movelh_ps (b, zero));
        _mm_storeu_ps (to + 12, _mm_movehl_ps (zero, b));
    };
    int i = 0;
    // Eight samples in two independent registers, as in run.
    for (; i + 8 <= count; i += 8, in += 8 * inStride, out += 32)
    {
        const V x0 = quadAt (in), x1 = quadAt (in + 4 * inStride);
        storeQuad (drive<style, unitDrive> (flushToZero (x0), gains, roots), out);
        storeQuad (drive<style, unitDrive> (flushToZero (x1), gains, roots), out + 16);
    }
    for (; i + 4 <= count; i += 4, in += 4 * inStride, out += 16)
        storeQuad (drive<style, unitDrive> (flushToZero (quadAt (in)), gains, roots), out);
    if (i < count)
    {
        // The last one to three samples, with +0 in the lanes of the missing ones.
        alignas (32) float lanes[8] {};
        const int left = count - i;
        for (int k = 0; k < left; ++k)
        {
            lanes[2 * k] = in[k * inStride];
            lanes[2 * k + 1] = in[k * inStride + 1];
        }
        _mm256_store_ps (lanes, drive<style, unitDrive> (flushToZero (_mm256_load_ps (lanes)), gains, roots));
        for (int k = 0; k < left; ++k)
        {
            out[4 * k] = lanes[2 * k];
            out[4 * k + 1] = lanes[2 * k + 1];
            out[4 * k + 2] = out[4 * k + 3] = 0.0f;
        }
    }
}

template <int style, bool unitDrive>
void runEither (const float* in, int inStride, int count, const float* gains4, const float* roots4, float* out) noexcept
{
    if (upperLanesZero (in, inStride, count))
        runLowerLanes<style, unitDrive> (in, inStride, count, gains4, roots4, out);
    else
        run<style, unitDrive> (in, inStride, count, gains4, roots4, out);
}
} // namespace

void driveRunAvx2 (int style, bool unitDrive, const float* in, int inStride, int count, const float* gains,
                   const float* roots, float* out) noexcept
{
    switch (style * 2 + (unitDrive ? 1 : 0))
    {
        case 2:  runEither<1, false> (in, inStride, count, gains, roots, out); break;
        case 3:  runEither<1, true> (in, inStride, count, gains, roots, out); break;
        case 4:  runEither<2, false> (in, inStride, count, gains, roots, out); break;
        case 5:  runEither<2, true> (in, inStride, count, gains, roots, out); break;
        case 6:  runEither<3, false> (in, inStride, count, gains, roots, out); break;
        case 7:  runEither<3, true> (in, inStride, count, gains, roots, out); break;
        default: break;
    }
}
} // namespace kvane::voicefilterdrive
#else
namespace kvane::voicefilterdrive
{
// Never chosen on other processors; present so the program links.
void driveRunAvx2 (int, bool, const float*, int, int, const float*, const float*, float*) noexcept {}
} // namespace kvane::voicefilterdrive
#endif
