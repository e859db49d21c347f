// The arpeggiator and sequencer through the whole processor: MIDI in, the
// parameter tree, the block loop's transport handling, notes out of the engine.

#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
class HostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

constexpr int blockSize = 500; // 12 blocks to a 1/16 step at 120 BPM and 48 kHz

void setRaw (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* value = p.getParameterTree().getRawParameterValue (id);
    ASSERT_NE (value, nullptr) << id;
    value->store (plain);
    p.markParametersChanged(); // no listener hears a store into the plain value
}

// The notes the engine started, in order, seen block by block.
struct NoteStarts
{
    void collect (const kvane::SynthEngine& engine)
    {
        for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
        {
            const auto& v = engine.getVoice (i);
            if (v.isActive() && v.getStartOrder() > lastOrder)
            {
                lastOrder = v.getStartOrder();
                notes.push_back (v.getNote());
            }
        }
    }

    std::uint64_t lastOrder = 0;
    std::vector<int> notes;
};

void runBlocks (KorvaneAudioProcessor& p, int count, NoteStarts& starts, juce::MidiBuffer first = {},
                HostPlayHead* head = nullptr)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < count; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        p.processBlock (buffer, midi);
        starts.collect (p.getEngine());
        if (head != nullptr)
            head->position.setPpqPosition (*head->position.getPpqPosition() + blockSize / 24000.0);
    }
}

// The distinct notes voices hold and have not released, lowest first.
std::vector<int> soundingNotes (const kvane::SynthEngine& engine)
{
    std::vector<int> notes;
    for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
        if (const auto& v = engine.getVoice (i); v.isActive() && ! v.isReleasing())
            notes.push_back (v.getNote());
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    return midi;
}

TEST (ArpeggiatorThroughTheProcessor, StepsFreeRunningWithoutAHostPosition)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    setRaw (p, "performanceTempoBpm", 120.0f);
    setRaw (p, "arpEnabled", 1.0f);
    setRaw (p, "arpOctaves", 2.0f);

    NoteStarts starts;
    runBlocks (p, 1, starts); // the switch-on silencing
    runBlocks (p, 12 * 6, starts, noteOn (60));
    EXPECT_EQ (starts.notes, (std::vector<int> { 60, 72, 60, 72, 60, 72 }));
    EXPECT_FALSE (p.getEngine().getArpeggiator().isTransportKnown());
}

TEST (ArpeggiatorThroughTheProcessor, SequencerFollowsAPlayingHostTransport)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    setRaw (p, "seqEnabled", 1.0f);
    setRaw (p, "seqLength", 8.0f);
    for (int i = 1; i <= 8; ++i)
        setRaw (p, "seq" + juce::String (i) + "Pitch", (float) (i - 1));

    HostPlayHead head;
    head.position.setBpm (120.0);
    head.position.setIsPlaying (true);
    head.position.setPpqPosition (0.5);
    p.setPlayHead (&head);

    NoteStarts starts;
    runBlocks (p, 1, starts, {}, &head);   // the switch-on silencing
    head.position.setPpqPosition (1.0);    // step 4 of the 1/16 grid
    runBlocks (p, 12 * 3, starts, noteOn (60), &head);
    EXPECT_EQ (starts.notes, (std::vector<int> { 64, 65, 66 }));
    EXPECT_TRUE (p.getEngine().getArpeggiator().isTransportPlaying());

    // The host jumps back to the start: the grid follows it.
    head.position.setPpqPosition (0.0);
    runBlocks (p, 12 * 2, starts, {}, &head);
    EXPECT_EQ (starts.notes, (std::vector<int> { 64, 65, 66, 60, 61 }));
    p.setPlayHead (nullptr);
}
// C, E and G latched with the on-screen keyboard, as a click on each key does.
auto& latchChord (KorvaneAudioProcessor& p)
{
    auto& latch = p.getKeyboardLatch();
    latch.setLatchMode (true);
    for (int n : { 60, 64, 67 })
        latch.handleLatchingClick (1, n, 0.8f);
    return latch;
}

const std::vector<int> latchedChord { 60, 64, 67 };

// A processor prepared at 48 kHz whose latch holds C, E and G, played for two
// blocks. The caller asserts that the chord sounds: what follows indexes and
// compares against it, so a test must stop there when it does not.
auto& playLatchedChord (KorvaneAudioProcessor& p, NoteStarts& starts)
{
    p.prepareToPlay (48000.0, blockSize);
    auto& latch = latchChord (p);
    runBlocks (p, 2, starts);
    return latch;
}

TEST (ArpeggiatorThroughTheProcessor, LatchedNotesPlayOnWhateverIsSwitched)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    setRaw (p, "performanceTempoBpm", 120.0f);
    auto& latch = latchChord (p);
    NoteStarts starts;
    runBlocks (p, 2, starts);
    ASSERT_EQ (soundingNotes (p.getEngine()), (std::vector<int> { 60, 64, 67 }));

    // After each switch the latched notes sound again: as a chord (or chord
    // memory's four notes each), or stepped by the arpeggiator (Up) or the
    // sequencer (the newest key) over four 1/16 steps.
    struct Case
    {
        const char* id;
        float value;
        std::vector<int> sounding, stepped;
    };
    const std::vector<int> latched { 60, 64, 67 };
    const Case cases[] = {
        { "arpEnabled", 1.0f, {}, { 60, 64, 67, 60 } },
        { "arpEnabled", 0.0f, latched, {} },
        { "chordEnabled", 1.0f, { 60, 64, 67, 68, 71, 72, 74, 76, 79 }, {} },
        { "chordEnabled", 0.0f, latched, {} },
        { "seqEnabled", 1.0f, {}, { 67, 67, 67, 67 } },
        { "seqEnabled", 0.0f, latched, {} },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String (c.id) + " " + juce::String (c.value);
        setRaw (p, c.id, c.value);
        starts.notes.clear();
        if (c.stepped.empty())
        {
            runBlocks (p, 2, starts);
            EXPECT_EQ (soundingNotes (p.getEngine()), c.sounding) << name;
        }
        else
        {
            runBlocks (p, 12 * 4, starts);
            EXPECT_EQ (starts.notes, c.stepped) << name;
        }
        EXPECT_EQ (latch.getNumHeldNotes(), 3) << name;
    }
}

TEST (ArpeggiatorThroughTheProcessor, LatchedNotesPlayOnAfterTheHostPreparesAgain)
{
    // A host changing its rate or block size prepares again, which starts
    // the engine with no voice; the on-screen latch still shows the notes.
    KorvaneAudioProcessor p;
    NoteStarts starts;
    auto& latch = playLatchedChord (p, starts);
    ASSERT_EQ (soundingNotes (p.getEngine()), latchedChord);

    for (const double rate : { 44100.0, 96000.0 })
    {
        p.prepareToPlay (rate, blockSize);
        runBlocks (p, 2, starts);
        EXPECT_EQ (soundingNotes (p.getEngine()), (std::vector<int> { 60, 64, 67 })) << rate;
    }

    // Once released, a further prepare brings nothing back.
    latch.releaseAll();
    runBlocks (p, 2, starts);
    p.prepareToPlay (48000.0, blockSize);
    runBlocks (p, 2, starts);
    EXPECT_TRUE (soundingNotes (p.getEngine()).empty());
}
TEST (ArpeggiatorThroughTheProcessor, LatchedNotesPlayOnAfterAVoiceModeOrMidiInputChange)
{
    // A new voice mode or MIDI input stops every voice and forgets the keys
    // (a note-off may no longer pass the input); the latched notes play on in
    // the new set-up, Mono and Legato the one last-note priority picks.
    KorvaneAudioProcessor p;
    NoteStarts starts;
    auto& latch = playLatchedChord (p, starts);
    ASSERT_EQ (soundingNotes (p.getEngine()), latchedChord);
    const std::vector<int> latched { 60, 64, 67 };

    struct Case
    {
        const char* id;
        float value;
        std::vector<int> sounding;
    };
    const Case cases[] = {
        { "voiceMode", 1.0f, { 67 } }, // Mono
        { "voiceMode", 0.0f, latched }, // Poly
        { "voiceMode", 2.0f, { 67 } }, // Legato
        { "voiceMode", 0.0f, latched },
        { "midiInputMode", 1.0f, latched }, // Channel 1, the on-screen keyboard's
        { "midiInputMode", 0.0f, latched }, // Omni
        { "midiInputChannel", 4.0f, latched },
        { "mpeMemberChannels", 6.0f, latched },
        { "mpeMemberChannels", 14.0f, latched },
        { "midiInputMode", 3.0f, latched }, // MPE Upper: channels 1-15 are its members
        { "midiInputMode", 0.0f, latched },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String (c.id) + " " + juce::String (c.value);
        setRaw (p, c.id, c.value);
        runBlocks (p, 2, starts);
        EXPECT_EQ (soundingNotes (p.getEngine()), c.sounding) << name;
        EXPECT_EQ (p.getEngine().getActiveVoiceCount(), (int) c.sounding.size()) << name;
        EXPECT_EQ (latch.getNumHeldNotes(), 3) << name;
    }
}

TEST (ArpeggiatorThroughTheProcessor, LatchedNotesStayOwedThroughABypass)
{
    // A change that falls in blocks the host bypasses (where no note starts)
    // still owes the latched notes: they play once the bypass ends.
    struct Case
    {
        const char* what;
        void (*change) (KorvaneAudioProcessor&);
        std::vector<int> sounding;
    };
    const Case cases[] = {
        { "chord memory on", [] (KorvaneAudioProcessor& p) { setRaw (p, "chordEnabled", 1.0f); },
          { 60, 64, 67, 68, 71, 72, 74, 76, 79 } },
        { "the host prepares", [] (KorvaneAudioProcessor& p) { p.prepareToPlay (44100.0, blockSize); }, { 60, 64, 67 } },
        { "Mono", [] (KorvaneAudioProcessor& p) { setRaw (p, "voiceMode", 1.0f); }, { 67 } },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        NoteStarts starts;
        auto& latch = playLatchedChord (p, starts);
        ASSERT_EQ (soundingNotes (p.getEngine()), latchedChord);

        c.change (p);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < 24; ++b) // 0.25 s
        {
            juce::MidiBuffer midi;
            p.processBlockBypassed (buffer, midi);
        }
        EXPECT_TRUE (soundingNotes (p.getEngine()).empty()) << c.what;

        runBlocks (p, 2, starts);
        EXPECT_EQ (soundingNotes (p.getEngine()), c.sounding) << c.what;
        EXPECT_EQ (latch.getNumHeldNotes(), 3) << c.what;
    }
}

// Switching the arpeggiator or the sequencer off still steps at the second
// sample of the next block (the decimation of the voices' sum restarts after
// the offset is taken), and switching chord memory on is held to the old
// chord's steps although it starts new voices: kept here, not run, until the
// fade covers the restarted decimation.
// The largest step from one output sample to the next over some blocks,
// continuing from the last samples of the blocks before.
struct StepMeter
{
    float play (KorvaneAudioProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        float largestStep = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* x = buffer.getReadPointer (ch);
                float before = last[(size_t) ch];
                for (int i = 0; i < blockSize; ++i)
                {
                    largestStep = std::max (largestStep, std::abs (x[i] - before));
                    before = x[i];
                }
                last[(size_t) ch] = before;
            }
        }
        return largestStep;
    }

    std::array<float, 2> last {};
};

TEST (ArpeggiatorThroughTheProcessor, WhatAChangeStopsFadesOut)
{
    // The voices a switch or a new set-up stops fade over a few ms (as a
    // stolen voice's do) while the latched notes start again: the output
    // never steps further from one sample to the next than the sound before
    // the change did plus what the new set-up's own attack steps from
    // silence. A cut voice steps by its whole level, several times either.
    struct Change
    {
        const char* id;
        float value;
    };
    const Change changes[] = { { "arpEnabled", 1.0f },    { "arpEnabled", 0.0f }, { "chordEnabled", 1.0f },
                               { "chordEnabled", 0.0f },  { "seqEnabled", 1.0f }, { "seqEnabled", 0.0f },
                               { "voiceMode", 1.0f },     { "voiceMode", 0.0f },  { "midiInputMode", 1.0f },
                               { "midiInputMode", 0.0f } };

    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    setRaw (p, "performanceTempoBpm", 120.0f);
    latchChord (p);
    StepMeter meter;
    meter.play (p, 24); // the chord's attack is over

    for (const auto& change : changes)
    {
        // The new set-up's first block from silence, in a processor of its own.
        KorvaneAudioProcessor fresh;
        fresh.prepareToPlay (48000.0, blockSize);
        setRaw (fresh, "performanceTempoBpm", 120.0f);
        setRaw (fresh, change.id, change.value);
        latchChord (fresh);
        StepMeter freshMeter;
        const float attack = freshMeter.play (fresh, 1);

        const float sounding = meter.play (p, 12);
        ASSERT_GT (sounding, 0.0f) << change.id;
        setRaw (p, change.id, change.value);
        EXPECT_LE (meter.play (p, 1), 1.5f * (sounding + attack)) << change.id << " " << change.value;
    }
}
} // namespace
