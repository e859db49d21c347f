/*
 * Two table-like checks run on plain processors without the preset fixture. The first sets a lock
 * property on the state tree and asks the library whether a parameter id is covered by it; the
 * second writes a "PresetIdentity" child by hand and reads it back through restoreProjectIdentity.
 */
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (PresetLibrary, LocksProtectTheirParameters)
{
    struct Case
    {
        const char* lock;
        const char* id;
        bool locked;
    };
    // Ids match as a whole, so "masterGainX" is not covered by lockMaster. The slot parameters are
    // split: lockMidi covers fxSlot3HoldLatch but not fxSlot3Mix, which belongs to lockFx.
    const Case cases[] = {
        { nullptr, "masterGain", false },         { "lockMaster", "masterGain", true },
        { "lockMaster", "masterGainX", false },   { "lockQuality", "qualityMode", true },
        { "lockPolyphony", "voiceLimit", true },  { "lockMidi", "midiInputMode", true },
        { "lockMidi", "mpeMemberChannels", true }, { "lockMidi", "pitchBendRange", true },
        { "lockMidi", "modMidiCcNumber", true },  { "lockMidi", "fxSlot3HoldLatch", true },
        { "lockMidi", "fxSlot3Mix", false },      { "lockFx", "fxSlot3Mix", true },
        { "lockFx", "fxSlot3HoldCc", true },      { "lockFx", "reverbSize", true },
        { "lockFx", "distortionDrive", true },    { "lockFx", "filterCutoffHz", false },
        { "lockFx", "pitchBendRange", false },
    };
    for (const auto& c : cases)
    {
        // A new processor for each row, so no lock is left over from the row before.
        KorvaneAudioProcessor p;
        if (c.lock != nullptr)
            p.getParameterTree().state.setProperty (c.lock, true, nullptr);
        EXPECT_EQ (p.getPresetLibrary().isLockedParameter (c.id), c.locked) << (c.lock ? c.lock : "none") << " " << c.id;
    }
}

TEST (PresetLibrary, ProjectIdentityComesFromTheStateWhenValid)
{
    KorvaneAudioProcessor p;
    auto identity = p.getParameterTree().state.getOrCreateChildWithName ("PresetIdentity", nullptr);
    identity.setProperty ("schema", 1, nullptr);
    identity.setProperty ("name", "Glass Choir", nullptr);
    // Out of range, so it is read as 2. The category is left out on purpose and comes back as
    // "Project".
    identity.setProperty ("source", 7, nullptr);
    p.getPresetLibrary().restoreProjectIdentity();

    auto& library = p.getPresetLibrary();
    EXPECT_EQ (library.getCurrentPresetName(), "Glass Choir");
    EXPECT_EQ (library.getCurrentCategory(), "Project");
    EXPECT_EQ (library.getCurrentPresetSource(), 2);
    EXPECT_EQ (library.getStatusText(), "Project state loaded: Glass Choir");

    // Only the schema changes; the valid name still in the child must then be ignored.
    identity.setProperty ("schema", 2, nullptr);
    library.restoreProjectIdentity();
    EXPECT_EQ (library.getCurrentPresetName(), "Project State");
    EXPECT_EQ (library.getStatusText(), "Project state loaded.");
}
