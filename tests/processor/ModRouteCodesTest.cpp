/*
 * Checks how the target of a modulation route is packed into several plugin parameters and read
 * back. A synth destination lives in "Destination" or "SynthTargetCode", an effect target in
 * "FxTarget", "FxTargetCode" or "FxTargetWide"; RouteParameterWriter fills one field of a group
 * and zeroes the rest, and the decoders decide which field wins when several are set. Further
 * tests cover the code layout, the per-voice or global scope of sources, validation of route
 * snapshots and the host gestures of the writer. Parameter ids count routes from 1 while
 * readModRoute counts from 0.
 */
#include "processor/ModRouteCodes.h"

#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using kvane::modRouteParameterId;

struct ModRouteCodes : ::testing::Test
{
    KorvaneAudioProcessor processor;
    // Bound to the processor's own tree, so it must stay declared after the processor: members are
    // initialised in order of declaration.
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();

    // Sets a single field and bypasses the writer, which makes it possible to build stale
    // combinations that the writer would clear.
    void setRaw (int route, const char* suffix, float plain) { kvane::test::setPlainValue (tree, modRouteParameterId (route, suffix), plain); }
    float raw (int route, const char* suffix) const { return tree.getRawParameterValue (modRouteParameterId (route, suffix))->load(); }

    // The writer is destroyed on return, which closes its gestures before the test reads the
    // result.
    void write (int route, const char* suffix, float value)
    {
        kvane::RouteParameterWriter writer (tree);
        writer.set (modRouteParameterId (route, suffix), value);
    }
};

// Counts host gestures, to see that a writer opens one per changed parameter.
struct GestureCounter : juce::AudioProcessorListener
{
    int begun = 0, ended = 0;
    std::vector<int> order;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begun;
        order.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};
} // namespace

TEST_F (ModRouteCodes, SynthDestinationDecodesTheStereoFilterCodeBeforeTheLegacyChoice)
{
    // A SynthTargetCode of 1 to 3 means destination 44 plus the code and hides the other field:
    // code 2 with a stored 12 gives 46. Only with code 0 does the stored 12 count.
    struct Case
    {
        float synthTargetCode, destination;
        int expected;
    } const cases[] {
        { 2.0f, 12.0f, 46 }, { 1.0f, 0.0f, 45 }, { 3.0f, 5.0f, 47 },
        { 0.0f, 12.0f, 12 }, { 0.0f, 44.0f, 44 }, { 0.0f, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        setRaw (5, "SynthTargetCode", c.synthTargetCode);
        setRaw (5, "Destination", c.destination);
        EXPECT_EQ (kvane::decodeModRouteDestination (tree, 5), c.expected) << c.synthTargetCode << " / " << c.destination;
    }
    // A route number the tree lacks decodes to nothing.
    EXPECT_EQ (kvane::decodeModRouteDestination (tree, 65), 0);
    // Route ids start at 1, so 0 is as unknown to the tree as 65.
    EXPECT_EQ (kvane::decodeModRouteFxTarget (tree, 0), 0);
}

TEST_F (ModRouteCodes, EverySynthDestinationAndFxTargetRoundTripsThroughOneField)
{
    // The loop reuses one route, so each write must also clear the field that the previous one
    // filled. Going from 44 to 45 has to reset Destination to 0 and set SynthTargetCode to 1.
    for (int d = 0; d <= kvane::lastModDestination; ++d)
    {
        write (7, "Destination", (float) d);
        EXPECT_EQ (kvane::decodeModRouteDestination (tree, 7), d);
        EXPECT_EQ (raw (7, "SynthTargetCode"), d >= 45 ? (float) (d - 44) : 0.0f) << d;
        EXPECT_EQ (raw (7, "Destination"), d >= 45 ? 0.0f : (float) d) << d;
    }
    for (int f = 0; f <= kvane::lastFxModTarget; ++f)
    {
        // Both newer fields store the target plus one, which keeps 0 free to mean empty: 25 is
        // stored as 26 in FxTargetCode and 241 as 242 in FxTargetWide.
        write (7, "FxTarget", (float) f);
        ASSERT_EQ (kvane::decodeModRouteFxTarget (tree, 7), f);
        // Exactly one field of the three is in use: below 25 the legacy
        // choice, 25-240 the code, 241-496 the wide field.
        EXPECT_EQ (raw (7, "FxTarget"), f < 25 ? (float) f : 0.0f) << f;
        EXPECT_EQ (raw (7, "FxTargetCode"), f >= 25 && f < 241 ? (float) (f + 1) : 0.0f) << f;
        EXPECT_EQ (raw (7, "FxTargetWide"), f >= 241 ? (float) (f + 1) : 0.0f) << f;
    }
}

TEST_F (ModRouteCodes, EverySourceWithEveryTargetClassReadsBackAsWritten)
{
    // One target of each class: none, a legacy synth destination, a stereo
    // filter code, and FX targets of kind classes 0-4 in both slot halves.
    struct Target
    {
        int destination, fxTarget;
    } const targets[] { { 0, 0 }, { 31, 0 }, { 46, 0 }, { 0, 3 }, { 0, 27 }, { 0, 179 }, { 0, 240 }, { 0, 241 }, { 0, 496 } };
    // Route 12 is never reset between rounds, so leftovers of the last target, such as 496 in the
    // wide field, must vanish when the next source starts with no target.
    for (int source = 0; source <= kvane::lastModSource; ++source)
        for (const auto& t : targets)
        {
            {
                // The extra scope ends the writer, and with it the open gestures, before the route
                // is read.
                kvane::RouteParameterWriter writer (tree);
                writer.set (modRouteParameterId (12, "Source"), (float) source);
                writer.set (modRouteParameterId (12, "Destination"), (float) t.destination);
                writer.set (modRouteParameterId (12, "FxTarget"), (float) t.fxTarget);
            }
            // Index 11 is the route whose parameter ids carry the number 12.
            const auto s = kvane::readModRoute (processor, 11);
            ASSERT_TRUE (s.valid);
            EXPECT_EQ ((int) s.source, source);
            EXPECT_EQ ((int) s.destination, t.destination) << source;
            EXPECT_EQ ((int) s.fxTarget, t.fxTarget) << source;
            // The combined index places effect targets after the 48 synth destinations 0 to 47, so
            // effect target 3 becomes 50, while destination 46 stays 46.
            EXPECT_EQ (kvane::combinedModDestinationIndex ((int) s.destination, (int) s.fxTarget),
                       t.fxTarget > 0 ? t.fxTarget + 47 : t.destination);
        }
    // Valid indices run from 0 to 63.
    EXPECT_FALSE (kvane::readModRoute (processor, 64).valid);
    EXPECT_FALSE (kvane::readModRoute (processor, -1).valid);
}

TEST_F (ModRouteCodes, WideWinsOverCodeAndCodeOverAStaleLegacyTarget)
{
    struct Case
    {
        const char* what;
        float legacy, code, wide;
        int expected;
    } const cases[] {
        { "all empty", 0, 0, 0, 0 },
        { "legacy only", 7, 0, 0, 7 },
        { "code over stale legacy", 7, 26, 0, 25 },
        { "code 241 is target 240", 0, 241, 0, 240 },
        { "wide over code and legacy", 7, 26, 300, 299 },
        { "wide 497 is the last target", 0, 0, 497, 496 },
    };
    for (const auto& c : cases)
    {
        // Every case sets all three fields, because values from the case before are still in the
        // tree.
        setRaw (3, "FxTarget", c.legacy);
        setRaw (3, "FxTargetCode", c.code);
        setRaw (3, "FxTargetWide", c.wide);
        EXPECT_EQ (kvane::decodeModRouteFxTarget (tree, 3), c.expected) << c.what;
    }
}

TEST_F (ModRouteCodes, FxTargetLayoutAgreesWithTheEngineAndTheSlotEditorCodes)
{
    // Kinds 11 to 13 have four controls per slot and so 32 codes per kind in each half of the
    // rack, starting at 25 for slots 0-7 and at 145 for slots 8-15: slot 8, kind 12, control 2 is
    // 145 + 32 + 2 = 179. Kinds from 14 on share 16 codes per slot from 241, so slot 3, control 15
    // is 241 + 48 + 15 = 304. A slot or control out of range gives 0.
    struct Case
    {
        int slot, kind, control, expected;
    } const cases[] {
        { 8, 12, 2, 179 }, { 3, 20, 15, 304 }, { 3, 11, 4, 0 }, { 0, 11, 0, 25 }, { 7, 13, 3, 120 },
        { 15, 13, 3, 240 }, { 0, 14, 0, 241 }, { 15, 29, 15, 496 }, { 16, 12, 0, 0 }, { -1, 12, 0, 0 }, { 2, 20, 16, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::fxBankControlTargetCode (c.slot, c.kind, c.control), c.expected) << c.slot << " " << c.kind << " " << c.control;

    for (int code = 1; code <= kvane::lastFxModTarget; ++code)
    {
        const auto location = kvane::decodeFxModTarget (code);
        // No code from 1 to the last may be a gap. The engine's slot numbers, compared next, start
        // at 1 and not at 0.
        ASSERT_GE (location.kindClass, 0) << code;
        // The engine plays the target in the same slot.
        EXPECT_EQ (location.slot + 1, kvane::locateFxModDestination (code).slot) << code;
        if (location.kindClass > 0)
        {
            // Classes 1 to 3 match one kind each, 11 to 13. Class 4 covers the kinds from 14 on,
            // which share their codes, so 14 can serve for all of them when encoding back.
            const int kind = location.kindClass == 4 ? 14 : 10 + location.kindClass;
            EXPECT_EQ (kvane::fxBankControlTargetCode (location.slot, kind, location.parameter), code);
        }
    }
    // The result is -1 throughout because slot 0 and parameter 0 are real positions.
    for (const int outside : { 0, -3, 497, 1000 })
    {
        const auto location = kvane::decodeFxModTarget (outside);
        EXPECT_EQ (location.kindClass, -1);
        EXPECT_EQ (location.slot, -1);
        EXPECT_EQ (location.parameter, -1);
    }
}

TEST_F (ModRouteCodes, ScopeFollowsTheSourceClassOrItsModulatorsScopeSetting)
{
    kvane::test::setPlainValue (tree, "lfo1Scope", 1);
    kvane::test::setPlainValue (tree, "mseg2Scope", 0);
    struct Case
    {
        // Scope 1 is per voice and 0 is global. Source 1 is LFO 1, so it reports the setting made
        // above, and source 0, no source at all, counts as global.
        int source, scope;
    } const cases[] { { 0, 0 }, { 1, 1 }, { 17, 0 }, { 3, 1 }, { 6, 0 }, { 8, 0 }, { 22, 1 }, { 25, 0 }, { 33, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::getModSourceScope (tree, c.source), c.scope) << c.source;

    // Poly when the source or a set via is per voice.
    EXPECT_TRUE (kvane::isSnapshotRoutePoly (tree, 1, 0));
    // A via of 0 means none and cannot make the route per voice. In the next two lines via 5 does
    // so and the global via 17 does not.
    EXPECT_FALSE (kvane::isSnapshotRoutePoly (tree, 6, 0));
    EXPECT_TRUE (kvane::isSnapshotRoutePoly (tree, 6, 5));
    EXPECT_FALSE (kvane::isSnapshotRoutePoly (tree, 6, 17));
    EXPECT_FALSE (kvane::canModRouteReachFxTarget (3, true));
    EXPECT_TRUE (kvane::canModRouteReachFxTarget (3, false));
    // An effect target needs a real source as well as a global route.
    EXPECT_FALSE (kvane::canModRouteReachFxTarget (0, false));
}

TEST_F (ModRouteCodes, ValidationRefusesOnlyPerVoiceRoutesToTheFxRack)
{
    kvane::test::setPlainValue (tree, "lfo1Scope", 1);
    kvane::test::setPlainValue (tree, "lfo2Scope", 0);
    const auto route = [] (float source, float via, float destination, float fxTarget) {
        kvane::ModRouteSnapshot s;
        // A default snapshot is not valid, which is what the "missing data" case relies on, so a
        // usable route has to set this flag.
        s.valid = true;
        s.enabled = 1;
        s.source = source;
        s.via = via;
        s.destination = destination;
        s.fxTarget = fxTarget;
        return s;
    };
    const juce::String fxMessage = "FX rack targets are Global-only. Change Source/Via scope to Global.";
    struct Case
    {
        const char* what;
        kvane::ModRouteSnapshot snapshot;
        bool valid;
        juce::String reason;
    } const cases[] {
        { "missing data", kvane::ModRouteSnapshot {}, false, "Route data is unavailable." },
        { "no source is incomplete, not a conflict", route (0, 0, 0, 3), true, {} },
        { "no target", route (1, 0, 0, 0), true, {} },
        { "poly LFO 1 to a synth destination", route (1, 0, 31, 0), true, {} },
        { "poly LFO 1 to an FX target", route (1, 0, 0, 3), false, fxMessage },
        { "global LFO 2 to an FX target", route (2, 0, 0, 3), true, {} },
        { "global source, poly via", route (6, 5, 0, 300), false, fxMessage },
        { "out of range codes are held", route (99, -4, 60, 0), true, {} },
    };
    // A route without a source passes even with an effect target, although
    // canModRouteReachFxTarget refuses source 0: it is unfinished rather than in conflict.
    for (const auto& c : cases)
    {
        // Starts with old text to show that a valid route empties the reason instead of leaving it
        // untouched.
        juce::String reason = "stale";
        EXPECT_EQ (kvane::validateModRoute (tree, c.snapshot, reason), c.valid) << c.what;
        EXPECT_EQ (reason, c.reason) << c.what;
    }
}

TEST_F (ModRouteCodes, DepthScalesGroupsAndTheCombinedIndex)
{
    EXPECT_TRUE (kvane::modDestinationGroupContains (31, 19));
    EXPECT_FALSE (kvane::modDestinationGroupContains (31, 7));
    EXPECT_TRUE (kvane::modDestinationGroupContains (36, 11));
    // A destination also contains itself.
    EXPECT_TRUE (kvane::modDestinationGroupContains (9, 9));
    EXPECT_FALSE (kvane::modDestinationGroupContains (1, 30));

    for (const int half : { 3, 5, 7, 11, 22, 31, 36, 45, 47 })
        EXPECT_EQ (kvane::defaultModDepthScale (half), 0.5f) << half;
    for (const int full : { 0, 1, 4, 9, 13, 33, 37, 44 })
        EXPECT_EQ (kvane::defaultModDepthScale (full), 1.0f) << full;

    for (int index = 0; index < kvane::numCombinedModDestinations; ++index)
    {
        // Both start at -1, so an output that the split failed to set would break the round trip.
        int d = -1, f = -1;
        kvane::splitCombinedModDestinationIndex (index, d, f);
        EXPECT_EQ (kvane::combinedModDestinationIndex (d, f), index);
    }
    int d = -1, f = -1;
    // 48 is the first index past the synth destinations, hence effect target 1 with destination 0.
    kvane::splitCombinedModDestinationIndex (48, d, f);
    EXPECT_EQ (d, 0);
    EXPECT_EQ (f, 1);
}

TEST_F (ModRouteCodes, TheWriterOpensOneGesturePerChangedParameterAndNoneForAnUnchangedValue)
{
    GestureCounter gestures;
    processor.addListener (&gestures);
    {
        kvane::RouteParameterWriter writer (tree);
        // Neither an unchanged value nor an unknown id may open a gesture.
        writer.set (modRouteParameterId (2, "Amount"), 0.0f); // already 0
        writer.set ("noSuchParameter", 1.0f);
        EXPECT_EQ (gestures.begun, 0);
        writer.set (modRouteParameterId (2, "Amount"), 30.0f);
        // The second write to Amount joins the gesture already open, so the host sees 0 to 30 to
        // 40 as one edit.
        writer.set (modRouteParameterId (2, "Amount"), 40.0f);
        writer.set (modRouteParameterId (2, "FxTarget"), 300.0f); // Wide only: the other two stay 0
        // One gesture is for Amount and one for FxTargetWide. Both stay open until the writer is
        // destroyed at the end of this scope.
        EXPECT_EQ (gestures.begun, 2);
        EXPECT_EQ (gestures.ended, 0);
    }
    EXPECT_EQ (gestures.ended, 2);
    EXPECT_FLOAT_EQ (raw (2, "Amount"), 40.0f);
    // The counter is local while the processor belongs to the fixture and outlives it, so it must
    // be removed before it goes out of scope.
    processor.removeListener (&gestures);
}
