// The wavetable browser's WAV import and source regions: what an imported
// file becomes, what a refused file leaves alone, and how START and END
// become a new wavetable with the frames of that stretch.

#include "editor/pages/wavetable/WavetableListFilter.h"
#include "editor/pages/wavetable/WavetablePreviewDrawing.h"

#include "editor/pages/WavetableBrowserTestSupport.h"

#include <gtest/gtest.h>

namespace wt = kvane::editor::wavetable;

namespace
{
// Fixture for the import and region tests: each test starts with an open browser on a processor
// that was never prepared to play, and the inherited TearDown closes the browser before the
// processor.
struct WavetableImportView : kvane::test::WavetableBrowserView
{
    void SetUp() override
    {
        // The base set-up goes first, so the private data folder is in place before the processor
        // and browser are made.
        WavetableBrowserView::SetUp();
        openBrowser();
    }

    // Lists the file names directly in the user folder, without subfolders. The names are sorted
    // because the order of a directory listing is not fixed, so two snapshots can be compared as
    // they are.
    juce::StringArray userFiles() const
    {
        juce::StringArray names;
        for (const auto& f : userFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // The selection's source overview comes from the library's worker.
    bool overviewRead()
    {
        // Waits only for the overview, unlike selectId, which also waits for the preview bank.
        return kvane::test::runMessagesUntil ([this] { return ! browser->isSourceOverviewPending(); });
    }
};
} // namespace

TEST_F (WavetableImportView, ImportedWavsBecomeSelectedLoadedWavetablesWithTheirFrames)
{
    auto& b = *browser;
    struct Case
    {
        const char* name;
        int frames;
    };
    // Lengths are whole multiples of 2048 samples, so 64 frames means a file of 131072 samples.
    const Case cases[] = { { "One", 1 }, { "Sixty Four", 64 }, { "Full", 256 } };
    int target = 0;
    for (const auto& c : cases)
    {
        // Importing while the list shows only the factory set still loads the new table.
        b.getSourceSelector().setSelectedId (wt::factorySource, juce::sendNotificationSync);
        b.setTargetOscillator (target);
        const auto file = scratch (juce::String (c.name) + ".wav");
        ASSERT_TRUE (kvane::test::writeSineWav (file, (size_t) c.frames * 2048));
        b.handleImportChoice (file);

        // A user table's id is "user:" plus the full file name, with spaces and extension kept.
        const auto id = "user:" + juce::String (c.name) + ".wav";
        EXPECT_EQ (processor->getOscillatorWavetableId (target), id) << c.name;
        const auto* entry = processor->getWavetableLibrary().findEntry (id);
        ASSERT_NE (entry, nullptr) << c.name;
        EXPECT_EQ (entry->frames, c.frames) << c.name;
        EXPECT_TRUE (b.getStatusText().startsWith ("Imported " + juce::String (c.name) + " - " + juce::String (c.frames)
                                                   + (c.frames == 1 ? " frame x" : " frames x")))
            << b.getStatusText();
        // Nothing runs the message loop after handleImportChoice, so the bank must already be on
        // the oscillator when that call returns.
        EXPECT_EQ (processor->getOscillatorWavetableBank (target)->getNumFrames(), c.frames) << c.name;
        // The three cases load into oscillators 0, 1 and 2, so the import has to follow the chosen
        // target.
        target = (target + 1) % 4;
    }
}

TEST_F (WavetableImportView, ARefusedFileShowsTheLibrarysMessageAndChangesNothing)
{
    auto& b = *browser;
    const auto before = processor->getOscillatorWavetableId (0);
    // Taken before the direct importWav calls below, so the later comparison covers those refusals
    // as well as the page's own.
    const auto files = userFiles();
    const auto bogus = scratch ("Not Audio.wav");
    ASSERT_TRUE (bogus.replaceWithText ("this is no RIFF file"));
    // The expected text comes from the library itself, so the test holds the page to that answer
    // and not to one wording.
    const auto expected = processor->getWavetableLibrary().importWav (bogus).message;
    ASSERT_FALSE (processor->getWavetableLibrary().importWav (bogus).success);

    b.handleImportChoice (bogus);
    EXPECT_EQ (b.getStatusText(), expected);
    EXPECT_EQ (processor->getOscillatorWavetableId (0), before);
    EXPECT_EQ (userFiles(), files);
    EXPECT_TRUE (bogus.existsAsFile()) << "the chosen file itself is never touched";
}

TEST_F (WavetableImportView, RegionsBecomeNewWavetablesWithTheFramesOfTheirStretch)
{
    auto& b = *browser;
    const auto pad = scratch ("Pad.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (pad, 64 * 2048));
    b.handleImportChoice (pad);
    ASSERT_EQ (b.getSelectedId(), "user:Pad.wav");
    // The overview arrives from the worker after the import, so it has to be waited for before it
    // is checked and the region sliders are used.
    ASSERT_TRUE (overviewRead());
    ASSERT_TRUE (b.getSourceOverview().valid);
    EXPECT_TRUE (b.getRegionStartSlider().isEnabled());

    // START equal to END: no region, and the tooltip says why.
    b.getRegionStartSlider().setValue (40.0, juce::sendNotificationSync);
    b.getRegionEndSlider().setValue (40.0, juce::sendNotificationSync);
    EXPECT_FALSE (b.getCreateRegionButton().isEnabled());
    EXPECT_EQ (b.getCreateRegionButton().getTooltip(), "Select at least 32 samples, with START before END.");

    struct Case
    {
        double start, end;
        int frames;
    };
    // START and END are percentages of the 64 frames: 25 to 50 is a quarter, 16 frames; 0 to 12.5
    // is an eighth, 8 frames; 50 to 100 is half, 32 frames.
    const Case cases[] = { { 25.0, 50.0, 16 }, { 0.0, 12.5, 8 }, { 50.0, 100.0, 32 } };
    for (const auto& c : cases)
    {
        // Each pass leaves the new region selected under the user source, so Pad is selected again
        // here; otherwise the next region would be cut from the previous one.
        b.getSourceSelector().setSelectedId (wt::allSources, juce::sendNotificationSync);
        const auto& ids = b.getVisibleIds();
        b.getList().selectRow ((int) (std::find (ids.begin(), ids.end(), "user:Pad.wav") - ids.begin()));
        ASSERT_EQ (b.getSelectedId(), "user:Pad.wav");
        ASSERT_TRUE (overviewRead());
        b.getRegionStartSlider().setValue (c.start, juce::sendNotificationSync);
        b.getRegionEndSlider().setValue (c.end, juce::sendNotificationSync);
        ASSERT_TRUE (b.getCreateRegionButton().isEnabled());
        b.createRegionFromSelection();

        EXPECT_TRUE (b.getStatusText().startsWith ("Created ")) << b.getStatusText();
        // The page moves on to the new table: the search is empty, the list shows the user source,
        // and START and END are back at the full 0 to 100.
        EXPECT_NE (b.getSelectedId(), "user:Pad.wav");
        EXPECT_TRUE (b.getSearchEditor().getText().isEmpty());
        EXPECT_EQ (b.getSourceSelector().getSelectedId(), wt::userSource);
        EXPECT_EQ (b.getRegionStartSlider().getValue(), 0.0);
        EXPECT_EQ (b.getRegionEndSlider().getValue(), 100.0);
        const auto* region = processor->getWavetableLibrary().findEntry (b.getSelectedId());
        ASSERT_NE (region, nullptr);
        EXPECT_EQ (region->frames, c.frames) << c.start << "-" << c.end;
        // Oscillator 0 still holds Pad from the import at the top of the test.
        EXPECT_EQ (processor->getOscillatorWavetableId (0), "user:Pad.wav") << "a region is not loaded by itself";
    }
    EXPECT_TRUE (pad.existsAsFile());
}

TEST (WavetableRegionText, SecondsAndTheWarning)
{
    KorvaneWavetableLibrary::SourceOverview overview;
    overview.valid = true;
    overview.sampleRate = 48000.0;
    overview.lengthInSamples = 96000;
    // Starts as true so that the first call has to clear it; the reversed range then has to set it
    // again.
    bool warning = true;
    // 96000 samples at 48000 Hz last 2 seconds, so 25 % and 50 % read as 0.500 and 1.000 s.
    EXPECT_EQ (wt::regionText (overview, 25.0, 50.0, warning), "SOURCE REGION  0.500 - 1.000 s  /  saved as a separate WAV");
    EXPECT_FALSE (warning);
    EXPECT_EQ (wt::regionText (overview, 60.0, 40.0, warning), "START must be before END.");
    EXPECT_TRUE (warning);

    // 1,000 samples: 3.1 % is 31 samples, 3.2 % is 32.
    overview.lengthInSamples = 1000;
    // 32 samples is the minimum named in the create button's tooltip, and these two END values
    // fall on either side of it.
    EXPECT_LT (wt::selectedRegionSamples (overview, 0.0, 3.1), 32.0);
    EXPECT_GE (wt::selectedRegionSamples (overview, 0.0, 3.2), 32.0);
}
