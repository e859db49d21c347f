// A gliding run of the voice's parallel arrangement off the vector path
// (voicefilterglide::runBlocks): the first notes after a sound change glide
// their filters' drive and mix, and without this pass a ladder, OTA or comb
// block would then run one call per sample, each with the set-up of a run.

#include "engine/voice/VoiceFilterGlide.h"

#include "dsp/FloatPairs.h"
#include "engine/modulation/ModMatrix.h"
#include "engine/voice/VoiceFilterLadder.h"
#include "engine/voice/VoiceFilterLanes.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kvane
{
// What the run needs of a block beyond its public face.
struct VoiceFilterBlocksGlide
{
    // The models whose runs take an input driven ahead (the drive style
    // "none" then passes it as it is), while no Bypass is in force or fading:
    // a Bypass blends with the undriven input, which the run no longer has.
    static bool takesDriven (const VoiceFilter& f) noexcept
    {
        return (VoiceLadderLanes::takes (f) || f.model == VoiceFilter::comb) && f.dryAmount == 0.0f && f.dryTarget == 0.0f;
    }

    // The drive's gain and root as process leaves them after its last sample.
    static void leaveDrive (VoiceFilter& f, float gain) noexcept
    {
        if (gain != f.lastDrive)
        {
            f.lastDrive = gain;
            f.lastDriveRoot = std::sqrt (gain);
        }
    }
};
} // namespace kvane

namespace kvane::voicefilterglide
{
namespace
{
using Sum = ModDestinationValues;

// A style that no drive stage takes: the kernels pass the input through.
constexpr int passStyle = 4;

// Samples a pass drives and filters at a time: a whole run at the highest
// oversampling, so that the lanes are set up once a run.
constexpr int stretch = 256;
} // namespace

bool runBlocks (VoiceFilter* four, const ModDestinationValues& d, const Run& r) noexcept
{
    if (r.count <= 0 || ! VoiceLadderLanes::lanesInUse() || hasStereoSpread (d, r))
        return false;
    const Shares* shares = r.shares;

    const float scales[2] { driveScale (d[Sum::filter1Drive]), driveScale (d[Sum::filter2Drive]) };
    const float mixModulation[2] { d[Sum::filter1Mix], d[Sum::filter2Mix] };
    const float balanceModulation = d[Sum::filterBalance];
    const int styles[2] { r.style1, r.style2 };

    alignas (16) float driven[4 * stretch];
    alignas (16) float y[4 * stretch];
    float gains[2][stretch];
    for (int start = 0; start < r.count; start += stretch)
    {
        const int n = std::min (stretch, r.count - start);
        const float* in = r.in + (std::ptrdiff_t) start * r.stride;
        // Each sample's drive gains as the voice takes them from its shares
        // (driveGain) and each block holds them (1..32).
        for (int i = 0; i < n; ++i)
            for (std::size_t f = 0; f < 2; ++f)
                gains[f][i] = heldGain (driveGain (shares[start + i][f], scales[f]));

        // The drive reads no state of the blocks, so the stretch's is worked
        // out first, the four blocks of a sample side by side, as process
        // works it out for each; a value the kernels' flush of their input
        // would change (too small or not finite) leaves its block to process.
        using voicemath::F4;
        const F4 secondFilter = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
        int unfit = 0;
        for (int i = 0; i < n; ++i)
        {
            const F4 x = voicemath::flushToZero (F4::load (in + (std::ptrdiff_t) i * r.stride));
            const F4 held (gains[0][i], gains[0][i], gains[1][i], gains[1][i]);
            const F4 root = _mm_sqrt_ps (held.v);
            const F4 d0 = held * x;
            F4 v = voicefilterdrive::driveLanes (styles[0], d0, root, x);
            if (styles[1] != styles[0])
                v = voicemath::select (secondFilter, voicefilterdrive::driveLanes (styles[1], d0, root, x), v);
            v.store (driven + 4 * i);
            const F4 size = voicemath::abs (v);
            const F4 fit = F4 (_mm_cmpge_ps (size.v, _mm_set1_ps (std::numeric_limits<float>::min())))
                         & F4 (_mm_cmple_ps (size.v, _mm_set1_ps (std::numeric_limits<float>::max())));
            unfit |= ~voicemath::moveMask (fit | F4 (_mm_cmpeq_ps (v.v, _mm_setzero_ps()))) & 15;
        }

        VoiceLadderLanes::Block laned[4];
        int lanes = 0;
        for (int b = 0; b < 4; ++b)
        {
            VoiceFilter& filter = four[b];
            const auto f = (std::size_t) (b / 2);
            if (! VoiceFilterBlocksGlide::takesDriven (filter) || (unfit & (1 << b)) != 0)
            {
                for (int i = 0; i < n; ++i)
                    y[4 * i + b] = filter.process (in[(std::ptrdiff_t) i * r.stride + b], gains[f][i], styles[f]);
                continue;
            }
            const VoiceLadderLanes::Block block { &filter, driven + b, y + b, 4, 4, 1.0f, passStyle };
            if (VoiceLadderLanes::takes (filter))
                laned[lanes++] = block;
            else
                VoiceLadderLanes::runComb (block, n);
        }
        VoiceLadderLanes::run (laned, lanes, n);
        for (int b = 0; b < 4; ++b)
            if (VoiceFilterBlocksGlide::takesDriven (four[b]))
                VoiceFilterBlocksGlide::leaveDrive (four[b], gains[b / 2][n - 1]);

        // The mixdown of processFilterRun, each sample at its own mixes and
        // balance weights (filterMix and the balance's, as the voice takes them).
        for (int i = 0; i < n; ++i)
        {
            const Shares& s = shares[start + i];
            const float mix1 = std::clamp (s[2] + mixModulation[0], 0.0f, 1.0f);
            const float mix2 = std::clamp (s[3] + mixModulation[1], 0.0f, 1.0f);
            const float balance = std::clamp (s[4] + balanceModulation, 0.0f, 1.0f);
            const float gain1 = balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance);
            const float gain2 = balance >= 0.5f ? 1.0f : 2.0f * balance;
            const F4 mixes (mix1, mix1, mix2, mix2), weights (gain1, gain1, gain2, gain2);
            const float* at = in + (std::ptrdiff_t) i * r.stride;
            const F4 input = F4::load (at);
            const F4 mixed = input + (F4::load (y + 4 * i) - input) * mixes;
            const F4 weighted = mixed * weights;
            const F4 direct = kvane::dsp::loadFloatPair (r.direct + (std::ptrdiff_t) (start + i) * r.stride);
            const F4 sum = direct + (weighted + F4 (_mm_movehl_ps (weighted.v, weighted.v)));
            r.left[start + i] = _mm_cvtss_f32 (sum.v);
            r.right[start + i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
        }
    }
    return true;
}
} // namespace kvane::voicefilterglide
