/*
 * Exercises the whole editor against a real processor: opening, restoring settings, moving between
 * pages, theming, scaling and closing. Tests that depend on stored settings put them on the
 * processor first and then open the editor, which takes them up while opening. Metering, UI
 * snapshots, the mono check and the keyboard latch live on the processor, so what closing did to
 * them is checked there after the editor is gone. Pages are counted from 0, the selector's ids run
 * one higher, and the page buttons follow a navigation order of their own.
 */
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "ui/ThemePalette.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

TEST (EditorShell, OpensAtDefaultSizePaintsAndSwitchesEditorOnlyWorkOff)
{
    KorvaneAudioProcessor processor;
    // Both values are leftovers set before opening: the old peak must be gone once the editor is
    // open, and the mono check must be off after it closes.
    processor.outputPeaks[0].store (0.7f);
    processor.monoCheckEnabled.store (true);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The layout is 1600 by 1000 units, and the default scale of 0.9 gives 1440 by 900.
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_TRUE (processor.peakMeteringEnabled.load());
    EXPECT_EQ (processor.outputPeaks[0].load(), 0.0f);
    EXPECT_TRUE (processor.getEngine().isUiSnapshotEnabled());
    EXPECT_TRUE (processor.holdsUpdateService());

    // The image starts fully transparent, so any alpha at the sampled pixel proves that the editor
    // painted there.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    EXPECT_NE (image.getPixelAt (10, 10).getAlpha(), 0);

    // Latch a note so closing has something to release.
    processor.getKeyboardLatch().setLatchMode (true);
    processor.getKeyboardLatch().handleLatchingClick (1, 60, 0.8f);
    ASSERT_TRUE (processor.getKeyboardState().isNoteOn (1, 60));

    // The processor has to be told while the pointer is still valid. After this call and the reset
    // it must no longer report an active editor.
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    EXPECT_FALSE (processor.peakMeteringEnabled.load());
    EXPECT_FALSE (processor.monoCheckEnabled.load());
    EXPECT_FALSE (processor.getEngine().isUiSnapshotEnabled());
    EXPECT_FALSE (processor.getKeyboardLatch().isLatchMode());
    EXPECT_FALSE (processor.getKeyboardState().isNoteOn (1, 60));
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

namespace
{
// An editor of a fresh processor, deleted the way hosts delete it.
struct OpenEditor
{
    // The processor is held by reference, so it must be declared before this object and thereby
    // destroyed after it.
    explicit OpenEditor (KorvaneAudioProcessor& p) : processor (p)
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }
    ~OpenEditor()
    {
        // The destructor body runs before the members are destroyed, so the processor is notified
        // first and the unique_ptr deletes the editor afterwards.
        processor.editorBeingDeleted (editor.get());
    }
    KorvaneAudioProcessorEditor* operator->() const { return editor.get(); }

    KorvaneAudioProcessor& processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};

// Parameters hold a normalised value from 0 to 1; converting it back gives the figure in the
// parameter's own range, such as 1 for the second rack mode. The id must exist in the tree.
float plainValue (KorvaneAudioProcessor& p, const char* id)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace

TEST (EditorShell, OpensOnHomeWithContentAndTooltipAsItsOnlyChildren)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    EXPECT_EQ (editor->getCurrentPage(), 0);
    // Selector ids are the page index plus one, because a JUCE combo box reserves id 0 for no
    // selection.
    EXPECT_EQ (editor->getPageSelector().getSelectedId(), 1);
    EXPECT_TRUE (editor->getPageButton (0).getToggleState());
    // JUCE draws later children on top, so the tooltip window has to follow the content to appear
    // above it.
    ASSERT_EQ (editor->getNumChildComponents(), 2);
    EXPECT_EQ (editor->getChildComponent (0), &editor->getContent());
    EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (editor->getChildComponent (1)), nullptr);
    EXPECT_EQ (editor->getPageTabs().getNumTabs(), 11);
    EXPECT_EQ (editor->getPageTabs().getTabbedButtonBar().isVisible(), false);
    // These bounds are in unscaled layout units, which is why the width is 1600 although the
    // window itself is 1440 wide.
    EXPECT_EQ (editor->getPageTabs().getBoundsInParent(), juce::Rectangle<int> (0, 60, 1600, 915));

    // Hidden before the re-parenting, hidden after it.
    EXPECT_EQ (editor->getPageSelector().getParentComponent(), &editor->getContent());
    EXPECT_FALSE (editor->getPageSelector().isVisible());
    EXPECT_TRUE (editor->getOutputMeter().isVisible());
}

TEST (EditorShell, StoredSettingsAreClampedAndSnapped)
{
    struct Case
    {
        const char* what;
        // A void var means the property is not set at all, which tests the defaults rather than a
        // stored value.
        juce::var skin, scale;
        int theme, width, height;
        float storedScale;
    };
    // Expected sizes are 1600 by 1000 times the snapped scale. For example, 0.825 lies exactly
    // between 0.75 and 0.9, takes 0.75 and gives 1200 by 750, while 7.0 is held at 1.5 and gives
    // 2400 by 1500.
    const Case cases[] = {
        { "nothing stored", {}, {}, 0, 1440, 900, 0.9f },
        { "theme above 12", 20, {}, 12, 1440, 900, 0.9f },
        { "negative theme", -4, {}, 0, 1440, 900, 0.9f },
        { "tie goes to the smaller scale", {}, 0.825, 0, 1200, 750, 0.75f },
        { "0.95 gives 0.9", {}, 0.95, 0, 1440, 900, 0.9f },
        { "far too large", {}, 7.0, 0, 2400, 1500, 1.5f },
        { "not a number", {}, std::numeric_limits<double>::quiet_NaN(), 0, 1440, 900, 0.9f },
        { "125 %", 3, 1.25, 3, 2000, 1250, 1.25f },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor processor;
        auto& state = processor.getParameterTree().state;
        if (! c.skin.isVoid())
            state.setProperty ("uiSkin", c.skin, nullptr);
        if (! c.scale.isVoid())
            state.setProperty ("uiScale", c.scale, nullptr);
        OpenEditor editor (processor);
        EXPECT_EQ (editor->getThemeIndex(), c.theme) << c.what;
        EXPECT_EQ (editor->getDashboard()->getThemeIndex(), c.theme) << c.what;
        EXPECT_EQ (editor->getWidth(), c.width) << c.what;
        EXPECT_EQ (editor->getHeight(), c.height) << c.what;
        // The corrected scale replaces the bad one in the state. A var stores it as a double, so
        // it is narrowed to float to compare equal with literals such as 0.9f.
        EXPECT_EQ ((float) (double) state.getProperty ("uiScale"), c.storedScale) << c.what << ": written back";
    }
}

TEST (EditorShell, VisualQualitySetsTheRateAndTheLivePublishing)
{
    struct Case
    {
        int quality, hz;
        bool publishing;
    };
    // The lowest level still refreshes, at 8 Hz, but the engine publishes no snapshots for it; the
    // higher levels listed here do publish.
    for (const auto& c : { Case { 0, 8, false }, Case { 1, 15, true }, Case { 2, 30, true }, Case { 4, 120, true } })
    {
        KorvaneAudioProcessor processor;
        processor.setUiVisualQuality (c.quality);
        OpenEditor editor (processor);
        EXPECT_TRUE (editor->isTimerRunningAt (c.hz)) << c.quality;
        EXPECT_EQ (processor.getEngine().isUiSnapshotEnabled(), c.publishing) << c.quality;
        EXPECT_EQ (editor->getVisualQualityLevel(), c.quality);
    }
}

TEST (EditorShell, HomeRequestsAndPageSwitching)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    auto& home = *editor->getDashboard();

    struct Case
    {
        // An oscillator of -1 means the request does not pick one, and the browser's target is
        // then not checked.
        int code, page, oscillator;
    };
    // Codes 10 and 13 open page 1 with the code minus 10 as the oscillator, so 13 selects
    // oscillator 3. Codes without a destination, such as 4, 9 and 99, lead to home.
    const Case cases[] = { { 1, 2, -1 },  { 2, 3, -1 },  { 3, 5, -1 },  { 5, 7, -1 }, { 0, 0, -1 },
                           { 4, 0, -1 },  { 99, 0, -1 }, { 10, 1, 0 },  { 13, 1, 3 }, { 9, 0, -1 } };
    for (const auto& c : cases)
    {
        // None of the requests leads to page 6, so starting there makes each expected page a
        // visible move, including the fallback to home.
        editor->showPage (6);
        home.onNavigate (c.code);
        EXPECT_EQ (editor->getCurrentPage(), c.page) << c.code;
        EXPECT_EQ (editor->getPageSelector().getSelectedId(), c.page + 1) << c.code;
        if (c.oscillator >= 0)
            EXPECT_EQ (editor->getWavetableBrowser()->getTargetOscillator(), c.oscillator) << c.code;
        if (c.code == 2)
            EXPECT_EQ (editor->getModulationView(), 2) << "the matrix view";
    }

    // A slot request switches the rack to the 16-slot mode first.
    kvane::test::setPlainValue (processor.getParameterTree(), "fxRackMode", 0.0f);
    // Slot 21 lies beyond the 16 slots and is held at the last index, 15. The mode was set to 0
    // just before, so reading 1 shows that the request itself switched it.
    home.onOpenFxSlot (21);
    EXPECT_EQ (plainValue (processor, "fxRackMode"), 1.0f);
    EXPECT_EQ (editor->getSelectedFxSlot(), 15);
    EXPECT_EQ (editor->getCurrentPage(), 7);

    home.onOpenFilterCharacter (1);
    EXPECT_EQ (editor->getCurrentPage(), 6);
    EXPECT_EQ (editor->getCharacterView(), 0);

    // Out of range changes nothing; MSEG marks exactly the eighth button.
    for (const int bad : { -1, 11, 40 })
    {
        editor->showPage (bad);
        EXPECT_EQ (editor->getCurrentPage(), 6) << bad;
    }
    editor->showPage (4);
    EXPECT_EQ (editor->getPageSelector().getSelectedId(), 5);
    // The index here is a button position, not a page: page 4 lights button 7.
    for (int i = 0; i < KorvaneAudioProcessorEditor::numPages; ++i)
        EXPECT_EQ (editor->getPageButton (i).getToggleState(), i == 7) << i;

    // Previous / next walk the navigation order with wrap-around.
    editor->showPage (9); // ARP, last in the order
    // Stepping on from the last entry wraps to page 0, and the following steps give 2, 1, 3, so
    // the order is not numeric.
    for (const int expected : { 0, 2, 1, 3 })
    {
        editor->stepPage (1);
        EXPECT_EQ (editor->getCurrentPage(), expected);
    }
    editor->showPage (0);
    editor->stepPage (-1);
    EXPECT_EQ (editor->getCurrentPage(), 9);
}

TEST (EditorShell, ThemeApplicationRecoloursHiddenPages)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    auto* hiddenPage = editor->getPageTabs().getTabContentComponent (9);
    ASSERT_NE (hiddenPage, nullptr);
    // The page has no parent while hidden, so a theme pass that only walked the editor's child
    // components would miss it.
    ASSERT_EQ (hiddenPage->getParentComponent(), nullptr) << "a page that is not showing is no child";

    juce::TextEditor field;
    juce::Label label;
    hiddenPage->addAndMakeVisible (field);
    hiddenPage->addAndMakeVisible (label);
    field.setText ("typed");
    // Passing true also changes the field's own text colour, so the theme has to replace an
    // explicit red and not just a default.
    field.applyColourToAllText (juce::Colours::red, true);
    label.setColour (juce::Label::textColourId, juce::Colours::red);

    // Each pair holds the requested theme and the one in force after clamping to 0 to 12: 13
    // becomes 12 and -2 becomes 0.
    for (const auto& [requested, applied] : { std::pair { 3, 3 }, { 13, 12 }, { -2, 0 } })
    {
        editor->applyTheme (requested);
        EXPECT_EQ (editor->getThemeIndex(), applied);
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), kvane::ui::themePalette (applied).textPrimary) << requested;
        // A label is treated differently from a field: its own colour is removed, not replaced, so
        // it falls back to the look and feel.
        EXPECT_FALSE (label.isColourSpecified (juce::Label::textColourId)) << requested;
        // The red is put back so that the next theme again has an override to strip.
        label.setColour (juce::Label::textColourId, juce::Colours::red);
    }
    hiddenPage->removeChildComponent (&field);
    hiddenPage->removeChildComponent (&label);

    // The drawers' typed fields show their placeholders in the theme in force.
    auto& saveDrawer = editor->getSaveDrawer();
    EXPECT_EQ (saveDrawer.getField (KorvaneSavePresetDrawer::nameField).getTextToShowWhenEmpty(), "Preset name");
    EXPECT_EQ (saveDrawer.getField (KorvaneSavePresetDrawer::tagsField).getTextToShowWhenEmpty(), "space separated tags");
    EXPECT_EQ (saveDrawer.getField (KorvaneSavePresetDrawer::descriptionField).getTextToShowWhenEmpty(), "Describe the preset...");
}

TEST (EditorShell, HomeAccentReadoutsKeepTheirThemeColourThroughTheThemePass)
{
    // The theme pass strips the colours pages gave their labels; HOME's VECTOR
    // CORE status and its eight CUSTOM results are recoloured by HOME itself
    // and stay in the theme's accent, from the first open and after a change.
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    auto* home = editor->getDashboard();
    ASSERT_NE (home, nullptr);
    // A missing id or a component of another type leaves a null entry, which the assertion in the
    // loop below reports.
    juce::Array<juce::Label*> labels { dynamic_cast<juce::Label*> (home->findChildWithID ("home.vector.status")) };
    for (int k = 1; k <= 8; ++k)
        labels.add (dynamic_cast<juce::Label*> (home->findChildWithID ("home.scenes.result" + juce::String (k))));

    // Here -1 stands for the state right after opening: no theme is applied and the colours are
    // compared with theme 0. The final 0 checks the way back from another theme.
    for (const int theme : { -1, 3, 2, 0 })
    {
        if (theme >= 0)
            editor->applyTheme (theme);
        const auto& palette = kvane::ui::themePalette (std::max (theme, 0));
        // If the two colours were equal, the checks below could not tell an accent that was kept
        // from one that was lost.
        ASSERT_NE (palette.accent0, palette.textSecondary);
        for (auto* label : labels)
        {
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), palette.accent0)
                << label->getComponentID() << " in theme " << theme;
        }
    }
}

TEST (EditorShell, FiftyOpenCloseCyclesLeaveTheProcessorAsBefore)
{
    KorvaneAudioProcessor processor;
    for (int i = 0; i < 50; ++i)
    {
        {
            // The inner block destroys the editor at its end, so the assertions after it see the
            // processor with no editor open.
            OpenEditor editor (processor);
            processor.getKeyboardLatch().setLatchMode (true);
            // The note runs from 48 to 59 and the page from 0 to 10, so the cycles close with
            // different keys held and on each of the pages.
            processor.getKeyboardLatch().handleLatchingClick (1, 48 + i % 12, 0.8f);
            editor->showPage (i % 11);
            // Half the cycles close with the preset browser and its list open.
            if (i % 2 == 0)
                editor->setPresetBrowserVisible (true);
            // Every fifth cycle rescales: multiples of 10 go to 1.5 and the odd multiples of 5 to
            // 0.75.
            if (i % 5 == 0)
                editor->applyUiScale (i % 2 == 0 ? 1.5f : 0.75f);
        }
        ASSERT_FALSE (processor.getKeyboardLatch().isLatchMode()) << i;
        ASSERT_FALSE (processor.getKeyboardState().isNoteOn (1, 48 + i % 12)) << i;
        ASSERT_FALSE (processor.getEngine().isUiSnapshotEnabled()) << i;
        ASSERT_FALSE (processor.getOutputMeter().isEnabled()) << i;
    }
}

TEST (EditorShell, KeyboardFillsItsWidthAndTextsTakeTheThemesSizes)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    auto& keyboard = editor->getKeyboard();
    int whiteKeys = 0;
    // Both ends of the range are included. Only white keys count, since they alone share out the
    // width; black keys overlap them.
    for (int note = keyboard.getRangeStart(); note <= keyboard.getRangeEnd(); ++note)
        whiteKeys += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
    EXPECT_EQ (keyboard.getWidth(), 1560);
    EXPECT_NEAR (keyboard.getKeyWidth() * (float) whiteKeys, (float) keyboard.getWidth(), 1.0f);
    EXPECT_GE (keyboard.getKeyWidth(), 22.0f) << "octave labels fit";
    // The overlay may be translucent, so its alpha is set to full before the comparison with the
    // opaque accent.
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId).withAlpha (1.0f),
               kvane::ui::themePalette (0).accent (0));

    // A narrow keyboard shows fewer octaves rather than squeezing them.
    keyboard.setSize (400, 90);
    // At 22 units or more per key, 400 units hold at most 18 white keys, far fewer than the seven
    // octaves that 84 semitones span.
    EXPECT_GE (keyboard.getKeyWidth(), 22.0f);
    EXPECT_LT (keyboard.getRangeEnd() - keyboard.getRangeStart(), 84);

    // Labels and text editors built without a size take the type scale's.
    juce::Component holder;
    juce::Label label;
    juce::TextEditor field;
    juce::Label sized;
    // Setting a font explicitly marks this label as having a size of its own, which the default
    // pass must leave alone.
    sized.setFont (juce::Font (19.0f));
    holder.addAndMakeVisible (label);
    holder.addAndMakeVisible (field);
    holder.addAndMakeVisible (sized);
    KorvaneAudioProcessorEditor::applyDefaultTypeSizes (holder);
    EXPECT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (field.getFont().getHeight(), 13.0f);
    EXPECT_EQ (sized.getFont().getHeight(), 19.0f) << "a page's own size stays";
}

TEST (EditorShell, EachOpeningLogsOneOpenedAndOneClosedEvent)
{
    auto service = kvane::services::diagnostics::DiagnosticService::getShared();
    if (service == nullptr || ! service->isEnabled())
        GTEST_SKIP() << "diagnostics are switched off in this environment";

    KorvaneAudioProcessor processor;
    // Flushing first gets queued events into the file before it is read. The needle carries the
    // instance id, so events from other processors in the same log are not counted, and the space
    // after the id keeps 1 from matching 12.
    const auto count = [&] (const char* event) {
        service->flush();
        const auto needle = "instance=" + juce::String (processor.getInstanceId()) + " event=" + event;
        const auto text = service->getLogFile().loadFileAsString();
        int n = 0;
        for (int at = text.indexOf (needle); at >= 0; at = text.indexOf (at + 1, needle))
            ++n;
        return n;
    };
    // Counts are taken before the loop and subtracted later, so entries already in the log do not
    // matter.
    const int opened = count ("editor_opened"), closed = count ("editor_closed");
    for (int i = 0; i < 3; ++i)
    {
        // The editor is destroyed at the end of each round, so three rounds must add three opened
        // and three closed events.
        OpenEditor editor (processor);
        editor->showPage (i);
    }
    EXPECT_EQ (count ("editor_opened") - opened, 3);
    EXPECT_EQ (count ("editor_closed") - closed, 3);
}

TEST (EditorShell, WavetableCaptionsFollowTheOscillatorEngine)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    struct Case
    {
        float engine;
        const char* caption;
    };
    for (const auto& c : { Case { 0, "" }, Case { 1, "Vintage" }, Case { 2, "Hard Digital" }, Case { 3, "Electric" },
                           Case { 4, "FM Operators" } })
    {
        // The engine changes while the editor is open and the caption is read straight away,
        // without a refresh tick in between. Display 1 belongs to osc2 because displays count from
        // 0.
        kvane::test::setPlainValue (processor.getParameterTree(), "osc2Engine", c.engine);
        EXPECT_EQ (editor->getWavetableDisplay (1).referenceLabel(), juce::String (c.caption)) << c.engine;
    }
}

TEST (EditorShell, TheChosenScaleTravelsWithTheSavedState)
{
    juce::MemoryBlock chunk;
    {
        KorvaneAudioProcessor processor;
        OpenEditor editor (processor);
        editor->applyUiScale (1.25f);
        // The state is saved while the first editor is still open, so the scale must already be in
        // the processor's state by then and not be written only on closing.
        processor.getStateInformation (chunk);
    }
    KorvaneAudioProcessor restored;
    // The state has to be restored before the editor opens, since that is when the stored scale is
    // read; 1.25 times 1600 gives the width of 2000.
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    OpenEditor editor (restored);
    EXPECT_EQ (editor->getUiScale(), 1.25f);
    EXPECT_EQ (editor->getWidth(), 2000);
}

TEST (EditorShell, OutputAnalysisAndTheMonoCheckRunOnlyWhileTheOutputPageShows)
{
    KorvaneAudioProcessor processor;
    OpenEditor editor (processor);
    // The editor opens on home, so the analysis must stay off until the output page is shown.
    EXPECT_FALSE (processor.getOutputMeter().isEnabled());
    editor->showPage (KorvaneAudioProcessorEditor::outputPageIndex);
    EXPECT_TRUE (processor.getOutputMeter().isEnabled());
    // The check is switched on directly on the processor, so the page change alone has to clear
    // it, without help from the page's own button.
    processor.monoCheckEnabled.store (true);
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    EXPECT_FALSE (processor.getOutputMeter().isEnabled());
    EXPECT_FALSE (processor.monoCheckEnabled.load()) << "leaving the page returns the output to stereo";
}
