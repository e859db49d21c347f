// The snapshot fill: the parameter values become the engine's settings, in
// their units, clamped. Sound sources, filters, voices, the scene block and
// the rules shared with the processor's settings live here; modulation,
// arpeggiator and effects have files of their own.

#include "processor/EngineParametersFill.h"

#include "params/Descriptors.h"
#include "processor/EngineParametersFillRows.h"
#include "processor/PerformanceRules.h"

#include <bit>

namespace kvane
{
using namespace fill;
using params::highestOf;
using params::lowestOf;
using params::maximumOf;
using params::minimumOf;
using PP = ParameterPointers;
using EP = EngineParameters;

//==============================================================================
FilterModelResolution resolveFilterModel (int modelV2, int legacyModel, int legacyMode, int responseV2, bool slopeV2) noexcept
{
    // Choice 0 of modelV2 keeps the legacy pair: model and mode are each held to 0-3 and passed on
    // without the response check further down. slopeV2 is ignored here, and both flags come back
    // false.
    const int v = std::clamp (modelV2, 0, 5);
    if (v == 0)
        return { std::clamp (legacyModel, 0, 3), std::clamp (legacyMode, 0, 3), false, false };

    // Menu order differs from the engine's model numbers, so choices 1-5 are looked up, minus one
    // because 0 was taken by the legacy branch. Choice 3 gives model 4, choice 4 gives model 5 and
    // choice 5 gives model 3.
    constexpr int models[] { 0, 1, 4, 5, 3 };
    const int model = models[v - 1];

    // The same kind of lookup for responses, where choices 1-9 become 0, 1, 2, 4, 5, 6, 7, 8 and
    // 3. The clamp to 0-9 keeps r - 1 inside the nine entries.
    constexpr int responses[] { 0, 1, 2, 4, 5, 6, 7, 8, 3 };
    const int r = std::clamp (responseV2, 0, 9);
    // Choice 0 means the model picks its own response: 6 for model 5, 7 for model 3, otherwise 0.
    int response = r != 0 ? responses[r - 1] : (model == 5 ? 6 : model == 3 ? 7 : 0);

    // Each model offers only some responses; response 3 is open to all of them.
    if (response != 3)
    {
        // A response the model lacks is replaced, never passed on. With modelV2 3 and responseV2 5
        // the lookups give model 4 and response 5; model 4 takes 0, 1, 2 and 4, so the result is
        // response 0.
        switch (model)
        {
            case 0: response = (response <= 2 || response == 4 || response == 5) ? response : 0; break;
            case 2:
            case 4: response = (response <= 2 || response == 4) ? response : 0; break;
            // Model 3 has two choices of its own, so anything other than 8 lands on 7 and not on
            // the general fallback 0, which it does not offer.
            case 3: response = response == 8 ? 8 : 7; break;
            case 5: response = 6; break;
            default: response = 0; break;
        }
    }

    return { model, response, slopeV2, true };
}

//==============================================================================
namespace
{
// Where the fields of oscillators 1-4 live in the record.
struct OscillatorFields
{
    float EP::* position;
    float EP::* phase;
    float EP::* pan;
    std::int32_t EP::* coarse;
    float EP::* fine;
    float EP::* gain;
    std::int32_t EP::* warpMode;
    float EP::* warpAmount;
    std::int32_t EP::* filterRoute;
};

// Row i belongs to pp.oscillators[i], which lets one loop body serve four differently named sets
// of fields. The entries are matched to OscillatorFields by position, and neighbours such as
// position, phase and pan share a type, so two swapped entries would still compile and write the
// wrong field.
const OscillatorFields oscillatorFields[4] {
    { &EP::osc1WavetablePosition, &EP::osc1Phase, &EP::osc1Pan, &EP::osc1CoarseSemitones, &EP::osc1FineCents,
      &EP::osc1Gain, &EP::osc1WarpMode, &EP::osc1WarpAmount, &EP::osc1FilterRoute },
    { &EP::osc2WavetablePosition, &EP::osc2Phase, &EP::osc2Pan, &EP::osc2CoarseSemitones, &EP::osc2FineCents,
      &EP::osc2Gain, &EP::osc2WarpMode, &EP::osc2WarpAmount, &EP::osc2FilterRoute },
    { &EP::osc3WavetablePosition, &EP::osc3Phase, &EP::osc3Pan, &EP::osc3CoarseSemitones, &EP::osc3FineCents,
      &EP::osc3Gain, &EP::osc3WarpMode, &EP::osc3WarpAmount, &EP::osc3FilterRoute },
    { &EP::osc4WavetablePosition, &EP::osc4Phase, &EP::osc4Pan, &EP::osc4CoarseSemitones, &EP::osc4FineCents,
      &EP::osc4Gain, &EP::osc4WarpMode, &EP::osc4WarpAmount, &EP::osc4FilterRoute },
};

// Where the fields of filters 1 and 2 live in the record.
struct FilterFields
{
    std::int32_t EP::* response;
    std::int32_t EP::* model;
    std::int32_t EP::* driveStyle;
    float EP::* cutoffHz;
    float EP::* resonance;
    float EP::* drive;
    float EP::* keyTracking;
    float EP::* mix;
    bool EP::* slope24;
    bool EP::* usesModelV2;
    std::int32_t EP::* vowelA;
    std::int32_t EP::* vowelB;
    float EP::* vowelMorph;
    float EP::* formantShift;
    float EP::* cutoffSpread;
    bool EP::* stereoEnabled;
    bool EP::* sceneCutoffEnabled;
};

// Same scheme for the two filters, indexed like pp.filters. Runs of members with one type
// (resonance, drive, key tracking, mix) make the order here something the compiler cannot check.
const FilterFields filterFields[2] {
    { &EP::filter1Response, &EP::filter1Model, &EP::filter1DriveStyle, &EP::filter1CutoffHz, &EP::filter1Resonance,
      &EP::filter1Drive, &EP::filter1KeyTracking, &EP::filter1Mix, &EP::filter1Slope24, &EP::filter1UsesModelV2,
      &EP::filter1VowelA, &EP::filter1VowelB, &EP::filter1VowelMorph, &EP::filter1FormantShift,
      &EP::filter1CutoffSpread, &EP::filter1StereoEnabled, &EP::filter1SceneCutoffEnabled },
    { &EP::filter2Response, &EP::filter2Model, &EP::filter2DriveStyle, &EP::filter2CutoffHz, &EP::filter2Resonance,
      &EP::filter2Drive, &EP::filter2KeyTracking, &EP::filter2Mix, &EP::filter2Slope24, &EP::filter2UsesModelV2,
      &EP::filter2VowelA, &EP::filter2VowelB, &EP::filter2VowelMorph, &EP::filter2FormantShift,
      &EP::filter2CutoffSpread, &EP::filter2StereoEnabled, &EP::filter2SceneCutoffEnabled },
};

// Voice count, oscillator engines and the FM section. The voice count comes from the message
// thread's override together with the voice limit parameter, and processHostBlock publishes the
// result as the limit in force.
void fillVoicesAndFm (EP& p, const PP& pp, const EngineParametersSources& s) noexcept
{
    p.voiceCount = performance::effectivePolyphony (s.polyphonyOverride, plain (pp.voiceLimit));

    using OP = OscillatorParameterPointers;
    using OE = OscillatorEngineSettings;
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto& engine = p.oscillatorEngines[i];
        const auto& o = pp.oscillators[i];
        // The bound is looked up under the "osc<N>" pattern, so one entry serves the four
        // oscillators in this loop.
        engine.engine = truncated (o.engine, 0, highestOf ("osc<N>Engine"));
        engine.sourceShape = truncated (o.sourceShape, 0, highestOf ("osc<N>SourceShape"));
        // Character goes from percent to a fraction (50 becomes 0.5), while drift has no scale and
        // is copied in its own unit. Multiplying by 0.01f and dividing by 100.0f can differ in the
        // last bit, so exchanging the two forms can change the stored value slightly.
        apply<OP, OE> (o, engine, { { &OP::character, &OE::character, Op::multiply, 0.01f }, { &OP::drift, &OE::drift } });
    }

    apply<PP, EP> (pp, p, { { &PP::fmAlgorithm, &EP::fmAlgorithm }, { &PP::fmModSource, &EP::fmModSource } });
    apply<PP, EP> (pp, p, {
        { &PP::fmIndex, &EP::fmIndex, Op::multiply, 0.01f },
        { &PP::fmFeedback, &EP::fmFeedback, Op::multiply, 0.01f },
        { &PP::fmModDepth, &EP::fmModDepth, Op::multiply, 0.01f },
    });

    using FP = FmOperatorParameterPointers;
    using FO = FmOperatorSettings;
    // Levels and sustain turn from percent into fractions, and the times from milliseconds into
    // seconds: an attack of 250 is stored as 0.25. The ratio is kept as it is.
    for (std::size_t i = 0; i < 4; ++i)
        apply<FP, FO> (pp.fmOperators[i], p.fmOperators[i], {
            { &FP::ratio, &FO::ratio },
            { &FP::level, &FO::level, Op::multiply, 0.01f },
            { &FP::attack, &FO::attackSeconds, Op::multiply, 0.001f },
            { &FP::decay, &FO::decaySeconds, Op::multiply, 0.001f },
            { &FP::sustain, &FO::sustain, Op::multiply, 0.01f },
            { &FP::release, &FO::releaseSeconds, Op::multiply, 0.001f },
        });
}

// Oscillator positions, tuning and levels, then the unison settings they share. Warp and filter
// routing of the same oscillators are written by fillFilterModelsAndWarp and fillFilterLayout,
// through the same member table.
void fillOscillators (EP& p, const PP& pp) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& o = pp.oscillators[i];
        const auto& f = oscillatorFields[i];
        p.*f.position = std::clamp (plain (o.wavetablePosition) / 100.0f, 0.0f, 1.0f);
        // Degrees become a fraction of a cycle, 90 giving 0.25. There is no clamp or wrap here,
        // unlike for position and pan.
        p.*f.phase = plain (o.phaseDegrees) / 360.0f;
        p.*f.pan = std::clamp (plain (o.pan) / 100.0f, -1.0f, 1.0f);
        p.*f.coarse = truncated (o.coarseSemitones);
        p.*f.fine = plain (o.fineCents);
        // The parameter is in decibels and the record holds a linear factor, so 0 dB is stored as
        // 1 and -6 dB as about 0.5.
        p.*f.gain = decibelsToGain (plain (o.gain));
    }

    // Entries with two numbers after the scale are also limited to that range; the detune in cents
    // has neither scale nor limits and is copied through.
    apply<PP, EP> (pp, p, {
        { &PP::randomPhase, &EP::randomPhase, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::unisonPhaseSpread, &EP::unisonPhaseSpread, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::detuneCents, &EP::unisonDetuneCents },
        { &PP::stereoSpread, &EP::stereoSpread, Op::divide, 100.0f, 0.0f, 1.0f },
    });
    // The lower limit comes from the descriptor and is not a literal 0 as for the choice lists,
    // because this value is a count of voices.
    p.unisonVoices = truncated (pp.unisonVoices, lowestOf ("unisonVoices"), highestOf ("unisonVoices"));
}

void fillSubNoiseAndFilters (EP& p, const PP& pp) noexcept
{
    p.subWaveform = truncated (pp.subWaveform, 0, highestOf ("subWaveform"));
    // The two-way choice becomes an octave offset: 0 gives -1, and any other value gives -2.
    p.subOctave = truncated (pp.subOctave) == 0 ? -1 : -2;
    p.subGain = decibelsToGain (plain (pp.subGain));
    p.noiseGain = decibelsToGain (plain (pp.noiseGain));
    const int extension = truncated (pp.noiseExtension);
    // An extension of 1 or more takes precedence over the basic noise type and continues the
    // numbering from 3: extension 1 gives type 3, 12 gives 14, and anything higher stays at 14.
    // Extension 0 leaves the basic choice in force.
    p.noiseType = extension >= 1 ? std::min (2 + extension, 14) : truncated (pp.noiseType, 0, highestOf ("noiseType"));

    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& f = pp.filters[i];
        const auto& to = filterFields[i];
        p.*to.cutoffHz = plain (f.cutoffHz);
        p.*to.resonance = std::clamp (plain (f.resonance) / 100.0f, 0.0f, 1.0f);
        p.*to.drive = decibelsToGain (plain (f.driveDb));
        // Key tracking may go beyond full tracking: 150 percent is stored as 1.5, and the limit is
        // 2, where resonance and mix stop at 1.
        p.*to.keyTracking = std::clamp (plain (f.keyTracking) / 100.0f, 0.0f, 2.0f);
        p.*to.mix = std::clamp (plain (f.mix) / 100.0f, 0.0f, 1.0f);
    }
}

// Settings that place the filters in the signal path, with the oscillators' routes into them and
// the sync, FM and ring amounts. The filters' models and responses are settled separately in
// fillFilterModelsAndWarp.
void fillFilterLayout (EP& p, const PP& pp) noexcept
{
    p.filterStereoSpread = plain (pp.filterStereoSpread) * 0.01f;
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& f = pp.filters[i];
        const auto& to = filterFields[i];
        p.*to.cutoffSpread = plain (f.cutoffSpread);
        p.*to.stereoEnabled = isOn (f.stereoEnabled);
        p.*to.sceneCutoffEnabled = isOn (f.sceneCutoffEnabled);
    }
    p.filterBalance = std::clamp (plain (pp.filterBalance) / 100.0f, 0.0f, 1.0f);
    p.filterStrictSerial = isOn (pp.filterStrictSerial);
    // Split mode wins over the routing choice: while it is on the record holds 3, whatever the
    // routing parameter says, and turning it off brings that parameter's value back at the next
    // fill.
    p.filterRouting = isOn (pp.filterSplitMode) ? 3 : truncated (pp.filterRouting, 0, highestOf ("filterRouting"));

    for (std::size_t i = 0; i < 4; ++i)
        p.*oscillatorFields[i].filterRoute = truncated (pp.oscillators[i].filterRoute, 0, highestOf ("osc<N>FilterRoute"));
    p.syncMode = truncated (pp.syncMode, 0, highestOf ("syncMode"));
    p.fmAmount = std::clamp (plain (pp.fmAmount) / 100.0f, 0.0f, 1.0f);
    p.ringAmount = std::clamp (plain (pp.ringAmount) / 100.0f, 0.0f, 1.0f);
}

// Resolves each filter's model and response, then fills the vowel settings, the oscillator warps
// and the rest of the unison settings.
void fillFilterModelsAndWarp (EP& p, const PP& pp) noexcept
{
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& f = pp.filters[i];
        const auto& to = filterFields[i];
        // The four choices are passed without limits because resolveFilterModel clamps them
        // itself. Its four results belong together and are stored together: the response is only
        // meaningful for the model it was checked against, and usesModelV2 tells whether the pair
        // came from the V2 choices or the legacy ones.
        const auto r = resolveFilterModel (truncated (f.modelV2), truncated (f.model), truncated (f.mode),
                                           truncated (f.responseV2), isOn (f.slopeV2));
        p.*to.model = r.model;
        p.*to.response = r.response;
        p.*to.slope24 = r.slope24;
        p.*to.usesModelV2 = r.usesModelV2;
        p.*to.vowelA = truncated (f.vowelA, 0, highestOf ("filter<N>VowelA"));
        p.*to.vowelB = truncated (f.vowelB, 0, highestOf ("filter<N>VowelB"));
        p.*to.vowelMorph = std::clamp (plain (f.vowelMorph) / 100.0f, 0.0f, 1.0f);
        p.*to.formantShift = std::clamp (plain (f.formantShift), minimumOf ("filter<N>FormantShift"), maximumOf ("filter<N>FormantShift"));
        p.*to.driveStyle = truncated (f.driveStyle, 0, highestOf ("filter1DriveStyle"));
    }

    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& to = oscillatorFields[i];
        p.*to.warpMode = truncated (pp.oscillators[i].warpMode, 0, highestOf ("osc<N>WarpMode"));
        p.*to.warpAmount = std::clamp (plain (pp.oscillators[i].warpAmount) / 100.0f, 0.0f, 1.0f);
    }

    // Op::stored with a factor of 1 leaves the random detune in its own unit and still applies the
    // descriptor's limits.
    apply<PP, EP> (pp, p, {
        { &PP::unisonCurve, &EP::unisonCurve, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::unisonRandomDetune, &EP::unisonRandomDetune, Op::stored, 1.0f, minimumOf ("unisonRandomDetune"),
          maximumOf ("unisonRandomDetune") },
        { &PP::unisonRandomPan, &EP::unisonRandomPan, Op::divide, 100.0f, 0.0f, 1.0f },
    });
}

// The order of steps matters here. Values from hardware that are still pending replace the
// parameters, the active bank must be known before its depth can be looked up, and the layers then
// read the finished vector position and amount.
void fillSceneBlock (EP& p, const PP& pp, const EngineParametersSources& s) noexcept
{
    const auto& hw = s.hardwareXy;
    const auto unit = [] (const ParameterValue& v) { return std::clamp (plain (v) / 100.0f, 0.0f, 1.0f); };
    constexpr int plainVector = PendingHardwareXyValues::plainVectorGroup;

    p.vectorX = unit (pp.vectorX);
    p.vectorY = unit (pp.vectorY);
    // The parameter value is written first and hw.get replaces it only where a value is pending,
    // so its result can be ignored. Index 0 is X, 1 is Y and 2 the amount or depth.
    hw.get (plainVector, 0, p.vectorX);
    hw.get (plainVector, 1, p.vectorY);
    p.vectorAmount = unit (pp.vectorAmount);
    p.vectorSculptMode = truncated (pp.vectorSculptMode, 0, highestOf ("vectorSculptMode"));
    p.vectorSculptAmount = unit (pp.vectorSculptAmount);
    p.soundDnaMass = unit (pp.soundDnaMass);
    p.soundDnaGrain = unit (pp.soundDnaGrain);
    p.soundDnaMotion = unit (pp.soundDnaMotion);

    apply<PP, EP> (pp, p, {
        { &PP::nebulaAmount, &EP::nebulaAmount, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::nebulaSize, &EP::nebulaSizeMs, Op::stored, 1.0f, minimumOf ("nebulaSize"), maximumOf ("nebulaSize") },
        { &PP::nebulaSpread, &EP::nebulaSpread, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::nebulaTravel, &EP::nebulaTravel, Op::divide, 100.0f, 0.0f, 1.0f },
    });

    // The custom scene takes bank 3 regardless of the bank selected on the page. The number serves
    // below as a hardware group and as an array index, so it has to stay within 0-3.
    p.sceneBank = isOn (pp.sceneCustomEnabled) ? 3 : truncated (pp.homeSceneBank, 0, highestOf ("homeSceneBank"));
    apply<PP, EP> (pp, p, {
        { &PP::sceneCustomRelativeControls, &EP::sceneCustomRelativeControls },
        { &PP::sceneGlobalSculpt, &EP::sceneGlobalSculpt },
        { &PP::sceneLayered, &EP::sceneLayered },
        { &PP::sceneRelativeTone, &EP::sceneRelativeTone },
        { &PP::sceneRelativeFx, &EP::sceneRelativeFx },
    });

    // A pending depth for the active bank replaces the general amount. This must come before
    // sceneDepth and the layer loop, which both copy vectorAmount; done later, they would keep the
    // parameter's older value.
    hw.get (p.sceneBank, 2, p.vectorAmount);
    p.sceneDepth = p.vectorAmount;

    const bool ownXY = isOn (pp.sceneOwnXY);
    for (int b = 0; b < 4; ++b)
    {
        const auto& bank = pp.sceneBanks[(std::size_t) b];
        auto& depth = p.sceneLayerDepths[(std::size_t) b];
        // The active bank's layer follows vectorAmount and not its own depth parameter. With bank
        // 1 active, an amount of 0.8, nothing pending and layer depths of 20, 50, 40 and 60
        // percent, the result is 0.2, 0.8, 0.4 and 0.6.
        if (b == p.sceneBank)
            depth = p.vectorAmount;
        else if (! hw.get (b, 2, depth))
            depth = plain (bank.layerDepth) / 100.0f;

        auto& position = p.scenePositions[(std::size_t) b];
        // With own positions, each axis falls back to its parameter separately, so a pending X can
        // be paired with a stored Y. Otherwise the four banks share the vector position, which
        // already includes pending plain vector values.
        if (ownXY)
        {
            if (! hw.get (b, 0, position.x))
                position.x = plain (bank.positionX) / 100.0f;
            if (! hw.get (b, 1, position.y))
                position.y = plain (bank.positionY) / 100.0f;
        }
        else
        {
            position = { p.vectorX, p.vectorY };
        }

        for (std::size_t a = 0; a < 4; ++a)
            p.sceneAnchors[(std::size_t) b][a] = { plain (bank.anchorX[a]) / 100.0f, plain (bank.anchorY[a]) / 100.0f };
    }
    // Copied after the loop, once the active bank's four corner anchors have been refreshed;
    // earlier it would pick up the previous fill's anchors.
    p.activeSceneAnchors = p.sceneAnchors[(std::size_t) p.sceneBank];

    for (std::size_t k = 0; k < 8; ++k)
    {
        const auto& lane = pp.sceneCustom[k];
        auto& target = p.sceneCustomTargets[k];
        // Target and curve are stored without limits here, in contrast to the choice lists above.
        // The four point values turn from percent into fractions, also unclamped.
        target.target = truncated (lane.target);
        for (std::size_t c = 0; c < 4; ++c)
            target.pointValues[c] = plain (lane.points[c]) / 100.0f;
        target.curve = truncated (lane.curve);
    }

    for (std::size_t c = 0; c < 4; ++c)
    {
        const auto& point = pp.scenePoints[c];
        // The entries of a point have mixed units, so scaling goes by position: tone entries 0 and
        // 2 and effect entries 1 to 3 are percentages, while the others are copied unscaled.
        // Reordering the parameter pointers would need the same change here.
        p.sceneTonePoints[c] = { plain (point.tone[0]) / 100.0f, plain (point.tone[1]), plain (point.tone[2]) / 100.0f,
                                 plain (point.tone[3]) };
        p.sceneFxPoints[c] = { plain (point.fx[0]), plain (point.fx[1]) / 100.0f, plain (point.fx[2]) / 100.0f,
                               plain (point.fx[3]) / 100.0f };
    }
}

// The motion's settings are filled whether or not it is enabled, so the record is current when the
// switch goes on. A phase of 90 degrees is stored as 0.25.
void fillVectorMotion (EP& p, const PP& pp) noexcept
{
    p.vectorMotionEnabled = isOn (pp.vectorMotionEnabled);
    apply<PP, EP> (pp, p, {
        { &PP::vectorMotionShape, &EP::vectorMotionShape, 0, highestOf ("vectorMotionShape") },
        { &PP::vectorMotionRateMode, &EP::vectorMotionRateMode, 0, highestOf ("vectorMotionRateMode") },
        { &PP::vectorMotionSyncRate, &EP::vectorMotionSyncRate, 0, highestOf ("vectorMotionSyncRate") },
        { &PP::vectorMotionRetrigger, &EP::vectorMotionRetrigger, 0, highestOf ("vectorMotionRetrigger") },
        { &PP::vectorMotionDirection, &EP::vectorMotionDirection, 0, highestOf ("vectorMotionDirection") },
    });
    apply<PP, EP> (pp, p, {
        { &PP::vectorMotionRateHz, &EP::vectorMotionRateHz },
        { &PP::vectorMotionDepthX, &EP::vectorMotionDepthX, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::vectorMotionDepthY, &EP::vectorMotionDepthY, Op::divide, 100.0f, 0.0f, 1.0f },
        { &PP::vectorMotionPhaseDegrees, &EP::vectorMotionPhase, Op::divide, 360.0f, 0.0f, 1.0f },
    });
}

// The amplitude envelope, how voices are played, MIDI input and the macros. It runs after the
// scene part has been stored or restored, so its fields take the current parameters either way.
void fillAmpVoiceAndMidi (EP& p, const PP& pp, const EngineParametersSources& s) noexcept
{
    using EN = EnvelopeParameterPointers;
    // Envelope 0 is the amplitude envelope. Its times are stored in seconds and its curves keep
    // their sign, so -40 becomes -0.4.
    const auto& amp = pp.envelopes[0];
    apply<EN, EP> (amp, p, {
        { &EN::attackMs, &EP::ampAttackSeconds, Op::divide, 1000.0f },
        { &EN::decayMs, &EP::ampDecaySeconds, Op::divide, 1000.0f },
        { &EN::sustain, &EP::ampSustain, Op::divide, 100.0f, 0.0f, 1.0f },
        { &EN::releaseMs, &EP::ampReleaseSeconds, Op::divide, 1000.0f },
        { &EN::velocity, &EP::velocityAmount, Op::divide, 100.0f, 0.0f, 1.0f },
        { &EN::holdMs, &EP::ampHoldSeconds, Op::divide, 1000.0f },
        { &EN::attackCurve, &EP::ampAttackCurve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &EN::decayCurve, &EP::ampDecayCurve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &EN::releaseCurve, &EP::ampReleaseCurve, Op::divide, 100.0f, -1.0f, 1.0f },
    });
    // The record holds the opposite of the parameter: retrigger on means ampNoRetrigger false.
    p.ampNoRetrigger = ! isOn (amp.retrigger);
    p.ampLoop = isOn (amp.loop);

    p.fixedVelocityEnabled = isOn (pp.fixedVelocityEnabled);
    p.fixedVelocityLevel = std::clamp (nearest (plain (pp.fixedVelocityLevel)), lowestOf ("fixedVelocityLevel"),
                                       highestOf ("fixedVelocityLevel"));

    p.voiceMode = truncated (pp.voiceMode, 0, highestOf ("voiceMode"));
    p.glideSeconds = plain (pp.glideMs) / 1000.0f;
    p.retriggerMode = truncated (pp.retriggerMode, 0, highestOf ("retriggerMode"));
    p.pitchBendRange = plain (pp.pitchBendRange);
    p.midiInputMode = truncated (pp.midiInputMode, 0, highestOf ("midiInputMode"));
    // Derived from the limited mode just stored, so it has to follow that line. Modes 2 and 3
    // switch MPE on.
    p.mpeEnabled = p.midiInputMode == 2 || p.midiInputMode == 3;
    // The choice counts from 0 and MIDI channels from 1, so choice 0 becomes channel 1. The member
    // channel count below is shifted in the same way.
    p.midiInputChannel = std::clamp (truncated (pp.midiInputChannel) + 1, params::midiChannelNumbers.first,
                                     params::midiChannelNumbers.last);
    p.mpeMemberChannels = std::clamp (truncated (pp.mpeMemberChannels) + 1, params::mpeMemberChannelNumbers.first,
                                      params::mpeMemberChannelNumbers.last);
    p.mpeMemberBendRange = std::clamp (plain (pp.mpeMemberBendRange), minimumOf ("mpeMemberBendRange"), maximumOf ("mpeMemberBendRange"));
    p.mpeMasterBendRange = std::clamp (plain (pp.mpeMasterBendRange), minimumOf ("mpeMasterBendRange"), maximumOf ("mpeMasterBendRange"));

    for (std::size_t k = 0; k < 8; ++k)
    {
        const float v = s.macroValues[k].load (std::memory_order_relaxed);
        // The mailboxes already hold fractions, so nothing is divided by 100. The finite test
        // comes first because std::clamp does not turn a NaN into one of its bounds; such a value
        // is stored as 0.
        p.macroValues[k] = std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
    }
}
} // namespace

//==============================================================================
EngineParametersInputKey makeInputKey (const EngineParametersSources& s) noexcept
{
    // Collects what the fill depends on besides the parameters, whose moves are reported by the
    // change tracker. The key is taken before the fill, so an input that moves while the fill runs
    // differs from the saved key at the next block and causes another fill. A new input of the
    // fill needs an entry here and in partsDiffering, or its changes would go unnoticed.
    EngineParametersInputKey key;
    key.hardwareXy = s.hardwareXy;
    key.slotOrder = s.slotOrder;
    key.slotBranches = s.slotBranches;
    // Without toggles the key keeps its default entries, so two such keys still compare equal.
    if (s.holdToggles != nullptr)
        for (std::size_t i = 0; i < key.holdToggles.size(); ++i)
            key.holdToggles[i] = (*s.holdToggles)[i].load (std::memory_order_relaxed);
    for (std::size_t k = 0; k < key.macroValues.size(); ++k)
        key.macroValues[k] = s.macroValues[k].load (std::memory_order_relaxed);
    // A change count stands in for the ranges themselves, which keeps the comparison to a single
    // number.
    if (s.macroRanges != nullptr)
        key.macroRangeChanges = s.macroRanges->getChangeCount();
    // Having the counter in the key brings the sound fill back after a scene edit. If the fill ran
    // at counter 5 and used the cached scene, the edit's end moves the counter to 6, the keys
    // differ and the new scene is read.
    key.sceneChangeCounter = s.sceneCache.changeCounter.load (std::memory_order_acquire);
    key.tempoBpm = s.tempoBpm;
    key.routingTopology = s.routingTopology;
    key.engineQualityOverride = s.engineQualityOverride;
    key.renderQualityOverride = s.renderQualityOverride;
    key.polyphonyOverride = s.polyphonyOverride;
    key.renderingOffline = s.renderingOffline;
    key.valid = true;
    return key;
}

// Sorts the changed inputs by the part that reads them. If either key has not been filled in yet,
// as before the first fill, everything is due. A NaN tempo compares unequal to itself, so it leads
// to a new effects fill each time and not to a stale record.
std::uint32_t partsDiffering (const EngineParametersInputKey& a, const EngineParametersInputKey& b) noexcept
{
    if (! a.valid || ! b.valid)
        return FillParts::all;

    const bool effects = ! (a.slotOrder == b.slotOrder && a.slotBranches == b.slotBranches && a.holdToggles == b.holdToggles
                            && a.tempoBpm == b.tempoBpm && a.routingTopology == b.routingTopology);
    const bool sound = ! (a.hardwareXy == b.hardwareXy && a.macroValues == b.macroValues
                          && a.macroRangeChanges == b.macroRangeChanges && a.sceneChangeCounter == b.sceneChangeCounter
                          && a.engineQualityOverride == b.engineQualityOverride
                          && a.renderQualityOverride == b.renderQualityOverride
                          && a.polyphonyOverride == b.polyphonyOverride && a.renderingOffline == b.renderingOffline);
    return (effects ? FillParts::effects : 0u) | (sound ? FillParts::wholeSound : 0u);
}

// Runs the fills the bits ask for. One bit of wholeSound is enough to run the entire sound part,
// including modulation and arpeggiator. The finish fields are not written here; processHostBlock
// adds them afterwards when the sound bit is set.
void fillEngineParameterParts (EP& p, EngineParametersSources& s, std::uint32_t parts) noexcept
{
    if ((parts & FillParts::wholeSound) != 0)
        fillSoundPart (p, s);
    if ((parts & FillParts::effects) != 0)
    {
        // The full effects fill makes separate slot fills unnecessary, hence the early return.
        fillEffects (p, s);
        return;
    }
    // Visits the set slot bits from the lowest up, as slots & (slots - 1) removes the lowest one.
    // Subtracting slot 0's bit position gives the slot index: if slot 0 were bit 4, bits 4 and 6
    // would fill slots 0 and 2. This relies on the slot bits being adjacent and in order.
    for (auto slots = parts & FillParts::allSlots; slots != 0; slots &= slots - 1)
        fillEffectsSlot (p, s, std::countr_zero (slots) - std::countr_zero (FillParts::slot (0)));
}

// Tells the engine which pieces of the record to compare after a partial fill. It has to stay in
// step with fillEngineParameterParts: a written piece missing from this mask is not compared, so a
// change in it would not be noticed.
std::uint64_t piecesFilledBy (const EngineParameterSections& sections, std::uint32_t parts) noexcept
{
    // The modulation parameters reach the modulators and routes (and, for
    // the amplitude envelope's own, the amplitude section).
    constexpr auto modulation = recordsection::modulators | recordsection::modRoutes;
    std::uint64_t pieces = 0;
    // Effects and modulation are taken out because they have bits of their own; a change to
    // several parts gets the union of their pieces.
    if ((parts & FillParts::sound) != 0)
        pieces |= sections.piecesOf (recordsection::all & ~recordsection::effects & ~modulation);
    if ((parts & FillParts::modulation) != 0)
        pieces |= sections.piecesOf (modulation | recordsection::ampVoiceMidi);
    // Mirrors the early return in the fill: the effects section already covers the single slots.
    if ((parts & FillParts::effects) != 0)
        return pieces | sections.piecesOf (recordsection::effects);
    for (auto slots = parts & FillParts::allSlots; slots != 0; slots &= slots - 1)
        pieces |= sections.piecesOfSlot (std::countr_zero (slots) - std::countr_zero (FillParts::slot (0)));
    return pieces;
}

// The complete fill without regard to change bits. It leaves the finish fields alone, so a caller
// that needs them must call fillFinishSettings as well.
void fillEngineParameters (EP& p, EngineParametersSources& s) noexcept
{
    fillSoundPart (p, s);
    fillEffects (p, s);
}

// Writes the sound side of the record. The steps up to fillSceneBlock lie between two reads of the
// scene counter, and the result is either kept as the new cached scene or replaced by the cached
// one.
void fillSoundPart (EP& p, EngineParametersSources& s) noexcept
{
    const auto& pp = s.pointers;
    // Must be read before the first parameter. Read later, it could miss an edit that had already
    // changed some of the values used.
    const auto counterAtStart = s.sceneCache.changeCounter.load (std::memory_order_acquire);

    fillVoicesAndFm (p, pp, s);
    fillOscillators (p, pp);
    fillSubNoiseAndFilters (p, pp);
    fillFilterLayout (p, pp);
    p.qualityMode = performance::effectiveQualityMode (s.renderingOffline, s.renderQualityOverride, s.engineQualityOverride,
                                          plain (pp.qualityMode));
    fillFilterModelsAndWarp (p, pp);
    fillSceneBlock (p, pp, s);

    // A scene edit in progress (odd counter) or one that ran during the fill
    // (moved counter) never reaches the engine half-done.
    const bool consistent = (counterAtStart & 1u) == 0
                            && s.sceneCache.changeCounter.load (std::memory_order_acquire) == counterAtStart;
    // With the counter at 6 before and after, the scene is stored. With 7 at the start, or 6 at
    // the start and 8 at the end, the cached one is put back. The decision precedes the remaining
    // fills, so what they write is not undone by restoreInto.
    if (consistent)
        s.sceneCache.store (p);
    else
        s.sceneCache.restoreInto (p);

    fillVectorMotion (p, pp);
    fillAmpVoiceAndMidi (p, pp, s);
    fillModulation (p, s);
    fillArpeggiator (p, pp);
}

// Kept apart from the sound part and called after it, before the record goes to the engine.
// Density, width and mix turn from percent into fractions (80 becomes 0.8); body, air, mono bass
// and trim keep their own units, and no limits are applied here.
void fillFinishSettings (EP& p, const PP& pp) noexcept
{
    apply<PP, EP> (pp, p, { { &PP::finishEnabled, &EP::finishEnabled }, { &PP::finishGainMatch, &EP::finishGainMatch } });
    apply<PP, EP> (pp, p, {
        { &PP::finishBody, &EP::finishBody },
        { &PP::finishAir, &EP::finishAir },
        { &PP::finishDensity, &EP::finishDensity, Op::multiply, 0.01f },
        { &PP::finishWidth, &EP::finishWidth, Op::multiply, 0.01f },
        { &PP::finishMonoBass, &EP::finishMonoBass },
        { &PP::finishMix, &EP::finishMix, Op::multiply, 0.01f },
        { &PP::finishTrim, &EP::finishTrim },
    });
}
} // namespace kvane
