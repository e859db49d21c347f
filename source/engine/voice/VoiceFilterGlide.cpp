#include "engine/voice/VoiceFilterGlide.h"

#include "dsp/FloatPairs.h"
#include "engine/modulation/ModMatrix.h"
#include "engine/voice/VoiceFilterLanes.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace kvane::voicefilterglide
{
namespace
{
using voicemath::F4;
using Sum = ModDestinationValues;

// Samples whose per-sample lanes are worked out ahead of the filters' loop.
constexpr int piece = 64;

// One piece's lanes: each sample's drive gains and roots, mixes and balance
// weights (filter 1's in lanes 0 and 1, filter 2's in lanes 2 and 3), and its
// driven inputs.
struct PieceLanes
{
    alignas (16) float gains[4 * piece];
    alignas (16) float roots[4 * piece];
    alignas (16) float mixes[4 * piece];
    alignas (16) float weights[4 * piece];
    alignas (16) float driven[4 * piece];
};

F4 loadMask (const std::uint32_t* m) noexcept
{
    return _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (m)));
}

// One state-variable section as VoiceFilterQuad's plain loop runs it with
// the flushes on its feedback path (the form its watched chunks match).
template <bool lowPassOnly>
struct Section
{
    F4 s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak;

    explicit Section (const voicegroupfilter::Section& s) noexcept
        : s1 (F4::load (s.s1)), s2 (F4::load (s.s2)), a1 (F4::load (s.a1)), a2 (F4::load (s.a2)), a3 (F4::load (s.a3)),
          k (F4::load (s.k)), lowPass (loadMask (s.lowPass)), highPass (loadMask (s.highPass)),
          bandPass (loadMask (s.bandPass)), notch (loadMask (s.notch)), peak (loadMask (s.peak))
    {
    }

    void store (const voicegroupfilter::Section& s) const noexcept
    {
        s1.store (s.s1);
        s2.store (s.s2);
    }

    // xs is flushed already; with passing lanes only the running ones step.
    template <bool withPassing>
    F4 process (F4 xs, F4 running) noexcept
    {
        F4 band, low;
        voicefilterdrive::stepLanes<withPassing> (xs, a1, a2, a3, running, s1, s2, band, low);
        if constexpr (lowPassOnly)
            return voicemath::flushToZero (low);
        else
            return voicefilterdrive::respondLanes (xs, band, low, k, lowPass, highPass, bandPass, notch, peak);
    }
};

// The sections and the mixdown of n samples whose driven inputs are ready.
template <bool lowPassOnly, bool twoStages, voicegroupfilter::Kind::Output output>
void runSections (const voicegroupfilter::Lane& lane, const PieceLanes& lanes, const float* in, const float* direct,
                  int stride, float* left, float* right, int n) noexcept
{
    using namespace voicemath;
    constexpr bool withPassing = output == voicegroupfilter::Kind::blended;
    Section<lowPassOnly> one (lane.first), two (lane.second);
    const F4 passing = loadMask (lane.passing);
    const F4 running = _mm_andnot_ps (passing.v, _mm_castsi128_ps (_mm_set1_epi32 (-1)));
    const F4 dry = F4::load (lane.dry);
    const F4 wet = F4 (1.0f) - dry;
    const F4 atInput = equal (dry, F4 (1.0f));
    for (int i = 0; i < n; ++i, in += stride, direct += stride)
    {
        const F4 d = F4::load (lanes.driven + 4 * i);
        F4 y = one.template process<withPassing> (d, running);
        if constexpr (twoStages)
            y = two.template process<withPassing> (y, running);
        const F4 input = F4::load (in);
        if constexpr (output == voicegroupfilter::Kind::blended)
            y = flushToZero (wet * select (passing, d, y) + dry * flushToZero (input));
        else if constexpr (output == voicegroupfilter::Kind::inputOrFiltered)
            y = select (atInput, flushToZero (input), y);

        // left = dL + (gain1 * (aL + (y1 - aL) * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise.
        const F4 weighted = (input + (y - input) * F4::load (lanes.mixes + 4 * i)) * F4::load (lanes.weights + 4 * i);
        const F4 sum = kvane::dsp::loadFloatPair (direct) + (weighted + F4 (_mm_movehl_ps (weighted.v, weighted.v)));
        left[i] = _mm_cvtss_f32 (sum.v);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    one.store (lane.first);
    if constexpr (twoStages)
        two.store (lane.second);
}

// The drive gain as the quad takes it: 1..32, 1 for a gain that is not finite.
float heldGain (float gain) noexcept { return std::isfinite (gain) ? std::clamp (gain, 1.0f, 32.0f) : 1.0f; }
} // namespace

float driveScale (float modulationDb) noexcept { return std::pow (10.0f, modulationDb / 20.0f); }

float driveGain (float drive, float scale) noexcept
{
    // 10^((20 log10 (drive) + m) / 20) = drive * 10^(m / 20), held to
    // 0..30 dB: the same gain without a logarithm and a power per value.
    constexpr float thirtyDecibels = 31.6227766f;
    return std::clamp (drive * scale, 1.0f, thirtyDecibels);
}

bool run (VoiceFilterQuad& quad, const ModDestinationValues& d, const Run& r) noexcept
{
    if (r.count <= 0)
        return false;
    const Shares* shares = r.shares;
    const float spreadModulation = d[Sum::filterStereoSpread];
    for (int i = 0; i < r.count; ++i)
    {
        float spread = shares[i][5] + spreadModulation;
        spread = std::isfinite (spread) ? std::clamp (spread, -1.0f, 1.0f) : 0.0f;
        if (spread != 0.0f)
            return false;
    }

    const std::array<float, 2> scales { driveScale (d[Sum::filter1Drive]), driveScale (d[Sum::filter2Drive]) };
    const auto heldGainAt = [&] (int i, std::size_t f) noexcept { return heldGain (driveGain (shares[i][f], scales[f])); };

    // The quad's lanes, with its drive as the last sample leaves it.
    voicegroupfilter::Lane lane;
    voicegroupfilter::Kind kind;
    if (! quad.prepareGroup (heldGainAt (r.count - 1, 0), r.style1, heldGainAt (r.count - 1, 1), r.style2, lane, kind))
        return false;

    const float mix1Modulation = d[Sum::filter1Mix], mix2Modulation = d[Sum::filter2Mix];
    const float balanceModulation = d[Sum::filterBalance];
    PieceLanes lanes;
    for (int start = 0; start < r.count; start += piece)
    {
        const int n = std::min (piece, r.count - start);
        const float* in = r.in + (std::ptrdiff_t) start * r.stride;
        float lastB1 = NAN, lastB2 = NAN, root1 = 1.0f, root2 = 1.0f;
        for (int i = 0; i < n; ++i)
        {
            const auto& s = shares[start + i];
            const float b1 = heldGainAt (start + i, 0), b2 = heldGainAt (start + i, 1);
            if (! (b1 == lastB1))
                root1 = std::sqrt (lastB1 = b1);
            if (! (b2 == lastB2))
                root2 = std::sqrt (lastB2 = b2);
            F4 (b1, b1, b2, b2).store (lanes.gains + 4 * i);
            F4 (root1, root1, root2, root2).store (lanes.roots + 4 * i);
            const float mix1 = std::clamp (s[2] + mix1Modulation, 0.0f, 1.0f);
            const float mix2 = std::clamp (s[3] + mix2Modulation, 0.0f, 1.0f);
            const float balance = std::clamp (s[4] + balanceModulation, 0.0f, 1.0f);
            const float weight1 = balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance);
            const float weight2 = balance >= 0.5f ? 1.0f : 2.0f * balance;
            F4 (mix1, mix1, mix2, mix2).store (lanes.mixes + 4 * i);
            F4 (weight1, weight1, weight2, weight2).store (lanes.weights + 4 * i);
        }

        // The drive reads no state of the sections: the piece's inputs are
        // driven ahead of them, each at its sample's gains.
        const int style = kind.style;
        for (int i = 0; i < n; ++i)
        {
            const F4 x = voicemath::flushToZero (F4::load (in + (std::ptrdiff_t) i * r.stride));
            const F4 driven = style == voicefilterdrive::noDrive
                                ? x
                                : voicemath::flushToZero (voicefilterdrive::driveLanes (
                                    style, F4::load (lanes.gains + 4 * i) * x, F4::load (lanes.roots + 4 * i), x));
            driven.store (lanes.driven + 4 * i);
        }

        const float* direct = r.direct + (std::ptrdiff_t) start * r.stride;
        const auto withShape = [&] (auto low, auto two)
        {
            constexpr bool l = decltype (low)::value, t = decltype (two)::value;
            using voicegroupfilter::Kind;
            switch (kind.output)
            {
                case Kind::filtered:
                    runSections<l, t, Kind::filtered> (lane, lanes, in, direct, r.stride, r.left + start, r.right + start, n);
                    break;
                case Kind::inputOrFiltered:
                    runSections<l, t, Kind::inputOrFiltered> (lane, lanes, in, direct, r.stride, r.left + start,
                                                              r.right + start, n);
                    break;
                default:
                    runSections<l, t, Kind::blended> (lane, lanes, in, direct, r.stride, r.left + start, r.right + start, n);
                    break;
            }
        };
        if (kind.lowPassOnly)
        {
            if (kind.twoStages)
                withShape (std::true_type {}, std::true_type {});
            else
                withShape (std::true_type {}, std::false_type {});
        }
        else if (kind.twoStages)
            withShape (std::false_type {}, std::true_type {});
        else
            withShape (std::false_type {}, std::false_type {});
    }
    return true;
}
} // namespace kvane::voicefilterglide
