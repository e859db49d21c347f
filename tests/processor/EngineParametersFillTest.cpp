// The block snapshot as the processor fills it from the parameter values.
// Values are written straight into the parameter tree's raw values, as a
// host's automation lands there, so out-of-range and non-finite values can be
// tried too.

#include "processor/KorvaneAudioProcessor.h"

#include "effects/FxKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
using kvane::EngineParameters;

// Stores one value under its parameter id and flags the change so that the next block refills its
// record. An unknown id fails the test and returns from this helper before the store, but the
// calling test carries on, because ASSERT only leaves the function it stands in.
void setRaw (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* value = p.getParameterTree().getRawParameterValue (id);
    ASSERT_NE (value, nullptr) << id;
    value->store (plain);
    p.markParametersChanged(); // no listener hears a store into the plain value
}

// Runs one silent-MIDI block so that the processor fills its record, then hands out that record by
// reference. The reference lives as long as the processor, and a later block on the same processor
// rewrites what it shows.
const EngineParameters& runBlock (KorvaneAudioProcessor& p, int numSamples = 32)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return p.getBlockParameters();
}

// One row of the conversion table: the raw value to store, where to read the result, and the
// result wanted. The reader returns float for integer fields too, so one table and one tolerance
// serve both.
struct ConversionCase
{
    const char* id;
    float plain;
    std::function<float (const EngineParameters&)> field;
    float expected;
};

// Checks the unit conversion together with the limit applied after it. For example, a smoothing of
// 500 ms becomes 0.5 s and is then held at 0.2 s, a gate of 1 percent becomes 0.01 and is raised
// to 0.05, and -6 dB becomes 10^(-6/20) = 0.501187. Some integers are shifted or looked up as
// well: MIDI channel value 3 gives 4, and a voice limit choice of 7 ends at 64 voices.
TEST (EngineParametersFill, ConvertsUnitsAndClampsEveryKindOfValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ConversionCase cases[] {
        // Decibels: -100 and below are silence.
        { "oscillatorGain", -100.0f, [] (auto& p) { return p.osc1Gain; }, 0.0f },
        { "oscillatorGain", 0.0f, [] (auto& p) { return p.osc1Gain; }, 1.0f },
        { "osc3Gain", -6.0f, [] (auto& p) { return p.osc3Gain; }, 0.501187f },
        { "filterDriveDb", 0.0f, [] (auto& p) { return p.filter1Drive; }, 1.0f },
        // Percent, degrees and milliseconds.
        { "wavetablePosition", 50.0f, [] (auto& p) { return p.osc1WavetablePosition; }, 0.5f },
        { "wavetablePosition", 150.0f, [] (auto& p) { return p.osc1WavetablePosition; }, 1.0f },
        { "osc2Pan", -150.0f, [] (auto& p) { return p.osc2Pan; }, -1.0f },
        { "phaseDegrees", 90.0f, [] (auto& p) { return p.osc1Phase; }, 0.25f },
        { "filterKeyTracking", 250.0f, [] (auto& p) { return p.filter1KeyTracking; }, 2.0f },
        { "sustainPercent", 40.0f, [] (auto& p) { return p.ampSustain; }, 0.4f },
        { "attackMs", 250.0f, [] (auto& p) { return p.ampAttackSeconds; }, 0.25f },
        { "glideMs", 1500.0f, [] (auto& p) { return p.glideSeconds; }, 1.5f },
        { "vectorMotionPhaseDegrees", 180.0f, [] (auto& p) { return p.vectorMotionPhase; }, 0.5f },
        { "mod3Amount", 50.0f, [] (auto& p) { return p.modRoutes[2].amount; }, 0.5f },
        { "mod3SmoothingMs", 500.0f, [] (auto& p) { return p.modRoutes[2].smoothingSeconds; }, 0.2f },
        { "mseg1DurationMs", 100000.0f, [] (auto& p) { return p.msegs[0].durationSeconds; }, 60.0f },
        { "arpGate", 1.0f, [] (auto& p) { return p.arpGate; }, 0.05f },
        { "nebulaSize", 5.0f, [] (auto& p) { return p.nebulaSizeMs; }, 15.0f },
        { "fm4Op2Attack", 20.0f, [] (auto& p) { return p.fmOperators[1].attackSeconds; }, 0.02f },
        // Choices and integers: truncated, then clamped.
        { "unisonVoices", 12.0f, [] (auto& p) { return (float) p.unisonVoices; }, 8.0f },
        { "unisonVoices", 0.0f, [] (auto& p) { return (float) p.unisonVoices; }, 1.0f },
        { "voiceMode", 7.0f, [] (auto& p) { return (float) p.voiceMode; }, 2.0f },
        { "osc4WarpMode", 3.9f, [] (auto& p) { return (float) p.osc4WarpMode; }, 3.0f },
        { "midiInputChannel", 3.0f, [] (auto& p) { return (float) p.midiInputChannel; }, 4.0f },
        { "midiInputChannel", 20.0f, [] (auto& p) { return (float) p.midiInputChannel; }, 16.0f },
        { "subOctave", 1.0f, [] (auto& p) { return (float) p.subOctave; }, -2.0f },
        { "fixedVelocityLevel", 99.6f, [] (auto& p) { return (float) p.fixedVelocityLevel; }, 100.0f },
        { "voiceLimit", 7.0f, [] (auto& p) { return (float) p.voiceCount; }, 64.0f },
        // Tempo divisions: straight, dotted, triplet.
        { "lfo1SyncDivision", 12.0f, [] (auto& p) { return p.lfos[0].syncBeats; }, 1.0f },
        { "lfo2SyncDivision", 10.0f, [] (auto& p) { return p.lfos[1].syncBeats; }, 0.75f },
        { "fxSlot2DelaySyncLeftDivision", 10.0f, [] (auto& p) { return p.fxSlots[1].delay.syncLeftBeats; }, 0.75f },
        { "fxSlot2ReverbPreDelayDivision", 9.0f, [] (auto& p) { return p.fxSlots[1].reverb.preDelayBeats; }, 0.25f },
        // Slot levels.
        { "fxSlot3Mix", 150.0f, [] (auto& p) { return p.fxSlots[2].mix; }, 1.0f },
        { "fxSlot3OutputDb", 20.0f, [] (auto& p) { return p.fxSlots[2].outputDb; }, 12.0f },
        { "fxSlot3InputDb", -40.0f, [] (auto& p) { return p.fxSlots[2].inputDb; }, -24.0f },
        { "fxSlot16LimitV2P3", 300.0f, [] (auto& p) { return p.fxSlots[15].extendedFor (29).params[2]; }, 300.0f },
        // A value that is not finite reads as the parameter's default (-6 dB).
        { "oscillatorGain", nan, [] (auto& p) { return p.osc1Gain; }, 0.501187f },
        { "filterCutoffHz", nan, [] (auto& p) { return p.filter1CutoffHz; }, 18000.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each row keeps the value of one row from reaching the next, which
        // matters where several rows set the same id.
        KorvaneAudioProcessor p;
        setRaw (p, c.id, c.plain);
        // The field is read inside this statement, while the processor that owns the record still
        // exists. The tolerance covers the decibel rows, whose expected gains are written to six
        // decimals.
        EXPECT_NEAR (c.field (runBlock (p)), c.expected, 1.0e-5f) << c.id << " = " << c.plain;
    }
}

// Compares with the record of an untouched processor instead of with literals, so a changed
// default needs no edit here. Equality is exact, since a replaced value should take the same path
// as the default itself.
TEST (EngineParametersFill, ANonFiniteValueReadsAsTheParametersDefault)
{
    // Every kind of row, each with a default that 0 would not give: percent,
    // a choice, a switch, a route setting, a slot level and an extended
    // effect setting.
    const struct
    {
        const char* id;
        std::function<float (const EngineParameters&)> field;
    } cases[] {
        { "sustainPercent", [] (const EngineParameters& p) { return p.ampSustain; } },
        { "stereoSpread", [] (const EngineParameters& p) { return p.stereoSpread; } },
        { "voiceLimit", [] (const EngineParameters& p) { return (float) p.voiceCount; } },
        { "finishGainMatch", [] (const EngineParameters& p) { return (float) p.finishGainMatch; } },
        { "mod3Enabled", [] (const EngineParameters& p) { return (float) p.modRoutes[2].enabled; } },
        { "fxSlot3Mix", [] (const EngineParameters& p) { return p.fxSlots[2].mix; } },
        { "fxSlot16LimitV2P3", [] (const EngineParameters& p) { return p.fxSlots[15].extendedFor (29).params[2]; } },
    };

    // Has to outlive the loop below, because defaults refers to the record inside it.
    KorvaneAudioProcessor fresh;
    const auto& defaults = runBlock (fresh);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        // All rows get the bad value before the single block runs, so the fill meets them
        // together. Each kind of bad value starts from a new processor.
        KorvaneAudioProcessor p;
        for (const auto& c : cases)
            setRaw (p, c.id, bad);
        const auto& filled = runBlock (p);
        for (const auto& c : cases)
            EXPECT_EQ (c.field (filled), c.field (defaults)) << c.id << " = " << bad;
    }
}

// A non-zero extension is limited to 12 and moved up by 2, past the plain types 0 to 2: 5 gives 7,
// while 12 and 13 both give 14. An extension of 0 leaves the choice to the noise type, which is
// limited to 2, so 9 reads as 2.
TEST (EngineParametersFill, NoiseExtensionOverridesTheNoiseType)
{
    const struct
    {
        float extension, type;
        int expected;
    } cases[] { { 5, 1, 7 }, { 0, 2, 2 }, { 0, 9, 2 }, { 12, 0, 14 }, { 13, 0, 14 } };

    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        setRaw (p, "noiseExtension", c.extension);
        setRaw (p, "noiseType", c.type);
        EXPECT_EQ (runBlock (p).noiseType, c.expected) << c.extension << "/" << c.type;
    }
}

// The stored point count is 2 below the real one, so 0 means two points and 6 means eight. A loop
// needs its end at least one point after its start, and both must be existing points.
TEST (EngineParametersFill, MsegLoopAndSustainPointsStayInsideThePoints)
{
    KorvaneAudioProcessor p;
    setRaw (p, "mseg1PointCount", 0.0f);
    setRaw (p, "mseg1LoopStart", 5.0f);
    setRaw (p, "mseg1LoopEnd", 9.0f);
    setRaw (p, "mseg1SustainPoint", 4.0f);
    setRaw (p, "mseg2PointCount", 6.0f); // 8 points
    setRaw (p, "mseg2LoopStart", 5.0f);
    setRaw (p, "mseg2LoopEnd", 3.0f);

    // With two points the only possible loop runs from 0 to 1, so start 5 and end 9 are pulled
    // down to those, and sustain point 4 to 0. With eight points start 5 is kept, and end 3 is
    // raised to 5 + 1 = 6.
    const auto& s = runBlock (p);
    EXPECT_EQ (s.msegs[0].pointCount, 2);
    EXPECT_EQ (s.msegs[0].loopStart, 0);
    EXPECT_EQ (s.msegs[0].loopEnd, 1);
    EXPECT_EQ (s.msegs[0].sustainPoint, 0);
    EXPECT_EQ (s.msegs[1].pointCount, 8);
    EXPECT_EQ (s.msegs[1].loopStart, 5);
    EXPECT_EQ (s.msegs[1].loopEnd, 6); // below loopStart + 1
}

// An FX target or a synth target code takes precedence over the plain destination. For the first
// route, the wide value 10 gives target 9 and the destination 3 is dropped to 0; for the second,
// code 2 replaces destination 3 with 46.
TEST (EngineParametersFill, RouteTargetsAndMacroRanges)
{
    KorvaneAudioProcessor p;
    setRaw (p, "mod1Destination", 3.0f);
    setRaw (p, "mod1FxTargetWide", 10.0f); // FX target 9 wins
    setRaw (p, "mod2Destination", 3.0f);
    setRaw (p, "mod2SynthTargetCode", 2.0f);
    // The macro sources are 8 (Macro 1) to 15 (Macro 8); a range set on a
    // route of any other source stays off, the sources either side included.
    const struct
    {
        int source;
        bool macro;
    } sources[] { { 1, false }, { 7, false }, { 8, true }, { 10, true }, { 15, true }, { 16, false } };
    for (size_t i = 0; i < std::size (sources); ++i)
    {
        // Parameter names count routes from 1 while setMacroRouteRange and modRoutes count from 0,
        // hence i + 3 here and i + 2 below. The first two routes are taken by the target checks.
        const auto route = "mod" + juce::String ((int) i + 3);
        setRaw (p, route + "Source", (float) sources[i].source);
        p.setMacroRouteRange ((int) i + 2, -0.5f, 0.5f, true);
    }

    const auto& s = runBlock (p);
    EXPECT_EQ (s.modRoutes[0].fxTarget, 9);
    EXPECT_EQ (s.modRoutes[0].destination, 0);
    EXPECT_EQ (s.modRoutes[1].destination, 46);
    for (size_t i = 0; i < std::size (sources); ++i)
    {
        const auto& route = s.modRoutes[i + 2];
        // Stops here if the source did not come through unchanged, since the macro check below
        // would then be about a different source.
        ASSERT_EQ (route.source, sources[i].source);
        EXPECT_EQ (route.macroRangeEnabled, sources[i].macro) << "source " << sources[i].source;
        // The limits reach the record even where the range is off; only the enabled flag depends
        // on the source.
        EXPECT_EQ (route.macroRangeMin, -0.5f);
        EXPECT_EQ (route.macroRangeMax, 0.5f);
    }
}

// V2 model codes 1 to 5 stand for models 0, 1, 4, 5 and 3, so the order is not the engine's. A
// response that does not suit the model is replaced by one that does: model 5 turns 0 and 2 into
// 6, while model 3 turns them into 7 but keeps 8. Response code 9 gives 3 with each model tried.
TEST (EngineParametersFill, FilterModelV2ResolvesModelAndResponse)
{
    const struct
    {
        float modelV2, responseV2;
        int model, response;
    } cases[] {
        { 1, 5, 0, 5 }, // model 0 keeps response 5
        { 2, 5, 1, 0 }, // model 1 turns it into 0
        { 3, 9, 4, 3 }, // response 3 stays for every model
        { 1, 9, 0, 3 }, { 4, 0, 5, 6 }, { 4, 2, 5, 6 }, { 4, 9, 5, 3 }, { 5, 0, 3, 7 }, { 5, 8, 3, 8 }, { 5, 2, 3, 7 },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        setRaw (p, "filter2ModelV2", c.modelV2);
        setRaw (p, "filter2ResponseV2", c.responseV2);
        setRaw (p, "filter2SlopeV2", 1.0f);
        const auto& s = runBlock (p);
        EXPECT_EQ (s.filter2Model, c.model) << c.modelV2 << "/" << c.responseV2;
        EXPECT_EQ (s.filter2Response, c.response) << c.modelV2 << "/" << c.responseV2;
        EXPECT_TRUE (s.filter2UsesModelV2);
        EXPECT_TRUE (s.filter2Slope24);
    }

    KorvaneAudioProcessor p; // without V2 the older model and mode stand
    setRaw (p, "filter1Model", 2.0f);
    setRaw (p, "filterMode", 3.0f);
    // Set on purpose although no V2 model is chosen: the V2 slope must have no effect then, so the
    // 24 flag stays false below.
    setRaw (p, "filter1SlopeV2", 1.0f);
    const auto& s = runBlock (p);
    EXPECT_EQ (s.filter1Model, 2);
    EXPECT_EQ (s.filter1Response, 3);
    EXPECT_FALSE (s.filter1Slope24);
    EXPECT_FALSE (s.filter1UsesModelV2);
}

// The home bank stays at 1 throughout, so the second block shows that the custom switch overrides
// it instead of merely filling a gap.
TEST (EngineParametersFill, CustomScenesUseBankThree)
{
    KorvaneAudioProcessor p;
    setRaw (p, "homeSceneBank", 1.0f);
    EXPECT_EQ (runBlock (p).sceneBank, 1);
    setRaw (p, "sceneCustomEnabled", 1.0f);
    EXPECT_EQ (runBlock (p).sceneBank, 3);
}

TEST (EngineParametersFill, AnOpenSceneEditKeepsTheLastConsistentSceneBlock)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    // The block before the edit supplies the scene values that the record must go on showing while
    // the edit is open.
    runBlock (p);

    p.beginSceneEdit();
    setRaw (p, "vectorX", 80.0f);
    setRaw (p, "soundDnaMass", 40.0f);
    // The stores of 80 and 40 percent are already in the tree, yet both the block record and the
    // engine still hold the earlier 0.5 and 0.
    EXPECT_EQ (runBlock (p).vectorX, 0.5f);
    EXPECT_EQ (p.getEngine().getParameters().soundDnaMass, 0.0f);

    p.endSceneEdit();
    // Closing the edit is enough for the held values to arrive in the next block, with no further
    // store or change mark from the test.
    EXPECT_EQ (runBlock (p).vectorX, 0.8f);
    EXPECT_EQ (p.getEngine().getParameters().soundDnaMass, 0.4f);
    EXPECT_NEAR (p.getLiveVector (0), 0.8f, 1.0e-6f);
}

// A mailbox entry packs the kind and the new state as kind * 2 + state, so 14 * 2 + 1 switches
// hold on for kind 14. The type code is kind + 1, so slot 3 holds kind 14 and takes the toggle,
// while slot 4 holds kind 15 and its settings for kind 14 stay at 0.
TEST (EngineParametersFill, APendingHoldToggleWinsForItsKindOnly)
{
    KorvaneAudioProcessor p;
    setRaw (p, "fxSlot3TypeCode", 15.0f); // Space
    setRaw (p, "fxSlot4TypeCode", 16.0f); // Echo
    p.getMidiMailboxes().fxHoldToggles[2].store (14 * 2 + 1);
    p.getMidiMailboxes().fxHoldToggles[3].store (14 * 2 + 1); // not its kind
    const auto& s = runBlock (p);
    EXPECT_EQ (s.fxSlots[2].kind, 14);
    EXPECT_EQ (s.fxSlots[2].extendedFor (14).params[6], 1.0f);
    EXPECT_EQ (s.fxSlots[3].extendedFor (14).params[6], 0.0f);
}

// Every parameter at a random value within its range, the same for a given seed.
void randomise (KorvaneAudioProcessor& p, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Both processors list their parameters in the same order, so equal seeds give equal values
    // parameter by parameter. One that is not ranged is skipped without drawing a number.
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            p.getParameterTree().getRawParameterValue (ranged->paramID)->store (ranged->convertFrom0to1 (unit (random)));
    p.markParametersChanged();
}

TEST (EngineParametersFill, AReusedRecordEndsExactlyLikeAFreshOne)
{
    // The record is kept from block to block instead of being built anew: a
    // field the fill wrote only under some condition would keep the older
    // block's value and show up here.
    KorvaneAudioProcessor reused, fresh;
    // The first fill leaves values of seed 1 in the record, which the second fill must overwrite
    // completely to match a processor that has only seen seed 2.
    randomise (reused, 1);
    runBlock (reused);
    randomise (reused, 2);
    randomise (fresh, 2);
    const auto& a = runBlock (reused);
    const auto& b = runBlock (fresh);
    // Compares the raw bytes, which is stricter than comparing fields: padding counts, and 0.0f
    // differs from -0.0f.
    EXPECT_EQ (std::memcmp (&a, &b, sizeof (EngineParameters)), 0);
}
} // namespace
