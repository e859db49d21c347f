// Compiled for AVX2 (see korvane_avx2_source_options): this file calls no
// inline code it shares with the rest of the program, so no AVX2 instruction
// can reach the baseline paths through a shared inline function.

#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceGroupFilter.h"

#if defined(__x86_64__) || defined(_M_X64)
#include "dsp/FloatPairs.h"
#include "engine/voice/VoiceDriveAvx2Ops.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kvane::voicefilterdrive
{
namespace
{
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

template <int style, bool unitDrive>
void runLowerLanes (const float* in, int inStride, int count, const float* gains4, const float* roots4, float* out) noexcept
{
    const auto twice = [] (const float* p)
    {
        const __m128 pair = _mm_castpd_ps (_mm_load1_pd (reinterpret_cast<const double*> (p)));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (pair), pair, 1);
    };
    const V gains = twice (gains4), roots = twice (roots4);
    const auto lowPair = [] (const float* p) { return kvane::dsp::loadFloatPair (p); };
    const auto quadAt = [&] (const float* at)
    {
        const __m128 a = _mm_loadh_pi (lowPair (at), reinterpret_cast<const __m64*> (at + inStride));
        const __m128 b = _mm_loadh_pi (lowPair (at + 2 * inStride), reinterpret_cast<const __m64*> (at + 3 * inStride));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (a), b, 1);
    };
    int i = 0;
    // Eight samples in two independent registers, as in run.
    for (; i + 8 <= count; i += 8, in += 8 * inStride, out += 32)
    {
        const V x0 = quadAt (in), x1 = quadAt (in + 4 * inStride);
        storeAsPairs (drive<style, unitDrive> (flushToZero (x0), gains, roots), out);
        storeAsPairs (drive<style, unitDrive> (flushToZero (x1), gains, roots), out + 16);
    }
    for (; i + 4 <= count; i += 4, in += 4 * inStride, out += 16)
        storeAsPairs (drive<style, unitDrive> (flushToZero (quadAt (in)), gains, roots), out);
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

template <int style>
void runGlide (const float* in, int inStride, int count, const float* shares, int shareStride, const float* scales4,
               float* out) noexcept
{
    const __m128 s = _mm_loadu_ps (scales4);
    const V scales = _mm256_insertf128_ps (_mm256_castps128_ps256 (s), s, 1);
    const V one = set (1.0f), ceiling = set (31.6227766f), top = set (32.0f);
    // voicemath::clamp's order: a NaN stays NaN.
    const auto clamp = [] (V x, V low, V high)
    {
        return select (_mm256_cmp_ps (x, low, _CMP_LT_OQ), low, select (_mm256_cmp_ps (high, x, _CMP_LT_OQ), high, x));
    };
    // Sample i's drive pair as (a, a, b, b).
    const auto pairAt = [shares, shareStride] (int i)
    {
        const __m128 two = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (shares + (std::ptrdiff_t) i * shareStride)));
        return _mm_unpacklo_ps (two, two);
    };
    const auto driveTwo = [&] (int i, bool both)
    {
        const __m128 x0 = _mm_loadu_ps (in + (std::ptrdiff_t) i * inStride);
        const __m128 x1 = both ? _mm_loadu_ps (in + (std::ptrdiff_t) (i + 1) * inStride) : x0;
        const __m128 p1 = both ? pairAt (i + 1) : pairAt (i);
        const V x = _mm256_insertf128_ps (_mm256_castps128_ps256 (x0), x1, 1);
        const V pairs = _mm256_insertf128_ps (_mm256_castps128_ps256 (pairAt (i)), p1, 1);
        const V gain = clamp (mul (pairs, scales), one, ceiling);
        const V finite = _mm256_cmp_ps (absolute (gain), set (3.40282347e+38f), _CMP_LE_OQ);
        const V held = select (finite, clamp (gain, one, top), one);
        return drive<style, false> (flushToZero (x), held, _mm256_sqrt_ps (held));
    };
    int i = 0;
    for (; i + 2 <= count; i += 2, out += 8)
        _mm256_storeu_ps (out, driveTwo (i, true));
    if (i < count)
        _mm_storeu_ps (out, _mm256_castps256_ps128 (driveTwo (i, false)));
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

void driveGlideAvx2 (int style, const float* in, int inStride, int count, const float* shares, int shareStride,
                     const float* scales, float* out) noexcept
{
    switch (style)
    {
        case 1:  runGlide<1> (in, inStride, count, shares, shareStride, scales, out); break;
        case 2:  runGlide<2> (in, inStride, count, shares, shareStride, scales, out); break;
        case 3:  runGlide<3> (in, inStride, count, shares, shareStride, scales, out); break;
        default: break;
    }
}

bool rowsStandStillAvx2 (const float* rows, int stride, int count) noexcept
{
    // Every row is the first exactly where every float is the one a row
    // before it: the floats from the second row on against those a stride
    // back, eight at a time, the last eight ending at the last float.
    const int n = stride * (count - 1);
    if (n < 8)
    {
        const auto* bits = reinterpret_cast<const std::uint32_t*> (rows);
        for (int j = 0; j < n; ++j)
            if (bits[j] != bits[j + stride])
                return false;
        return true;
    }
    const auto at = [rows] (int j) { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (rows + j)); };
    __m256i differ = _mm256_setzero_si256();
    int j = 0;
    for (; j + 8 <= n; j += 8)
        differ = _mm256_or_si256 (differ, _mm256_xor_si256 (at (j), at (j + stride)));
    if (j < n)
        differ = _mm256_or_si256 (differ, _mm256_xor_si256 (at (n - 8), at (n - 8 + stride)));
    return _mm256_testz_si256 (differ, differ) != 0;
}

void runVoiceAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, int count,
                   voicedecimation::Beside* beside) noexcept
{
    // Only a job with something ready, at a factor the side loop takes, and
    // a run long enough to carry it: a piece's first and last steps run half
    // their lanes, which the engine's long stretch pays once.
    constexpr int shortestRun = 16;
    if (beside != nullptr && (beside->ready <= 0 || ! (beside->factor == 2 || beside->factor == 4) || count < shortestRun))
        beside = nullptr;
    // A unit Clean drive is the flushed input, as no drive is.
    const int style = kind.style >= 0 && kind.style <= 3 ? kind.style : noDriveStyle;
    switch (style * 2 + (kind.unitDrive ? 1 : 0))
    {
        case 0:  detail::runVoiceStyleAvx2<0, false> (kind, lane, count, beside); break;
        case 1:  detail::runVoiceStyleAvx2<noDriveStyle, false> (kind, lane, count, beside); break;
        case 2:  detail::runVoiceStyleAvx2<1, false> (kind, lane, count, beside); break;
        case 3:  detail::runVoiceStyleAvx2<1, true> (kind, lane, count, beside); break;
        case 4:  detail::runVoiceStyleAvx2<2, false> (kind, lane, count, beside); break;
        case 5:  detail::runVoiceStyleAvx2<2, true> (kind, lane, count, beside); break;
        case 6:  detail::runVoiceStyleAvx2<3, false> (kind, lane, count, beside); break;
        case 7:  detail::runVoiceStyleAvx2<3, true> (kind, lane, count, beside); break;
        default: detail::runVoiceStyleAvx2<noDriveStyle, false> (kind, lane, count, beside); break;
    }
}
} // namespace kvane::voicefilterdrive
#else
namespace kvane::voicefilterdrive
{
// Never chosen on other processors; present so the program links.
void driveRunAvx2 (int, bool, const float*, int, int, const float*, const float*, float*) noexcept {}
void driveGlideAvx2 (int, const float*, int, int, const float*, int, const float*, float*) noexcept {}
bool rowsStandStillAvx2 (const float*, int, int) noexcept { return false; }
void runVoiceAvx2 (const voicegroupfilter::Kind&, const voicegroupfilter::Lane&, int, voicedecimation::Beside*) noexcept {}
} // namespace kvane::voicefilterdrive
#endif