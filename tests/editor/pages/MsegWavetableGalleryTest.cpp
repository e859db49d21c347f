// Pictures of the MSEG and WAVETABLE pages in the editor, in the default
// theme and two contrasting ones, into build/tests/editor-gallery:
// - mseg-oneshot / mseg-loop / mseg-envelope: a busy twelve-point curve in
//   each mode, with the loop band and the sustain line where they apply;
// - mseg-mseg2: the same curve on MSEG 2, in its own accent;
// - wavetable: the factory set, the starter pack's tables and user WAVs,
//   with a multi-frame starter table selected;
// - wavetable-import: a user WAV's source overview with a region chosen.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/pages/MsegTestSupport.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"

#include "content/WavetableTestSupport.h"

namespace
{
struct PageGallery : kvane::test::PrivateDataRoot
{
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        kvane::test::useEmbeddedStarterPack();
        userFolder().createDirectory();
        // A recording whose tone brightens and whose level swells, so its
        // frames and its overview both have a shape.
        std::vector<float> swell (48 * 2048);
        for (size_t i = 0; i < swell.size(); ++i)
        {
            const double phase = 2.0 * M_PI * (double) i / 2048.0, morph = (double) i / (double) swell.size();
            const double bright = std::sin (phase) + std::sin (2 * phase) / 2 + std::sin (3 * phase) / 3 + std::sin (5 * phase) / 5;
            const double level = 0.3 + 0.6 * std::abs (std::sin (3.0 * M_PI * morph));
            swell[i] = (float) (level * ((1.0 - morph) * std::sin (phase) + morph * 0.6 * bright));
        }
        ASSERT_TRUE (kvane::test::writeWav (userFolder().getChildFile ("Field Swell.wav"), { swell }));
        ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Glass Stack.wav"), 16 * 2048, 512.0));
    }
};

void setMsegMode (KorvaneAudioProcessor& p, int mode)
{
    kvane::test::setPlain (p, "mseg1EnvelopeMode", mode == 2 ? 1.0f : 0.0f);
    kvane::test::setPlain (p, "mseg1Mode", mode == 1 ? 1.0f : 0.0f);
    kvane::test::setPlain (p, "mseg1Scope", 1.0f);
    kvane::test::setPlain (p, "mseg1LoopStart", 3.0f);
    kvane::test::setPlain (p, "mseg1LoopEnd", 9.0f);
    kvane::test::setPlain (p, "mseg1SustainPoint", 6.0f);
}
} // namespace

TEST_F (PageGallery, MsegInEachModeAndTheWavetableBrowserInThreeThemes)
{
    KorvaneAudioProcessor processor;
    for (const auto& prefix : { "mseg1", "mseg2" })
        for (const auto& [id, value] : kvane::test::busyMsegWrites (prefix))
            kvane::test::setPlain (processor, id, value);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    auto* browser = editor->getWavetableBrowser();
    ASSERT_NE (browser, nullptr);

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        editor->showPage (KorvaneAudioProcessorEditor::msegPageIndex);
        for (const auto& [mode, name] : { std::pair { 0, "mseg-oneshot" }, { 1, "mseg-loop" }, { 2, "mseg-envelope" } })
        {
            setMsegMode (processor, mode);
            editor->runRefreshTick();
            if (auto* mseg = dynamic_cast<KorvaneMsegEditor*> (
                    editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::msegPageIndex)))
            {
                mseg->getGraph().setSelection (4, 4);
                mseg->runRefreshTick();
            }
            kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName (name, theme));
        }
        if (auto* mseg = dynamic_cast<KorvaneMsegEditor*> (
                editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::msegPageIndex)))
        {
            mseg->getControls().msegSelector.setSelectedId (2, juce::sendNotificationSync);
            mseg->runRefreshTick();
            kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName ("mseg-mseg2", theme));
            mseg->getControls().msegSelector.setSelectedId (1, juce::sendNotificationSync);
        }

        editor->showPage (KorvaneAudioProcessorEditor::wavetablePageIndex);
        browser->rescanLibrary();
        const auto& ids = browser->getVisibleIds();
        const auto select = [&] (const juce::String& id) {
            const auto found = std::find (ids.begin(), ids.end(), id);
            ASSERT_NE (found, ids.end()) << id;
            browser->getList().selectRow ((int) (found - ids.begin()));
            // A table seen for the first time is built, and a user WAV's overview read, on the library's worker.
            ASSERT_TRUE (kvane::test::runMessagesUntil (
                [&] { return ! browser->isPreviewBankPending() && ! browser->isSourceOverviewPending(); }));
        };
        // A starter table, with the factory set and the user WAVs listed around it.
        juce::String starter;
        for (const auto& id : ids)
            if (const auto* entry = processor.getWavetableLibrary().findEntry (id); entry != nullptr && entry->name.contains ("Fold"))
                starter = id;
        ASSERT_TRUE (starter.isNotEmpty());
        select (starter);
        kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName ("wavetable-browser-starter", theme));

        select ("user:Field Swell.wav");
        browser->getRegionStartSlider().setValue (22.5, juce::sendNotificationSync);
        browser->getRegionEndSlider().setValue (61.0, juce::sendNotificationSync);
        kvane::test::writeGalleryPicture (*editor, kvane::test::galleryName ("wavetable-import", theme));
        processor.stopWavetableAudition();
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
