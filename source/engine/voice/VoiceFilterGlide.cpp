#include "engine/voice/VoiceFilterGlide.h"

#include "dsp/FloatPairs.h"
#include "engine/modulation/ModMatrix.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceFilterLanes.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kvane::voicefilterglide
{
namespace
{
using voicemath::F4;
using Sum = ModDestinationValues;

// The drive gain's ceiling: 30 dB.
constexpr float thirtyDecibels = 31.6227766f;

// What a run's samples read besides their inputs: the shares, and the
// control-rate modulation as lanes (filter 1's in lanes 0 and 1, filter 2's
// in lanes 2 and 3).
struct RunLanes
{
    const Shares* shares;
    F4 driveScales, mixModulation;
    float balanceModulation;
};

// Sample i's two shares from at as lanes: (a, a, b, b).
F4 pairLanes (const Shares& s, std::size_t at) noexcept
{
    const __m128 two = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (s.data() + at)));
    return _mm_unpacklo_ps (two, two);
}

// The drive, the sections and the mixdown of every sample of the run, each
// at its own drive gains, mixes and balance weights, worked out lane by lane
// as the voice works them out one sample at a time (driveGain, the quad's
// hold of the gain to 1..32 and its root, filterMix, the balance's weights).
// The drive reads no state of the sections, so a later sample's drive runs
// beside the sections' chain from one sample to the next; predriven, it is
// evaluated for a stretch of samples ahead of them, two samples a register
// (voicefilterdrive::driveGlideAvx2).
template <int style, bool lowPassOnly, bool twoStages, voicegroupfilter::Kind::Output output, bool predriven>
void runSamples (const voicegroupfilter::Lane& lane, const RunLanes& run, const Run& r) noexcept
{
    using namespace voicemath;
    constexpr bool withPassing = output == voicegroupfilter::Kind::blended;
    voicefilterdrive::SectionLanes<lowPassOnly> one (lane.first), two (lane.second);
    const voicefilterdrive::LaneOutput outputs (lane);
    const F4 running = outputs.running;
    const F4 filter1Lanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    const float* in = r.in;
    const float* direct = r.direct;
    constexpr int stretch = predriven ? 64 : 1;
    alignas (32) float driven[4 * stretch];
    alignas (16) float scales[4];
    run.driveScales.store (scales);
    for (int i = 0; i < r.count; ++i, in += r.stride, direct += r.stride)
    {
        const Shares& s = run.shares[i];
        const F4 input = F4::load (in);
        const F4 x = flushToZero (input);
        F4 d = x;
        if constexpr (predriven)
        {
            if (i % stretch == 0)
                voicefilterdrive::driveGlideAvx2 (style, in, r.stride, std::min (stretch, r.count - i), s.data(),
                                                  static_cast<int> (sizeof (Shares) / sizeof (float)), scales, driven);
            d = F4::load (driven + 4 * (i % stretch));
        }
        else if constexpr (style != voicefilterdrive::noDrive)
        {
            const F4 gain = clamp (pairLanes (s, 0) * run.driveScales, F4 (1.0f), F4 (thirtyDecibels));
            const F4 finite = _mm_cmple_ps (abs (gain).v, _mm_set1_ps (std::numeric_limits<float>::max()));
            const F4 held = select (finite, clamp (gain, F4 (1.0f), F4 (32.0f)), F4 (1.0f));
            d = flushToZero (voicefilterdrive::driveLanes (style, held * x, _mm_sqrt_ps (held.v), x));
        }

        F4 y = one.template process<withPassing> (d, running);
        if constexpr (twoStages)
            y = two.template process<withPassing> (y, running);
        y = outputs.finish<output> (y, d, x);

        const F4 mixes = clamp (pairLanes (s, 2) + run.mixModulation, F4 (0.0f), F4 (1.0f));
        const F4 balance = clamp (F4 (s[4]) + F4 (run.balanceModulation), F4 (0.0f), F4 (1.0f));
        const F4 weight1 = select (_mm_cmple_ps (balance.v, _mm_set1_ps (0.5f)), F4 (1.0f), F4 (2.0f) * (F4 (1.0f) - balance));
        const F4 weight2 = select (greaterOrEqual (balance, F4 (0.5f)), F4 (1.0f), F4 (2.0f) * balance);

        // left = dL + (gain1 * (aL + (y1 - aL) * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise.
        const F4 weighted = (input + (y - input) * mixes) * select (filter1Lanes, weight1, weight2);
        const F4 sum = kvane::dsp::loadFloatPair (direct) + (weighted + F4 (_mm_movehl_ps (weighted.v, weighted.v)));
        r.left[i] = _mm_cvtss_f32 (sum.v);
        r.right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    one.store (lane.first);
    if constexpr (twoStages)
        two.store (lane.second);
}
} // namespace

float driveScale (float modulationDb) noexcept
{
    // No modulation, as in most sounds, is a scale of 1: a power of zero is
    // exactly 1, so the call is left out with nothing changed.
    return modulationDb == 0.0f ? 1.0f : std::pow (10.0f, modulationDb / 20.0f);
}

float driveGain (float drive, float scale) noexcept
{
    // 10^((20 log10 (drive) + m) / 20) = drive * 10^(m / 20), held to
    // 0..30 dB: the same gain without a logarithm and a power per value.
    return std::clamp (drive * scale, 1.0f, thirtyDecibels);
}

namespace
{
// Held to -1..1, or 0 where not finite, a sample's spread is 0 exactly where
// its sum is a zero or not finite.
bool spreads (float share, const ModDestinationValues& d) noexcept
{
    const float spread = share + d[Sum::filterStereoSpread];
    return spread != 0.0f && std::abs (spread) <= std::numeric_limits<float>::max();
}
} // namespace

bool hasStereoSpread (const ModDestinationValues& d, const Run& r) noexcept
{
    const auto spreads = [&d] (float share) noexcept { return voicefilterglide::spreads (share, d); };
    if (r.count <= 0)
        return false;
    // The spread's smoother mostly stands still over a run (at 0 in most
    // sounds): one sample then answers for all.
    const auto first = std::bit_cast<std::uint32_t> (r.shares[0][5]);
    int i = 1;
    while (i < r.count && std::bit_cast<std::uint32_t> (r.shares[i][5]) == first)
        ++i;
    if (i == r.count)
        return spreads (r.shares[0][5]);
    for (i = 0; i < r.count; ++i)
        if (spreads (r.shares[i][5]))
            return true;
    return false;
}

bool run (VoiceFilterQuad& quad, const ModDestinationValues& d, const Run& r) noexcept
{
    if (r.count <= 0)
        return false;
    const Shares* shares = r.shares;
    // Where AVX2 runs, the run first asks whether every sample keeps the
    // first one's shares (a smoother can stay on the move while its value no
    // longer changes: in many sounds most of a held note's runs glide so);
    // the first sample's spread then answers for all.
    const bool avx2 = unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2;
    constexpr int shareStride = static_cast<int> (sizeof (Shares) / sizeof (float));
    const bool steady = avx2 && voicefilterdrive::rowsStandStillAvx2 (shares->data(), shareStride, r.count);
    if (steady ? spreads (shares[0][5], d) : hasStereoSpread (d, r))
        return false;

    const std::array<float, 2> scales { driveScale (d[Sum::filter1Drive]), driveScale (d[Sum::filter2Drive]) };
    const auto heldGainAt = [&] (int i, std::size_t f) noexcept { return heldGain (driveGain (shares[i][f], scales[f])); };

    // The quad's lanes, with its drive as the last sample leaves it.
    voicegroupfilter::Lane lane;
    voicegroupfilter::Kind kind;
    if (! quad.prepareGroup (heldGainAt (r.count - 1, 0), r.style1, heldGainAt (r.count - 1, 1), r.style2, lane, kind))
        return false;

    const RunLanes run { shares, F4 (scales[0], scales[0], scales[1], scales[1]),
                         F4 (d[Sum::filter1Mix], d[Sum::filter1Mix], d[Sum::filter2Mix], d[Sum::filter2Mix]),
                         d[Sum::filterBalance] };
    // Where AVX2 runs, a driven style's drive is evaluated ahead, two samples at a time.
    const bool predrive = kind.style >= 1 && kind.style <= 3 && avx2;
    voicefilterdrive::withKind (kind, [&] (auto style, auto low, auto two, auto output)
    {
        constexpr int s = decltype (style)::value;
        constexpr bool l = decltype (low)::value, t = decltype (two)::value;
        constexpr auto o = decltype (output)::value;
        if constexpr (s >= 1 && s <= 3)
            if (predrive)
            {
                // The kinds with no passing lane take the AVX2 form of the loop.
                alignas (16) float scaleLanes[4];
                run.driveScales.store (scaleLanes);
                const float mix1 = d[Sum::filter1Mix], mix2 = d[Sum::filter2Mix];
                const voicefilterdrive::GlideRun g { r.in, r.direct, r.stride, r.left, r.right, r.count,
                                                     r.shares->data(), shareStride, scaleLanes, { mix1, mix1, mix2, mix2 },
                                                     run.balanceModulation, steady };
                if (voicefilterdrive::runGlideAvx2 (kind, lane, g))
                    return;
                runSamples<s, l, t, o, true> (lane, run, r);
                return;
            }
        runSamples<s, l, t, o, false> (lane, run, r);
    });
    return true;
}
} // namespace kvane::voicefilterglide
