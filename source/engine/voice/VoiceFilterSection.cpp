// The voice's filter section: how the two stereo filters take their cutoff and
// resonance from the settings, key tracking, modulation and stereo spread, and
// how they are driven, mixed, balanced and arranged (parallel, serial, split).

#include "dsp/FloatPairs.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceFilterGlide.h"
#include "engine/voice/VoiceFilterLadder.h"
#include "engine/voice/VoiceFilterSerial.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace kvane
{
namespace
{
using Sum = ModDestinationValues;

struct FilterSums
{
    Sum::Sum cutoff, resonance, drive, mix, keyTrack, cutoffSpread;
};

constexpr std::array<FilterSums, 2> filterSums { {
    { Sum::filter1Cutoff, Sum::filter1Resonance, Sum::filter1Drive, Sum::filter1Mix, Sum::filter1KeyTrack,
      Sum::filter1CutoffSpread },
    { Sum::filter2Cutoff, Sum::filter2Resonance, Sum::filter2Drive, Sum::filter2Mix, Sum::filter2KeyTrack,
      Sum::filter2CutoffSpread },
} };

using voicemath::sameFloats;

// Entries from up to to of two keys alike as sameFloats compares them (a NaN
// alike to nothing, -0 to +0), four at a time: a cutoff moving under a chord
// asks this at every control update.
template <std::size_t size>
bool sameEntries (const std::array<float, size>& a, const std::array<float, size>& b, std::size_t from, std::size_t to) noexcept
{
    std::size_t i = from;
    int differ = 0;
    for (; i + 4 <= to; i += 4)
        differ |= _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (a.data() + i), _mm_loadu_ps (b.data() + i)));
    for (; i < to; ++i)
        differ |= a[i] == b[i] ? 0 : 1;
    return differ == 0;
}

bool retuneFilters = true;
} // namespace

void SynthVoice::setRetuneFilters (bool retune) noexcept { retuneFilters = retune; }

void SynthVoice::leaveFilterQuad (bool keepState) noexcept
{
    if (filterQuadActive && keepState)
        filterQuad.store (filters);
    filterQuadActive = false;
    filterKeyValid = false; // the next update reloads the vector path
}

std::array<float, SynthVoice::filterKeySize> SynthVoice::makeFilterKey (const ModDestinationValues& d) const noexcept
{
    using namespace voicesmoother;
    // Every entry is written below (no clearing first: this runs at every
    // control update). The arrangement comes first, then each filter's own
    // inputs, then the inputs both share (see filterKeyArrangement).
    std::array<float, filterKeySize> key;
    std::size_t n = 0;
    for (const auto& fs : settings.filters)
        for (float v : { (float) fs.model, (float) fs.response, fs.slope24 ? 1.0f : 0.0f, fs.usesModelV2 ? 1.0f : 0.0f,
                         (float) fs.vowelA, (float) fs.vowelB, fs.vowelMorph, fs.formantShift, fs.keyTracking })
            key[n++] = v;
    key[n++] = (float) settings.filterRouting;
    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& sums = filterSums[f];
        const int i = (int) f;
        for (int s : { filter1Cutoff + i, filter1Resonance + i, filter1CutoffSpread + i, filter1StereoSwitch + i })
            key[n++] = smoothers[(std::size_t) s].getCurrentValue();
        for (auto sum : { sums.keyTrack, sums.cutoff, sums.cutoffSpread, sums.resonance })
            key[n++] = d[sum];
    }
    key[n++] = d[Sum::bothFilterCutoff];
    key[n++] = d[Sum::bothFilterResonance];
    return key;
}

SynthVoice::FilterChange SynthVoice::filterChangeAt (const ModDestinationValues& next,
                                                     const std::array<float, filterKeySize>& key) const noexcept
{
    // The coefficients change exactly where updateFilterCoefficients would not
    // keep them.
    if (! (filterKeyValid && sameFloats (key, filterKey) && currentNote == filterKeyNote))
        return retunesInPlace (key) ? FilterChange::retune : FilterChange::reload;
    // What a run takes of the modulation when it runs, compared bit for bit
    // (a -0 in place of a +0 could change a zero's sign on its way through).
    for (auto sum : chainShareSums)
        if (std::bit_cast<std::uint32_t> (next[sum]) != std::bit_cast<std::uint32_t> (controlModulation[sum]))
            return FilterChange::runShares;
    return FilterChange::none;
}

void SynthVoice::setFilterCutoffResonance (std::size_t f) noexcept
{
    using namespace voicesmoother;
    const auto& d = controlModulation;
    const auto& fs = settings.filters[f];
    const auto& sums = filterSums[f];

    // The cutoff glides in the logarithmic domain; modulation and key
    // tracking are in semitones.
    const float keyTracking = std::clamp (fs.keyTracking + d[sums.keyTrack], 0.0f, 2.0f);
    const double semitones = (currentNote - 60.0) * keyTracking + d[sums.cutoff] + d[Sum::bothFilterCutoff];
    const double octaves = smoothers[(std::size_t) (filter1Cutoff + (int) f)].getCurrentValue();
    const auto cutoff = static_cast<float> (std::exp2 (semitones / 12.0 + octaves));

    float spread = (d[sums.cutoffSpread] + smoothers[(std::size_t) (filter1CutoffSpread + (int) f)].getCurrentValue())
                 * smoothers[(std::size_t) (filter1StereoSwitch + (int) f)].getCurrentValue();
    spread = std::isfinite (spread) ? std::clamp (spread, -24.0f, 24.0f) : 0.0f;
    const auto cutoffs = computeStereoCutoffs (cutoff, spread);

    const float resonance = std::clamp (d[sums.resonance] + smoothers[(std::size_t) (filter1Resonance + (int) f)].getCurrentValue()
                                            + d[Sum::bothFilterResonance],
                                        0.0f, 1.0f);

    filters[f * 2].setCutoffResonance (cutoffs.left, resonance);
    filters[f * 2 + 1].setCutoffResonance (cutoffs.right, resonance);

    telemetry.filterCutoffsHz[f] = std::clamp (cutoff, 10.0f, static_cast<float> (0.45 * internalRate));
    telemetry.filterResonances[f] = resonance;
}

bool SynthVoice::retunesInPlace (const std::array<float, filterKeySize>& key) const noexcept
{
    // Only the parallel arrangements: a serial one's vector path also
    // depends on the drive (see the end of updateFilterCoefficients).
    const int routing = settings.filterRouting;
    if (! (retuneFilters && filterQuadActive && filterKeyValid && currentNote == filterKeyNote && (routing == 0 || routing == 3)))
        return false;
    return sameEntries (key, filterKey, 0, filterKeyArrangement);
}

bool SynthVoice::retuneFilterQuad (const std::array<float, filterKeySize>& key) noexcept
{
    if (! retunesInPlace (key))
        return false;
    const auto same = [&] (std::size_t from, std::size_t to) { return sameEntries (key, filterKey, from, to); };
    // With the arrangement as it was, setting the models, responses, stages
    // and formants again would change nothing, and a filter whose inputs are
    // all as they were would set the coefficients it holds: the blocks'
    // running state can stay in the vector path meanwhile.
    const bool shared = same (filterKeyArrangement + 2 * filterKeyOwn, filterKeySize);
    bool moved[2];
    for (std::size_t f = 0; f < 2; ++f)
    {
        const std::size_t own = filterKeyArrangement + f * filterKeyOwn;
        moved[f] = ! (shared && same (own, own + filterKeyOwn));
    }
    filterKey = key;
    for (std::size_t f = 0; f < 2; ++f)
        if (moved[f])
            setFilterCutoffResonance (f);
    filterQuad.takeCoefficients (filters);
    return true;
}

void SynthVoice::updateFilterCoefficients() noexcept { updateFilterCoefficients (makeFilterKey (controlModulation)); }

void SynthVoice::updateFilterCoefficients (const std::array<float, filterKeySize>& key) noexcept
{
    // Nothing to do while every input is as it was (the usual case between
    // control updates of a held note).
    if (filterKeyValid && sameFloats (key, filterKey) && currentNote == filterKeyNote)
        return;
    // A cutoff or resonance moving under a held note (modulation, a glide).
    if (retuneFilterQuad (key))
        return;
    leaveFilterQuad (true);
    filterKey = key;
    filterKeyNote = currentNote;
    filterKeyValid = true;

    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& fs = settings.filters[f];
        const bool twoStages = fs.usesModelV2 ? fs.slope24 : fs.model == VoiceFilter::ladder24;
        for (std::size_t b = f * 2; b < f * 2 + 2; ++b)
        {
            auto& block = filters[b];
            block.setModel (fs.model);
            block.setResponse (fs.response);
            block.setTwoStage (twoStages);
            block.setFormant (fs.vowelA, fs.vowelB, fs.vowelMorph, fs.formantShift);
        }
        setFilterCutoffResonance (f);
    }

    // The parallel arrangements of state-variable blocks run as one vector,
    // the serial ones too where their runs can take the plain loops
    // (voicefilterserial::run): the per-sample path would have to leave the
    // vector for every run. Nothing that decides it (the models, the
    // responses and with them a Bypass fade, the drive styles) changes
    // before the next reload.
    const int routing = settings.filterRouting;
    const bool parallel = routing == 0 || routing == VoiceSettings::filterRoutingSplit;
    const bool serial = (routing == 1 || routing == 2) && voicefilterserial::enabled();
    if ((parallel || serial) && VoiceFilterQuad::canRun (filters))
    {
        filterQuad.load (filters);
        voicegroupfilter::Lane lane;
        voicegroupfilter::Kind kind;
        filterQuadActive = parallel
                        || filterQuad.prepareGroup (driveGains[0], settings.filters[0].driveStyle, driveGains[1],
                                                    settings.filters[1].driveStyle, lane, kind);
    }
}

void SynthVoice::stereoBlend (float& left, float& right, float c) noexcept
{
    c = std::clamp (c, -1.0f, 1.0f);
    const float l = left, r = right;
    if (c < 0.0f)
    {
        left = l - c * r;
        right = (1.0f + c) * r;
    }
    else
    {
        left = (1.0f - c) * l;
        right = c * l + r;
    }
}

float SynthVoice::filterMix (int filter) const noexcept
{
    using namespace voicesmoother;
    return std::clamp (smoothers[(std::size_t) (filter1Mix + filter)].getCurrentValue()
                           + controlModulation[filterSums[(std::size_t) filter].mix],
                       0.0f, 1.0f);
}

void SynthVoice::runFilterPair (int filter, float inL, float inR, float& outL, float& outR) noexcept
{
    const auto f = (std::size_t) filter;
    const int style = settings.filters[f].driveStyle;
    const float yL = filters[f * 2].process (inL, driveGains[f], style);
    const float yR = filters[f * 2 + 1].process (inR, driveGains[f], style);
    const float mix = filterMix (filter);
    outL = inL + (yL - inL) * mix;
    outR = inR + (yR - inR) * mix;
}

void SynthVoice::updateDriveGains() noexcept
{
    using namespace voicesmoother;
    const auto& d = controlModulation;

    // Drive gains follow the smoothed drive and its modulation, in dB 0..30.
    for (std::size_t f = 0; f < 2; ++f)
    {
        const float drive = smoothers[(std::size_t) (filter1Drive + (int) f)].getCurrentValue();
        const float modulationDb = d[filterSums[f].drive];
        auto& cache = driveCache[f];
        if (cache.valid && cache.drive == drive && cache.modulation == modulationDb)
            continue;
        cache = { drive, modulationDb, true };
        driveGains[f] = voicefilterglide::driveGain (drive, voicefilterglide::driveScale (modulationDb));
    }
}

void SynthVoice::takeFilterRouting() noexcept
{
    const int routing = settings.filterRouting;
    if (routing != routingInForce)
    {
        crossfadeHeld = lastFilterOutput;
        crossfadeLeft = crossfadeLength;
        routingInForce = routing;
    }
}

void SynthVoice::crossfadeFilterOutput (float& l, float& r) noexcept
{
    if (crossfadeLeft > 0)
    {
        const float w = std::clamp (static_cast<float> (crossfadeLength - crossfadeLeft + 1) / static_cast<float> (crossfadeLength),
                                    0.0f, 1.0f);
        l = crossfadeHeld[0] + (l - crossfadeHeld[0]) * w;
        r = crossfadeHeld[1] + (r - crossfadeHeld[1]) * w;
        --crossfadeLeft;
    }
    lastFilterOutput = { l, r };
}

void SynthVoice::processFilters (float aL, float aR, float bL, float bR, float dL, float dR, float& outL,
                                 float& outR) noexcept
{
    using namespace voicesmoother;
    const auto& d = controlModulation;

    updateDriveGains();
    takeFilterRouting();
    const int routing = settings.filterRouting;

    float l = dL, r = dR;
    switch (routing)
    {
        case 0:
        case 3:
        {
            float l1, r1, l2, r2;
            if (filterQuadActive)
            {
                const float in[4] { aL, aR, bL, bR };
                float y[4];
                filterQuad.process (in, y, driveGains[0], settings.filters[0].driveStyle, driveGains[1],
                                    settings.filters[1].driveStyle);
                const float mix1 = filterMix (0), mix2 = filterMix (1);
                l1 = aL + (y[0] - aL) * mix1;
                r1 = aR + (y[1] - aR) * mix1;
                l2 = bL + (y[2] - bL) * mix2;
                r2 = bR + (y[3] - bR) * mix2;
            }
            else
            {
                runFilterPair (0, aL, aR, l1, r1);
                runFilterPair (1, bL, bR, l2, r2);
            }

            const float balance = std::clamp (smoothers[filterBalance].getCurrentValue() + d[Sum::filterBalance], 0.0f, 1.0f);
            const float gain1 = balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance);
            const float gain2 = balance >= 0.5f ? 1.0f : 2.0f * balance;

            float spread = smoothers[filterStereoSpread].getCurrentValue() + d[Sum::filterStereoSpread];
            spread = std::isfinite (spread) ? std::clamp (spread, -1.0f, 1.0f) : 0.0f;
            if (spread != 0.0f)
            {
                stereoBlend (l1, r1, -spread);
                stereoBlend (l2, r2, spread);
            }
            l += gain1 * l1 + gain2 * l2;
            r += gain1 * r1 + gain2 * r2;
            break;
        }

        case 1:
        case 2:
        {
            // Serial: the first filter feeds the second. "Strict Chain" sums
            // both inputs into the first; "Legacy Inject" adds the second
            // filter's own input after the first. The blocks run one at a
            // time here, off the vector.
            if (filterQuadActive)
                leaveFilterQuad (true);
            const int first = routing == 1 ? 0 : 1;
            const int second = 1 - first;
            const float firstL = first == 0 ? aL : bL, firstR = first == 0 ? aR : bR;
            const float secondL = first == 0 ? bL : aL, secondR = first == 0 ? bR : aR;

            float xL, xR, yL, yR;
            if (settings.filterStrictSerial)
            {
                runFilterPair (first, firstL + secondL, firstR + secondR, xL, xR);
                runFilterPair (second, xL, xR, yL, yR);
            }
            else
            {
                runFilterPair (first, firstL, firstR, xL, xR);
                runFilterPair (second, xL + secondL, xR + secondR, yL, yR);
            }
            l += yL;
            r += yR;
            break;
        }

        default:
            break;
    }

    crossfadeFilterOutput (l, r);
    outL = l;
    outR = r;
}

SynthVoice::FilterRunShares SynthVoice::takeFilterRunShares() noexcept
{
    using namespace voicesmoother;
    const auto& d = controlModulation;
    updateDriveGains();
    takeFilterRouting();
    const float balance = std::clamp (smoothers[filterBalance].getCurrentValue() + d[Sum::filterBalance], 0.0f, 1.0f);
    float spread = smoothers[filterStereoSpread].getCurrentValue() + d[Sum::filterStereoSpread];
    return { filterMix (0), filterMix (1), balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance),
             balance >= 0.5f ? 1.0f : 2.0f * balance, std::isfinite (spread) ? std::clamp (spread, -1.0f, 1.0f) : 0.0f };
}

bool SynthVoice::processFilterRun (const ChainSample* samples, int count, float* outL, float* outR,
                                   float* laneOutputs) noexcept
{
    using namespace voicesmoother;
    const int routing = settings.filterRouting;
    if (routing == 1 || routing == 2)
    {
        // The serial arrangements on the vector path run in one pass
        // (voicefilterserial::run); anything else runs sample by sample.
        if (! filterQuadActive)
            return false;
        if (count == 0)
            return true;
        const auto shares = takeFilterRunShares();
        if (! voicefilterserial::run (filterQuad, driveGains[0], settings.filters[0].driveStyle, driveGains[1],
                                      settings.filters[1].driveStyle,
                                      { &samples[0].aL, &samples[0].dL, static_cast<int> (sizeof (ChainSample) / sizeof (float)),
                                        outL, outR, count, routing == 2, settings.filterStrictSerial, shares.mix1,
                                        shares.mix2 }))
        {
            leaveFilterQuad (true);
            return false;
        }
        // A routing crossfade works on the arrangement's output, sample by sample.
        if (crossfadeLeft > 0)
            for (int i = 0; i < count; ++i)
                crossfadeFilterOutput (outL[i], outR[i]);
        lastFilterOutput = { outL[count - 1], outR[count - 1] };
        return true;
    }
    if (! (routing == 0 || routing == 3))
        return false;
    // Off the vector path, the parallel arrangement still takes a run in one
    // go: ladder and OTA blocks run in lanes (VoiceLadderLanes), the others
    // (comb, formant, State Variable) block by block over the stretch, and
    // the mixdown is the vector path's, where the per-sample path would take
    // the drive, routing, mixes and balance again for every sample.
    const int laneBlocks = filterQuadActive ? 0 : VoiceLadderLanes::blocksOf (filters.data());
    if (! filterQuadActive && ! VoiceLadderLanes::lanesInUse())
        return false;
    if (count == 0)
        return true;

    // The parallel arrangement on the vector path: the run shares drive, mix,
    // balance and spread, so they are taken once and the four blocks run over
    // the whole run.
    const auto [mix1, mix2, gain1, gain2, spread] = takeFilterRunShares();

    constexpr int stride = static_cast<int> (sizeof (ChainSample) / sizeof (float));
    if (filterQuadActive && spread == 0.0f && crossfadeLeft == 0
        && filterQuad.processMixdown (&samples[0].aL, stride, count, driveGains[0], settings.filters[0].driveStyle,
                                      driveGains[1], settings.filters[1].driveStyle,
                                      { &samples[0].dL, outL, outR, mix1, mix2, gain1, gain2 }))
    {
        lastFilterOutput = { outL[count - 1], outR[count - 1] };
        return true;
    }

    static_assert (sizeof (ChainSample) % sizeof (float) == 0);
    static_assert (offsetof (ChainSample, aR) == offsetof (ChainSample, aL) + sizeof (float)
                   && offsetof (ChainSample, bL) == offsetof (ChainSample, aL) + 2 * sizeof (float)
                   && offsetof (ChainSample, bR) == offsetof (ChainSample, aL) + 3 * sizeof (float)
                   && offsetof (ChainSample, dR) == offsetof (ChainSample, dL) + sizeof (float));
    // The vector path's blocks run a short stretch at a time; the lanes take
    // as long a one as there is, their set-up spread over more samples.
    constexpr int laneRun = maxBlockSamples * maxOversampling;
    const int stretch = filterQuadActive ? maxFilterRun : laneRun;
    alignas (16) std::array<float, 4 * laneRun> own;
    for (int start = 0; start < count; start += stretch)
    {
        const int n = std::min (count - start, stretch);
        float* y = own.data();
        if (filterQuadActive)
            filterQuad.processBlock (&samples[start].aL, stride, y, n, driveGains[0], settings.filters[0].driveStyle,
                                     driveGains[1], settings.filters[1].driveStyle);
        else
        {
            // The lane blocks' outputs as the group left them, or run here.
            int laned = laneBlocks;
            if (laneOutputs != nullptr)
                y = laneOutputs + 4 * start;
            else if (laneBlocks == 0 || n < VoiceLadderLanes::minRun)
                laned = 0;
            else
            {
                const float drives[2] { driveGains[0], driveGains[1] };
                const int styles[2] { settings.filters[0].driveStyle, settings.filters[1].driveStyle };
                VoiceLadderLanes::Block blocks[4];
                const int lanes = VoiceLadderLanes::describe (filters.data(), laneBlocks, &samples[start].aL, stride, y,
                                                              drives, styles, blocks);
                VoiceLadderLanes::run (blocks, lanes, n);
            }
            for (std::size_t b = 0; b < 4; ++b)
                if ((laned & (1 << b)) == 0)
                {
                    const auto f = b / 2;
                    const int style = settings.filters[f].driveStyle;
                    const float* in = &samples[start].aL + b;
                    if (VoiceLadderLanes::runComb ({ &filters[b], in, y + b, stride, 4, driveGains[f], style }, n))
                        continue;
                    for (int i = 0; i < n; ++i)
                        y[4 * i + (int) b] = filters[b].process (in[i * stride], driveGains[f], style);
                }
        }
        if (spread == 0.0f && crossfadeLeft == 0)
        {
            // Without stereo spread or a routing crossfade each sample is the
            // mix of its four blocks, weighted and summed: the scalar
            // arithmetic below, lane by lane.
            using voicemath::F4;
            const F4 mixes (mix1, mix1, mix2, mix2), gains (gain1, gain1, gain2, gain2);
            for (int i = 0; i < n; ++i)
            {
                const auto& c = samples[start + i];
                const F4 input = F4::load (&c.aL);
                const F4 mixed = input + (F4::load (y + 4 * i) - input) * mixes;
                const F4 weighted = mixed * gains;
                // l = dL + (gain1 * l1 + gain2 * l2), r likewise.
                const F4 direct = kvane::dsp::loadFloatPair (&c.dL); // dL, dR, 0, 0
                const F4 sum = direct + (weighted + F4 (_mm_movehl_ps (weighted.v, weighted.v)));
                outL[start + i] = _mm_cvtss_f32 (sum.v);
                outR[start + i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
            }
            lastFilterOutput = { outL[start + n - 1], outR[start + n - 1] };
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            const auto& c = samples[start + i];
            const float* yi = y + 4 * i;
            float l1 = c.aL + (yi[0] - c.aL) * mix1;
            float r1 = c.aR + (yi[1] - c.aR) * mix1;
            float l2 = c.bL + (yi[2] - c.bL) * mix2;
            float r2 = c.bR + (yi[3] - c.bR) * mix2;
            if (spread != 0.0f)
            {
                stereoBlend (l1, r1, -spread);
                stereoBlend (l2, r2, spread);
            }
            float l = c.dL, r = c.dR;
            l += gain1 * l1 + gain2 * l2;
            r += gain1 * r1 + gain2 * r2;
            crossfadeFilterOutput (l, r);
            outL[start + i] = l;
            outR[start + i] = r;
        }
    }
    return true;
}

int SynthVoice::prepareGroupLane (voicegroupfilter::Lane& lane, voicegroupfilter::Kind& kind) noexcept
{
    using namespace voicesmoother;
    const auto& pending = pendingChain;
    const int count = pending.end - pending.start;
    const int routing = settings.filterRouting;
    if (count == 0 || ! (filterQuadActive && (routing == 0 || routing == 3)))
        return -1;
    const ChainSample* samples = pending.samples + pending.start;
    int filtered = count;
    while (filtered > 0 && samples[filtered - 1].state == ChainSample::silent)
        --filtered;
    if (filtered == 0)
        return -1;

    // processFilterRun's settings for the run, taken as it takes them.
    const auto [mix1, mix2, gain1, gain2, spread] = takeFilterRunShares();
    if (! (spread == 0.0f && crossfadeLeft == 0))
        return -1;
    if (! filterQuad.prepareGroup (driveGains[0], settings.filters[0].driveStyle, driveGains[1],
                                   settings.filters[1].driveStyle, lane, kind))
        return -1;

    lane.in = &samples[0].aL;
    lane.direct = &samples[0].dL;
    lane.stride = static_cast<int> (sizeof (ChainSample) / sizeof (float));
    lane.left = pending.outL + pending.start;
    lane.right = pending.outR + pending.start;
    for (std::size_t i = 0; i < 4; ++i)
    {
        lane.mixes[i] = i < 2 ? mix1 : mix2;
        lane.weights[i] = i < 2 ? gain1 : gain2;
    }
    return filtered;
}
} // namespace kvane
