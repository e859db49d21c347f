// What the player plays around a sound switch (a load, the Init sound, the
// undo or redo of a load, a compare switch, a controlled random), through the
// real processor: the switch silences the old sound's voices, but no note is
// lost with them. A note-on that comes while the switch writes, or in the
// block that switches, sounds in the new sound; keys and the sustain pedal
// held through the switch sound on in it, struck again with their velocity,
// and let go as usual afterwards. Notes latched on the old sound end at every
// switch, with latch mode.

#include "content/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Sounding
{
    bool keyHeld = false;
    float velocity = 0.0f;
};

// The notes voices play on channel 1 and have not released.
std::map<int, Sounding> soundingNotes (KorvaneAudioProcessor& p)
{
    std::map<int, Sounding> notes;
    for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
        if (const auto& v = p.getEngine().getVoice (i); v.isActive() && ! v.isReleasing() && v.getChannel() == 1)
            notes[v.getNote()] = { v.isKeyHeld(), v.getVelocity() };
    return notes;
}

juce::String describe (const std::map<int, Sounding>& notes)
{
    juce::String s;
    for (const auto& [note, how] : notes)
        s << note << (how.keyHeld ? " held " : " sustained ") << how.velocity << "; ";
    return s.isEmpty() ? juce::String ("nothing") : s;
}

// Renders one block with the given MIDI at the first parameter a change
// writes: a host's audio callback that comes while the message thread is in
// the middle of a switch (and the last block before its end).
class BlockWhileWriting final : private juce::AudioProcessorParameter::Listener
{
public:
    BlockWhileWriting (KorvaneAudioProcessor& p, std::function<void()> renderBlock) : processor (p), render (std::move (renderBlock))
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~BlockWhileWriting() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    bool played = false;

private:
    void parameterValueChanged (int, float) override
    {
        if (played)
            return;
        played = true;
        render();
    }

    void parameterGestureChanged (int, bool) override {}

    KorvaneAudioProcessor& processor;
    std::function<void()> render;
};
} // namespace

class SwitchNotes : public kvane::test::PresetLibraryFixture
{
protected:
    void fresh()
    {
        processor = std::make_unique<KorvaneAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
    }

    int builtIn (const char* name)
    {
        const auto& presets = library().getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (juce::String (presets[i].name) == name)
                return (int) i;
        ADD_FAILURE() << "no built-in named " << name;
        return 0;
    }

    void load (const char* name) { ASSERT_TRUE (library().loadFactoryPreset (builtIn (name))); }

    float block (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        auto copy = midi;
        processor->processBlock (buffer, copy);
        return buffer.getMagnitude (0, blockSize);
    }

    float blocks (int count)
    {
        float peak = 0.0f;
        for (int b = 0; b < count; ++b)
            peak = std::max (peak, block());
        return peak;
    }

    static juce::MidiBuffer at (const juce::MidiMessage& message, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, position);
        return midi;
    }

    void stepHistory (bool undo)
    {
        auto& history = processor->getUndoManager();
        ASSERT_TRUE (undo ? history.undo() : history.redo());
        processor->syncRuntimeFromStateTrees();
    }
};

TEST_F (SwitchNotes, ANoteOnAroundTheEndOfALoadSoundsInTheNewSound)
{
    // "While writing": a block rendered at the load's first parameter write,
    // the only one before its end, so its last sample is the last one before
    // the end. "The block that switches" is the first one after the end.
    enum When
    {
        whileWriting,
        switchingBlock,
        blockAfterThat
    };
    struct Case
    {
        const char* what;
        When when;
        int position;
        bool onScreen;
    };
    const Case cases[] = {
        { "host note at the first sample of a block while the load writes", whileWriting, 0, false },
        { "host note one sample before the load's end", whileWriting, blockSize - 1, false },
        { "host note one sample after the load's end", switchingBlock, 0, false },
        { "host note at the second sample of the block that switches", switchingBlock, 1, false },
        { "host note at the last sample of the block that switches", switchingBlock, blockSize - 1, false },
        { "host note in the block after the one that switches", blockAfterThat, 100, false },
        { "on-screen key while the load writes", whileWriting, 0, true },
        { "on-screen key before the block that switches", switchingBlock, 0, true },
    };
    constexpr int note = 60;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fresh();
        load ("Analog Brass");
        blocks (4);

        const auto play = [&] {
            if (c.onScreen)
            {
                processor->getKeyboardState().noteOn (1, note, 0.8f);
                block();
            }
            else
            {
                block (at (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), c.position));
            }
        };
        {
            BlockWhileWriting during (*processor, [&] { c.when == whileWriting ? play() : (void) block(); });
            load ("ZBQ Wide Saw");
            ASSERT_TRUE (during.played);
        }
        if (c.when == blockAfterThat)
            block();
        if (c.when != whileWriting)
            play();

        // A fifth of a second on, the note plays in the new sound (every voice
        // that played before the switch was stopped by it).
        const float peak = blocks (20);
        const auto notes = soundingNotes (*processor);
        EXPECT_TRUE (notes.count (note) == 1 && notes.at (note).keyHeld) << "sounding: " << describe (notes);
        EXPECT_GT (peak, 0.01f);

        // And it ends with its note-off.
        if (c.onScreen)
            processor->getKeyboardState().noteOff (1, note, 0.0f);
        block (at (juce::MidiMessage::noteOff (1, note)));
        blocks (2);
        EXPECT_TRUE (soundingNotes (*processor).empty()) << "after the note-off: " << describe (soundingNotes (*processor));
    }
}

TEST_F (SwitchNotes, KeysAndThePedalHeldThroughASwitchSoundOnInTheNewSound)
{
    // Held: host keys 48 (velocity 100) and 55 (velocity 60), the on-screen
    // key 64, and 67 released while the pedal is down. Each switch plays a
    // block while it writes, with nothing new in it.
    enum Expect
    {
        poly,
        mono,       // the last key still down plays; the key table holds the rest
        arpeggio,   // the arpeggiator holds every key again
        forgotten   // the new sound listens to other MIDI input: nothing is struck again
    };
    struct Case
    {
        const char* what;
        std::function<void()> before, change;
        Expect expect;
    };
    const auto loadTwo = [this] {
        load ("ZBQ Wide Saw");
        load ("Analog Brass");
    };
    const Case cases[] = {
        { "a load", [this] { load ("ZBQ Wide Saw"); }, [this] { load ("Analog Brass"); }, poly },
        { "the Init sound", [this] { load ("ZBQ Wide Saw"); },
          [this] { library().loadInitPreset(); }, poly },
        { "the undo of a load", loadTwo, [this] { stepHistory (true); }, poly },
        { "the redo of a load",
          [this, loadTwo] {
              loadTwo();
              stepHistory (true);
          },
          [this] { stepHistory (false); }, poly },
        { "a compare switch",
          [this] {
              load ("Analog Brass");
              ASSERT_TRUE (library().captureCompare (false, false));
              load ("ZBQ Wide Saw");
              ASSERT_TRUE (library().captureCompare (true, false));
              ASSERT_TRUE (library().restoreCompare (false));
          },
          [this] { ASSERT_TRUE (library().restoreCompare (true)); }, poly },
        { "a load into a Mono sound", [this] { load ("Analog Brass"); },
          [this] { load ("Neon Bass"); }, mono },
        { "a load into a sound whose arpeggiator steps", [this] { load ("Analog Brass"); },
          [this] { load ("Nuclear Sequence"); }, arpeggio },
        { "a load that listens to another MIDI input",
          [this] {
              load ("Analog Brass");
              auto* mode = tree().getParameter ("midiInputMode");
              mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f)); // one channel: 1
          },
          [this] { load ("ZBQ Wide Saw"); }, forgotten },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fresh();
        c.before();
        if (HasFatalFailure())
            return;
        blocks (4);

        auto& keyboard = processor->getKeyboardState();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 60), 10);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 20);
        midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 30);
        midi.addEvent (juce::MidiMessage::noteOff (1, 67), 40);
        block (midi);
        keyboard.noteOn (1, 64, 0.5f);
        blocks (10);
        const auto before = soundingNotes (*processor);
        ASSERT_EQ (before.size(), 4u) << "before the switch: " << describe (before);

        {
            BlockWhileWriting during (*processor, [this] { block(); });
            c.change();
            if (HasFatalFailure())
                return;
            EXPECT_TRUE (during.played);
        }
        const float peak = blocks (20);
        const auto after = soundingNotes (*processor);
        const auto& engine = processor->getEngine();
        switch (c.expect)
        {
            case poly:
                EXPECT_EQ (after.size(), 4u) << "after the switch: " << describe (after);
                for (const auto& [note, how] : before)
                {
                    const auto now = after.find (note);
                    if (now == after.end())
                        continue;
                    EXPECT_EQ (now->second.keyHeld, how.keyHeld) << note;
                    EXPECT_EQ (now->second.velocity, how.velocity) << note;
                }
                EXPECT_GT (peak, 0.01f);
                break;
            case mono:
                EXPECT_EQ (after.size(), 1u) << "after the switch: " << describe (after);
                EXPECT_EQ (after.count (64), 1u) << "after the switch: " << describe (after);
                for (const int key : { 48, 55, 64 })
                    EXPECT_TRUE (engine.isMonoKeyHeld (key, 1)) << key;
                EXPECT_GT (peak, 0.01f);
                break;
            case arpeggio:
                for (const int key : { 48, 55, 64, 67 })
                    EXPECT_TRUE (engine.getArpeggiator().isKeyActive (key, 1)) << key;
                EXPECT_GT (peak, 0.01f);
                break;
            case forgotten:
                EXPECT_TRUE (after.empty()) << "after the switch: " << describe (after);
                break;
        }

        // The hands let go: the keys, then the pedal. Nothing plays on.
        juce::MidiBuffer release;
        release.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
        release.addEvent (juce::MidiMessage::noteOff (1, 55), 0);
        keyboard.noteOff (1, 64, 0.0f);
        block (release);
        blocks (2);
        const auto pedalOnly = soundingNotes (*processor);
        if (c.expect == poly)
            EXPECT_TRUE (pedalOnly.size() == 4u
                         && std::none_of (pedalOnly.begin(), pedalOnly.end(), [] (const auto& n) { return n.second.keyHeld; }))
                << "the keys up, the pedal down: " << describe (pedalOnly);
        block (at (juce::MidiMessage::controllerEvent (1, 64, 0)));
        blocks (2);
        if (c.expect == arpeggio)
            for (const int key : { 48, 55, 64, 67 })
                EXPECT_FALSE (engine.getArpeggiator().isKeyActive (key, 1)) << "all let go: " << key;
        else
            EXPECT_TRUE (soundingNotes (*processor).empty()) << "all let go: " << describe (soundingNotes (*processor));
    }
}

TEST_F (SwitchNotes, NotesLatchedOnTheOldSoundEndAtEverySwitch)
{
    struct Case
    {
        const char* what;
        bool undo; // else a load
        bool redo;
    };
    const Case cases[] = {
        { "a load", false, false },
        { "the undo of a load", true, false },
        { "the redo of a load", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fresh();
        load ("ZBQ Wide Saw");
        load ("Analog Brass");
        if (c.redo)
            stepHistory (true);
        blocks (2);

        auto& latch = processor->getKeyboardLatch();
        latch.setLatchMode (true);
        for (const int n : { 60, 64 })
            latch.handleLatchingClick (1, n, 0.8f);
        blocks (4);
        ASSERT_EQ (soundingNotes (*processor).size(), 2u);

        if (c.undo)
            stepHistory (! c.redo);
        else
            load ("Neon Bass");
        blocks (2);
        processor->pollAudioThreadRequests();
        blocks (4);

        EXPECT_FALSE (latch.isLatchMode());
        EXPECT_EQ (latch.getNumHeldNotes(), 0);
        EXPECT_TRUE (soundingNotes (*processor).empty()) << describe (soundingNotes (*processor));
        for (const int n : { 60, 64 })
            EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, n)) << n;
    }
}
