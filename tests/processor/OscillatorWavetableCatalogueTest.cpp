/*
 * Runs a complete KorvaneAudioProcessor over a private data folder and checks how the wavetable id
 * stored for an oscillator slot becomes the bank that slot plays. The tests put an id into the
 * parameter tree, by hand or through a restored state, and call onSoundStateApplied, which
 * resolves the ids against the wavetable library and scans the folder again when one is unknown.
 * The slot's bank, id and missing id are then read back. The randomiser takes the other direction:
 * it picks the ids itself and must write them to the tree.
 */
#include "content/WavetableTestSupport.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Adds nothing to its base, which supplies the scratch and userFolder helpers used below; the
// separate name only gives these tests their own suite.
class OscillatorWavetableCatalogue : public kvane::test::PrivateDataRoot
{
};

juce::MemoryBlock saveState (KorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST_F (OscillatorWavetableCatalogue, AMissingUserTableKeepsItsIdAndPlaysOnceImported)
{
    juce::MemoryBlock chunk;
    {
        // The writer is gone before the next processor exists, so the id can reach that one only
        // through the saved chunk.
        KorvaneAudioProcessor writer;
        writer.getParameterTree().state.setProperty ("oscAWavetableId", "user:MyTable.wav", nullptr);
        chunk = saveState (writer);
    }

    // The file is absent: the slot plays the factory set, the state keeps the
    // id, and a save of the restored project still names it.
    KorvaneAudioProcessor p;
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Compares addresses, so the slot must hold the shared factory bank itself and not a table
    // with equal content.
    EXPECT_EQ (p.getOscillatorWavetableBank (0).get(), &kvane::WavetableBank::getFactoryBank());
    EXPECT_EQ (p.getMissingOscillatorWavetableId (0), "user:MyTable.wav");
    EXPECT_EQ (p.getMissingOscillatorWavetableId (1), "");

    KorvaneAudioProcessor second;
    const auto again = saveState (p);
    second.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (second.getParameterTree().state["oscAWavetableId"].toString(), "user:MyTable.wav");
    // Applying the sound again while the file is still absent must not overwrite the stored id
    // with that of the fallback.
    p.onSoundStateApplied();
    EXPECT_EQ (p.getParameterTree().state["oscAWavetableId"].toString(), "user:MyTable.wav");

    // Imported: the next sound change plays it.
    const auto source = scratch ("MyTable.wav");
    // The length decides the frame count checked below: 131072 samples make 64 frames of 2048.
    ASSERT_TRUE (kvane::test::writeSineWav (source, 131072));
    const auto imported = p.getWavetableLibrary().importWav (source);
    ASSERT_TRUE (imported.success) << imported.message;
    ASSERT_EQ (imported.wavetableId, "user:MyTable.wav");
    p.onSoundStateApplied();
    const auto bank = p.getOscillatorWavetableBank (0);
    // Has to stop the test on failure, because the next lines dereference the bank.
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getName(), "MyTable");
    EXPECT_EQ (bank->getNumFrames(), 64);
    EXPECT_EQ (p.getOscillatorWavetableId (0), "user:MyTable.wav");
    EXPECT_EQ (p.getMissingOscillatorWavetableId (0), "");
    EXPECT_EQ (p.getOscillatorWavetableName (0), "MyTable");

    // And it sounds: a note through the plug-in renders that table.
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    float peak = 0.0f;
    // Twenty blocks of 512 samples are 10240 samples, about 213 ms at 48 kHz, so the peak does not
    // hang on the first block of the attack.
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        // Without this the same note-on would be sent again with every block.
        midi.clear();
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (peak, 0.001f);
    p.releaseResources();
}

TEST_F (OscillatorWavetableCatalogue, TheRandomiserDrawsFromTheRealCatalogue)
{
    // The files are in place before the processor is built and nothing is imported, so the
    // catalogue has to come from the folder.
    userFolder().createDirectory();
    for (auto name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
        ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile (name), 2048));

    KorvaneAudioProcessor p;
    // At full amount all four slots must leave the factory set; the last check of this test shows
    // that amount 0 changes none.
    EXPECT_EQ (p.randomizeOscillatorWavetables (12345, 1.0f), 4);
    const juce::StringArray catalogue { "factory:core", "user:Alpha.wav", "user:Beta.wav", "user:Gamma.wav" };
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_NE (p.getOscillatorWavetableId (slot), "factory:core");
        EXPECT_TRUE (catalogue.contains (p.getOscillatorWavetableId (slot)));
        // Slot numbers map to letters in the property name: slot 2 gives 'A' + 2 = 'C', hence
        // oscCWavetableId.
        EXPECT_EQ (p.getParameterTree().state[juce::String ("osc") + juce::String::charToString ('A' + slot) + "WavetableId"].toString(),
                   p.getOscillatorWavetableId (slot));
    }

    // The same seed over the same catalogue makes the same choice.
    KorvaneAudioProcessor q;
    q.randomizeOscillatorWavetables (12345, 1.0f);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (q.getOscillatorWavetableId (slot), p.getOscillatorWavetableId (slot));
    EXPECT_EQ (p.randomizeOscillatorWavetables (7, 0.0f), 0);
}

TEST_F (OscillatorWavetableCatalogue, ASoundChangeRescansOnlyForAnIdTheCatalogueLacks)
{
    userFolder().createDirectory();
    KorvaneAudioProcessor p;
    auto& state = p.getParameterTree().state;

    // A table added behind the program's back is found when a sound names it.
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Late.wav"), 131072));
    state.setProperty ("oscBWavetableId", "user:Late.wav", nullptr);
    p.onSoundStateApplied();
    EXPECT_EQ (p.getOscillatorWavetableId (1), "user:Late.wav");
    EXPECT_EQ (p.getOscillatorWavetableBank (1)->getName(), "Late");

    // A sound whose tables are all listed leaves the catalogue and the slots
    // as they are: no rescan, no reload.
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Later.wav"), 2048));
    // Kept so that the later comparisons are by object: a reload of the same file would give an
    // equal name but another bank.
    const auto bankB = p.getOscillatorWavetableBank (1);
    p.onSoundStateApplied();
    EXPECT_EQ (p.getWavetableLibrary().findEntry ("user:Later.wav"), nullptr);
    EXPECT_EQ (p.getOscillatorWavetableBank (1), bankB);

    // Naming the unlisted table in slot 2 forces the rescan, and slot 1 must keep its bank object
    // through it.
    state.setProperty ("oscCWavetableId", "user:Later.wav", nullptr);
    p.onSoundStateApplied();
    EXPECT_EQ (p.getOscillatorWavetableId (2), "user:Later.wav");
    EXPECT_EQ (p.getOscillatorWavetableBank (1), bankB);
}
