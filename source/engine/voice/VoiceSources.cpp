// The voice's sources within its signal path: the four oscillators with their
// unison copies, phase and ring modulation, sculpting, the sub and the noise,
// their panned sums and the routing into the two filters and the direct path.
//
// While nothing the oscillators are given moves from one internal sample to
// the next (no modulation, no smoother, no control update, the same vector
// motion), the samples form a run: each oscillator renders the whole run in
// one call when it ends, and the sums and the routing follow sample by sample
// with the arithmetic of a single sample, so a run gives exactly what its
// samples give one at a time.

#include "engine/voice/SynthVoice.h"

#include "engine/modulation/ModulationTargets.h"
#include "engine/sources/NebulaGrainLanes.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/voice/VoiceCloudRows.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/VoiceMixLanes.h"
#include "engine/voice/VoiceSculpt.h"
#include "engine/voice/VoiceSculptLanes.h"
#include "engine/voice/VoiceSourceRamp.h"
#include "engine/voice/VoiceSyncedRun.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace kvane
{
namespace
{
using Sum = ModDestinationValues;
using voicesourceramp::RampRows;
constexpr float equalPower = 0.70710677f;

bool skipSilentSources = true;
bool sourcesInRuns = true;
bool runsWhole = true;
bool carrySourceRuns = true;

float clamp02 (float v) noexcept { return std::clamp (v, 0.0f, 2.0f); }

// Which of a sample's gains, FM amount and ring are 0 and whether anything
// sculpts (the sculpt total above 0), one bit each: a ramp holds them, as
// the plan rests on them (whether the FM amount is 0 decides whether osc2
// feeds osc1).
template <typename State>
unsigned rampZerosOf (const State& s, const std::array<float, 4>& gains) noexcept
{
    static_assert (offsetof (State, ring) == offsetof (State, fm) + sizeof (float));
    const auto nonzero = [] (__m128 a) { return static_cast<unsigned> (_mm_movemask_ps (_mm_cmpneq_ps (a, _mm_setzero_ps()))); };
    return nonzero (_mm_loadu_ps (gains.data()))
         | nonzero (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (&s.fm)))) << 4
         | (s.sculptTotal > 0.0f ? 1u << 6 : 0u);
}

// Where an oscillator routed by filterRoute goes.
voicemixlanes::Into intoOf (int route, bool split) noexcept
{
    using voicemixlanes::Into;
    switch (route)
    {
        case 0: return Into::filter1;
        case 1: return Into::filter2;
        case 2: return split ? Into::filter1 : Into::halves;
        case 3: return Into::direct;
        default: return Into::nowhere;
    }
}
} // namespace

void SynthVoice::setSkipSilentSources (bool skip) noexcept { skipSilentSources = skip; }
void SynthVoice::setRenderSourcesInRuns (bool inRuns) noexcept { sourcesInRuns = inRuns; }
void SynthVoice::setMixRunsWhole (bool whole) noexcept { runsWhole = whole; }
void SynthVoice::setRenderSourcesInRamps (bool inRamps) noexcept { sourcesInRamps = inRamps; }
void SynthVoice::setCarrySourceRuns (bool carry) noexcept { carrySourceRuns = carry; }

bool SynthVoice::isAwake (std::size_t k) const noexcept
{
    // Oscillators 3 and 4 sleep, phases held, while their level is at or
    // below the audible floor (unless they run FM operators): a sleeping
    // oscillator wakes where it stopped, not where it would be.
    using namespace voicesmoother;
    return k < 2 || smoothers[gain1 + k].getCurrentValue() > audibleOscillatorGain
        || settings.engines[k].engine == WavetableOscillator::fmOperators;
}

SynthVoice::SourcePlan SynthVoice::planSources (const SampleState& st, const std::array<float, 4>& oscillatorGain) const noexcept
{
    const auto& s = settings;

    // An oscillator whose gain is exactly 0 and that feeds nothing (ring,
    // phase modulation of osc1) only steps its phases on: its sum would be
    // +-0, which the routing sums wash out, so skipping it is bit-identical
    // to rendering it. The gains do not change within the sample.
    const int n = s.unisonVoices;
    const bool ringHeard = st.ring != 0.0f || ! skipSilentSources;
    const auto heard = [&] (std::size_t k)
    { return oscillatorGain[k] != 0.0f || ! oscillators[k].canSkip (n) || ! skipSilentSources; };

    SourcePlan plan;
    plan.awake = { true, true, isAwake (2), isAwake (3) };
    plan.render[0] = heard (0) || ringHeard;
    plan.fmFeeds = st.fm != 0.0f && plan.render[0];
    plan.render[1] = heard (1) || ringHeard || plan.fmFeeds;
    plan.render[2] = heard (2);
    plan.render[3] = heard (3);
    plan.sync = s.syncMode == 1;
    return plan;
}

float SynthVoice::renderSources (const SampleState& st, const SourcePlan& plan, CopySamples& samples) noexcept
{
    const auto& s = settings;
    const auto& D = modulation;
    const int n = s.unisonVoices;
    const bool sculpting = st.sculptTotal > 0.0f;

    // Each oscillator's copies in one run (they are independent), then the
    // panned sums four copies at a time.
    // Cleared with vector stores: the value-initialisation became a string
    // store whose start-up cost showed up on every internal sample.
    static_assert (maxUnison % 4 == 0);
    for (auto& row : samples)
        for (std::size_t c = 0; c < static_cast<std::size_t> (maxUnison); c += 4)
            _mm_store_ps (row.data() + c, _mm_setzero_ps());

    // The oscillators' rows lie one after the other, as a run's samples do, so
    // one call of the sculpt kernel shapes all of them, each at its own
    // amount; a row at an amount not above 0 is left as it is
    // (voicesculpt::shape), which stands for an oscillator that rendered
    // nothing or that osc1's phase modulation needed shaped already.
    static_assert (sizeof (CopySamples) == 4 * maxUnison * sizeof (float));
    alignas (16) std::array<float, 4> amounts {};
    const auto sculptRows = [&] (std::size_t first, int count)
    {
        voicesculptlanes::Rows rows { samples[first].data(), count, n, &amounts[first], 1, {} };
        std::copy_n (sculptWeights().data(), 4, rows.weights);
        voicesculptlanes::activeKernel() (rows);
    };
    const auto run = [&] (std::size_t k, const float* phaseOffsets)
    {
        auto& bank = oscillators[k];
        if (! plan.render[k])
            return bank.skipSilent (n, st.position[k], s.warpMode[k], st.warp[k]);
        const unsigned wraps = bank.render (n, st.position[k], phaseOffsets, s.warpMode[k], st.warp[k],
                                            fmIndexModulation, samples[k].data());
        if (sculpting)
            amounts[k] = st.sculpt[k];
        return wraps;
    };

    // osc2 first, because it phase-modulates osc1: shaped before osc1 reads it.
    run (1, nullptr);
    alignas (16) std::array<float, maxUnison> offsets;
    if (plan.fmFeeds)
    {
        if (amounts[1] > 0.0f)
        {
            sculptRows (1, 1);
            amounts[1] = 0.0f;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t> (maxUnison); ++i)
            offsets[i] = st.fm * samples[1][i] * 0.25f;
    }
    const unsigned wraps1 = run (0, plan.fmFeeds ? offsets.data() : nullptr);
    if (plan.sync)
        for (unsigned w = wraps1; w != 0; w &= w - 1)
        {
            const int i = std::countr_zero (w);
            oscillators[1].resetPhase (i, oscillatorStartPhase (1, i));
        }

    if (plan.awake[2])
        run (2, nullptr);
    if (plan.awake[3])
        run (3, nullptr);

    // From the first row that is shaped to the last.
    unsigned shaped = 0;
    for (std::size_t k = 0; k < 4; ++k)
        shaped |= amounts[k] > 0.0f ? 1u << k : 0u;
    if (shaped != 0)
    {
        const int first = std::countr_zero (shaped);
        sculptRows ((std::size_t) first, std::bit_width (shaped) - first);
    }

    return renderSubAndNoise (clamp02 (1.0f + D[Sum::subLevel]), clamp02 (1.0f + D[Sum::noiseLevel]));
}

// The sub and the noise at gain 0 give +-0 as well: the sub only steps its
// phase, white noise only its generator (the voice draws its per-note randoms
// from the same state, so the draw still happens). The coloured kinds carry
// filter state and always run.
bool SynthVoice::subHeard (float subLevel) const noexcept
{
    return settings.subGain != 0.0f || std::isnan (subLevel) || ! skipSilentSources || ! subOscillator.runsPlainWavetable();
}

bool SynthVoice::noiseHeard (float noiseLevel) const noexcept
{
    const auto& s = settings;
    return s.noiseGain != 0.0f || std::isnan (noiseLevel) || ! skipSilentSources
        || std::clamp (s.noiseType, 0, VoiceNoise::numKinds - 1) != VoiceNoise::white;
}

float SynthVoice::renderSubAndNoise (float subLevel, float noiseLevel) noexcept
{
    const auto& s = settings;
    float sub = 0.0f;
    if (subHeard (subLevel))
        sub = subOscillator.renderSample (s.subWaveform == 1 ? 1.0f : 0.0f, 0.0, 0, 0.0f, 0.0f) * s.subGain * subLevel
            * equalPower;
    else
        subOscillator.advanceSilently();
    float noiseSample = 0.0f;
    if (noiseHeard (noiseLevel))
        noiseSample = nextNoiseSample() * s.noiseGain * noiseLevel * equalPower;
    else
        VoiceNoise::whiteFrom (randomState);
    return sub + noiseSample;
}

void SynthVoice::renderSubAndNoiseRun (float subLevel, float noiseLevel, int count, float* mono) noexcept
{
    // The sub and the noise keep their states apart, so each can take the
    // whole run in turn. Whether one is heard rests on the settings, the
    // level and the sub's engine state, none of which a silent step moves.
    const auto& s = settings;
    const bool sub = subHeard (subLevel), noiseToo = noiseHeard (noiseLevel);
    if (sub)
    {
        subOscillator.renderPlainRun (s.subWaveform == 1 ? 1.0f : 0.0f, count, mono);
        const float gain = s.subGain;
        for (int t = 0; t < count; ++t)
            mono[t] = mono[t] * gain * subLevel * equalPower;
    }
    else
        subOscillator.advanceSilently (count);
    if (noiseToo)
    {
        alignas (16) std::array<float, maxSourceRun> values;
        noise.fill (s.noiseType, randomState, values.data(), count);
        for (int t = 0; t < count; ++t)
            mono[t] = (sub ? mono[t] : 0.0f) + values[(std::size_t) t] * s.noiseGain * noiseLevel * equalPower;
    }
    else
    {
        VoiceNoise::skipWhite (randomState, count);
        for (int t = 0; t < count; ++t)
            mono[t] = (sub ? mono[t] : 0.0f) + 0.0f;
    }
}

SynthVoice::SourceSums SynthVoice::sumCopies (const std::array<const float*, 4>& rows, bool fresh, float ring,
                                              const std::array<float, 4>& oscillatorGain) const noexcept
{
    using voicemath::F4;
    SourceSums sums;
    // Copies beyond n hold 0, so whole groups of four can be summed.
    const auto horizontal = [] (F4 v)
    {
        const __m128 pairs = _mm_add_ps (v.v, _mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
    };
    // Copies just written one float at a time: with one group of four the
    // sums follow at once, and reading them back as single floats lets each
    // read take its value straight from the store, where one wide read of four
    // fresh stores would stall; with two groups the stores have had time to
    // land and the wide read is the cheaper.
    const auto single = [] (const float* p)
    {
        const __m128 low = _mm_unpacklo_ps (_mm_load_ss (p), _mm_load_ss (p + 1));
        const __m128 high = _mm_unpacklo_ps (_mm_load_ss (p + 2), _mm_load_ss (p + 3));
        return F4 (_mm_movelh_ps (low, high));
    };
    const std::size_t groups = settings.unisonVoices > 4 ? 2 : 1;
    const bool singles = fresh && groups == 1;
    const auto load = [&] (const float* p) { return singles ? single (p) : F4::load (p); };
    F4 accL[4], accR[4], ringAccL, ringAccR;
    for (std::size_t g = 0; g < groups; ++g)
    {
        const std::size_t c = g * 4;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const F4 x = load (rows[k] + c);
            accL[k] = accL[k] + F4::load (&unisonPanGains[(k * 2) * maxUnison + c]) * x;
            accR[k] = accR[k] + F4::load (&unisonPanGains[(k * 2 + 1) * maxUnison + c]) * x;
        }
        const F4 product = load (rows[0] + c) * load (rows[1] + c);
        const F4 half (0.5f);
        ringAccL = ringAccL + half * (F4::load (&unisonPanGains[0 * maxUnison + c]) + F4::load (&unisonPanGains[2 * maxUnison + c])) * product;
        ringAccR = ringAccR + half * (F4::load (&unisonPanGains[1 * maxUnison + c]) + F4::load (&unisonPanGains[3 * maxUnison + c])) * product;
    }
    for (std::size_t k = 0; k < 4; ++k)
    {
        const float g = oscillatorGain[k] * unisonNormaliser;
        sums.left[k] = horizontal (accL[k]) * g;
        sums.right[k] = horizontal (accR[k]) * g;
    }
    const float ringGain = unisonNormaliser * ring * 0.5f;
    sums.ringLeft = horizontal (ringAccL) * ringGain;
    sums.ringRight = horizontal (ringAccR) * ringGain;
    return sums;
}

void SynthVoice::routeSources (const SourceSums& sums, float mono, ChainSample& out) const noexcept
{
    // Routing into the two filters and the direct path.
    const auto& s = settings;
    const bool split = s.filterRouting == VoiceSettings::filterRoutingSplit;
    float aL = 0.0f, aR = 0.0f, bL = 0.0f, bR = 0.0f, dL = 0.0f, dR = 0.0f;
    // What goes to both filters: all into filter 1 when they are split, half
    // into each otherwise.
    const auto intoBoth = [&] (float l, float r)
    {
        if (split)
        {
            aL += l;
            aR += r;
        }
        else
        {
            aL += 0.5f * l;
            aR += 0.5f * r;
            bL += 0.5f * l;
            bR += 0.5f * r;
        }
    };
    for (std::size_t k = 0; k < 4; ++k)
    {
        const float l = sums.left[k], r = sums.right[k];
        switch (s.filterRoute[k])
        {
            case 0: aL += l; aR += r; break;
            case 1: bL += l; bR += r; break;
            case 2: intoBoth (l, r); break;
            case 3: dL += l; dR += r; break;
            default: break;
        }
    }
    intoBoth (mono + sums.ringLeft, mono + sums.ringRight);

    out.aL = aL;
    out.aR = aR;
    out.bL = bL;
    out.bR = bR;
    out.dL = dL;
    out.dR = dR;
}

void SynthVoice::prepareRunMix (const std::array<bool, 4>& zeroFilled, float ring,
                                 const std::array<float, 4>& oscillatorGain, RunMix& mix) const noexcept
{
    const int n = settings.unisonVoices;
    mix.groups = n > 4 ? 2 : 1;
    const std::size_t copies = mix.groups * 4;
    const unsigned allCopies = (1u << copies) - 1u;
    unsigned finiteEverywhere = allCopies | allCopies << 8; // copy c's pans, left (bit c) and right (bit c + 8)
    // Bit c set where copy c's value is finite (v - v is 0 only then).
    const auto finiteBits = [] (__m128 v) { return (unsigned) _mm_movemask_ps (_mm_cmpord_ps (_mm_sub_ps (v, v), _mm_setzero_ps())); };
    const auto half = _mm_set1_ps (0.5f);

    // A finite pan gain times a copy that holds +0 is +-0, and a lane that
    // sums from +0 with nothing but +-0 terms is exactly +0 (in every rounding
    // and denormal mode): so an oscillator that holds nothing but zeros sums to
    // +0 before its gain, which is then taken without the work; the gain and
    // the routing still apply to it, so the signs of the zeros stay those of
    // the full sum.
    for (std::size_t k = 0; k < 4; ++k)
    {
        unsigned finite = 0;
        for (std::size_t side = 0; side < 2; ++side)
            for (std::size_t c = 0; c < copies; c += 4)
                finite |= finiteBits (_mm_loadu_ps (&unisonPanGains[(k * 2 + side) * maxUnison + c])) << (c + side * 8);
        mix.silent[k] = zeroFilled[k] && finite == (allCopies | allCopies << 8);
        finiteEverywhere &= finite;
        mix.gain[k] = oscillatorGain[k] * unisonNormaliser;
    }
    unsigned ringFinite = 0;
    for (std::size_t side = 0; side < 2; ++side)
        for (std::size_t c = 0; c < copies; c += 4)
        {
            const __m128 p = _mm_mul_ps (half, _mm_add_ps (_mm_loadu_ps (&unisonPanGains[side * maxUnison + c]),
                                                          _mm_loadu_ps (&unisonPanGains[(2 + side) * maxUnison + c])));
            _mm_store_ps (&mix.ringPan[side][c], p);
            ringFinite |= finiteBits (p) << (c + side * 8);
        }
    mix.ringSilent = zeroFilled[0] && zeroFilled[1] && ringFinite == (allCopies | allCopies << 8);
    finiteEverywhere &= ringFinite;

    // With one or two copies in a group of four, and finite pans on the
    // copies beyond them (which hold 0), those lanes sum to exactly +0 and
    // adding them changes nothing in round-to-nearest (the lanes they join
    // start from +0, so none is -0): the sum is then that of the copies alone,
    // taken one sample per lane.
    const unsigned beyond = 0xeu & ~((1u << std::clamp (n, 1, 4)) - 1u); // copies n..3
    mix.columns = mix.groups == 1 && n <= 2 && (finiteEverywhere & (beyond | beyond << 8)) == (beyond | beyond << 8)
                    ? (std::size_t) std::max (n, 1)
                    : 0;
    mix.ringGain = unisonNormaliser * ring * 0.5f;
}

namespace
{
// [a0 + a1, a2 + a3, b0 + b1, b2 + b3]
inline __m128 pairSums (__m128 a, __m128 b) noexcept
{
    return _mm_add_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
}

// Lane t: (v[t]0 + v[t]1) + (v[t]2 + v[t]3), the order in which a single
// sample sums its lanes.
inline __m128 foldFour (const __m128 (&v)[4]) noexcept
{
    return pairSums (pairSums (v[0], v[1]), pairSums (v[2], v[3]));
}

// The lanes of four samples of one oscillator (or of the ring product) on one
// side, as a single sample sums them: lane c holds +0 + pan(c) x(c), plus
// pan(c + 4) x(c + 4) for a second group.
// One sample per lane back to one sample per ChainSample: its six inputs lie
// together (aL aR bL bR, then dL dR), the gain and state after them are left
// alone.
template <typename Sample>
inline void storeInputs (__m128 aL, __m128 aR, __m128 bL, __m128 bR, __m128 dL, __m128 dR, Sample* out) noexcept
{
    static_assert (offsetof (Sample, aR) == offsetof (Sample, aL) + 4 && offsetof (Sample, bR) == offsetof (Sample, aL) + 12
                   && offsetof (Sample, dR) == offsetof (Sample, dL) + 4);
    const __m128 a01 = _mm_unpacklo_ps (aL, aR), a23 = _mm_unpackhi_ps (aL, aR);
    const __m128 b01 = _mm_unpacklo_ps (bL, bR), b23 = _mm_unpackhi_ps (bL, bR);
    const __m128 d01 = _mm_unpacklo_ps (dL, dR), d23 = _mm_unpackhi_ps (dL, dR);
    _mm_storeu_ps (&out[0].aL, _mm_movelh_ps (a01, b01));
    _mm_storeu_ps (&out[1].aL, _mm_movehl_ps (b01, a01));
    _mm_storeu_ps (&out[2].aL, _mm_movelh_ps (a23, b23));
    _mm_storeu_ps (&out[3].aL, _mm_movehl_ps (b23, a23));
    _mm_storel_pi (reinterpret_cast<__m64*> (&out[0].dL), d01);
    _mm_storeh_pi (reinterpret_cast<__m64*> (&out[1].dL), d01);
    _mm_storel_pi (reinterpret_cast<__m64*> (&out[2].dL), d23);
    _mm_storeh_pi (reinterpret_cast<__m64*> (&out[3].dL), d23);
}

// Copy c of four samples of a run (rows of maxUnison floats), sample t in
// lane t.
// Four samples' sums as the whole-run fold left them.
inline void loadFolded (const voicemixlanes::QuadSums& q, __m128 (&left)[4], __m128 (&right)[4], __m128& ringL, __m128& ringR) noexcept
{
    for (std::size_t k = 0; k < 4; ++k)
    {
        left[k] = _mm_load_ps (q.left[k]);
        right[k] = _mm_load_ps (q.right[k]);
    }
    ringL = _mm_load_ps (q.ringLeft);
    ringR = _mm_load_ps (q.ringRight);
}

inline __m128 columnOf (const float* row, std::size_t c) noexcept
{
    constexpr std::size_t m = SynthVoice::maxUnison;
    const __m128 u01 = _mm_unpacklo_ps (_mm_load_ss (row + c), _mm_load_ss (row + m + c));
    const __m128 u23 = _mm_unpacklo_ps (_mm_load_ss (row + 2 * m + c), _mm_load_ss (row + 3 * m + c));
    return _mm_movelh_ps (u01, u23);
}

template <std::size_t groups, typename Copy>
inline __m128 sumFour (const float* pan, Copy copy) noexcept
{
    __m128 lanes[4];
    const __m128 p0 = _mm_loadu_ps (pan);
    const __m128 p1 = groups == 2 ? _mm_loadu_ps (pan + 4) : p0;
    for (std::size_t t = 0; t < 4; ++t)
    {
        lanes[t] = _mm_add_ps (_mm_setzero_ps(), _mm_mul_ps (p0, copy (t, 0)));
        if constexpr (groups == 2)
            lanes[t] = _mm_add_ps (lanes[t], _mm_mul_ps (p1, copy (t, 4)));
    }
    return foldFour (lanes);
}
} // namespace

void SynthVoice::mixFourSamples (const std::array<const float*, 4>& rows, const float* mono, const RunMix& mix,
                                  ChainSample* out) const noexcept
{
    __m128 left[4], right[4], ringL, ringR;
    sumFourSamples (rows, mix, left, right, ringL, ringR);
    routeFourSamples (left, right, ringL, ringR, mono, out);
}

void SynthVoice::sumFourSamples (const std::array<const float*, 4>& rows, const RunMix& mix, __m128 (&leftOut)[4],
                                 __m128 (&rightOut)[4], __m128& ringLeft, __m128& ringRight) const noexcept
{
    using voicemath::F4;
    F4 left[4], right[4], ringL, ringR;
    const auto sums = [&]<std::size_t groups>
    {
        for (std::size_t k = 0; k < 4; ++k)
        {
            const F4 g (mix.gain[k]);
            if (mix.silent[k])
            {
                left[k] = F4() * g;
                right[k] = left[k];
                continue;
            }
            const auto copy = [row = rows[k]] (std::size_t t, std::size_t c) { return _mm_load_ps (row + t * maxUnison + c); };
            left[k] = F4 (sumFour<groups> (&unisonPanGains[(k * 2) * maxUnison], copy)) * g;
            right[k] = F4 (sumFour<groups> (&unisonPanGains[(k * 2 + 1) * maxUnison], copy)) * g;
        }
        const F4 ringGain (mix.ringGain);
        if (mix.ringSilent)
        {
            ringL = F4() * ringGain;
            ringR = ringL;
            return;
        }
        const auto product = [&] (std::size_t t, std::size_t c)
        { return _mm_mul_ps (_mm_load_ps (rows[0] + t * maxUnison + c), _mm_load_ps (rows[1] + t * maxUnison + c)); };
        ringL = F4 (sumFour<groups> (mix.ringPan[0], product)) * ringGain;
        ringR = F4 (sumFour<groups> (mix.ringPan[1], product)) * ringGain;
    };
    // One or two copies: each sample in its own lane from the start, lane t
    // holding +0 + pan(0) x(0) (+ (+0 + pan(1) x(1))) of sample t.
    const auto columnSums = [&]<std::size_t used>
    {
        const auto columnsOf = [] (const float* row, __m128 (&column)[2])
        {
            const auto pair = [row] (std::size_t t)
            { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (row + t * maxUnison)); };
            const __m128 u01 = _mm_unpacklo_ps (pair (0), pair (1)), u23 = _mm_unpacklo_ps (pair (2), pair (3));
            column[0] = _mm_movelh_ps (u01, u23);
            column[1] = _mm_movehl_ps (u23, u01);
        };
        const auto sumOf = [] (const float* pan, const __m128 (&column)[2])
        {
            F4 sum = F4() + F4 (pan[0]) * F4 (column[0]);
            if constexpr (used == 2)
                sum = sum + (F4() + F4 (pan[1]) * F4 (column[1]));
            return sum;
        };
        __m128 columns[4][2];
        for (std::size_t k = 0; k < 4; ++k)
        {
            const F4 g (mix.gain[k]);
            if (mix.silent[k])
            {
                left[k] = F4() * g;
                right[k] = left[k];
            }
            else
            {
                columnsOf (rows[k], columns[k]);
                left[k] = sumOf (&unisonPanGains[(k * 2) * maxUnison], columns[k]) * g;
                right[k] = sumOf (&unisonPanGains[(k * 2 + 1) * maxUnison], columns[k]) * g;
            }
        }
        const F4 ringGain (mix.ringGain);
        if (mix.ringSilent)
        {
            ringL = F4() * ringGain;
            ringR = ringL;
            return;
        }
        for (std::size_t k = 0; k < 2; ++k)
            if (mix.silent[k])
                columnsOf (rows[k], columns[k]);
        __m128 product[2];
        for (std::size_t c = 0; c < used; ++c)
            product[c] = _mm_mul_ps (columns[0][c], columns[1][c]);
        ringL = sumOf (mix.ringPan[0], product) * ringGain;
        ringR = sumOf (mix.ringPan[1], product) * ringGain;
    };
    if (mix.columns == 1)
        columnSums.template operator()<1>();
    else if (mix.columns == 2)
        columnSums.template operator()<2>();
    else if (mix.groups == 2)
        sums.template operator()<2>();
    else
        sums.template operator()<1>();

    for (std::size_t k = 0; k < 4; ++k)
    {
        leftOut[k] = left[k].v;
        rightOut[k] = right[k].v;
    }
    ringLeft = ringL.v;
    ringRight = ringR.v;
}

void SynthVoice::mixColumnsRun (const std::array<const float*, 4>& rows, const float* mono, const RunMix& mix, int quads,
                                ChainSample* out) const noexcept
{
    using voicemath::F4;
    const auto& s = settings;
    const bool split = s.filterRouting == VoiceSettings::filterRoutingSplit;

    // What each oscillator adds over the run. The inputs start from +0 and
    // add only sums, so in round-to-nearest none of them is ever -0, and
    // adding +-0 to one changes nothing: an oscillator that sums to +0 with a
    // finite gain (+-0 on both sides) is left out, as is one routed nowhere.
    // A silent one whose gain is not finite adds the same NaN every sample.
    using voicemixlanes::Into;
    struct Source
    {
        const float* row;
        F4 panL[2], panR[2], gain, constant;
        Into into;
        bool silent;
    };
    Source sources[4];
    int live = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const Into into = intoOf (s.filterRoute[k], split);
        if (into == Into::nowhere || (mix.silent[k] && std::isfinite (mix.gain[k])))
            continue;
        auto& src = sources[live++];
        src.into = into;
        src.silent = mix.silent[k];
        src.row = rows[k];
        src.gain = F4 (mix.gain[k]);
        src.constant = F4() * src.gain;
        for (std::size_t c = 0; c < 2; ++c)
        {
            src.panL[c] = F4 (unisonPanGains[(k * 2) * maxUnison + c]);
            src.panR[c] = F4 (unisonPanGains[(k * 2 + 1) * maxUnison + c]);
        }
    }
    // The ring product likewise: summing to +0 at a finite gain it adds +-0
    // to the mono part, which the inputs then take as they would the mono
    // part alone (a -0 there included).
    const F4 ringGain (mix.ringGain);
    const bool ringLeftOut = mix.ringSilent && std::isfinite (mix.ringGain);
    const F4 ringConstant = F4() * ringGain;
    const F4 ringPanL[2] { F4 (mix.ringPan[0][0]), F4 (mix.ringPan[0][1]) };
    const F4 ringPanR[2] { F4 (mix.ringPan[1][0]), F4 (mix.ringPan[1][1]) };
    const F4 half (0.5f);

    const auto run = [&]<std::size_t used>
    {
        // As mixFourSamples' column sums: lane t holds +0 + pan(0) x(0)
        // (+ (+0 + pan(1) x(1))) of sample t.
        const auto sumOf = [] (const F4 (&pan)[2], const __m128 (&column)[2])
        {
            F4 sum = F4() + pan[0] * F4 (column[0]);
            if constexpr (used == 2)
                sum = sum + (F4() + pan[1] * F4 (column[1]));
            return sum;
        };
        const auto columnsOf = [] (const float* row, __m128 (&column)[2])
        {
            column[0] = columnOf (row, 0);
            if constexpr (used == 2)
                column[1] = columnOf (row, 1);
        };
        for (int q = 0; q < quads; ++q)
        {
            const auto first = static_cast<std::size_t> (q) * 4 * maxUnison;
            F4 aL, aR, bL, bR, dL, dR;
            for (int i = 0; i < live; ++i)
            {
                const auto& src = sources[i];
                F4 l = src.constant, r = src.constant;
                if (! src.silent)
                {
                    __m128 column[2];
                    columnsOf (src.row + first, column);
                    l = sumOf (src.panL, column) * src.gain;
                    r = sumOf (src.panR, column) * src.gain;
                }
                switch (src.into)
                {
                    case Into::filter1: aL = aL + l; aR = aR + r; break;
                    case Into::filter2: bL = bL + l; bR = bR + r; break;
                    case Into::halves:
                        aL = aL + half * l;
                        aR = aR + half * r;
                        bL = bL + half * l;
                        bR = bR + half * r;
                        break;
                    case Into::direct: dL = dL + l; dR = dR + r; break;
                    case Into::nowhere: break;
                }
            }
            F4 monoL = F4::load (mono + q * 4), monoR = monoL;
            if (! ringLeftOut)
            {
                F4 ringL = ringConstant, ringR = ringConstant;
                if (! mix.ringSilent)
                {
                    // A silent oscillator's rows hold +0.
                    __m128 c0[2] { _mm_setzero_ps(), _mm_setzero_ps() }, c1[2] { c0[0], c0[1] }, product[2];
                    if (! mix.silent[0])
                        columnsOf (rows[0] + first, c0);
                    if (! mix.silent[1])
                        columnsOf (rows[1] + first, c1);
                    for (std::size_t c = 0; c < used; ++c)
                        product[c] = _mm_mul_ps (c0[c], c1[c]);
                    ringL = sumOf (ringPanL, product) * ringGain;
                    ringR = sumOf (ringPanR, product) * ringGain;
                }
                monoL = monoL + ringL;
                monoR = monoR + ringR;
            }
            if (split)
            {
                aL = aL + monoL;
                aR = aR + monoR;
            }
            else
            {
                aL = aL + half * monoL;
                aR = aR + half * monoR;
                bL = bL + half * monoL;
                bR = bR + half * monoR;
            }
            storeInputs (aL.v, aR.v, bL.v, bR.v, dL.v, dR.v, out + q * 4);
        }
    };
    if (mix.columns == 2)
        run.template operator()<2>();
    else
        run.template operator()<1>();
}

void SynthVoice::routeFourSamples (const __m128 (&left)[4], const __m128 (&right)[4], __m128 ringL, __m128 ringR,
                                   const float* mono, ChainSample* out) const noexcept
{
    // Routing, as routeSources.
    using voicemath::F4;
    const auto& s = settings;
    const bool split = s.filterRouting == VoiceSettings::filterRoutingSplit;
    const F4 half (0.5f);
    F4 aL, aR, bL, bR, dL, dR;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const F4 l = left[k], r = right[k];
        switch (s.filterRoute[k])
        {
            case 0: aL = aL + l; aR = aR + r; break;
            case 1: bL = bL + l; bR = bR + r; break;
            case 2:
                if (split)
                {
                    aL = aL + l;
                    aR = aR + r;
                }
                else
                {
                    aL = aL + half * l;
                    aR = aR + half * r;
                    bL = bL + half * l;
                    bR = bR + half * r;
                }
                break;
            case 3: dL = dL + l; dR = dR + r; break;
            default: break;
        }
    }
    const F4 monoL = F4::load (mono) + F4 (ringL), monoR = F4::load (mono) + F4 (ringR);
    if (split)
    {
        aL = aL + monoL;
        aR = aR + monoR;
    }
    else
    {
        aL = aL + half * monoL;
        aR = aR + half * monoR;
        bL = bL + half * monoL;
        bR = bR + half * monoR;
    }

    storeInputs (aL.v, aR.v, bL.v, bR.v, dL.v, dR.v, out);
}

// A sample that goes on the run but neither holds nor follows the ramp
// (takeSources), or goes on no run: joinRamp and what it calls are taken
// into this function, so that such a sample pays for no further frame or
// saved registers (startSources stays out of line, see there).
#if ! defined(_MSC_VER)
[[gnu::flatten]]
#endif
void SynthVoice::takeSourcesFurther (const SampleState& st, bool stateHolds, float cloudBlend,
                                     const std::array<float, 4>& oscillatorGain, ChainSample& out) noexcept
{
    auto& run = sourceRun;
    const bool goesOn = goesOnSourceRun (cloudBlend, out);
    const auto& D = modulation;
    const auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    // Without the ramps what the sources are given is compared bit for bit;
    // with them, a sample that differs only in what a ramp carries joins as
    // a ramp (joinRamp).
    if (goesOn)
    {
        const auto holds = [&]
        {
            const float subLevel = clamp02 (1.0f + D[Sum::subLevel]);
            const float noiseLevel = clamp02 (1.0f + D[Sum::noiseLevel]);
            return same (st, run.state) && same (oscillatorGain, run.oscillatorGain) && same (sculptWeights(), run.sculptWeights)
                && same (subLevel, run.subLevel) && same (noiseLevel, run.noiseLevel) && isAwake (2) == run.plan.awake[2]
                && isAwake (3) == run.plan.awake[3];
        };
        if (! sourcesInRamps && holds())
        {
            if (run.clouds)
                takeClouds (st, oscillatorGain, cloudBlend, run.count);
            ++run.count;
            return;
        }
        // A ramp's gains may move, but not across the clouds' floor.
        if (sourcesInRamps && ! (run.clouds && cloudPlanOf (oscillatorGain) != run.cloudPlan) && joinRamp (st, oscillatorGain))
        {
            if (run.clouds)
                takeClouds (st, oscillatorGain, cloudBlend, run.count - 1);
            return;
        }
    }
    // The last stretch's run, given the same: the plan and the rest are its.
    if (sourceRunCarried && stateHolds && ! (cloudBlend > 0.0f)
        && std::bit_cast<std::uint32_t> (fmIndexModulation) == std::bit_cast<std::uint32_t> (run.fmIndex))
    {
        resumeSourceRun (out);
        run.count = 1;
        return;
    }
    startSources (st, cloudBlend, oscillatorGain, out);
}

// A run ends with its stretch only because the stretch's buffers do: what
// the run was made from (the oscillators' state, their gains, the sculpt
// weights, the sub's and the noise's levels, the FM index, which copies are
// heard) is what the next stretch's first sample gives the sources while
// the state holds. Everything that could move it outside the render calls
// moves the set-up, which drops the carried run (beginVoiceBlock), and within
// them the state holding is checked where the run is taken on.
void SynthVoice::endStretchSources() noexcept
{
    const bool carry = carrySourceRuns && sourceRun.count > 0 && ! sourceRun.clouds;
    flushSourceRun();
    sourceRunCarried = carry;
}

void SynthVoice::resumeSourceRun (ChainSample& first) noexcept
{
    auto& run = sourceRun;
    sourceRunCarried = false;
    run.first = &first;
    run.count = 0;
    run.clouds = false;
    run.cloudsOnly = false;
    // As startSources takes them: the state and the gains in force (the same
    // values the run holds wherever its samples read them).
    run.state = stateCache;
    run.oscillatorGain = heldOscillatorGain;
    run.zeros = rampZerosOf (run.state, run.oscillatorGain);
}

// A sample whose positions, gains, ring, sculpt amounts, FM amount or warp
// amounts differ from the last one's joins the run as a ramp when everything
// else the sources read holds: the sub's and the noise's levels, which
// oscillators are awake, and which gains, ring and FM amount are exactly 0.
// The plan then stays the run's: it rests on those and on the copies'
// engines, which a run cannot change (see startSources). The sample gives
// what it would give as a run of its own: its oscillators read at its own
// positions, warped by its own amounts and sculpted by its own amounts, its
// copies summed at its own gains and ring. (A skipped oscillator records only
// the latest sample's warp, as the last of its samples skipped one by one
// would.)
bool SynthVoice::joinRamp (const SampleState& st, const std::array<float, 4>& oscillatorGain) noexcept
{
    auto& run = sourceRun;
    const auto& D = modulation;
    const auto& held = run.state;
    // Bit for bit, without a branch per value; the four oscillators' values
    // of a kind a register at a time (the state and the gains are written a
    // register at a time too), bit k set where oscillator k's differ.
    const auto differ = [] (float a, float b) { return std::bit_cast<std::uint32_t> (a) ^ std::bit_cast<std::uint32_t> (b); };
    const auto load = [] (const std::array<float, 4>& a) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a.data())); };
    const auto differs = [] (__m128i a, __m128i b)
    { return ~static_cast<unsigned> (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (a, b)))) & 0xfu; };
    // The sub's and the noise's levels as the sources take them, side by
    // side (lanes 1 and 2 of the group of sums from the amplifier's level),
    // against the run's.
    static_assert (Sum::subLevel == Sum::ampLevel + 1 && Sum::noiseLevel == Sum::ampLevel + 2
                   && Sum::ampLevel + 4 <= numModDestinationSums
                   && offsetof (SourceRun, noiseLevel) == offsetof (SourceRun, subLevel) + sizeof (float));
    using voicemath::F4;
    const F4 levels = voicemath::clamp (F4 (1.0f) + F4::load (D.sums.data() + Sum::ampLevel), F4(), F4 (2.0f));
    const __m128i subAndNoise = _mm_shuffle_epi32 (_mm_castps_si128 (levels.v), _MM_SHUFFLE (3, 3, 2, 1));
    const __m128i runSubAndNoise = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (&run.subLevel));
    // Which gains, FM amount and ring are 0 and whether anything sculpts:
    // the run's are kept with it (SourceRun::zeros), as a sample joins only
    // with the same, so joining never moves them.
    const __m128i position = load (st.position), gain = load (oscillatorGain), sculpt = load (st.sculpt),
                  warp = load (st.warp);
    const bool rest = (rampZerosOf (st, oscillatorGain) != run.zeros)
                    | ((_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (subAndNoise, runSubAndNoise))) & 3) != 3);
    // The sculpt weights as sculptWeights gives them, straight from the smoothers.
    using namespace voicesmoother;
    const __m128i weight = _mm_castps_si128 (F4 (smoothers[sculpt1].getCurrentValue(), smoothers[sculpt2].getCurrentValue(),
                                                 smoothers[sculpt3].getCurrentValue(), smoothers[sculpt4].getCurrentValue())
                                                 .v);
    // The compares combine with | (not ||): a chain of short-circuits is a
    // branch per value, each taken or not as the values happen to fall.
    if (! (! rest && isAwake (2) == run.plan.awake[2] && isAwake (3) == run.plan.awake[3]))
        return false;
    // What moved, one bit a value as SourceRun::moves keeps them: the
    // positions', warps', sculpt amounts' and weights' compares narrowed to
    // bytes in one mask, then the gains, the ring and the FM amount.
    const __m128i same = _mm_packs_epi16 (
        _mm_packs_epi32 (_mm_cmpeq_epi32 (position, load (held.position)), _mm_cmpeq_epi32 (warp, load (held.warp))),
        _mm_packs_epi32 (_mm_cmpeq_epi32 (sculpt, load (held.sculpt)), _mm_cmpeq_epi32 (weight, load (run.sculptWeights))));
    const unsigned moved = (~static_cast<unsigned> (_mm_movemask_epi8 (same)) & 0xffffu)
                         | differs (gain, load (run.oscillatorGain)) << 16 | (differ (st.ring, held.ring) != 0 ? rampLaneRing : 0u)
                         | (differ (st.fm, held.fm) != 0 ? rampLaneFm : 0u);
    // Nothing a ramp carries moved either: the sample repeats the latest.
    if (moved == 0)
    {
        ++run.count;
        return true;
    }

    // The samples so far repeat the latest values where nothing was recorded.
    recordRampUpTo (run.count);
    run.moves |= moved;

    // The rest of the state is the same or read by no one here (the levels
    // and the vector, which only the gains carry on).
    const auto t = static_cast<std::size_t> (run.count);
    const auto store = [] (std::array<float, 4>& to, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (to.data()), v); };
    store (run.positionsAt[t], position);
    store (run.warpsAt[t], warp);
    store (run.state.position, position);
    store (run.state.warp, warp);
    store (run.gains[t], gain);
    store (run.oscillatorGain, gain);
    store (run.sculpts[t], sculpt);
    store (run.state.sculpt, sculpt);
    store (run.weights[t], weight);
    store (run.sculptWeights, weight);
    run.rings[t] = st.ring;
    run.state.ring = st.ring;
    run.fms[t] = st.fm;
    run.state.fm = st.fm;
    run.recorded = run.count + 1;
    ++run.count;
    return true;
}

void SynthVoice::recordRampUpTo (int end) noexcept
{
    auto& run = sourceRun;
    if (run.recorded >= end)
        return;
    // The held values and the rows' addresses once, before the stores. A
    // sample's four values are one store (most runs record a sample or two
    // here, too few for the compiler's loop versioning to pay).
    const RampRows rows (run);
    const auto load = [] (const std::array<float, 4>& a) { return _mm_loadu_ps (a.data()); };
    const __m128 position = load (run.state.position), warp = load (run.state.warp), gain = load (run.oscillatorGain),
                 sculpt = load (run.state.sculpt), weight = load (run.sculptWeights);
    const float ring = run.state.ring, fm = run.state.fm;
    for (auto t = static_cast<std::size_t> (run.recorded); t < static_cast<std::size_t> (end); ++t)
    {
        _mm_storeu_ps (rows.positionsAt[t].data(), position);
        _mm_storeu_ps (rows.warpsAt[t].data(), warp);
        _mm_storeu_ps (rows.gains[t].data(), gain);
        _mm_storeu_ps (rows.sculpts[t].data(), sculpt);
        _mm_storeu_ps (rows.weights[t].data(), weight);
        rows.rings[t] = ring;
        rows.fms[t] = fm;
    }
    run.recorded = end;
}

// Apart from takeSources, whose usual work is a sample joining the run: this
// part's large frame and saved registers would cost that sample too.
#if defined(_MSC_VER)
__declspec (noinline)
#else
[[gnu::noinline]]
#endif
void SynthVoice::startSources (const SampleState& st, float cloudBlend, const std::array<float, 4>& oscillatorGain,
                               ChainSample& out) noexcept
{
    using namespace voicesmoother;
    auto& run = sourceRun;
    const auto& D = modulation;
    const auto& s = settings;

    // A sample rendered on its own whose clouds blend in joins the run of
    // such samples before it (their clouds wait for its end, where they
    // render as a run's do) when the same clouds are heard. Ending that run
    // renders only clouds and routes sums, so it may wait until this
    // sample's path is known: nothing it does moves the plan.
    const bool cloudsWait = sourcesInRuns && cloudBlend > 0.0f;
    const unsigned cloudPlan = cloudBlend > 0.0f ? cloudPlanOf (oscillatorGain) : 0u;
    const bool joinsWaiting = cloudsWait && run.cloudsOnly && run.count > 0 && run.count < maxSourceRun
                           && run.first + run.count == &out && run.cloudPlan == cloudPlan;
    if (! joinsWaiting)
        flushSourceRun();
    sourceRunCarried = false;

    const auto plan = planSources (st, oscillatorGain);

    // A run renders sync's resets where osc1 wraps (renderSyncedRun), but
    // can't follow a choice that rests on the copies' own state alone (a
    // copy whose engine-switch declick dies away within the run would stop
    // being heard). A warp's amount is part of the state a run holds.
    bool runs = sourcesInRuns;
    for (std::size_t k = 0; k < 4 && runs; ++k)
        if (plan.awake[k])
            runs = oscillatorGain[k] != 0.0f || ! skipSilentSources || oscillators[k].canSkip (s.unisonVoices);
    if (runs)
    {
        if (joinsWaiting)
            flushSourceRun();
        run.first = &out;
        run.count = 1;
        run.state = st;
        run.plan = plan;
        run.oscillatorGain = oscillatorGain;
        run.zeros = rampZerosOf (st, oscillatorGain);
        run.sculptWeights = sculptWeights();
        run.fmIndex = fmIndexModulation;
        run.subLevel = clamp02 (1.0f + D[Sum::subLevel]);
        run.noiseLevel = clamp02 (1.0f + D[Sum::noiseLevel]);
        run.moves = 0;
        run.recorded = 0;
        run.clouds = cloudBlend > 0.0f;
        run.cloudPlan = run.clouds ? cloudPlanOf (oscillatorGain) : 0u;
        if (run.clouds)
            takeClouds (st, oscillatorGain, cloudBlend, 0);
        return;
    }

    alignas (32) CopySamples samples;
    const float mono = renderSources (st, plan, samples);
    auto sums = sumCopies ({ samples[0].data(), samples[1].data(), samples[2].data(), samples[3].data() }, true, st.ring,
                           oscillatorGain);

    // The clouds replace their oscillator by the blend amount.
    if (cloudsWait)
    {
        if (! joinsWaiting)
        {
            run.first = &out;
            run.count = 0;
            run.clouds = true;
            run.cloudsOnly = true;
            run.cloudsSculpted = false;
            run.cloudPlan = cloudPlan;
            run.moves = 0;
            run.recorded = 0;
        }
        deferClouds (st, oscillatorGain, cloudBlend, sums, mono);
        return;
    }
    if (cloudBlend > 0.0f)
    {
        alignas (16) float cloudLeft[4], cloudRight[4];
        const unsigned plan = cloudPlan;
        renderClouds (st, plan, oscillatorGain, cloudLeft, cloudRight);
        for (unsigned p = plan; p != 0; p &= p - 1)
        {
            const auto k = static_cast<std::size_t> (std::countr_zero (p));
            sums.left[k] += (cloudLeft[k] - sums.left[k]) * cloudBlend;
            sums.right[k] += (cloudRight[k] - sums.right[k]) * cloudBlend;
        }
    }

    routeSources (sums, mono, out);
}

unsigned SynthVoice::cloudPlanOf (const std::array<float, 4>& oscillatorGain) noexcept
{
    // Bit k from lane k: a NaN gain lets nothing through, as its compare fails.
    return static_cast<unsigned> (_mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (oscillatorGain.data()), _mm_set1_ps (1.0e-6f))));
}

void SynthVoice::renderClouds (const SampleState& st, unsigned plan, const std::array<float, 4>& oscillatorGain,
                               float* left, float* right) noexcept
{
    using namespace voicesmoother;
    const std::array<Sum::Sum, 4> pans { Sum::osc1Pan, Sum::osc2Pan, Sum::osc3Pan, Sum::osc4Pan };
    alignas (16) std::array<float, 4> cloudL {}, cloudR {};
    for (unsigned p = plan; p != 0; p &= p - 1)
    {
        const auto k = static_cast<std::size_t> (std::countr_zero (p));
        const float pan = smoothers[pan1 + k].getCurrentValue() + controlModulation[pans[k]];
        clouds[k].render (*banks[k], nebulaBaseFrequencies[k], st.position[k], pan, cloudL[k], cloudR[k]);
    }
    // The four clouds' sides each sculpted with its oscillator's amount,
    // side by side.
    if (st.sculptTotal > 0.0f)
    {
        using voicemath::F4;
        float w[4];
        std::copy_n (sculptWeights().data(), 4, w);
        const F4 amounts = F4::load (st.sculpt.data());
        voicesculpt::shape (F4::load (cloudL.data()), amounts, w).store (cloudL.data());
        voicesculpt::shape (F4::load (cloudR.data()), amounts, w).store (cloudR.data());
    }
    for (unsigned p = plan; p != 0; p &= p - 1)
    {
        const auto k = static_cast<std::size_t> (std::countr_zero (p));
        left[k] = oscillatorGain[k] * cloudL[k];
        right[k] = oscillatorGain[k] * cloudR[k];
    }
}

void SynthVoice::deferClouds (const SampleState& st, const std::array<float, 4>& oscillatorGain, float cloudBlend,
                              const SourceSums& sums, float mono) noexcept
{
    auto& run = sourceRun;
    const int t = run.count;
    const auto u = static_cast<std::size_t> (t);
    // What renderClouds would read now: each cloud's position, gain, sculpt
    // amount and weights (an amount of 0 where nothing sculpts, which shapes
    // nothing), its pan and the blend.
    for (std::size_t k = 0; k < 4; ++k)
        run.positions[k][u] = st.position[k];
    run.gains[u] = oscillatorGain;
    const bool sculpted = st.sculptTotal > 0.0f;
    run.sculpts[u] = sculpted ? st.sculpt : std::array<float, 4> {};
    run.weights[u] = sculptWeights();
    run.cloudsSculpted = run.cloudsSculpted || sculpted;
    takeClouds (st, oscillatorGain, cloudBlend, t);
    run.sums[u] = sums;
    run.monos[u] = mono;
    run.count = t + 1;
}

namespace
{
// Each heard cloud over the whole run, then sculpted and scaled sample by
// sample as renderClouds does it, into cloudLeft and cloudRight (the pans
// takeClouds left there read first). The clouds read nothing the oscillators
// give, and their own state passes only from one of their samples to the
// next. Sample t's position, gain and sculpt amounts are the ramp's where one
// was recorded, the run's where nothing moved, and so are its sculpt weights
// where they glide (weightsMove); the frequencies, the sculpt total and the
// plan hold through a run (updatePitch ends the run before a cloud's
// frequency changes).
template <typename SourceRun>
[[gnu::noinline]] void renderRunClouds (SourceRun& run, std::array<NebulaCloud, 4>& clouds, const std::array<const WavetableBank*, 4>& banks,
                      const std::array<double, 4>& frequencies, int count, bool recorded, bool weightsMove,
                      bool sculpted) noexcept
{
    using voicemath::F4;
    constexpr std::size_t maxSourceRun = std::tuple_size_v<std::decay_t<decltype (run.cloudBlends)>>;
    const auto& st = run.state;
    float w[4];
    std::copy_n (run.sculptWeights.data(), 4, w);
    const auto n = static_cast<std::size_t> (count);
    if (count < 4)
    {
        // A short run (moving smoothers end one every sample): sample by
        // sample, the four clouds to the lanes, as renderClouds takes them.
        for (std::size_t t = 0; t < n; ++t)
        {
            alignas (16) std::array<float, 4> cloudL {}, cloudR {};
            for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
            {
                const auto k = static_cast<std::size_t> (std::countr_zero (p));
                clouds[k].render (*banks[k], frequencies[k], recorded ? run.positions[k][t] : st.position[k], run.cloudLeft[k][t],
                                  cloudL[k], cloudR[k]);
            }
            if (sculpted)
            {
                const F4 amounts = F4::load (recorded ? run.sculpts[t].data() : st.sculpt.data());
                float wt[4];
                std::copy_n (weightsMove ? run.weights[t].data() : w, 4, wt);
                voicesculpt::shape (F4::load (cloudL.data()), amounts, wt).store (cloudL.data());
                voicesculpt::shape (F4::load (cloudR.data()), amounts, wt).store (cloudR.data());
            }
            const auto& gains = recorded ? run.gains[t] : run.oscillatorGain;
            for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
            {
                const auto k = static_cast<std::size_t> (std::countr_zero (p));
                run.cloudLeft[k][t] = gains[k] * cloudL[k];
                run.cloudRight[k][t] = gains[k] * cloudR[k];
            }
        }
        return;
    }
    // Two to four heard clouds over the run at once (their grains side by
    // side), each into its own rows; one on its own.
    alignas (32) std::array<std::array<float, maxSourceRun>, 4> lefts, rights;
    std::array<nebulalanes::CloudRun, 4> reads;
    const bool together = (run.cloudPlan & (run.cloudPlan - 1)) != 0;
    int heard = 0;
    voicecloudrows::Rows rows;
    for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
    {
        const auto k = static_cast<std::size_t> (std::countr_zero (p));
        const float* positions = recorded ? run.positions[k].data() : &st.position[k];
        if (together)
            reads[(std::size_t) heard++] = { &clouds[k], banks[k], frequencies[k], positions, recorded ? 1 : 0, run.cloudLeft[k].data(),
                                             lefts[k].data(), rights[k].data() };
        else
            nebulalanes::renderCloudRun (clouds[k], *banks[k], frequencies[k], positions, recorded ? 1 : 0, run.cloudLeft[k].data(),
                                         count, lefts[k].data(), rights[k].data());
        rows.left[k] = lefts[k].data();
        rows.right[k] = rights[k].data();
        rows.outLeft[k] = run.cloudLeft[k].data();
        rows.outRight[k] = run.cloudRight[k].data();
    }
    if (together)
        nebulalanes::renderCloudRuns (reads.data(), heard, count);
    // Each cloud sculpted and scaled over the run, each sample as renderClouds'
    // lane k.
    using SculptRows = decltype (run.sculpts);
    static_assert (sizeof (*run.sculpts.data()) * SculptRows::size() == sizeof (float) * 4 * maxSourceRun
                   && std::is_same_v<decltype (run.gains), SculptRows> && std::is_same_v<decltype (run.weights), SculptRows>);
    rows.plan = run.cloudPlan;
    rows.count = count;
    rows.amounts = recorded ? run.sculpts[0].data() : st.sculpt.data();
    rows.amountStride = recorded ? 4 : 0;
    rows.gains = recorded ? run.gains[0].data() : run.oscillatorGain.data();
    rows.gainStride = recorded ? 4 : 0;
    rows.sculpted = sculpted;
    std::copy_n (w, 4, rows.weights);
    rows.sampleWeights = weightsMove ? run.weights[0].data() : nullptr;
    voicecloudrows::activeKernel() (rows);
}
} // namespace

namespace
{
// A run's rows and mix as the whole-run folds take them, over its whole
// groups of four samples.
template <typename Mix>
voicemixlanes::RunFold runFold (const std::array<const float*, 4>& rows, const float* panGains, const Mix& mix, int count) noexcept
{
    return { { rows[0], rows[1], rows[2], rows[3] },
             panGains,
             &mix.ringPan[0][0],
             { mix.gain[0], mix.gain[1], mix.gain[2], mix.gain[3] },
             mix.ringGain,
             { mix.silent[0], mix.silent[1], mix.silent[2], mix.silent[3] },
             mix.ringSilent,
             mix.groups,
             static_cast<std::size_t> (count / 4) };
}

// osc1 under osc2's phase modulation over a run: each sample's offsets as
// renderSources hands them on (amount times osc2's copy, a quarter cycle at
// full scale), in one call since osc2's rows are complete. Out of line, so
// the one-by-one case's row takes no room in the frame of the run's flush,
// which every run pays for.
[[gnu::noinline]] void renderModulatedRun (UnisonOscillatorBank& bank, int n, const float* modulator, float fm,
                                           const float* fms, float position, const float* positions, int warpMode,
                                           float warp, const float* warps, float fmIndex, int count, float* out) noexcept
{
    constexpr int maxUnison = UnisonOscillatorBank::maxCopies;
    // One or two warped copies take render's read sample by sample where the
    // AVX2 ramps do not run: each sample's offsets straight from osc2's row,
    // without the buffer.
    if (n <= 2 && warpMode != WavetableOscillator::warpOff
        && unisonlanes::activeKernelKind() != unisonlanes::KernelKind::avx2)
    {
        alignas (16) std::array<float, maxUnison> rowOffsets;
        for (int t = 0; t < count; ++t)
        {
            const auto row = static_cast<std::size_t> (t * maxUnison);
            const float amount = fms != nullptr ? fms[t] : fm;
            for (std::size_t i = 0; i < static_cast<std::size_t> (maxUnison); ++i)
                rowOffsets[i] = amount * modulator[row + i] * 0.25f;
            bank.render (n, positions != nullptr ? positions[t] : position, rowOffsets.data(), warpMode,
                         warps != nullptr ? warps[t] : warp, fmIndex, out + row);
        }
        return;
    }
    // The same offsets, formed by the bank as its kernels read them.
    const unisonlanes::PhaseModulator offsets { modulator, fm, fms, 0.25f };
    bank.renderModulatedRun (n, position, positions, offsets, warpMode, warp, warps, fmIndex, count, out);
}
} // namespace

void SynthVoice::flushCloudsOnlyRun() noexcept
{
    auto& run = sourceRun;
    const int count = run.count;
    sourceRunCarried = false;
    run.count = 0;
    run.clouds = false;
    run.cloudsOnly = false;
    renderRunClouds (run, clouds, banks, nebulaBaseFrequencies, count, true, true, run.cloudsSculpted);
    // Each sample's clouds blended into its sums and routed, as startSources
    // does it for a sample on its own.
    for (int t = 0; t < count; ++t)
    {
        const auto u = static_cast<std::size_t> (t);
        auto sums = run.sums[u];
        const float blend = run.cloudBlends[u];
        for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
        {
            const auto k = static_cast<std::size_t> (std::countr_zero (p));
            sums.left[k] += (run.cloudLeft[k][u] - sums.left[k]) * blend;
            sums.right[k] += (run.cloudRight[k][u] - sums.right[k]) * blend;
        }
        routeSources (sums, run.monos[u], run.first[t]);
    }
}

void SynthVoice::flushSourceRun() noexcept
{
    auto& run = sourceRun;
    const int count = run.count;
    if (count == 0)
        return;
    if (run.cloudsOnly)
    {
        flushCloudsOnlyRun();
        return;
    }
    sourceRunCarried = false;
    run.count = 0;
    // A ramp's samples from the last recorded on repeat its latest values.
    const unsigned moves = rampMovesOf (run.moves);
    if (moves != 0)
    {
        recordRampUpTo (count);
        layOutRamp (count, (moves & rampWarpsMove) != 0);
    }
    run.moves = 0;
    run.recorded = 0;
    if (run.clouds)
    {
        layOutCloudPans (count);
        renderRunClouds (run, clouds, banks, nebulaBaseFrequencies, count, moves != 0, (moves & rampWeightsMove) != 0,
                         run.state.sculptTotal > 0.0f);
    }
    // A ramp's gains or ring moving: each sample summed as its own run's one
    // sample is, at its own gains and ring.
    const bool gainsMove = (moves & rampGainsMove) != 0;
    const bool warpsMove = (moves & rampWarpsMove) != 0;

    const auto& s = settings;
    const auto& st = run.state;
    const int n = s.unisonVoices;

    // Each oscillator over the whole run, sample t of copy c at t * maxUnison
    // + c: they are independent of each other here (no sync), but for osc2's
    // phase modulation of osc1, which renders osc2 first.
    alignas (64) std::array<std::array<float, maxSourceRun * maxUnison>, 4> copies;
    // An oscillator that only steps its phases reads as zeros, shared by all.
    alignas (64) static constexpr std::array<float, maxSourceRun * maxUnison> zeroRun {};
    std::array<const float*, 4> rows { copies[0].data(), copies[1].data(), copies[2].data(), copies[3].data() };
    std::array<bool, 4> zeroFilled {};
    for (std::size_t k = 0; k < 4; ++k)
        zeroFilled[k] = ! (run.plan.awake[k] && run.plan.render[k]);
    // Under sync osc1 and osc2 render together, osc2 sculpted there where
    // it phase-modulates osc1.
    const bool synced = run.plan.sync;
    const bool sculptsMove = (moves & rampSculptMoves) != 0;
    bool osc2Shaped = synced && run.plan.fmFeeds && st.sculptTotal > 0.0f && (sculptsMove || st.sculpt[1] > 0.0f);
    // osc1 left to its run below, under osc2's phase modulation, once sync
    // rendered osc2 (then sculpted below too, as without sync).
    bool osc1Left = false;
    if (synced)
    {
        std::array<float, maxUnison> startPhases {};
        for (int i = 0; i < n; ++i)
            startPhases[(std::size_t) i] = oscillatorStartPhase (1, i);
        const voicesync::SyncedRamp ramp { moves & 0xfu, warpsMove, sculptsMove, (moves & rampWeightsMove) != 0,
                                           (moves & rampFmMoves) != 0 };
        static_assert (maxSourceRun <= voicesync::maxWrapsAhead);
        osc1Left = voicesync::renderSyncedRun (run, oscillators[0], oscillators[1], s, startPhases.data(), ramp,
                                               run.plan.fmFeeds, osc2Shaped, count, zeroFilled[0] ? nullptr : copies[0].data(),
                                               zeroFilled[1] ? nullptr : copies[1].data());
        if (osc1Left)
            osc2Shaped = false;
    }
    for (const std::size_t k : { 1, 0, 2, 3 })
    {
        auto* out = copies[k].data();
        auto& bank = oscillators[k];
        const bool rendered = synced && k < 2 && ! (k == 0 && osc1Left); // (or stepped) by renderSyncedRun
        if (! zeroFilled[k])
        {
            if (! rendered)
            {
                if (k == 0 && run.plan.fmFeeds)
                {
                    // osc2's sculpted copies phase-modulate osc1's, at each
                    // sample's amount where a ramp carries it.
                    renderModulatedRun (bank, n, copies[1].data(), st.fm, (moves & rampFmMoves) != 0 ? run.fms.data() : nullptr,
                                        st.position[0], (moves & 1u) != 0 ? run.positions[0].data() : nullptr, s.warpMode[0],
                                        st.warp[0], warpsMove ? run.warps[0].data() : nullptr, run.fmIndex, count, out);
                }
                else if (s.warpMode[k] != WavetableOscillator::warpOff)
                    bank.renderWarpRun (n, st.position[k], (moves & (1u << k)) != 0 ? run.positions[k].data() : nullptr,
                                        s.warpMode[k], st.warp[k], warpsMove ? run.warps[k].data() : nullptr, run.fmIndex,
                                        count, out);
                else if ((moves & (1u << k)) != 0)
                    bank.renderRamp (n, run.positions[k].data(), run.fmIndex, count, out);
                else
                    bank.renderRun (n, st.position[k], run.fmIndex, count, out);
            }
            // A ramp's amounts and, when they glide, its weights sample by
            // sample; one amount not above 0 shapes nothing.
            if (st.sculptTotal > 0.0f && (sculptsMove || st.sculpt[k] > 0.0f) && ! (k == 1 && osc2Shaped))
            {
                voicesculptlanes::Rows sculpt { out, count, n, sculptsMove ? &run.sculpts[0][k] : &st.sculpt[k],
                                                sculptsMove ? 4 : 0, {} };
                std::copy_n (run.sculptWeights.data(), 4, sculpt.weights);
                if ((moves & rampWeightsMove) != 0)
                    sculpt.sampleWeights = run.weights[0].data();
                voicesculptlanes::activeKernel() (sculpt);
            }
            continue;
        }
        if (run.plan.awake[k] && ! rendered)
            bank.skipSilentRun (n, count, st.position[k], s.warpMode[k], st.warp[k]);
        rows[k] = zeroRun.data();
    }

    alignas (16) std::array<float, maxSourceRun> mono;
    renderSubAndNoiseRun (run.subLevel, run.noiseLevel, count, mono.data());

    // Sample t's clouds blended into its sums, as startSources blends them
    // (four samples side by side in the lanes, or one).
    const unsigned cloudPlan = run.clouds ? run.cloudPlan : 0u;
    const auto blendCloudsFour = [&] (__m128 (&left)[4], __m128 (&right)[4], int at)
    {
        using voicemath::F4;
        const auto u = static_cast<std::size_t> (at);
        const F4 blend = F4::load (&run.cloudBlends[u]);
        for (unsigned p = cloudPlan; p != 0; p &= p - 1)
        {
            const auto k = static_cast<std::size_t> (std::countr_zero (p));
            const F4 l = left[k], r = right[k];
            left[k] = (l + (F4::load (&run.cloudLeft[k][u]) - l) * blend).v;
            right[k] = (r + (F4::load (&run.cloudRight[k][u]) - r) * blend).v;
        }
    };

    int t = 0;
    if (count >= 4 && ! gainsMove)
    {
        RunMix mix;
        prepareRunMix (zeroFilled, st.ring, run.oscillatorGain, mix);
        const bool avx2 = unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2;
        using namespace voicemixlanes;
        static_assert (maxCopies == maxUnison);
        const RunFold fold = runFold (rows, unisonPanGains.data(), mix, count);
        if (run.clouds)
        {
            // The sums, then the clouds, then the routing, four samples at a
            // time: with AVX2 the sums of the whole run first, side by side.
            const bool folds = avx2 && (mix.columns == 0 || runsWhole);
            std::array<QuadSums, maxSourceRun / 4> folded;
            if (folds)
                foldRunAvx2 (fold, folded.data());
            for (std::size_t q = 0; q < fold.quads; ++q, t += 4)
            {
                __m128 left[4], right[4], ringL, ringR;
                if (folds)
                {
                    loadFolded (folded[q], left, right, ringL, ringR);
                }
                else
                {
                    const auto c = static_cast<std::size_t> (t * maxUnison);
                    sumFourSamples ({ rows[0] + c, rows[1] + c, rows[2] + c, rows[3] + c }, mix, left, right, ringL, ringR);
                }
                blendCloudsFour (left, right, t);
                routeFourSamples (left, right, ringL, ringR, mono.data() + t, run.first + t);
            }
        }
        else if (mix.columns != 0 && runsWhole && ! avx2)
        {
            mixColumnsRun (rows, mono.data(), mix, count / 4, run.first);
            t = count / 4 * 4;
        }
        else if ((mix.columns == 0 || runsWhole) && avx2)
        {
            // The sums of the whole run with its samples side by side, and the
            // routing in the same pass (or, for the reference, four samples
            // at a time after it); one or two copies as columns of their own.
            if (runsWhole)
            {
                static_assert (offsetof (ChainSample, aL) == 0 && offsetof (ChainSample, dL) == 4 * sizeof (float)
                               && sizeof (ChainSample) % sizeof (float) == 0);
                const bool split = s.filterRouting == VoiceSettings::filterRoutingSplit;
                const RunRoute route { { intoOf (s.filterRoute[0], split), intoOf (s.filterRoute[1], split),
                                         intoOf (s.filterRoute[2], split), intoOf (s.filterRoute[3], split) },
                                       split,
                                       mono.data(),
                                       &run.first->aL,
                                       sizeof (ChainSample) / sizeof (float) };
                if (mix.columns != 0)
                    foldRouteColumnsAvx2 (fold, route, mix.columns);
                else
                    foldRouteRunInUse() (fold, route);
                t = static_cast<int> (fold.quads) * 4;
            }
            else
            {
                std::array<QuadSums, maxSourceRun / 4> sums;
                foldRunAvx2 (fold, sums.data());
                for (std::size_t q = 0; q < fold.quads; ++q, t += 4)
                {
                    const auto& u = sums[q];
                    const auto at = [] (const float* p) { return _mm_load_ps (p); };
                    routeFourSamples ({ at (u.left[0]), at (u.left[1]), at (u.left[2]), at (u.left[3]) },
                                      { at (u.right[0]), at (u.right[1]), at (u.right[2]), at (u.right[3]) },
                                      at (u.ringLeft), at (u.ringRight), mono.data() + t, run.first + t);
                }
            }
        }
        for (; t + 4 <= count; t += 4)
        {
            const auto c = static_cast<std::size_t> (t * maxUnison);
            mixFourSamples ({ rows[0] + c, rows[1] + c, rows[2] + c, rows[3] + c }, mono.data() + t, mix, run.first + t);
        }
    }
    else if (count >= 4)
    {
        // A ramp whose gains or ring move (a vector position that glides
        // moves every oscillator's gain on every sample): four samples' sums
        // taken at unit gains, where the product with 1 is exact, then each
        // lane times its own sample's gains, formed as sumCopies forms them.
        RunMix mix;
        prepareRunMix (zeroFilled, st.ring, run.oscillatorGain, mix);
        std::fill_n (mix.gain, 4, 1.0f);
        mix.ringGain = 1.0f;
        // With AVX2 the unit-gain sums of the whole run first, side by side
        // (bit for bit those of four samples at a time, as for the clouds).
        using namespace voicemixlanes;
        const bool folds = unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2
                        && (mix.columns == 0 || runsWhole);
        std::array<QuadSums, maxSourceRun / 4> folded;
        if (folds)
        {
            const voicemixlanes::RunFold fold = runFold (rows, unisonPanGains.data(), mix, count);
            foldRunAvx2 (fold, folded.data());
        }
        using voicemath::F4;
        const F4 normaliser (unisonNormaliser);
        for (; t + 4 <= count; t += 4)
        {
            const auto u = static_cast<std::size_t> (t);
            const auto c = u * maxUnison;
            __m128 left[4], right[4], ringL, ringR;
            if (folds)
            {
                loadFolded (folded[u / 4], left, right, ringL, ringR);
            }
            else
            {
                sumFourSamples ({ rows[0] + c, rows[1] + c, rows[2] + c, rows[3] + c }, mix, left, right, ringL, ringR);
            }
            // The four samples' gains turned to one oscillator's a register.
            __m128 g[4] { _mm_loadu_ps (run.gains[u].data()), _mm_loadu_ps (run.gains[u + 1].data()),
                          _mm_loadu_ps (run.gains[u + 2].data()), _mm_loadu_ps (run.gains[u + 3].data()) };
            _MM_TRANSPOSE4_PS (g[0], g[1], g[2], g[3]);
            for (std::size_t k = 0; k < 4; ++k)
            {
                const F4 gain = F4 (g[k]) * normaliser;
                left[k] = (F4 (left[k]) * gain).v;
                right[k] = (F4 (right[k]) * gain).v;
            }
            const F4 ringGain = normaliser * F4::load (&run.rings[u]) * F4 (0.5f);
            ringL = (F4 (ringL) * ringGain).v;
            ringR = (F4 (ringR) * ringGain).v;
            blendCloudsFour (left, right, t);
            routeFourSamples (left, right, ringL, ringR, mono.data() + t, run.first + t);
        }
    }
    for (; t < count; ++t)
    {
        const auto c = static_cast<std::size_t> (t * maxUnison);
        const auto u = static_cast<std::size_t> (t);
        auto sums = sumCopies ({ rows[0] + c, rows[1] + c, rows[2] + c, rows[3] + c }, false,
                               gainsMove ? run.rings[u] : st.ring, gainsMove ? run.gains[u] : run.oscillatorGain);
        for (unsigned p = cloudPlan; p != 0; p &= p - 1)
        {
            const auto k = static_cast<std::size_t> (std::countr_zero (p));
            const float blend = run.cloudBlends[u];
            sums.left[k] += (run.cloudLeft[k][u] - sums.left[k]) * blend;
            sums.right[k] += (run.cloudRight[k][u] - sums.right[k]) * blend;
        }
        routeSources (sums, mono[u], run.first[t]);
    }
}
} // namespace kvane
