// The voice's lifecycle: preparation, note start and end, legato moves, reset,
// the performance inputs, the unison laws and the per-note randomness.

#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceMath.h"

#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/UnitRange.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kvane
{
namespace
{
constexpr double quarterPi = 0.78539816339744830962;

// The spread position of copy i of n, from -1 to 1 (0 for a single copy).
double unisonPosition (int i, int n) noexcept
{
    return n == 1 ? 0.0 : 2.0 * i / (n - 1) - 1.0;
}

// The curved detune and pan offset of a copy: sign(x) |x|^(2c + 1).
double unisonCurveOf (double x, double c) noexcept
{
    if (x == 0.0)
        return 0.0;
    const double m = std::pow (std::abs (x), 2.0 * c + 1.0);
    return x < 0.0 ? -m : m;
}

// Multipliers and increments of the sixteen per-note random draws: even draws
// detune, odd draws pan the copies 0-7 in turn.
constexpr std::array<std::uint32_t, 16> drawMultipliers { 1664525u,    389569705u,  2940799637u, 158984081u,
                                                          2862450781u, 3211393721u, 1851289957u, 3934847009u,
                                                          2184914861u, 246739401u,  1948736821u, 2941245873u,
                                                          4195587069u, 4088025561u, 980655621u,  2001863745u };
constexpr std::array<std::uint32_t, 16> drawIncrements { 1013904223u, 1196435762u, 3519870697u, 2868466484u,
                                                         1649599747u, 2670642822u, 1476291629u, 2748932008u,
                                                         2180890343u, 2498801434u, 3421909937u, 3167820124u,
                                                         2636375307u, 3801544430u, 28987765u,   2210837584u };

float randomFromState (std::uint32_t s) noexcept
{
    return static_cast<float> (static_cast<double> (s >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0);
}
} // namespace

SynthVoice::SynthVoice() noexcept
{
    const auto* factory = &WavetableBank::getFactoryBank();
    banks = { factory, factory, factory, factory };

    // The envelopes start from the snapshot's amplitude defaults.
    EnvelopeSettings defaults;
    defaults.attackSeconds = voicedefaults::ampVoiceMidi.ampAttackSeconds;
    defaults.decaySeconds = voicedefaults::ampVoiceMidi.ampDecaySeconds;
    defaults.sustain = voicedefaults::ampVoiceMidi.ampSustain;
    defaults.releaseSeconds = voicedefaults::ampVoiceMidi.ampReleaseSeconds;
    for (auto& envelope : envelopes)
        envelope.setSettings (defaults);

    for (auto& cloud : clouds)
        cloud.reset (1, internalRate);
}

void SynthVoice::prepare (double newHostRate, const std::array<const WavetableBank*, 4>& newBanks) noexcept
{
    hostRate = newHostRate >= 1.0 ? newHostRate : 1.0;
    const auto* factory = &WavetableBank::getFactoryBank();
    for (std::size_t k = 0; k < 4; ++k)
        banks[k] = newBanks[k] != nullptr ? newBanks[k] : factory;

    setQuality (settings.qualityMode);

    updateEnvelopeSettings();
    updateUnisonPan();
    updateFilterCoefficients();
}

void SynthVoice::setOscillatorBanks (const std::array<const WavetableBank*, 4>& newBanks) noexcept
{
    const auto* factory = &WavetableBank::getFactoryBank();
    for (std::size_t k = 0; k < 4; ++k)
    {
        banks[k] = newBanks[k] != nullptr ? newBanks[k] : factory;
        oscillators[k].prepare (internalRate, banks[k]);
    }
    subOscillator.prepare (internalRate, factory);
    setUpMoved = true;

    if (isActive())
    {
        pitchCacheValid = false;
        updatePitch();
        resetUnisonPhases();
    }
}

//==============================================================================
void SynthVoice::noteOn (int newNote, float newVelocity, int newChannel, std::uint64_t newStartOrder) noexcept
{
    settleModulators();
    setUpMoved = true;
    // The modulators' runs go by the length of the last call, which a voice
    // that was idle has not had: its first call (the block a chord strikes)
    // takes whole runs, as any later one goes on for long enough. A run left
    // over at the call's end is put back (dropModulatorRuns), as always.
    modulatorRuns.lastCallSamples = std::numeric_limits<int>::max() / 2;
    // A stolen voice carries on from its last output; a free one starts clean.
    retriggerPending = envelopes[0].isActive();
    if (! retriggerPending)
    {
        lastOutput = {};
        declickOffset = {};
    }

    note = std::clamp (newNote, 0, 127);
    channel = std::clamp (newChannel, 1, 16);
    velocity = unit (newVelocity);
    startOrder = newStartOrder;
    polyPressure = releaseVelocity = mpePressure = 0.0f;
    noise.clear();

    const auto order32 = static_cast<std::uint32_t> (startOrder);
    for (std::size_t k = 0; k < clouds.size(); ++k)
    {
        auto& cloud = clouds[k];
        cloud.seed = NebulaCloud::initialSeed + 8191u * static_cast<std::uint32_t> (k) + 17u * order32
                   + 65537u * static_cast<std::uint32_t> (note);
        cloud.initialised = false;
        cloud.lastFrequency = -1.0;
    }
    nebulaAmount.setCurrentAndTargetValue (0.0f);
    nebulaAmount.setTargetValue (unit (settings.nebulaAmount));

    keyHeld = true;
    currentNote = targetNote = note;
    glideStep = 0.0;
    glideSamplesLeft = 0;

    randomState = ((order32 - static_cast<std::uint32_t> (note) * 2048144789u - 1640531527u) ^ randomState) * 1664525u
                + 1013904223u;
    noteRandom = randomFromState (randomState) * 0.5f;

    drawPerNoteRandoms();
    for (auto& lfo : lfos)
        lfo.retriggerFromNote();
    for (auto& mseg : msegs)
        mseg.noteOn();
    for (std::size_t e = 0; e < 3; ++e)
        envelopes[e + 1].noteOn (settings.envelopeNoRetrigger[e]);

    controlModulation = {};
    controlCountdown = 0;
    updateUnisonPan();
    updatePitch();
    resetUnisonPhases();

    leaveFilterQuad (false);
    for (auto& filter : filters)
        filter.reset();
    // A stolen voice keeps its decimation state: the declick makes the
    // oversampled signal continuous, and restarting the decimation filters
    // from zero would put the step back at the host rate.
    if (! retriggerPending)
        for (auto& d : decimation)
            d.reset();
    updateFilterCoefficients();

    // "From Zero" restarts the envelope at level 0, "From Current" from where it is.
    envelopes[0].noteOn (settings.ampNoRetrigger);
    for (auto& oscillator : oscillators)
        oscillator.startNote (true);
}

void SynthVoice::legatoNoteOn (int newNote, float newVelocity, int newChannel, std::uint64_t newStartOrder,
                               float glideSeconds, bool restartEnvelopes, bool restartModulators) noexcept
{
    settleModulators();
    setUpMoved = true;
    startOrder = newStartOrder;
    note = std::clamp (newNote, 0, 127);
    channel = std::clamp (newChannel, 1, 16);
    velocity = unit (newVelocity);
    polyPressure = releaseVelocity = mpePressure = 0.0f;
    keyHeld = true;

    targetNote = note;
    const float t = std::isnan (glideSeconds) ? 0.0f : std::clamp (glideSeconds, 0.0f, 5.0f);
    if (t > 0.0f)
    {
        glideSamplesLeft = std::max (1, static_cast<int> (static_cast<double> (t) * internalRate));
        glideStep = (targetNote - currentNote) / glideSamplesLeft;
    }
    else
    {
        currentNote = targetNote;
        glideSamplesLeft = 0;
        glideStep = 0.0;
    }

    const auto order32 = static_cast<std::uint32_t> (startOrder);
    randomState = ((order32 - static_cast<std::uint32_t> (note) * 1028477387u + 2135587861u) ^ randomState) * 1664525u
                + 1013904223u;
    noteRandom = randomFromState (randomState) * 0.5f;
    drawPerNoteRandoms();

    if (restartModulators)
        for (auto& lfo : lfos)
            lfo.retriggerFromNote();
    for (auto& mseg : msegs)
        mseg.noteOn();
    if (restartEnvelopes)
        for (std::size_t e = 0; e < 3; ++e)
            envelopes[e + 1].noteOn (settings.envelopeNoRetrigger[e]);

    updateUnisonPan();
    updatePitch();
    if (restartModulators)
        resetUnisonPhases();
    if (restartEnvelopes)
        envelopes[0].noteOn (settings.ampNoRetrigger);

    for (auto& oscillator : oscillators)
        oscillator.startNote (restartEnvelopes);
    controlCountdown = 0;
    updateFilterCoefficients();
}

void SynthVoice::noteOff() noexcept
{
    settleModulators();
    setUpMoved = true;
    keyHeld = false;
    polyPressure = 0.0f;
    envelopes[0].noteOff();
    for (auto& oscillator : oscillators)
        oscillator.releaseNote();
    for (std::size_t e = 1; e < envelopes.size(); ++e)
        envelopes[e].noteOff();
    for (auto& mseg : msegs)
        mseg.noteOff();
}

void SynthVoice::reset() noexcept
{
    settleModulators();
    setUpMoved = true;
    for (auto& oscillator : oscillators)
        oscillator.reset();
    subOscillator.reset();
    subOscillator.resetPhase (0.0);

    lastOutput = {};
    declickOffset = {};
    retriggerPending = false;
    for (auto& cloud : clouds)
    {
        cloud.seed = NebulaCloud::initialSeed;
        cloud.initialised = false;
        cloud.lastFrequency = -1.0;
    }
    nebulaAmount.setCurrentAndTargetValue (0.0f);
    driftPhase = 0.0;
    driftStepsOwed = 0;
    driftValue = 0.0f;
    noise.clear();
    telemetry = {};

    leaveFilterQuad (false);
    for (auto& filter : filters)
        filter.reset();
    for (auto& d : decimation)
        d.reset();
    for (auto& envelope : envelopes)
        envelope.reset();
    for (auto& lfo : lfos)
        lfo.reset();
    for (auto& mseg : msegs)
        mseg.reset();
    matrix.reset();

    note = -1;
    channel = 1;
    velocity = 0.0f;
    startOrder = 0;
    keyHeld = false;
    modWheel = channelPressure = polyPressure = timbre = midiCc = releaseVelocity = mpePressure = 0.0f;
    pitchBend = 0.0f;
    macros = {};
    motionOffset = {};
    globalModulatorValues = {};
    controlModulation = {};
    modulation = {};
    modulationIsZero = true;
    currentNote = targetNote = 69.0;
    glideStep = 0.0;
    glideSamplesLeft = 0;
    controlCountdown = 0;
    crossfadeLeft = 0;
    pitchCacheValid = false;
}

void SynthVoice::swapStates (SynthVoice& a, SynthVoice& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<SynthVoice>, "voices are exchanged as plain memory");
    if (&a == &b)
        return;

    auto* x = reinterpret_cast<unsigned char*> (&a);
    auto* y = reinterpret_cast<unsigned char*> (&b);
    unsigned char buffer[1024];
    for (std::size_t offset = 0; offset < sizeof (SynthVoice); offset += sizeof buffer)
    {
        const auto n = std::min (sizeof buffer, sizeof (SynthVoice) - offset);
        std::memcpy (buffer, x + offset, n);
        std::memcpy (x + offset, y + offset, n);
        std::memcpy (y + offset, buffer, n);
    }
}

//==============================================================================
void SynthVoice::setPitchBend (float semitones) noexcept
{
    pitchBend = std::isnan (semitones) ? 0.0f : std::clamp (semitones, -96.0f, 96.0f);
    setUpMoved = true;
    if (isActive())
        updatePitch();
}

void SynthVoice::setPolyPressure (float value) noexcept { polyPressure = unit (value); }
void SynthVoice::setReleaseVelocity (float value) noexcept { releaseVelocity = unit (value); }
void SynthVoice::setMpePressure (float value) noexcept { mpePressure = unit (value); }

void SynthVoice::setChannelExpression (float newModWheel, float newChannelPressure, float newTimbre, float newMidiCc,
                                       const std::array<float, 8>& newMacros) noexcept
{
    modWheel = unit (newModWheel);
    channelPressure = unit (newChannelPressure);
    timbre = unit (newTimbre);
    midiCc = unit (newMidiCc);
    for (std::size_t k = 0; k < macros.size(); ++k)
        macros[k] = unit (newMacros[k]);
}

void SynthVoice::setTempo (double bpm) noexcept
{
    settleModulators();
    for (auto& lfo : lfos)
        lfo.setTempo (bpm);
    for (auto& mseg : msegs)
        mseg.setTempo (bpm);
}

void SynthVoice::restartTransportModulators() noexcept
{
    settleModulators();
    for (auto& lfo : lfos)
        lfo.retriggerFromTransport();
    for (auto& mseg : msegs)
        mseg.retriggerFromTransport();
}

//==============================================================================
void SynthVoice::drawPerNoteRandoms() noexcept
{
    const std::uint32_t s = randomState;
    for (std::size_t j = 0; j < 16; ++j)
    {
        const float v = randomFromState (s * drawMultipliers[j] + drawIncrements[j]);
        if ((j & 1u) == 0)
            detuneRandoms[j / 2] = v;
        else
            panRandoms[j / 2] = v;
    }
    randomState = s * 2001863745u + 2210837584u;
    pitchCacheValid = false;
    panCacheValid = false;
}

void SynthVoice::updateUnisonPan() noexcept
{
    using namespace voicesmoother;
    const auto& s = settings;
    const auto& d = controlModulation;
    const int n = s.unisonVoices;

    const std::array<float, 4> panModulation { d[ModDestinationValues::osc1Pan], d[ModDestinationValues::osc2Pan],
                                               d[ModDestinationValues::osc3Pan], d[ModDestinationValues::osc4Pan] };
    const std::array<float, 12> key { static_cast<float> (n), s.unisonCurve, s.stereoSpread, s.unisonRandomPan,
                                      smoothers[pan1].getCurrentValue(), smoothers[pan2].getCurrentValue(),
                                      smoothers[pan3].getCurrentValue(), smoothers[pan4].getCurrentValue(),
                                      panModulation[0], panModulation[1], panModulation[2], panModulation[3] };
    if (panCacheValid && voicemath::sameFloats (key, panCacheKey))
        return;
    // The samples of the sources' run so far are mixed with the pans they had.
    flushSourceRun();
    // An oscillator's gains follow its own pan and modulation and the inputs
    // all share (count, curve, spread, random pan): while only some pans glide
    // (an idle voice's first note after a sound change, a route to one pan),
    // the others keep theirs, which working them out again would give.
    const bool sharedSame = panCacheValid && key[0] == panCacheKey[0] && key[1] == panCacheKey[1]
                            && key[2] == panCacheKey[2] && key[3] == panCacheKey[3];
    std::array<bool, 4> moved;
    for (std::size_t k = 0; k < 4; ++k)
        moved[k] = ! (sharedSame && key[4 + k] == panCacheKey[4 + k] && key[8 + k] == panCacheKey[8 + k]);
    panCacheKey = key;
    panCacheValid = true;

    // Oscillators 3 and 4 spread a little narrower, and 2 and 4 mirror the
    // random pan of 1 and 3.
    constexpr std::array<float, 4> spreadScale { 1.0f, 1.0f, 0.72f, 0.72f };
    constexpr std::array<float, 4> randomScale { 1.0f, -1.0f, 0.72f, -0.72f };
    const auto& offsets = unisonOffsets();

    for (int i = 0; i < n; ++i)
    {
        const auto d_i = static_cast<float> (offsets[(std::size_t) i]);
        // One copy has nothing to spread: its random pan is 0 as well.
        const float u = n > 1 ? panRandoms[(std::size_t) i] * s.unisonRandomPan : 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
        {
            if (! moved[k])
                continue;
            const float pk = smoothers[(std::size_t) (pan1 + (int) k)].getCurrentValue() + panModulation[k];
            const float p = std::clamp (pk + spreadScale[k] * s.stereoSpread * d_i + randomScale[k] * u, -1.0f, 1.0f);
            const double angle = (static_cast<double> (p) + 1.0) * quarterPi;
            unisonPanGains[(k * 2) * maxUnison + (std::size_t) i] = static_cast<float> (std::cos (angle));
            unisonPanGains[(k * 2 + 1) * maxUnison + (std::size_t) i] = static_cast<float> (std::sin (angle));
        }
    }
    unisonNormaliser = 1.0f / std::sqrt (static_cast<float> (n));
}

const std::array<double, SynthVoice::maxUnison>& SynthVoice::unisonOffsets() noexcept
{
    // A power per copy, asked for by every pan and pitch update while a pan,
    // a pitch or a filter glides: the count and curve move far less often.
    const int n = std::clamp (settings.unisonVoices, 1, maxUnison);
    const float curve = settings.unisonCurve;
    if (n != unisonOffsetCount || std::bit_cast<std::uint32_t> (curve) != std::bit_cast<std::uint32_t> (unisonOffsetCurve))
    {
        unisonOffsetCount = n;
        unisonOffsetCurve = curve;
        for (int i = 0; i < n; ++i)
            unisonOffsetCache[(std::size_t) i] = unisonCurveOf (unisonPosition (i, n), curve);
    }
    return unisonOffsetCache;
}

void SynthVoice::updatePitch() noexcept
{
    const auto& s = settings;
    const auto& d = controlModulation;
    const int n = s.unisonVoices;

    const std::array<float, 4> pitchModulation { d[ModDestinationValues::osc1Pitch], d[ModDestinationValues::osc2Pitch],
                                                 d[ModDestinationValues::osc3Pitch], d[ModDestinationValues::osc4Pitch] };
    const float allPitch = d[ModDestinationValues::allOscPitch];

    const std::array<double, 20> key { currentNote, pitchBend, s.unisonDetuneCents, s.unisonRandomDetune,
                                       s.unisonCurve, static_cast<double> (n),
                                       static_cast<double> (s.coarseSemitones[0]), static_cast<double> (s.coarseSemitones[1]),
                                       static_cast<double> (s.coarseSemitones[2]), static_cast<double> (s.coarseSemitones[3]),
                                       s.fineCents[0], s.fineCents[1], s.fineCents[2], s.fineCents[3],
                                       pitchModulation[0], pitchModulation[1], pitchModulation[2], pitchModulation[3],
                                       allPitch, static_cast<double> (s.subOctave) };

    const bool pitchHolds = pitchCacheValid && voicemath::sameDoubles (key, pitchCacheKey);
    if (! pitchHolds)
    {
        // The samples of the sources' run so far are rendered at the pitch
        // they had.
        flushSourceRun();
        pitchCacheKey = key;
        pitchCacheValid = true;
        cloudFrequenciesHold = false;

        const auto& offsets = unisonOffsets();
        for (int i = 0; i < n; ++i)
        {
            const double di = offsets[(std::size_t) i];
            // One copy has nothing to spread: its random detune is 0 as well.
            const double randomCents = n > 1 ? detuneRandoms[(std::size_t) i] * static_cast<double> (s.unisonRandomDetune)
                                             : 0.0;
            const double unisonCents = randomCents + static_cast<double> (s.unisonDetuneCents) * di;
            for (std::size_t k = 0; k < 4; ++k)
            {
                const double semitones = currentNote + pitchBend + s.coarseSemitones[k] + s.fineCents[k] / 100.0
                                       + unisonCents / 100.0 + pitchModulation[k] + allPitch;
                oscillators[k].setFrequency (i, 440.0 * std::exp2 ((semitones - 69.0) / 12.0));
            }
        }

        const double sub = s.subOctave * 12.0 + currentNote + pitchBend;
        subOscillator.setFrequency (440.0 * std::exp2 ((sub - 69.0) / 12.0));
    }

    // The clouds follow each oscillator's pitch without the unison terms,
    // which the key holds as well: while it holds, so do the frequencies last
    // worked out from it (and a run's clouds need no flush for them).
    if ((s.nebulaAmount > 0.0f || nebulaAmount.getCurrentValue() > 0.0f) && ! (pitchHolds && cloudFrequenciesHold))
    {
        std::array<double, 4> frequencies;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const double semitones = currentNote + pitchBend + s.coarseSemitones[k] + s.fineCents[k] / 100.0
                                   + pitchModulation[k] + allPitch;
            frequencies[k] = 440.0 * std::exp2 ((semitones - 69.0) / 12.0);
        }
        // A run's clouds render when it ends, at the frequencies then in
        // force: the samples so far keep the ones they had.
        if (sourceRun.clouds && sourceRun.count > 0 && ! voicemath::sameDoubles (frequencies, nebulaBaseFrequencies))
            flushSourceRun();
        nebulaBaseFrequencies = frequencies;
        cloudFrequenciesHold = true;
    }
}

float SynthVoice::oscillatorStartPhase (int k, int i) const noexcept
{
    const auto& s = settings;
    const float r = noteRandom;
    const auto y = static_cast<float> (unisonPosition (i, s.unisonVoices)) * 0.5f * s.unisonPhaseSpread;
    switch (k)
    {
        case 0:  return s.randomPhase * r + s.phase[0] + y;
        case 1:  return s.phase[1] - s.randomPhase * r - 0.5f * y;
        case 2:  return 0.35f * s.randomPhase * r + s.phase[2] + 0.25f * y;
        default: return s.phase[3] - 0.35f * s.randomPhase * r + 0.75f * y;
    }
}

void SynthVoice::resetUnisonPhases() noexcept
{
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < maxUnison; ++i)
            oscillators[(std::size_t) k].resetPhase (i, oscillatorStartPhase (k, i));
    subOscillator.resetPhase (0.0);
}

//==============================================================================
SceneEvaluationState SynthVoice::getTelemetry() const noexcept
{
    auto state = telemetry;
    state.voiceNote = note;
    state.voiceVelocity = velocity;
    for (std::size_t e = 0; e < envelopes.size(); ++e)
    {
        const auto envelope = settledEnvelope (e);
        state.envelopes[e].level = envelope.getLevel();
        state.envelopes[e].progress = envelope.getStageProgress();
        state.envelopes[e].stage = envelope.getStage();
    }
    for (std::size_t k = 0; k < 4; ++k)
        state.oscillatorPhases[k] = static_cast<float> (oscillators[k].getPhase (0));
    return state;
}
} // namespace kvane
