/*
 * Tests how the processor settles quality, voice count and route targets when a parameter and an
 * override both have a say, and how it stores UI settings and locks. Some tests call the plain
 * rule functions with numbers; others set parameters or state properties on a processor and read
 * the result back. A listener stands in for the host and counts what it is told, since some
 * changes must reach the host and others must not. The last tests cover panic and the release of
 * FX holds, including the commands left waiting for the audio thread.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PerformanceRules.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using kvane::test::setPlainValue;

namespace
{
// Counts the host notifications that mark the project modified.
struct HostListener : public juce::AudioProcessorListener
{
    int nonParameterChanges = 0;
    int gestures = 0;

    // Pure virtual in the JUCE listener, so it needs a body although parameter changes are not
    // counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The same callback also reports latency, program and parameter info changes; the flag
        // keeps those out of the count.
        if (details.nonParameterStateChanged)
            ++nonParameterChanges;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

// Reads the value in plain units, so a choice gives its index. The ID must exist, because the tree
// returns null for an unknown one.
float plainValue (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}
} // namespace

TEST (PerformanceSettings, UiSettingsAreClampedStoredWithoutUndoAndNotReported)
{
    KorvaneAudioProcessor p;
    HostListener host;
    // host is destroyed before p, as locals go in reverse order, so the test removes it again
    // before it ends.
    p.addListener (&host);

    // Defaults while absent.
    EXPECT_EQ (p.getUiSkin(), 0);
    EXPECT_EQ (p.getUiVisualQuality(), 2);
    EXPECT_EQ (p.getUiVectorAtmosphere(), 7);
    EXPECT_EQ (p.getUiVectorSurfaceStyle(), 0);

    p.setUiSkin (20);
    p.setUiVisualQuality (-3);
    p.setUiVectorAtmosphere (13);
    p.setUiVectorSurfaceStyle (5);
    const auto& root = p.getParameterTree().state;
    EXPECT_EQ ((int) root["uiSkin"], 12);
    EXPECT_EQ ((int) root["uiVisualQuality"], 0);
    // An atmosphere that is too large does not go to the top of its range: 13 is stored as 5,
    // below the default of 7.
    EXPECT_EQ ((int) root["uiVectorAtmosphere"], 5);
    EXPECT_EQ (p.getUiVectorSurfaceStyle(), 1);

    // Stored values out of range read clamped.
    p.getParameterTree().state.setProperty ("uiSkin", 99, nullptr);
    EXPECT_EQ (p.getUiSkin(), 12);

    EXPECT_EQ (host.nonParameterChanges, 0);
    EXPECT_FALSE (p.getUndoManager().canUndo());
    p.removeListener (&host);
}

TEST (PerformanceSettings, OverridesAreValidatedAndTellTheHost)
{
    KorvaneAudioProcessor p;
    HostListener host;
    p.addListener (&host);

    p.setEngineQualityOverride (3); // invalid: none, which it already is
    EXPECT_EQ (p.getEngineQualityOverride(), -1);
    EXPECT_EQ (host.nonParameterChanges, 0);

    p.setEngineQualityOverride (1);
    p.setEngineQualityOverride (1); // unchanged: told once
    EXPECT_EQ (host.nonParameterChanges, 1);
    EXPECT_EQ ((int) p.getParameterTree().state["engineQualityOverride"], 1);

    p.setRenderQualityOverride (2);
    p.setRenderQualityOverride (2); // the render override tells the host every time
    // One from the engine override plus one for each of the two render calls.
    EXPECT_EQ (host.nonParameterChanges, 3);

    // 24 is not an accepted voice count, so the override reads as none.
    p.setPolyphonyOverride (24);
    EXPECT_EQ (p.getPolyphonyOverride(), -1);
    p.setPolyphonyOverride (32);
    EXPECT_EQ (p.getEffectivePolyphony(), 32);

    p.setLockFlag ("lockMidi", true);
    p.setLockFlag ("lockEverything", true); // not a lock: ignored
    p.setLockFlag ("preserveFxTails", true);
    EXPECT_TRUE (p.getLockFlag ("lockMidi"));
    EXPECT_FALSE (p.getLockFlag ("lockEverything"));
    EXPECT_TRUE (p.isPreservingFxTails());
    // Four more than before: two polyphony calls and two known locks. With the unknown lock
    // ignored, the refused count of 24 is among those told to the host.
    EXPECT_EQ (host.nonParameterChanges, 7);
    p.removeListener (&host);
}

TEST (PerformanceSettings, QualityInForceLiveAndOffline)
{
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "qualityMode", 1.0f);
    EXPECT_EQ (p.getEffectiveQualityMode(), 1);

    p.setRenderQualityOverride (2);
    p.setEngineQualityOverride (0);
    // Live, the engine override of 0 beats the parameter's 1, and the render override is left
    // aside until the processor is set to non-realtime.
    EXPECT_EQ (p.getEffectiveQualityMode(), 0);
    p.setNonRealtime (true);
    EXPECT_EQ (p.getEffectiveQualityMode(), 2);
    p.setNonRealtime (false);

    // With an engine override, setting the quality moves the override only.
    p.setQualityMode (2);
    EXPECT_EQ (p.getEngineQualityOverride(), 2);
    EXPECT_EQ (plainValue (p, "qualityMode"), 1.0f);

    // The override must go first; while it is set, setQualityMode would change it and leave the
    // parameter alone.
    p.setEngineQualityOverride (-1);
    p.setQualityMode (7); // clamped to 2, written to the parameter
    EXPECT_EQ (plainValue (p, "qualityMode"), 2.0f);
}

TEST (PerformanceSettings, VoiceLimitFollowsTheOverride)
{
    KorvaneAudioProcessor p;
    const float before = plainValue (p, "voiceLimit");

    p.setVoiceLimit (24); // not a voice count, no override: nothing
    EXPECT_EQ (plainValue (p, "voiceLimit"), before);
    p.setVoiceLimit (64);
    // The parameter holds an index into the list of voice counts, not the count: index 4 stands
    // for 64 voices, index 2 for 16.
    EXPECT_EQ (plainValue (p, "voiceLimit"), 4.0f);
    EXPECT_EQ (p.getEffectivePolyphony(), 64);

    p.setPolyphonyOverride (8);
    p.setVoiceLimit (24); // with an override: the override becomes none
    EXPECT_EQ (p.getPolyphonyOverride(), -1);
    EXPECT_EQ (plainValue (p, "voiceLimit"), 4.0f);
}

TEST (PerformanceSettings, RulesInForce)
{
    using namespace kvane::performance;

    // Quality: offline override, then engine override, then the parameter.
    EXPECT_EQ (effectiveQualityMode (false, 2, 0, 1.0f), 0);
    EXPECT_EQ (effectiveQualityMode (true, 2, 0, 1.0f), 2);
    // The parameter is truncated, not rounded, so 1.9 gives 1. The next case shows the upper
    // limit, with 9 becoming 2.
    EXPECT_EQ (effectiveQualityMode (true, -1, -1, 1.9f), 1);
    EXPECT_EQ (effectiveQualityMode (false, -1, -1, 9.0f), 2);

    // Voices: a choice beyond the list gives 64; a negative one 4.
    EXPECT_EQ (effectivePolyphony (-1, 7.0f), 64);
    EXPECT_EQ (effectivePolyphony (-1, -1.0f), 4);
    EXPECT_EQ (effectivePolyphony (-1, 2.0f), 16);
    // An override is a voice count and is returned as it is, without going through the list.
    EXPECT_EQ (effectivePolyphony (32, 0.0f), 32);
}

TEST (PerformanceSettings, RouteDestinationAndFxTargetCodes)
{
    using namespace kvane::performance;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct DestinationCase
    {
        float synthTargetCode, destination;
        int expected;
    };
    // Codes 1 to 3 map to 44 + code, so 2 gives 46. Plain destinations are capped at 44, which
    // keeps the two ranges apart.
    const DestinationCase destinations[] = {
        { 2.0f, 12.0f, 46 }, // the stereo filter code wins
        { 1.0f, 0.0f, 45 },  { 3.0f, 0.0f, 47 },
        { 0.0f, 12.7f, 12 }, // truncated
        { 4.0f, 50.0f, 44 }, // code out of range; destination capped
        { 0.0f, -3.0f, 0 },  { nan, nan, 0 },
    };
    for (const auto& c : destinations)
        EXPECT_EQ (modRouteDestination (c.synthTargetCode, c.destination), c.expected)
            << c.synthTargetCode << " " << c.destination;

    struct FxCase
    {
        float wide, code, legacy;
        int expected;
    };
    // Wide and code are stored one higher than the target, so that 0 can mean unset: wide 497
    // gives 496 and code 10 gives 9. The legacy value is used as it is. A wide value out of range
    // gives 0 at once and does not fall back to the code, as the first case shows.
    const FxCase targets[] = {
        { 498.0f, 10.0f, 3.0f, 0 }, // wide beyond 497
        { 497.0f, 0.0f, 0.0f, 496 }, { 1.0f, 9.0f, 9.0f, 0 },
        { 0.0f, 10.0f, 3.0f, 9 },    { 0.0f, 0.0f, 3.0f, 3 },
        { 0.0f, 600.0f, 0.0f, 0 },   // beyond 496
        { nan, nan, nan, 0 },
    };
    for (const auto& c : targets)
        EXPECT_EQ (modRouteFxTarget (c.wide, c.code, c.legacy), c.expected) << c.wide << " " << c.code;

    // The processor reads them from route 5's parameters.
    KorvaneAudioProcessor p;
    // The processor counts routes from 0, so its route 5 has the mod6 parameters.
    setPlainValue (p.getParameterTree(), "mod6SynthTargetCode", 2.0f);
    setPlainValue (p.getParameterTree(), "mod6Destination", 12.0f);
    setPlainValue (p.getParameterTree(), "mod6FxTargetWide", 497.0f);
    EXPECT_EQ (p.getModRouteDestination (5), 46);
    EXPECT_EQ (p.getModRouteFxTarget (5), 496);
    // Routes run from 0 to 63, so 64 is one past the end and gives 0.
    EXPECT_EQ (p.getModRouteDestination (64), 0);
}

TEST (PerformanceSettings, RenderOverridesLoadSanitisedFromTheState)
{
    KorvaneAudioProcessor p;
    auto& root = p.getParameterTree().state;
    // Written straight into the tree, these values bypass the checks in the setters, as a loaded
    // project's would, so the load itself has to turn bad ones into -1.
    root.setProperty ("renderQualityOverride", 5, nullptr);
    root.setProperty ("polyphonyOverride", 24, nullptr);
    root.setProperty ("preserveFxTails", true, nullptr);
    p.loadRenderOverridesFromState();
    EXPECT_EQ (p.getRenderQualityOverride(), -1);
    EXPECT_EQ (p.getPolyphonyOverride(), -1);
    EXPECT_TRUE (p.isPreservingFxTails());

    // A second load with a valid count shows that an earlier refusal does not stick.
    root.setProperty ("polyphonyOverride", 16, nullptr);
    p.loadRenderOverridesFromState();
    EXPECT_EQ (p.getPolyphonyOverride(), 16);
}

TEST (PerformanceSettings, PanicReleasesLatchedNotesHoldsAndResetsTheEngine)
{
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "fxSlot1SpaceP7", 1.0f); // a latched reverb freeze
    setPlainValue (p.getParameterTree(), "fxSlot4BufferP6", 1.0f);
    auto& latch = p.getKeyboardLatch();
    latch.setLatchMode (true);
    // Two ways to hold a note: this one goes through the latch on channel 1, the next straight
    // into the keyboard state on channel 2. Panic has to end both.
    latch.handleLatchingClick (1, 60, 0.9f);
    p.getKeyboardState().noteOn (2, 64, 0.5f);

    p.panic();

    EXPECT_EQ (plainValue (p, "fxSlot1SpaceP7"), 0.0f);
    EXPECT_EQ (plainValue (p, "fxSlot4BufferP6"), 0.0f);
    EXPECT_FALSE (latch.isLatchMode());
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
    EXPECT_FALSE (p.getKeyboardState().isNoteOn (1, 60));
    EXPECT_FALSE (p.getKeyboardState().isNoteOn (2, 64));
    // Engine reset and FX tail reset both wait for the next block (the reset
    // wins there).
    EXPECT_EQ (p.getPendingAudioCommands(), 3u);
}

TEST (PerformanceSettings, ReleasingHoldsTouchesOnlyHoldsThatAreOn)
{
    KorvaneAudioProcessor p;
    HostListener host;
    p.addListener (&host);
    p.releaseFxHolds(); // every hold already off: no gesture
    EXPECT_EQ (host.gestures, 0);
    // The FX tail reset is queued even when no hold was on. Its value is 2, and panic's 3 is this
    // together with the engine reset's 1.
    EXPECT_EQ (p.getPendingAudioCommands(), 2u);
    p.removeListener (&host);
}
