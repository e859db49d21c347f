// The WAVETABLE page's first selection of a table: its bank is built and its
// source overview read on the library's worker, not on the message thread;
// the selection is heard when it arrives; a newer selection wins; a page
// closed meanwhile is left alone; and a result the page showed meanwhile is
// not replaced by the preview's readiness.

#include "editor/pages/WavetablePage.h"
#include "processor/KorvaneAudioProcessor.h"

#include "content/WavetableTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct WavetableBrowserAsync : kvane::test::PrivateDataRoot
{
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        userFolder().createDirectory();
        ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Large.wav"), 256 * 2048));
        for (const auto* name : { "Alpha.wav", "Beta.wav" })
            ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile (name), 4 * 2048, 1024.0));
        processor = std::make_unique<KorvaneAudioProcessor>();
        processor->prepareToPlay (48000.0, 256);
        library().beforeWorkerBuild = [this] (const juce::String& id) {
            if (id == heldId)
            {
                entered.signal();
                release.wait (10000);
            }
        };
        library().beforeWorkerOverview = [this] (const juce::String& id) {
            if (id == heldOverviewId)
            {
                entered.signal();
                release.wait (10000);
            }
        };
        openPage();
        kvane::test::runPendingMessages (20);
        auditionWaiting();
    }

    void openPage()
    {
        browser = std::make_unique<KorvaneWavetableBrowser> (*processor);
        browser->setSize (1600, 915);
        browser->setVisible (true);
    }

    void TearDown() override
    {
        release.signal();
        browser.reset();
        processor.reset();
        PrivateDataRoot::TearDown();
    }

    KorvaneWavetableLibrary& library() { return processor->getWavetableLibrary(); }

    void select (const juce::String& id)
    {
        const auto& ids = browser->getVisibleIds();
        const auto found = std::find (ids.begin(), ids.end(), id);
        ASSERT_NE (found, ids.end()) << id;
        browser->getList().selectRow ((int) (found - ids.begin()));
    }

    bool settle()
    {
        return kvane::test::runMessagesUntil (
            [this] { return ! browser->isPreviewBankPending() && ! browser->isSourceOverviewPending(); });
    }

    bool auditionWaiting()
    {
        auto& buffer = processor->getAuditionBuffer();
        buffer.acquireLatest();
        const bool playing = buffer.isPlaying();
        buffer.silence();
        return playing;
    }

    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvaneWavetableBrowser> browser;
    juce::String heldId, heldOverviewId;
    juce::WaitableEvent entered, release;
};
} // namespace

TEST_F (WavetableBrowserAsync, AFirstSelectionIsBuiltOnTheWorkerAndHeardWhenItArrives)
{
    const auto before = library().getBuildCounts();
    select ("user:Large.wav");

    // The click returns before the bank exists: nothing heard yet, nothing to load.
    EXPECT_TRUE (browser->isPreviewBankPending());
    EXPECT_EQ (browser->getPreviewBank(), nullptr);
    EXPECT_FALSE (browser->getLoadButton().isEnabled());
    EXPECT_TRUE (browser->getDeleteButton().isEnabled());
    EXPECT_EQ (browser->getStatusText(), "Preparing preview...");

    ASSERT_TRUE (settle());
    ASSERT_NE (browser->getPreviewBank(), nullptr);
    EXPECT_EQ (browser->getPreviewBank()->getNumFrames(), 256);
    EXPECT_EQ (browser->getStatusText(), "Preview ready: 256 frames.");
    EXPECT_TRUE (browser->getLoadButton().isEnabled());
    EXPECT_TRUE (browser->getReplayButton().isEnabled());
    EXPECT_TRUE (auditionWaiting());
    EXPECT_EQ (library().getBuildCounts().onMessageThread, before.onMessageThread);
    EXPECT_EQ (library().getBuildCounts().elsewhere, before.elsewhere + 1);

    // Loading it into an oscillator takes the bank the page holds: one bank per id.
    browser->loadSelectedWavetable();
    EXPECT_EQ (processor->getOscillatorWavetableId (0), "user:Large.wav");
    juce::String error;
    EXPECT_EQ (library().loadBank ("user:Large.wav", error, true), browser->getPreviewBank());
    EXPECT_EQ (library().getBuildCounts().onMessageThread, before.onMessageThread);

    // Selected again later: at once, no build.
    select ("factory:core");
    select ("user:Large.wav");
    EXPECT_FALSE (browser->isPreviewBankPending());
    EXPECT_NE (browser->getPreviewBank(), nullptr);
}

TEST_F (WavetableBrowserAsync, ANewerSelectionWinsOverAnOlderBuild)
{
    heldId = "user:Alpha.wav";
    select ("user:Alpha.wav");
    ASSERT_TRUE (entered.wait (10000));
    select ("user:Beta.wav");
    release.signal();
    ASSERT_TRUE (settle());
    kvane::test::runPendingMessages (100); // the older build's answer, if it came at all

    EXPECT_EQ (browser->getSelectedId(), "user:Beta.wav");
    ASSERT_NE (browser->getPreviewBank(), nullptr);
    EXPECT_EQ (browser->getPreviewBank()->getName(), "Beta");

    // What waits for the audio thread is Beta's preview, not Alpha's.
    auto expected = std::make_unique<WavetableAuditionBuffer>();
    expected->renderPreview (*browser->getPreviewBank());
    expected->acquireLatest();
    auto& actual = processor->getAuditionBuffer();
    actual.acquireLatest();
    ASSERT_TRUE (actual.isPlaying());
    juce::AudioBuffer<float> heard (1, 512), reference (1, 512);
    heard.clear();
    reference.clear();
    actual.mixInto (heard, true, 1.0f);
    expected->mixInto (reference, true, 1.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (heard.getSample (0, i), reference.getSample (0, i)) << i;
    actual.silence();

    // The let-go build registered nothing.
    EXPECT_EQ (library().findBuiltBank ("user:Alpha.wav", false), nullptr);
    EXPECT_FALSE (library().findEntry ("user:Alpha.wav")->analysed);
}

TEST_F (WavetableBrowserAsync, APageClosedDuringTheBuildOrTheOverviewReadIsLeftAlone)
{
    // The worker held in the table's build, then in the read of its overview.
    for (const bool overview : { false, true })
    {
        (overview ? heldOverviewId : heldId) = "user:Large.wav";
        select ("user:Large.wav");
        ASSERT_TRUE (entered.wait (10000)) << overview;
        browser.reset();
        release.signal();
        kvane::test::runPendingMessages (300);
        heldId = heldOverviewId = {};

        EXPECT_FALSE (auditionWaiting()) << overview;
        EXPECT_EQ (library().findBuiltBank ("user:Large.wav", false), nullptr) << overview;
        openPage();
    }

    // A page hidden during the build plays nothing when the bank arrives.
    select ("user:Beta.wav");
    browser->setVisible (false);
    ASSERT_TRUE (settle());
    EXPECT_NE (browser->getPreviewBank(), nullptr);
    EXPECT_TRUE (browser->getSourceOverview().valid);
    EXPECT_FALSE (auditionWaiting());
}

TEST_F (WavetableBrowserAsync, TheSourceOverviewIsReadOnTheWorkerAndOnlyTheNewestSelectionsIsShown)
{
    // The click returns while the worker still reads the file: the region
    // controls wait, disabled, for it.
    heldOverviewId = "user:Large.wav";
    select ("user:Large.wav");
    ASSERT_TRUE (entered.wait (10000));
    EXPECT_FALSE (browser->getSourceOverview().valid);
    EXPECT_FALSE (browser->getRegionStartSlider().isEnabled());
    EXPECT_FALSE (browser->getCreateRegionButton().isEnabled());

    // A newer selection while it reads: the older overview never shows.
    select ("user:Beta.wav");
    release.signal();
    ASSERT_TRUE (settle());
    kvane::test::runPendingMessages (100);
    ASSERT_TRUE (browser->getSourceOverview().valid);
    EXPECT_EQ (browser->getSourceOverview().lengthInSamples, 4 * 2048);
    EXPECT_TRUE (browser->getRegionStartSlider().isEnabled());
    EXPECT_TRUE (browser->getCreateRegionButton().isEnabled());

    // Back to the large table: its own overview, read again.
    heldOverviewId = {};
    select ("user:Large.wav");
    EXPECT_FALSE (browser->getSourceOverview().valid) << "read on the message thread during the click";
    ASSERT_TRUE (settle());
    EXPECT_EQ (browser->getSourceOverview().lengthInSamples, 256 * 2048);

    // The factory set has no source to read: at once, invalid.
    select ("factory:core");
    EXPECT_FALSE (browser->isSourceOverviewPending());
    EXPECT_FALSE (browser->getSourceOverview().valid);
}

// An import, a region or a load shown while the selection's preview is still
// being built stays in the status line when the preview arrives.
TEST_F (WavetableBrowserAsync, AResultShownWhileThePreviewIsBuiltStays)
{
    const auto settleAndKeep = [this] (const juce::String& shown) {
        ASSERT_TRUE (settle());
        kvane::test::runPendingMessages (100);
        EXPECT_EQ (browser->getStatusText(), shown);
    };

    // Import: the new table's preview is built on the worker after the result shows.
    const auto imported = scratch ("Fresh.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (imported, 16 * 2048));
    browser->handleImportChoice (imported);
    ASSERT_EQ (browser->getSelectedId(), "user:Fresh.wav");
    ASSERT_TRUE (browser->getStatusText().startsWith ("Imported Fresh - 16 frames")) << browser->getStatusText();
    settleAndKeep (browser->getStatusText());

    // A region of it, selected and previewed later.
    browser->getRegionEndSlider().setValue (50.0, juce::sendNotificationSync);
    browser->createRegionFromSelection();
    ASSERT_TRUE (browser->getStatusText().startsWith ("Created ")) << browser->getStatusText();
    EXPECT_TRUE (browser->isPreviewBankPending());
    settleAndKeep (browser->getStatusText());

    // LOAD TO OSC pressed while the preview is built.
    heldId = "user:Alpha.wav";
    select ("user:Alpha.wav");
    ASSERT_TRUE (entered.wait (10000));
    EXPECT_EQ (browser->getStatusText(), "Preparing preview...");
    browser->loadSelectedWavetable();
    ASSERT_EQ (processor->getOscillatorWavetableId (0), "user:Alpha.wav");
    const auto loaded = browser->getStatusText();
    ASSERT_TRUE (loaded.startsWith ("Loaded Alpha")) << loaded;
    release.signal();
    settleAndKeep (loaded);

    // With nothing newer, the preview's readiness shows as before.
    heldId = {};
    select ("user:Beta.wav");
    EXPECT_EQ (browser->getStatusText(), "Preparing preview...");
    ASSERT_TRUE (settle());
    ASSERT_NE (browser->getPreviewBank(), nullptr);
    EXPECT_EQ (browser->getStatusText(), "Preview ready: " + juce::String (browser->getPreviewBank()->getNumFrames()) + " frames.");
}
