/*
 * The tests follow the identity of the current preset (name, category, id, source and file)
 * between the library and a "PresetIdentity" child of the parameter tree. restoreProjectIdentity
 * reads that child back, and the tests feed it good and bad values, send it through a state chunk
 * and take it through undo and redo. A restore made on another thread is finished only when the
 * message thread runs its queue, so those tests call pumpMessages before they expect a result.
 */
#include "PresetTestSupport.h"

#include "services/diagnostics/DiagnosticService.h"

#include <thread>

using kvane::test::PresetLibraryFixture;

namespace juce
{
// JUCE's one-message step of the Linux message loop (modal loops are off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs what is waiting for the message thread. The call returns false once nothing is pending,
// which ends the loop early; the limit of 50 keeps a queue that goes on refilling itself from
// hanging the test.
void pumpMessages()
{
    for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Makes the child when it is missing. The null undo manager keeps this setup out of the undo
// history.
juce::ValueTree identityChild (juce::AudioProcessorValueTreeState& tree)
{
    return tree.state.getOrCreateChildWithName ("PresetIdentity", nullptr);
}
} // namespace

TEST_F (PresetLibraryFixture, RestoredIdentityIsCheckedAndClamped)
{
    // A null expectedName stands for the long text cut to its first 128 characters.
    struct Case
    {
        juce::var schema, name, category, id, source;
        const char* expectedName;
        int expectedSource;
        int expectedIdLength;
    };
    const auto longText = juce::String::repeatedString ("n", 300);
    // Another schema or a blank name drops the whole identity: the name becomes "Project State",
    // the source 2 and the id empty. Otherwise only the single value is corrected: the sources 7
    // and -1 both become 2, while 0 and 1 stay. The 300-character id is cut to 256, and
    // "factory:nothing" keeps its 15 characters although no such preset exists.
    const Case cases[] = {
        { 1, "Glass", "Pad", "user:x", 1, "Glass", 1, 6 },
        { 2, "Glass", "Pad", "user:x", 1, "Project State", 2, 0 },
        { 1, "   ", "Pad", "user:x", 1, "Project State", 2, 0 },
        { 1, longText, "Pad", longText, 7, nullptr, 2, 256 },
        { 1, "Neg", "Pad", "factory:nothing", -1, "Neg", 2, 15 },
        { 1, "Fac", "Pad", "factory:nothing", 0, "Fac", 0, 15 },
    };
    for (const auto& c : cases)
    {
        // Each row starts from a new child, so nothing the row before left in it can help this
        // one.
        tree().state.removeChild (tree().state.getChildWithName ("PresetIdentity"), nullptr);
        auto child = identityChild (tree());
        child.setProperty ("schema", c.schema, nullptr);
        child.setProperty ("name", c.name, nullptr);
        child.setProperty ("category", c.category, nullptr);
        child.setProperty ("id", c.id, nullptr);
        child.setProperty ("source", c.source, nullptr);
        library().restoreProjectIdentity();

        const auto expectedName = c.expectedName != nullptr ? juce::String (c.expectedName) : longText.substring (0, 128);
        EXPECT_EQ (library().getCurrentPresetName(), expectedName);
        EXPECT_EQ (library().getCurrentPresetSource(), c.expectedSource) << expectedName;
        EXPECT_EQ (library().getCurrentPresetId().length(), c.expectedIdLength) << expectedName;
        EXPECT_EQ (library().getStatusText(),
                   expectedName == "Project State" ? juce::String ("Project state loaded.") : "Project state loaded: " + expectedName);
    }
}

TEST_F (PresetLibraryFixture, IdentityTravelsThroughTheStateChunkAndARestoreOnAnotherThread)
{
    const auto file = writePreset (userFolder().getChildFile ("Song.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:song\" name=\"Song\" category=\"Keys\"", "<Parameters/>");
    // The file was written behind the library's back, so its id can be found only after a rescan.
    library().rescan();
    ASSERT_TRUE (library().loadPresetById ("user:song"));
    // Taken so that the check after the restore can show that the snapshot does not outlive it.
    library().captureCompare (false, false);
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // Moves the library away from "Song" after the chunk was taken, so that the name can come back
    // only through the chunk.
    library().loadInitPreset();
    ASSERT_EQ (library().getCurrentPresetName(), "Init");

    // The host restores on its own thread; the identity follows on the
    // message thread.
    std::thread host ([&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    // setStateInformation has returned by now, yet the name is still "Init": the identity changes
    // only when the queue is run.
    host.join();
    EXPECT_EQ (library().getCurrentPresetName(), "Init");
    pumpMessages();
    EXPECT_EQ (library().getCurrentPresetName(), "Song");
    EXPECT_EQ (library().getCurrentCategory(), "Keys");
    EXPECT_EQ (library().getCurrentPresetSource(), 1);
    EXPECT_EQ (library().getCurrentFile(), file);
    EXPECT_EQ (library().getStatusText(), "Project state loaded: Song");
    EXPECT_FALSE (library().hasCompareSnapshot (false));

    // Without the child the project is its own state.
    tree().state.removeChild (tree().state.getChildWithName ("PresetIdentity"), nullptr);
    library().restoreProjectIdentity();
    EXPECT_EQ (library().getCurrentPresetName(), "Project State");
    EXPECT_EQ (library().getCurrentCategory(), "Project");
    EXPECT_TRUE (library().getCurrentPresetId().isEmpty());
}

TEST_F (PresetLibraryFixture, ARestoreQueuedForADestroyedProcessorDoesNothing)
{
    // A restore on a host thread finishes on the message thread, and its end
    // (the sound-state-applied step) leaves one line in the diagnostics log.
    const auto diagnostics = kvane::services::diagnostics::DiagnosticService::getShared();
    ASSERT_TRUE (diagnostics->isEnabled());
    // Built while the processor still exists, because the last count is made after it is gone. The
    // instance id keeps lines of other processors out of the count, and the closing blank keeps
    // out longer event names.
    const auto appliedLine = "instance=" + juce::String (processor->getInstanceId()) + " event=sound_state_applied ";
    const auto timesApplied = [&]
    {
        EXPECT_TRUE (diagnostics->flush());
        const auto log = diagnostics->getLogFile().loadFileAsString();
        int count = 0;
        // Goes on one character past the last hit until indexOf gives -1.
        for (int i = log.indexOf (appliedLine); i >= 0; i = log.indexOf (i + 1, appliedLine))
            ++count;
        return count;
    };

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    const auto restoreOnAHostThread = [&]
    {
        std::thread host ([&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); });
        host.join();
    };

    restoreOnAHostThread();
    EXPECT_EQ (timesApplied(), 0);
    pumpMessages();
    EXPECT_EQ (timesApplied(), 1);

    // Queued again, but the processor goes before the message thread runs it.
    restoreOnAHostThread();
    // Destroys the processor while its restore is still queued. Running the queue afterwards must
    // neither touch it nor write a second line, so the count stays at 1.
    processor.reset();
    pumpMessages();
    EXPECT_EQ (timesApplied(), 1);
}

TEST_F (PresetLibraryFixture, UndoAndRedoOfALoadBringBackTheIdentityOfTheSoundTheyRestore)
{
    const auto file = writePreset (userFolder().getChildFile ("Song.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:song\" name=\"Song\" category=\"Keys\"", "<Parameters/>");
    library().rescan();
    auto& history = processor->getUndoManager();
    // Joins what the library reports with what the state child holds, so an undo that brings back
    // only one of the two fails the comparison.
    const auto identity = [&] {
        const auto child = tree().state.getChildWithName ("PresetIdentity");
        return library().getCurrentPresetName() + "|" + library().getCurrentCategory() + "|" + library().getCurrentPresetId() + "|"
               + juce::String (library().getCurrentPresetSource()) + "|" + library().getCurrentFile().getFileName() + " / "
               + child.getProperty ("name").toString() + "|" + child.getProperty ("id").toString();
    };

    ASSERT_TRUE (library().loadPresetById ("user:song"));
    const auto song = identity();
    EXPECT_EQ (song, "Song|Keys|user:song|1|Song.korvanepreset / Song|user:song");
    ASSERT_TRUE (library().loadPresetById ("factory:3"));
    const auto factory = identity();
    // The history now holds three loads: Song, factory:3 and Init. Two undos lead from Init back
    // to Song.
    library().loadInitPreset();
    const auto init = identity();
    EXPECT_EQ (init, "Init|Init|factory:init|0| / Init|factory:init");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (identity(), factory);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (identity(), song);
    EXPECT_EQ (library().getCurrentFile(), file);
    EXPECT_EQ (library().getStatusText(), "User / Keys / Song") << "not the load taken back";
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (identity(), factory);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (identity(), init);

    // A user preset renamed since it was loaded comes back under its new name.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    auto renamed = *library().findPreset ("user:song");
    renamed.name = "Song Two";
    ASSERT_TRUE (library().updateUserPresetMetadata ("user:song", renamed)) << library().getStatusText();
    // The redo and the undo leave Song and come back to it, so its identity has to be looked up
    // again after the rename. The renaming must also leave the undo history in place, or there
    // would be nothing to redo here.
    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (library().getCurrentPresetName(), "Song Two");
    EXPECT_EQ (library().getCurrentFile().getFileName(), "Song Two.korvanepreset");
}
