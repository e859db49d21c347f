/*
 * Checks what a KorvaneAudioProcessor tells its host and keeps beside the sound: tail length,
 * latency, bus layouts, the program list, undo state and shared services. The rack tests write the
 * mode and slot kinds as plain parameter values through the two helpers, then read the processor's
 * answer. Tail length is read straight after those writes, while the latency cases call
 * prepareToPlay first because the figure depends on the sample rate. Each test builds its own
 * processors, so slot settings do not carry over from one to the next.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/distribution/UpdateService.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using kvane::test::setPlainValue;

namespace
{
// Puts kinds into rack slots by their newest kind parameter (kind + 1).
void setSlotKind (KorvaneAudioProcessor& p, int slot1Based, int kind)
{
    // Kind 22 is written as 23, so the kinds in the tables below are one lower than the stored
    // codes.
    setPlainValue (p.getParameterTree(), "fxSlot" + juce::String (slot1Based) + "TypeCode", (float) (kind + 1));
}

void setRackMode (KorvaneAudioProcessor& p, bool rack)
{
    // 1 selects the slot rack, 0 the legacy chain, which ignores the slots.
    setPlainValue (p.getParameterTree(), "fxRackMode", rack ? 1.0f : 0.0f);
}
} // namespace

TEST (ProcessorShell, InstancesShareOneDiagnosticsServiceAndNumberInOrder)
{
    KorvaneAudioProcessor first;
    KorvaneAudioProcessor second;
    // The ids are compared with fixed numbers, so numbering must stand at its start when first is
    // constructed; declaring first before second gives 1 and 2.
    EXPECT_EQ (first.getInstanceId(), 1);
    EXPECT_EQ (second.getInstanceId(), 2);
    // Addresses are compared, so two separate services with equal contents would fail.
    EXPECT_EQ (&first.getDiagnosticService(), &second.getDiagnosticService());
}

TEST (ProcessorShell, TailLengthFollowsTheLongestTailKind)
{
    struct Case
    {
        bool rackMode;
        std::vector<std::pair<int, int>> slotKinds; // slot 1-16, kind
        double expected;
    };
    // The longest tail wins and tails are not summed: kind 15 alone gives 600 s and kind 14 gives
    // 3600 s, and together they give 3600, not 4200. With no long-tail kind the answer is 30 s.
    const Case cases[] = {
        { false, { { 1, 14 }, { 2, 15 } }, 30.0 },      // legacy chain: slots ignored
        { true, { { 1, 15 }, { 16, 14 } }, 3600.0 },    // a reverb anywhere wins
        { true, { { 3, 15 }, { 4, 16 } }, 600.0 },
        { true, { { 5, 16 } }, 120.0 },
        { true, { { 1, 1 }, { 2, 29 } }, 30.0 },        // no long-tail kind
        { true, { { 7, 21 } }, 3600.0 },
        { true, { { 9, 22 } }, 3600.0 },
    };

    for (const auto& c : cases)
    {
        // A new processor per row keeps the kinds of earlier rows out of the slots this row does
        // not set.
        KorvaneAudioProcessor p;
        setRackMode (p, c.rackMode);
        for (auto [slot, kind] : c.slotKinds)
            setSlotKind (p, slot, kind);
        // Asked without prepareToPlay, so the answer has to come from the parameters alone.
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), c.expected);
    }
}

TEST (ProcessorShell, LatencyFollowsRackKindsAndTopology)
{
    {
        KorvaneAudioProcessor p;
        setRackMode (p, true);
        setSlotKind (p, 1, 22);
        setSlotKind (p, 2, 22);
        setSlotKind (p, 3, 29);
        p.prepareToPlay (44100.0, 512);
        // Kind 22 adds 1024 samples each time and kind 29 adds 221, 2269 in total. The 221 fits
        // the 40 samples at 8 kHz below: both are 5 ms, which at 44100 Hz is 220.5 samples.
        EXPECT_EQ (p.getLatencySamples(), 2 * 1024 + 221); // linear: everything adds up
    }
    {
        KorvaneAudioProcessor p;
        setRackMode (p, true);
        setSlotKind (p, 1, 22);
        setSlotKind (p, 2, 22);
        setSlotKind (p, 3, 29);
        // A ValueTree is a handle to shared data, so setting properties on this copy changes the
        // processor's own state.
        auto rack = p.getParameterTree().state.getChildWithName ("FxRackState");
        rack.setProperty ("topologySchema", 1, nullptr);
        rack.setProperty ("routingMode", 1, nullptr);
        rack.setProperty ("slot1Branch", 0, nullptr);
        rack.setProperty ("slot2Branch", 1, nullptr);
        rack.setProperty ("slot3Branch", 2, nullptr);
        // The routing was written as tree properties, not parameters, so it is synced into the
        // processor before prepareToPlay works out the latency.
        p.syncFxRackStateFromTree();
        p.prepareToPlay (44100.0, 512);
        // Branches 0 and 1 run side by side at 1024 samples each and count once; slot 3 comes
        // after both and adds its 221, giving 1245.
        EXPECT_EQ (p.getLatencySamples(), 1024 + 221); // parallel: POST + the longer branch
    }
    {
        KorvaneAudioProcessor p; // legacy chain reports none whatever the slots hold
        setSlotKind (p, 1, 22);
        p.prepareToPlay (48000.0, 256);
        EXPECT_EQ (p.getLatencySamples(), 0);
    }
    {
        // A rate of 0: the look-ahead limiter runs at its lowest rate (8 kHz),
        // so it delays by 40 samples; prepare reports that, and a processed
        // block then reports the same figure instead of changing it.
        KorvaneAudioProcessor p;
        setRackMode (p, true);
        setSlotKind (p, 1, 29);
        p.prepareToPlay (0.0, 0);
        EXPECT_EQ (p.getLatencySamples(), 40);
        // The expected value is 1 - exp(-2.5), about 0.918, so a rate of 0 still leaves the meter
        // a finite coefficient below 1.
        EXPECT_NEAR (p.getOutputMeter().getCoefficient(), 1.0 - std::exp (-1.0 / 0.4), 1e-12);
        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.getLatencySamplesInForce(), 40);
        // Called by hand instead of waiting for a message loop, so a latency change left for the
        // message thread would show in the next check.
        p.handleAsyncUpdate();
        EXPECT_EQ (p.getLatencySamples(), 40);
    }
}

TEST (ProcessorShell, AcceptsOnlyMonoOrStereoOutput)
{
    KorvaneAudioProcessor p;
    using Set = juce::AudioChannelSet;
    const std::pair<Set, bool> cases[] = {
        { Set::mono(), true },        { Set::stereo(), true },          { Set::createLCR(), false },
        { Set::quadraphonic(), false }, { Set::create5point1(), false }, { Set::disabled(), false },
    };
    for (const auto& [set, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), accepted) << set.getDescription();
    }

    // A layout with no output bus at all is a different case from the disabled bus in the table.
    juce::AudioProcessor::BusesLayout noOutput;
    EXPECT_FALSE (p.checkBusesLayoutSupported (noOutput));
}

TEST (ProcessorShell, HasOneProgramNamedInit)
{
    KorvaneAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    // An index outside the single program is ignored and the current program stays 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // A host's program list shows the one program by name; a nameless entry
    // fails the VST3 validator's program scan.
    EXPECT_EQ (p.getProgramName (0), "Init");
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_TRUE (p.getProgramName (5).isEmpty());
    EXPECT_EQ (p.getName(), "Korvane");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
}

TEST (ProcessorShell, UpdateServiceIsTakenLazilyAndShared)
{
    KorvaneAudioProcessor a, b;
    // Must be asked before the first getUpdateService call, which is what makes the instance take
    // the service.
    EXPECT_FALSE (a.holdsUpdateService());

    auto* first = a.getUpdateService();
    EXPECT_TRUE (a.holdsUpdateService());
    EXPECT_EQ (a.getUpdateService(), first);
    EXPECT_EQ (b.getUpdateService(), first);
    EXPECT_EQ (kvane::services::distribution::UpdateService::getShared().get(), first);
}

TEST (ProcessorShell, ConstructionLeavesNothingToUndoAndFactoryBanksLoaded)
{
    KorvaneAudioProcessor p;
    // Construction loads wavetable banks and adds state children, and none of that may remain as a
    // step the user could undo.
    EXPECT_FALSE (p.getUndoManager().canUndo());
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (p.getOscillatorWavetableId (slot), "factory:core");
        EXPECT_NE (p.getOscillatorWavetableBank (slot), nullptr);
    }
    EXPECT_TRUE (p.getParameterTree().state.getChildWithName ("FxRackState").isValid());
    EXPECT_TRUE (p.getParameterTree().state.getChildWithName ("Macro2State").isValid());
    EXPECT_FALSE (p.getHardwareXy().isEnabled());
    EXPECT_EQ (p.getHardwareXy().getAxis (0).source, 0);
}

TEST (ProcessorShell, OverwritesTheBufferForEveryBlockSize)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 4096);
    // The silent pass has to come first: a note still sounding from the other pass would break its
    // exact comparison with 0.
    for (const bool withNote : { false, true })
        for (int n : { 0, 1, 17, 512, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, std::max (n, 1));
            // The buffer is allocated with at least one sample and then shrunk without
            // reallocating, so a block of 0 samples still has channel memory behind it.
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.5f); // hosts hand in garbage
            juce::MidiBuffer midi;
            if (withNote)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n % 12, 0.8f), 0);
            // No note-off is sent, so notes from earlier sizes can still sound under the new one,
            // and the 0.5 limit covers their sum. The pitch changes with the size: 17 gives note
            // 65, 512 gives 68.
            p.processBlock (buffer, midi);
            // Without notes nothing of the garbage survives; a note sounds
            // well below the 0.5 the host left in the buffer.
            if (withNote)
                EXPECT_LT (buffer.getMagnitude (0, n), 0.5f) << n;
            else
                EXPECT_EQ (buffer.getMagnitude (0, n), 0.0f) << n;
        }
    p.releaseResources();
}
