// Compiled for AVX2 (see korvane_avx2_source_options): the gliding run of a
// voice's parallel arrangement (voicefilterdrive::runGlideAvx2). This file
// calls no inline code it shares with the rest of the program.

#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceGroupFilter.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

#include "engine/voice/VoiceSectionAvx2Ops.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kvane::voicefilterdrive
{
namespace
{
using W = __m256;
using Kind = voicegroupfilter::Kind;

Q pairOf (const float* p) noexcept { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); }
W both (Q low, Q high) noexcept { return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1); }
// std::clamp's order, as the baseline's: a NaN stays NaN.
W clamp (W x, W low, W high) noexcept { return _mm256_min_ps (high, _mm256_max_ps (low, x)); }

// One state-variable section with the flushes on its feedback path, as the
// baseline gliding loop runs it (voicefilterdrive::SectionLanes, no passing
// lanes). Inlined always: an unused second section then costs nothing, and
// a run of 16 samples pays no call to set one up.
template <bool lowPassOnly>
struct Section
{
    Q s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak;

    [[gnu::always_inline]] inline explicit Section (const voicegroupfilter::Section& s) noexcept
        : s1 (_mm_loadu_ps (s.s1)), s2 (_mm_loadu_ps (s.s2)), a1 (_mm_loadu_ps (s.a1)), a2 (_mm_loadu_ps (s.a2)),
          a3 (_mm_loadu_ps (s.a3)), k (_mm_loadu_ps (s.k)), lowPass (qmask (s.lowPass)), highPass (qmask (s.highPass)),
          bandPass (qmask (s.bandPass)), notch (qmask (s.notch)), peak (qmask (s.peak))
    {
    }

    [[gnu::always_inline]] inline void store (const voicegroupfilter::Section& s) const noexcept
    {
        _mm_storeu_ps (s.s1, s1);
        _mm_storeu_ps (s.s2, s2);
    }

    [[gnu::always_inline]] inline Q process (Q xs) noexcept
    {
        const Q band = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, _mm_sub_ps (xs, s2)));
        const Q low = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, _mm_sub_ps (xs, s2)));
        s1 = qflush (_mm_sub_ps (_mm_mul_ps (qset (2.0f), band), s1));
        s2 = qflush (_mm_sub_ps (_mm_mul_ps (qset (2.0f), low), s2));
        return sectionResponse<lowPassOnly> (xs, band, low, k, lowPass, highPass, bandPass, notch, peak);
    }
};

// The baseline gliding loop (voicefilterglide's runSamples, predriven) with
// the mixdown of two samples in one 8-lane register: the sections' chain sets
// the pace, one sample after another, and the mixdown, which no later sample
// waits for, runs beside it at half the instructions. Steady (every sample at
// the first one's shares), the drive takes the lane's gains and roots, which
// are every sample's, and the mixes and weights are the first sample's: the
// same operations on the same values as each sample's own.
template <int style, bool lowPassOnly, bool twoStages, Kind::Output output, bool steady>
void glide (const voicegroupfilter::Lane& lane, const GlideRun& r) noexcept
{
    Section<lowPassOnly> one (lane.first), two (lane.second);
    const Q atInput = _mm_cmpeq_ps (_mm_loadu_ps (lane.dry), qset (1.0f));
    const W mixModulation = both (_mm_loadu_ps (r.mixModulation), _mm_loadu_ps (r.mixModulation));
    const W balanceModulation = _mm256_set1_ps (r.balanceModulation);
    const W zero = _mm256_setzero_ps(), unit = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f), twice = _mm256_set1_ps (2.0f);
    const W filter1Lanes = _mm256_castsi256_ps (_mm256_setr_epi32 (-1, -1, 0, 0, -1, -1, 0, 0));
    const std::ptrdiff_t stride = r.stride, shareStride = r.shareStride;

    const auto filterSample = [&] (const float* in, const float* driven) noexcept
    {
        Q y = one.process (_mm_load_ps (driven));
        if constexpr (twoStages)
            y = two.process (y);
        if constexpr (output == Kind::inputOrFiltered)
            y = qselect (atInput, qflush (_mm_loadu_ps (in)), y);
        return y;
    };
    // Sample i's mix pair as (a, a, b, b) and its balance in every lane, with
    // the run's modulation; the weights of the balance as the voice takes them.
    const auto mixesOf = [] (const float* s) noexcept
    {
        const Q two = pairOf (s + 2);
        return _mm_unpacklo_ps (two, two);
    };
    struct MixLanes
    {
        W mixes, weights;
    };
    const auto mixLanes = [&] (W mixPairs, W balances) noexcept
    {
        const W balance = clamp (_mm256_add_ps (balances, balanceModulation), zero, unit);
        const W weight1 = _mm256_blendv_ps (_mm256_mul_ps (twice, _mm256_sub_ps (unit, balance)), unit,
                                            _mm256_cmp_ps (balance, half, _CMP_LE_OS));
        const W weight2 = _mm256_blendv_ps (_mm256_mul_ps (twice, balance), unit, _mm256_cmp_ps (balance, half, _CMP_GE_OS));
        return MixLanes { clamp (_mm256_add_ps (mixPairs, mixModulation), zero, unit),
                          _mm256_blendv_ps (weight2, weight1, filter1Lanes) };
    };
    // Two samples' mixes and weights, from their shares (steady: the first sample's).
    const auto mixLanesAt = [&] (const float* s, std::ptrdiff_t next) noexcept
    { return mixLanes (both (mixesOf (s), mixesOf (s + next)), both (_mm_set1_ps (s[4]), _mm_set1_ps (s[next + 4]))); };
    const MixLanes steadyLanes = steady ? mixLanesAt (r.shares, 0) : MixLanes {};
    // left = dL + (gain1 * (aL + (y1 - aL) * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise.
    const auto mixdown = [&] (W input, W y, const MixLanes& m, W direct) noexcept
    {
        const W weighted = _mm256_mul_ps (_mm256_add_ps (input, _mm256_mul_ps (_mm256_sub_ps (y, input), m.mixes)), m.weights);
        return _mm256_add_ps (direct, _mm256_add_ps (weighted, _mm256_permute_ps (weighted, _MM_SHUFFLE (3, 2, 3, 2))));
    };

    constexpr int stretch = 64;
    alignas (32) float driven[4 * stretch];
    for (int start = 0; start < r.count; start += stretch)
    {
        const int n = r.count - start < stretch ? r.count - start : stretch;
        const float* in = r.in + start * stride;
        const float* direct = r.direct + start * stride;
        const float* shares = r.shares + start * shareStride;
        if constexpr (steady)
            driveRunAvx2 (style, false, in, r.stride, n, lane.gains, lane.roots, driven);
        else
            driveGlideAvx2 (style, in, r.stride, n, shares, r.shareStride, r.scales, driven);
        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            const float* at = in + i * stride;
            const float* s = shares + i * shareStride;
            const Q y0 = filterSample (at, driven + 4 * i);
            const Q y1 = filterSample (at + stride, driven + 4 * i + 4);
            const W sum = mixdown (both (_mm_loadu_ps (at), _mm_loadu_ps (at + stride)), both (y0, y1),
                                   steady ? steadyLanes : mixLanesAt (s, shareStride),
                                   both (pairOf (direct + i * stride), pairOf (direct + (i + 1) * stride)));
            const Q low = _mm256_castps256_ps128 (sum), high = _mm256_extractf128_ps (sum, 1);
            const int j = start + i;
            r.left[j] = _mm_cvtss_f32 (low);
            r.right[j] = _mm_cvtss_f32 (_mm_movehdup_ps (low));
            r.left[j + 1] = _mm_cvtss_f32 (high);
            r.right[j + 1] = _mm_cvtss_f32 (_mm_movehdup_ps (high));
        }
        if (i < n)
        {
            const float* at = in + i * stride;
            const float* s = shares + i * shareStride;
            const Q y = filterSample (at, driven + 4 * i);
            const Q input = _mm_loadu_ps (at);
            const Q sum = _mm256_castps256_ps128 (mixdown (both (input, input), both (y, y),
                                                           steady ? steadyLanes : mixLanesAt (s, 0),
                                                           both (pairOf (direct + i * stride), pairOf (direct + i * stride))));
            r.left[start + i] = _mm_cvtss_f32 (sum);
            r.right[start + i] = _mm_cvtss_f32 (_mm_movehdup_ps (sum));
        }
    }
    one.store (lane.first);
    if constexpr (twoStages)
        two.store (lane.second);
}

template <int style>
bool withShape (const Kind& kind, const voicegroupfilter::Lane& lane, const GlideRun& r) noexcept
{
    const auto withOutput = [&] (auto low, auto two)
    {
        constexpr bool l = decltype (low)::value, t = decltype (two)::value;
        const auto withSteadiness = [&] (auto output)
        {
            constexpr auto o = decltype (output)::value;
            if (r.steady)
                glide<style, l, t, o, true> (lane, r);
            else
                glide<style, l, t, o, false> (lane, r);
        };
        if (kind.output == Kind::filtered)
            withSteadiness (std::integral_constant<Kind::Output, Kind::filtered> {});
        else
            withSteadiness (std::integral_constant<Kind::Output, Kind::inputOrFiltered> {});
    };
    if (kind.lowPassOnly)
    {
        if (kind.twoStages)
            withOutput (std::true_type {}, std::true_type {});
        else
            withOutput (std::true_type {}, std::false_type {});
    }
    else if (kind.twoStages)
        withOutput (std::false_type {}, std::true_type {});
    else
        withOutput (std::false_type {}, std::false_type {});
    return true;
}
} // namespace

bool runGlideAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, const GlideRun& run) noexcept
{
    if (kind.output == Kind::blended || run.count <= 0)
        return false;
    switch (kind.style)
    {
        case 1:  return withShape<1> (kind, lane, run);
        case 2:  return withShape<2> (kind, lane, run);
        case 3:  return withShape<3> (kind, lane, run);
        default: return false;
    }
}
} // namespace kvane::voicefilterdrive
#else
namespace kvane::voicefilterdrive
{
// Never chosen on other processors; present so the program links.
bool runGlideAvx2 (const voicegroupfilter::Kind&, const voicegroupfilter::Lane&, const GlideRun&) noexcept { return false; }
} // namespace kvane::voicefilterdrive
#endif
