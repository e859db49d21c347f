#include "processor/KorvaneAudioProcessor.h"

#include "processor/MonoCheckFold.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// A host transport that gives whatever the test sets.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

void setRaw (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    p.getParameterTree().getRawParameterValue (id)->store (plain);
    p.markParametersChanged(); // no listener hears a store into the plain value
}

void runBlock (KorvaneAudioProcessor& p, int numSamples = 64, int channels = 2, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (channels, std::max (numSamples, 1));
    buffer.setSize (channels, numSamples, false, false, true);
    p.processBlock (buffer, midi);
}

juce::MidiBuffer chord (std::initializer_list<int> notes)
{
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    return midi;
}

struct PreparedProcessor : ::testing::Test
{
    void SetUp() override { p.prepareToPlay (48000.0, 512); }
    KorvaneAudioProcessor p;
};

TEST_F (PreparedProcessor, HostTempoReachesTheEngineUnlimitedAndTheDisplayLimited)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double hostBpm;
        double engineBpm, displayBpm;
    } cases[] { { 1000.0, 1000.0, 400.0 }, { 5.0, 5.0, 20.0 }, { 128.0, 128.0, 128.0 } };

    TestPlayHead head;
    p.setPlayHead (&head);
    for (const auto& c : cases)
    {
        head.position.setBpm (c.hostBpm);
        head.position.setPpqPosition (4.0);
        runBlock (p);
        EXPECT_EQ (p.getBlockParameters().legacyDelay.tempoBpm, c.engineBpm);
        EXPECT_EQ (p.getBlockParameters().fxSlots[5].delay.tempoBpm, c.engineBpm);
        EXPECT_EQ (p.getDisplayTempo(), c.displayBpm);
    }

    head.position.setBpm (nan);
    runBlock (p);
    EXPECT_EQ (p.getDisplayTempo(), 120.0);
    p.setPlayHead (nullptr);
}

TEST_F (PreparedProcessor, WithoutAPositionTheEngineRunsFreeOnThePerformanceTempo)
{
    setRaw (p, "performanceTempoBpm", 97.0f);
    runBlock (p); // no play head at all
    EXPECT_EQ (p.getDisplayTempo(), 97.0);
    EXPECT_EQ (p.getEngine().getArpeggiator().getTempo(), 97.0);

    // A host that plays but gives no musical position: no transport, its tempo.
    TestPlayHead head;
    head.position.setIsPlaying (true);
    head.position.setBpm (130.0);
    p.setPlayHead (&head);
    runBlock (p);
    EXPECT_FALSE (p.getEngine().isTransportPlaying());
    EXPECT_FALSE (p.getEngine().getArpeggiator().isTransportKnown());
    EXPECT_EQ (p.getEngine().getArpeggiator().getTempo(), 130.0);

    // With a position the engine follows the host...
    head.position.setPpqPosition (16.0);
    runBlock (p);
    EXPECT_TRUE (p.getEngine().isTransportPlaying());
    EXPECT_EQ (p.getEngine().getArpeggiator().getBeatPosition(), 16.0);

    // ...and without one again it leaves the transport, it is not reset.
    head.position.setPpqPosition ({});
    for (int i = 0; i < 3; ++i)
        runBlock (p);
    EXPECT_FALSE (p.getEngine().getArpeggiator().isTransportKnown());
    EXPECT_EQ (p.getEngine().getArpeggiator().getBeatPosition(), 16.0);
    p.setPlayHead (nullptr);
}

TEST_F (PreparedProcessor, PanicDropsTheNotesOfItsBlock)
{
    runBlock (p, 64, 2, chord ({ 60, 64, 67 }));
    EXPECT_EQ (p.getEngine().getActiveVoiceCount(), 3);

    KorvaneAudioProcessor other;
    other.prepareToPlay (48000.0, 512);
    other.panic();
    runBlock (other, 64, 2, chord ({ 60, 64, 67 }));
    EXPECT_EQ (other.getEngine().getActiveVoiceCount(), 0);
    EXPECT_EQ (other.getPendingAudioCommands(), 0u);
}

TEST_F (PreparedProcessor, ChannelsBeyondTheStereoPairComeOutSilent)
{
    juce::AudioBuffer<float> buffer (4, 128);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 128);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 128), 0.0f) << ch;

    juce::AudioBuffer<float> mono (1, 128); // a mono bus renders the left channel only
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.7f, 128);
    p.processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 0, 128), 0.0f);
}

TEST_F (PreparedProcessor, MasterGainInDecibelsBecomesTheEngineGain)
{
    const std::pair<float, float> cases[] { { 6.0f, 1.99526f }, { -100.0f, 0.0f }, { 0.0f, 1.0f }, { -6.0f, 0.501187f } };
    for (const auto& [db, gain] : cases)
    {
        setRaw (p, "masterGain", db);
        runBlock (p, 512); // longer than the 10 ms ramp
        EXPECT_NEAR (p.getEngine().getOutputStage().getGain(), gain, 1.0e-5f) << db;
    }
}

TEST_F (PreparedProcessor, AMasterGainThatIsNotFiniteReadsAsItsDefault)
{
    // A host may send any float: it reads as a fresh sound's -12 dB, as every
    // setting of the snapshot does, not as silence (or a NaN gain).
    const float defaultGain = kvane::decibelsToGain (-12.0f);
    for (const float db : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        setRaw (p, "masterGain", 0.0f);
        runBlock (p, 512);
        setRaw (p, "masterGain", db);
        runBlock (p, 512, 2, chord ({ 60, 64, 67 })); // longer than the 10 ms ramp
        EXPECT_NEAR (p.getEngine().getOutputStage().getGain(), defaultGain, 1.0e-5f) << db;
    }
}

TEST_F (PreparedProcessor, AnEmptyBlockRendersNothingButServesTheStatisticsReset)
{
    p.getEngine().setUiSnapshotEnabled (false);
    p.peakMeteringEnabled.store (true);
    runBlock (p, 256);
    EXPECT_GT (p.getDspLoadAverage(), 0.0f);
    EXPECT_EQ (p.getDspVoiceLimit(), 16);

    p.requestDspStatisticsReset();
    setRaw (p, "voiceLimit", 4.0f);
    runBlock (p, 0);
    EXPECT_EQ (p.getDspLoadAverage(), 0.0f);
    EXPECT_EQ (p.getDspLoadPeak(), 0.0f);
    EXPECT_EQ (p.getDspVoiceLimit(), 16); // not updated by an empty block
    EXPECT_EQ (p.outputPeaks[0].load(), 0.0f);

    runBlock (p, 256);
    EXPECT_EQ (p.getDspVoiceLimit(), 64);
}

TEST_F (PreparedProcessor, LiveVectorFollowsTheSnapshot)
{
    EXPECT_EQ (p.getLiveVector (0), 0.5f); // before any block
    setRaw (p, "vectorY", 25.0f);
    runBlock (p);
    EXPECT_EQ (p.getLiveVector (0), 0.5f);
    EXPECT_EQ (p.getLiveVector (1), 0.25f);
    EXPECT_EQ (p.getLiveVector (2), 0.0f);
}

TEST (MonoCheckFold, FadesInOverTwentyFiveMillisecondsAndEndsOnTheMid)
{
    kvane::LinearSmoother amount;
    amount.reset (48000.0, 0.025f);
    amount.setCurrentAndTargetValue (0.0f);

    std::vector<float> left (1200, 1.0f), right (1200, 0.0f);
    kvane::foldToMono (amount, left.data(), right.data(), 1200); // off: untouched
    EXPECT_EQ (left[1199], 1.0f);
    EXPECT_EQ (right[1199], 0.0f);

    amount.setTargetValue (1.0f);
    kvane::foldToMono (amount, left.data(), right.data(), 1200);
    EXPECT_GT (left[0], 0.99f);       // the first step is small
    EXPECT_LT (left[599], 0.8f);      // halfway
    EXPECT_EQ (left[1199], 0.5f);     // the 1,200th step lands on the mid
    EXPECT_EQ (right[1199], 0.5f);
}
} // namespace

namespace
{
// Voices still sounding on a held key (active and not in their release).
std::vector<int> heldNotes (KorvaneAudioProcessor& p)
{
    std::vector<int> notes;
    for (int i = 0; i < 64; ++i)
    {
        const auto& v = p.getEngine().getVoice (i);
        if (v.isActive() && ! v.isReleasing())
            notes.push_back (v.getNote());
    }
    std::sort (notes.begin(), notes.end());
    return notes;
}

// The notes whose key is down (a note released with its note-on is let go
// at once, though its release waits for the attack).
std::vector<int> keysDown (KorvaneAudioProcessor& p)
{
    std::vector<int> notes;
    for (int i = 0; i < 64; ++i)
        if (const auto& v = p.getEngine().getVoice (i); v.isActive() && v.isKeyHeld())
            notes.push_back (v.getNote());
    std::sort (notes.begin(), notes.end());
    return notes;
}

float runAndMeasure (KorvaneAudioProcessor& p, juce::MidiBuffer midi, int numSamples = 256)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, numSamples);
    p.processBlock (buffer, midi);
    return std::max (buffer.getMagnitude (0, 0, numSamples), buffer.getMagnitude (1, 0, numSamples));
}
} // namespace

TEST_F (PreparedProcessor, ABypassedBlockIsSilentButHandsReleasesToTheEngine)
{
    // The host's bypass is the processor's own parameter, outside the layout.
    auto* bypass = p.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64), "Bypass");
    EXPECT_FALSE (p.getParameters().contains (bypass));

    // 60 and 62 held by key, 64 by the sustain pedal only, 67 and 69 on channel 2.
    juce::MidiBuffer start = chord ({ 60, 62, 64 });
    start.addEvent (juce::MidiMessage::noteOn (2, 67, 0.8f), 0);
    start.addEvent (juce::MidiMessage::noteOn (2, 69, 0.8f), 0);
    start.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    start.addEvent (juce::MidiMessage::noteOff (1, 64), 2);
    EXPECT_GT (runAndMeasure (p, start), 0.0f);
    ASSERT_EQ (heldNotes (p), (std::vector<int> { 60, 62, 64, 67, 69 }));

    bypass->setValueNotifyingHost (1.0f);
    juce::MidiBuffer during;
    during.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    during.addEvent (juce::MidiMessage::noteOn (1, 62, 0.0f), 12); // a note-on of velocity 0 releases too
    during.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 20);
    during.addEvent (juce::MidiMessage::allNotesOff (2), 30);
    during.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 40); // not played while bypassed
    during.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 50); // nor a pedal press
    // The output fades out within the first 5 ms of the bypass, then stays silent.
    juce::AudioBuffer<float> faded (2, 256);
    p.processBlock (faded, during);
    EXPECT_GT (faded.getMagnitude (0, 0, 16), 0.0f);
    EXPECT_EQ (faded.getMagnitude (0, 240, 16), 0.0f);
    EXPECT_EQ (faded.getMagnitude (1, 240, 16), 0.0f);
    EXPECT_EQ (runAndMeasure (p, {}), 0.0f);
    EXPECT_TRUE (heldNotes (p).empty());

    bypass->setValueNotifyingHost (0.0f);
    for (int b = 0; b < 200; ++b) // 1 s: every release has ended
        runAndMeasure (p, {});
    EXPECT_EQ (p.getEngine().getActiveVoiceCount(), 0);
    EXPECT_EQ (runAndMeasure (p, {}), 0.0f);
}

TEST_F (PreparedProcessor, KeysReleasedDuringABlockOfNoSamplesDoNotStick)
{
    // On-screen keyboard and host: the note-on plays, the note-off comes in a
    // block of no samples (a host's flush) and must act in the next block.
    p.getKeyboardState().noteOn (1, 60, 0.8f);
    runBlock (p, 64, 2, chord ({ 64 }));
    ASSERT_EQ (heldNotes (p), (std::vector<int> { 60, 64 }));

    p.getKeyboardState().noteOff (1, 60, 0.0f);
    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    runBlock (p, 0, 2, release);
    runBlock (p, 256); // past the minimum gate of the notes just started
    EXPECT_TRUE (heldNotes (p).empty());
}

TEST_F (PreparedProcessor, OnScreenKeysJoinTheHostMidiInTheirBlockAndOrder)
{
    // Pressed and released before one block: both reach that block, in order,
    // so the key sounds and is let go once it has sounded for the minimum
    // gate (within this block of 256 samples).
    auto& keys = p.getKeyboardState();
    keys.noteOn (1, 50, 0.8f);
    keys.noteOn (1, 55, 0.8f);
    keys.noteOff (1, 50, 0.0f);
    runBlock (p, 256, 2, chord ({ 67 }));
    EXPECT_EQ (keysDown (p), (std::vector<int> { 55, 67 }));
    EXPECT_EQ (p.getEngine().getActiveVoiceCount(), 3); // 50 let go

    // Nothing is played twice in a later block.
    runBlock (p, 64);
    EXPECT_EQ (keysDown (p), (std::vector<int> { 55, 67 }));
    keys.allNotesOff (0);
    runBlock (p, 64);
    EXPECT_EQ (keysDown (p), (std::vector<int> { 67 }));
}

namespace
{
// Renders a held note through a bypass switched on at block 80 and off at
// block 120, by the parameter or by calls of processBlockBypassed, and checks
// the output against a processor never bypassed.
void checkBypassFade (bool byCall)
{
    constexpr int blockSize = 256;
    constexpr int fadeSamples = 240; // 5 ms at 48 kHz
    const auto smoothNote = [] (KorvaneAudioProcessor& p) {
        p.prepareToPlay (48000.0, blockSize);
        setRaw (p, "filterCutoffHz", 300.0f); // a low-passed tone: small steady steps
    };
    KorvaneAudioProcessor p, reference;
    smoothNote (p);
    smoothNote (reference);

    // Rendered in step, with the bypass switched at the start of blocks 80 and 120.
    std::vector<float> out, ref;
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    for (int block = 0; block < 180; ++block)
    {
        const bool bypassed = block >= 80 && block < 120;
        if (! byCall && (block == 80 || block == 120))
            p.getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        juce::MidiBuffer midiA, midiB;
        if (block == 0)
        {
            midiA.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);
            midiB.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);
        }
        if (byCall && bypassed)
            p.processBlockBypassed (a, midiA);
        else
            p.processBlock (a, midiA);
        reference.processBlock (b, midiB);
        for (int ch = 0; ch < 2; ++ch)
        {
            out.insert (out.end(), a.getReadPointer (ch), a.getReadPointer (ch) + blockSize);
            ref.insert (ref.end(), b.getReadPointer (ch), b.getReadPointer (ch) + blockSize);
        }
    }

    // Sample i of channel ch, and the largest step over samples [from, to).
    const auto at = [] (const std::vector<float>& v, int ch, int i) {
        return v[(size_t) ((i / blockSize) * 2 * blockSize + ch * blockSize + i % blockSize)];
    };
    const auto largestStep = [&] (const std::vector<float>& v, int from, int to) {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                largest = std::max (largest, std::abs (at (v, ch, i) - at (v, ch, i - 1)));
        return largest;
    };

    const float steady = largestStep (ref, 60 * blockSize, 80 * blockSize);
    ASSERT_GT (steady, 1.0e-4f);
    for (const int switchAt : { 80 * blockSize, 120 * blockSize })
        EXPECT_LT (largestStep (out, switchAt, switchAt + 2 * fadeSamples), 1.5f * steady) << switchAt;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 80 * blockSize + fadeSamples; i < 120 * blockSize; ++i)
            ASSERT_EQ (at (out, ch, i), 0.0f) << i;
        for (int i = 120 * blockSize + fadeSamples; i < 180 * blockSize; ++i)
            ASSERT_EQ (at (out, ch, i), at (ref, ch, i)) << i;
    }
}
} // namespace

// Switching the host's bypass while a note sounds fades the output out and
// back in over 5 ms: no step at either switch is much larger than the steady
// steps of the note, the bypassed output is silent once faded, and once
// faded in the output is what it would have been without the bypass. A host
// may bypass through the parameter or by calling processBlockBypassed.
TEST (BypassFade, SwitchingWhileANoteSoundsNeverStepsBeyondTheSteadyStep)
{
    for (const bool byCall : { false, true })
    {
        SCOPED_TRACE (byCall ? "processBlockBypassed" : "bypass parameter");
        checkBypassFade (byCall);
    }
}
