/*
 * Exercises the SYNTH page, where one set of dials serves two oscillator pairs and two filters,
 * and choosing a pair or filter binds the dials to other parameters. The fixture tests work the
 * controls and read back bindings, enabled states, frame titles and the keyboard latch, while the
 * SynthPageModel tests call the layout and summary functions without an editor. After writing a
 * parameter straight to the tree, a test calls updateFilterModeControls() before it checks the
 * page; a choice made in a box needs no such call.
 */
#include "editor/pages/ModuleVisualSlots.h"
#include "editor/pages/SynthPageModel.h"

#include "SynthPageFixture.h"
#include "editor/EditorTestSupport.h"

using kvane::test::boundParameter;
using kvane::test::findControl;
using kvane::test::plainValue;
using kvane::test::holdFilterTwoCutoffByAScene;

namespace
{
class SynthPage : public kvane::test::SoundPageFixture
{
protected:
    void SetUp() override
    {
        SoundPageFixture::SetUp();
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    }
    // The number runs over the whole page and is also the dial's row in dialTable. A number
    // without a dial throws in findControl.
    juce::Slider& dial (int n) { return findControl<juce::Slider> (root(), "detail.synth.control." + juce::String (n)); }
    // Item IDs start at 1, so 1 picks the first pair or filter and 2 the second. The synchronous
    // notification finishes the rebinding before this returns, which lets a test check the dials
    // on its next line.
    void choose (const juce::String& id, int item)
    {
        findControl<juce::ComboBox> (root(), id).setSelectedId (item, juce::sendNotificationSync);
    }
};
} // namespace

TEST_F (SynthPage, EveryDialAndChoiceIsBoundToAParameterOfTheTree)
{
    // Dial n must carry the parameter of row n, so the order of dialTable matters: moving a row
    // without moving its dial fails here. No choice has been made yet, so these are the bindings a
    // new editor starts with.
    for (int n = 0; n < SynthPageControls::numDials; ++n)
    {
        const auto id = boundParameter (dial (n));
        EXPECT_NE (tree().getParameter (id), nullptr) << "dial " << n << " " << id;
        EXPECT_EQ (id, kvane::editor::synthpage::dialTable[(size_t) n].parameterId) << n;
    }
    for (const auto& row : kvane::editor::synthpage::choiceTable)
        EXPECT_NE (tree().getParameter (row.parameterId), nullptr) << row.parameterId;
    EXPECT_EQ (boundParameter (findControl<juce::ComboBox> (root(), "detail.synth.filter.legacyType")), "filterMode");
}

TEST_F (SynthPage, PairAndFilterChoicesRebindTheDialsRetargetTheirOverlaysAndRetitleTheFrames)
{
    struct Case
    {
        // Both count from zero, while the boxes' item IDs count from one; the loop adds the 1.
        int pair, filter;
        const char *leftPosition, *leftLevel, *rightPosition, *rightPitch, *cutoff, *keyTrack, *mix, *legacyType;
        int pitchDestination;
        const char *pitchTarget, *keyTrackTarget, *leftTitle, *rightTitle, *filterTitle;
    };
    // Each row differs from the one before it in just one choice, so a dial that follows the wrong
    // box shows up. The last two rows go back to the first pair and then the first filter, which
    // proves that the rebinding also works in reverse.
    const Case cases[] {
        { 1, 0, "osc3WavetablePosition", "osc3Gain", "osc4WavetablePosition", "osc4CoarseSemitones", "filterCutoffHz",
          "filterKeyTracking", "filter1Mix", "filterMode", 19, "OSC C PITCH", "FILTER 1 KEY TRACK", "OSC C", "OSC D", "FILTER 1" },
        { 1, 1, "osc3WavetablePosition", "osc3Gain", "osc4WavetablePosition", "osc4CoarseSemitones", "filter2CutoffHz",
          "filter2KeyTracking", "filter2Mix", "filter2Mode", 19, "OSC C PITCH", "FILTER 2 KEY TRACK", "OSC C", "OSC D", "FILTER 2" },
        { 0, 1, "wavetablePosition", "oscillatorGain", "osc2WavetablePosition", "osc2CoarseSemitones", "filter2CutoffHz",
          "filter2KeyTracking", "filter2Mix", "filter2Mode", 5, "OSC A PITCH", "FILTER 2 KEY TRACK", "OSC A", "OSC B", "FILTER 2" },
        { 0, 0, "wavetablePosition", "oscillatorGain", "osc2WavetablePosition", "osc2CoarseSemitones", "filterCutoffHz",
          "filterKeyTracking", "filter1Mix", "filterMode", 5, "OSC A PITCH", "FILTER 1 KEY TRACK", "OSC A", "OSC B", "FILTER 1" },
    };
    for (const auto& c : cases)
    {
        choose ("detail.synth.oscillatorPair", c.pair + 1);
        choose ("detail.synth.filter", c.filter + 1);
        const auto where = juce::String (c.pair) + "/" + juce::String (c.filter);
        EXPECT_EQ (boundParameter (dial (0)), c.leftPosition) << where;
        EXPECT_EQ (boundParameter (dial (10)), c.leftLevel) << where;
        EXPECT_EQ (boundParameter (dial (11)), c.rightPosition) << where;
        EXPECT_EQ (boundParameter (dial (14)), c.rightPitch) << where;
        EXPECT_EQ (boundParameter (dial (19)), c.cutoff) << where;
        EXPECT_EQ (boundParameter (dial (22)), c.keyTrack) << where;
        EXPECT_EQ (boundParameter (dial (34)), c.mix) << where;
        EXPECT_EQ (boundParameter (findControl<juce::ComboBox> (root(), "detail.synth.filter.legacyType")), c.legacyType) << where;
        // The modulation target is kept as properties on the dial, apart from its parameter
        // binding, and has to be renewed with it. A property left over from the first pair would
        // still say 5 where the second pair needs 19.
        EXPECT_EQ ((int) dial (8).getProperties()["modDestination"], c.pitchDestination) << where;
        EXPECT_EQ (dial (8).getProperties()["modTargetName"].toString(), c.pitchTarget) << where;
        EXPECT_EQ (dial (22).getProperties()["modTargetName"].toString(), c.keyTrackTarget) << where;
        EXPECT_EQ (dial (0).getName(), c.leftPosition) << where;
        // The captions and component IDs stay; the shared dials do not move.
        EXPECT_EQ (boundParameter (dial (4)), "unisonVoices") << where;
        EXPECT_EQ (editor->getSynthCaption (0).getText(), "WT POS") << where;

        // Fetched after the choices because the titles depend on them: sections 0 and 1 follow the
        // pair, section 4 the filter.
        const auto& f = frames (0);
        ASSERT_EQ (f.size(), 7u);
        EXPECT_EQ (f[0].title, c.leftTitle) << where;
        EXPECT_EQ (f[1].title, c.rightTitle) << where;
        EXPECT_EQ (f[4].title, c.filterTitle) << where;
    }
}

TEST_F (SynthPage, ARebindDialMovesOnlyTheNewParameter)
{
    // The old attachment must be gone: otherwise one drag would write A and C.
    choose ("detail.synth.oscillatorPair", 2);
    const float before = plainValue (tree(), "wavetablePosition");
    auto& position = dial (0);
    // A fraction of the dial's own range keeps the test independent of that range, and 0.37 lies
    // well away from both ends.
    position.setValue (position.getMinimum() + 0.37 * (position.getMaximum() - position.getMinimum()), juce::sendNotificationSync);
    // The value passes through the 0 to 1 form and back, hence the small tolerance. The parameter
    // of the first pair is compared exactly, since nothing may have written to it.
    EXPECT_NEAR (plainValue (tree(), "osc3WavetablePosition"), (float) position.getValue(), 1.0e-3f);
    EXPECT_EQ (plainValue (tree(), "wavetablePosition"), before);
    const auto& registry = kvane::ui::boundSliderRegistry();
    // Entries are matched by the control's address. Two would mean that the old binding is still
    // registered, none that the new one never was.
    EXPECT_EQ (std::count_if (registry.begin(), registry.end(), [&] (const auto& b) { return b.control == &position; }), 1)
        << "the released binding leaves no registry entry";
}

TEST (SynthPageModel, FilterSummaryReadsTheActiveModelResponseAndSlope)
{
    struct Case
    {
        // The first two numbers describe the legacy filter and count when modelV2 is 0; otherwise
        // modelV2 and responseV2 decide. The two model numberings differ: Clean SVF is 0 in model
        // but 1 in modelV2.
        int model, mode, modelV2, responseV2;
        bool steep;
        const char* text;
        bool legacy, formant;
    };
    // In the legacy rows the slope comes from the model and steep is ignored: the second row
    // passes true and still reads 12 dB. With modelV2 at 1, steep selects 24 or 12 dB. Formant and
    // Comb show no slope, and a bypass drops it for the other models too: 3 in mode, 9 in
    // responseV2. A bypassed Formant still reports formant as true.
    const Case cases[] {
        { 1, 0, 0, 0, false, "Ladder / LP / 24 dB", true, false },
        { 0, 1, 0, 0, true, "Clean SVF / HP / 12 dB", true, false },
        { 2, 3, 0, 0, false, "OTA / Bypass", true, false },
        { 0, 0, 1, 0, true, "Clean SVF / LP / 24 dB", false, false },
        { 0, 0, 1, 0, false, "Clean SVF / LP / 12 dB", false, false },
        { 0, 0, 4, 1, true, "Formant / Vowel", false, true },
        { 0, 0, 5, 1, false, "Comb / Comb +", false, false },
        { 0, 0, 2, 9, true, "Ladder / Bypass", false, false },
        { 0, 0, 1, 9, true, "Clean SVF / Bypass", false, false },
        { 0, 0, 4, 9, true, "Formant / Bypass", false, true },
    };
    for (const auto& c : cases)
    {
        const auto summary = kvane::editor::synthpage::describeFilter (c.model, c.mode, c.modelV2, c.responseV2, c.steep);
        EXPECT_EQ (summary.text, c.text) << c.text;
        EXPECT_EQ (summary.legacy, c.legacy) << c.text;
        EXPECT_EQ (summary.formant, c.formant) << c.text;
    }
}

TEST_F (SynthPage, LegacyTypeAndCutoffFollowTheActiveModelOfTheSelectedFilter)
{
    auto& legacyType = findControl<juce::ComboBox> (root(), "detail.synth.filter.legacyType");
    auto& summary = findControl<juce::Label> (root(), "detail.synth.filter.summary");
    kvane::test::setPlainValue (tree(), "filter1ModelV2", 4); // Formant
    editor->updateFilterModeControls();
    EXPECT_FALSE (legacyType.isEnabled());
    EXPECT_TRUE (legacyType.getTooltip().startsWith ("Inactive"));
    EXPECT_FALSE (dial (19).isEnabled()) << "a formant filter has no cutoff to turn";
    EXPECT_EQ (summary.getText(), "Formant / Vowel");

    // No refresh call follows: choosing the filter must itself update the type box, the cutoff
    // dial and the summary.
    choose ("detail.synth.filter", 2); // filter 2 is still legacy
    EXPECT_TRUE (legacyType.isEnabled());
    EXPECT_TRUE (dial (19).isEnabled());
    EXPECT_TRUE (summary.getText().contains ("Bypass")) << "filter 2 starts as a bypassed legacy filter";

    kvane::test::setPlainValue (tree(), "filter2ModelV2", 2); // Ladder
    editor->updateFilterModeControls();
    EXPECT_FALSE (legacyType.isEnabled());
    // Model 0 hands the filter back to its legacy settings, so the box must become usable again
    // and lose its "Inactive" tooltip.
    kvane::test::setPlainValue (tree(), "filter2ModelV2", 0);
    editor->updateFilterModeControls();
    EXPECT_TRUE (legacyType.isEnabled());
    EXPECT_EQ (legacyType.getTooltip(), "Legacy filter response. Use CHARACTER for the full model settings.");
}

TEST_F (SynthPage, FilterCutoffGivesWayToASceneThatHoldsIt)
{
    holdFilterTwoCutoffByAScene (tree());
    editor->updateFilterModeControls();
    EXPECT_TRUE (dial (19).isEnabled()) << "filter 1 is not held";
    // Dial 19 is now bound to filter 2's cutoff, which the scene holds. The same dial was enabled
    // a moment ago for filter 1, so its state has to be worked out anew with each choice.
    choose ("detail.synth.filter", 2);
    EXPECT_FALSE (dial (19).isEnabled());
    EXPECT_FALSE (editor->getSynthCaption (19).isEnabled());
}

TEST (SynthPageModel, EveryCellLiesInsideItsSection)
{
    using namespace kvane::editor::synthpage;
    const auto sections = sectionFrames (0, 0);
    std::vector<juce::Rectangle<int>> cells;
    for (const auto& c : dialCells())
        cells.push_back (c.bounds);
    for (const auto& c : choiceCells())
        cells.push_back (c.bounds);
    EXPECT_EQ (dialCells().size(), 35u) << "every dial has a cell";
    EXPECT_EQ (choiceCells().size(), 6u);
    // A cell has to lie wholly within a single section; one that straddles two neighbouring
    // sections fails even if both together cover it.
    for (const auto& cell : cells)
        EXPECT_TRUE (std::any_of (sections.begin(), sections.end(), [&] (const auto& s) { return s.bounds.contains (cell); }))
            << cell.toString();
}

TEST_F (SynthPage, NoTwoPlacedControlsOverlap)
{
    kvane::test::expectNoOverlappingControls (*editor->getSynthDial (0).getParentComponent());
}

TEST_F (SynthPage, ModuleVisualsSitBetweenTheBackgroundAndTheControls)
{
    // The list holds the slots of all pages, and a visual's component ID is built from its slot's
    // kind and index, for example "detail.visual.9.3".
    const auto& slots = kvane::editor::moduleVisualSlots();
    ASSERT_EQ (slots.size(), 19u);
    int shown = 0;
    for (const auto& slot : slots)
    {
        const auto id = "detail.visual." + juce::String (slot.kind) + "." + juce::String (slot.index);
        if (slot.host != kvane::editor::ModuleVisualSlot::synth)
            continue;
        auto& visual = findControl<KorvaneModuleVisual> (root(), id);
        ++shown;
        EXPECT_EQ (visual.getBounds(), slot.bounds);
        auto* page = visual.getParentComponent();
        // JUCE paints children in index order, lowest first. The background at 0 is therefore
        // behind everything, and dial 23, with a higher index than the visual, is drawn over it
        // and gets the mouse first.
        EXPECT_EQ (page->getIndexOfChildComponent (&editor->getPageBackgrounds()[0]), 0);
        EXPECT_LT (page->getIndexOfChildComponent (&visual), page->getIndexOfChildComponent (&dial (23)));
    }
    // Without this count the loop would also pass if no slot belonged to this page.
    EXPECT_EQ (shown, 1) << "the amp envelope";

    // Every page's visuals in the order of their slots: kinds and indices.
    const std::pair<int, int> kindsAndIndices[] { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 3, 1 }, { 3, 2 }, { 3, 3 },
                                                  { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 0 }, { 7, 1 }, { 7, 2 }, { 7, 3 },
                                                  { 8, 0 }, { 9, 0 }, { 9, 1 }, { 9, 2 }, { 9, 3 } };
    // The position in the list is checked as well as the content. Kinds 3, 7 and 9 have four
    // indices each and the other seven kinds one, which gives 12 + 7 = 19 slots.
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ (std::pair (slots[i].kind, slots[i].index), kindsAndIndices[i]) << i;
}

TEST_F (SynthPage, LatchOffReleasesEveryHeldNoteAndReleaseKeepsTheLatch)
{
    auto& latch = processor.getKeyboardLatch();
    auto& latchButton = findControl<juce::TextButton> (root(), "synth.keyboard.latch");
    auto& release = findControl<juce::TextButton> (root(), "synth.keyboard.release");
    // Imitates a user's click. A toggle button is flipped silently first, so that its handler runs
    // once, from the call below, and already sees the new state. A button that does not toggle
    // just runs its handler.
    const auto click = [] (juce::Button& b) {
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        b.onClick();
    };

    click (latchButton);
    ASSERT_TRUE (latch.isLatchMode());
    for (const int note : { 60, 64, 67 })
        latch.handleLatchingClick (1, note, 0.8f);
    EXPECT_EQ (latch.getNumHeldNotes(), 3);
    click (release);
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
    EXPECT_TRUE (latch.isLatchMode()) << "RELEASE leaves LATCH on";

    // RELEASE has emptied the latch, so a new note is held to give switching LATCH off something
    // to release.
    latch.handleLatchingClick (1, 62, 0.8f);
    click (latchButton);
    EXPECT_FALSE (latch.isLatchMode());
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
    // The keyboard state is checked apart from the latch's own count: forgetting the held note
    // without sending its note-off would leave 62 on.
    EXPECT_FALSE (processor.getKeyboardState().isNoteOn (1, 62));
}

TEST_F (SynthPage, CharacterButtonOpensTheCharacterPageOnTheSelectedFiltersModel)
{
    // Keyboard focus can only be taken by a component that is showing in a window, so the focus
    // check below needs a real display.
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    // Filter 2 comes first because a new page starts on filter 1: a button that ignored the choice
    // and went to filter 1's model would fail in the first pass.
    for (const auto& [filter, modelId] : { std::pair { 2, "detail.filter2.model" }, { 1, "detail.filter1.model" } })
    {
        // The previous pass ended on the CHARACTER page, so each pass returns to SYNTH first.
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        choose ("detail.synth.filter", filter);
        findControl<juce::TextButton> (root(), "detail.synth.filter.character").onClick();
        EXPECT_EQ (editor->getCurrentPage(), (int) KorvaneAudioProcessorEditor::characterPageIndex);
        // With false only the box itself counts as focused, not a child component inside it.
        EXPECT_TRUE (findControl<juce::ComboBox> (root(), modelId).hasKeyboardFocus (false)) << modelId;
    }
}
