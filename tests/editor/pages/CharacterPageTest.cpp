/*
 * Checks the character page's filter view against the parameters behind it: which controls are
 * bound, shown and enabled, and what their boxes read. The fixture opens the page for each test
 * and finds controls by component id or by the parameter they are bound to. Tests mostly write a
 * parameter, let pending messages or a refresh run, and then read the controls; reading sooner
 * would see the old state. Some go over to the synth page to check that it agrees about the same
 * filter.
 */
#include "editor/pages/CharacterPageModel.h"

#include "SynthPageFixture.h"
#include "../EditorTestSupport.h"

#include <set>

using kvane::test::boundParameter;
using kvane::test::findControl;
using kvane::test::plainValue;

namespace
{
// Finds the page by way of one known child, so the tests need no accessor for it. The control list
// holds the page's direct children with a bound parameter; the page owns them, and the pointers
// are good only while it lives.
class CharacterPage : public kvane::test::SoundPageFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the next line already uses the editor.
        SoundPageFixture::SetUp();
        editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
    }
    juce::Component& page() { return *findControl<juce::Component> (root(), "tone.view.filters").getParentComponent(); }
    std::vector<juce::Component*> filterViewControls()
    {
        std::vector<juce::Component*> result;
        for (auto* child : page().getChildren())
            if (boundParameter (*child).isNotEmpty())
                result.push_back (child);
        return result;
    }
};
} // namespace

TEST_F (CharacterPage, EveryControlIsBoundWithTheParametersOwnItems)
{
    std::set<juce::String> bound;
    for (auto* control : filterViewControls())
    {
        const auto id = boundParameter (*control);
        ASSERT_NE (tree().getParameter (id), nullptr) << id;
        // A set counts parameters, not controls: two controls bound to the same one would leave
        // the total below 27.
        bound.insert (id);
        // Items are compared only where a combo box meets a choice parameter; other pairs pass
        // with the binding check alone.
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (id)))
                EXPECT_EQ (box->getNumItems(), choice->choices.size()) << id;
    }
    EXPECT_EQ (bound.size(), 27u) << "16 choices and 11 dials";
    EXPECT_EQ (findControl<juce::Slider> (root(), "tone.warp.amount.2").getProperties()["modDestination"], juce::var (25));
}

TEST_F (CharacterPage, ChoosingLegacyWritesModelZeroAndReenablesTheSynthLegacyType)
{
    // Value 2 is shown as id 3, since ids start at 1. The write goes to the parameter, so the box
    // has to follow it by itself.
    kvane::test::setPlainValue (tree(), "filter1ModelV2", 2.0f); // Ladder
    auto& model = findControl<juce::ComboBox> (root(), "detail.filter1.model");
    EXPECT_EQ (model.getSelectedId(), 3) << "the box follows the parameter";

    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    auto& legacyType = findControl<juce::ComboBox> (root(), "detail.synth.filter.legacyType");
    // Called directly so the test need not wait for a refresh. While a newer model is chosen the
    // legacy type has no say, so its box is disabled.
    editor->updateFilterModeControls();
    EXPECT_FALSE (legacyType.isEnabled());

    editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
    // Leaves the choice below as the only thing the undo description can name.
    processor.getUndoManager().clearUndoHistory();
    // Id 1 is value 0, which hands the filter back to the legacy type.
    model.setSelectedId (1, juce::sendNotificationSync); // "Legacy"
    EXPECT_EQ (plainValue (tree(), "filter1ModelV2"), 0.0f);
    // Named as the page shows it: the filter's section and the choice's caption.
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "FILTER 1 " + model.getTitle());
    editor->updateFilterModeControls();
    EXPECT_TRUE (legacyType.isEnabled());
    EXPECT_EQ (legacyType.getTooltip(), "Legacy filter response. Use CHARACTER for the full model settings.");
}

TEST_F (CharacterPage, OnlyTheFiltersViewShowsItsControlsAndFrames)
{
    // The filter view comes last, so the test also covers coming back to it, and the overlap check
    // below runs with its controls visible.
    for (const int view : { 1, 2, 0 })
    {
        editor->setCharacterView (view);
        const bool filters = view == 0;
        for (auto* control : filterViewControls())
            EXPECT_EQ (control->isVisible(), filters) << view << " " << boundParameter (*control);
        EXPECT_EQ (frames (3).size(), filters ? 4u : 0u) << view;
        // The labels and visuals have no bound parameter, so the list above misses them. Labels
        // with other texts fail both conditions and are not checked.
        for (auto* child : page().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("Unison Field"))
                EXPECT_EQ (label->isVisible(), filters) << view;
            else if (auto* visual = dynamic_cast<KorvaneModuleVisual*> (child))
                EXPECT_EQ (visual->isVisible(), filters) << view;
    }
    kvane::test::expectNoOverlappingControls (page());
}

TEST_F (CharacterPage, WarpControlsAndTheirCaptionsGreyOutForFmOperators)
{
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    auto& c = editor->getCharacterControls();
    // With the mode off the dial would be grey whatever the engine, and the test could not tell
    // the two reasons apart.
    kvane::test::setPlainValue (tree(), "osc3WarpMode", 5.0f); // Fold: the amount has a mode to shape by
    for (const float engine : { 4.0f, 1.0f }) // FM Operators, then Vintage
    {
        kvane::test::setPlainValue (tree(), "osc3Engine", engine);
        // The wait is a little longer than the 125 ms between slow passes, so the tick that
        // follows runs one.
        juce::Thread::sleep (130); // the rules run in the refresh's slow pass
        editor->runRefreshTick();
        // Engine values are whole numbers held as floats; 3.5 parts 4, which has no warp, from 1,
        // which does.
        const bool warps = engine < 3.5f;
        // Captions are components of their own and do not grey with their control unless told to,
        // so each is checked beside it.
        const std::pair<juce::Component*, const char*> parts[] {
            { &c.dials[6], "OSC C WARP dial" },         { &c.captions[6], "its caption" },
            { &c.choices[14], "OSC C WARP box" },       { &c.choiceCaptions[14], "its caption" },
        };
        for (const auto& [part, what] : parts)
            EXPECT_EQ (part->isEnabled(), warps) << what << ", engine " << engine;
        EXPECT_EQ (c.captions[6].getText(), "OSC C WARP");
        EXPECT_TRUE (c.choiceCaptions[12].isEnabled()) << "OSC A keeps its warp";
    }
    // With the mode Off the amount shapes nothing; the mode itself stays open.
    kvane::test::setPlainValue (tree(), "osc3WarpMode", 0.0f);
    // Passing on pending messages is enough here, with no wait for a slow pass. Only the amount
    // greys; if the mode greyed too, it could not be turned on again from the page.
    kvane::test::dispatchPendingMessages();
    EXPECT_FALSE (c.dials[6].isEnabled());
    EXPECT_FALSE (c.captions[6].isEnabled());
    EXPECT_TRUE (c.choices[14].isEnabled());
    editor->removeFromDesktop();
}

TEST_F (CharacterPage, AResponseOrSlopeTheModelLacksIsDisabledAndShowsWhatHoldsAsTheSynthSummaryDoes)
{
    // The first five numbers are written to the parameters, the rest is what the page must then
    // show. Mode is the legacy response and counts only while modelV2 is 0.
    struct Case
    {
        const char* what;
        float model, mode, modelV2, responseV2, slopeV2;
        bool responseEnabled;
        const char* responseShown;
        bool slopeEnabled;
        const char* slopeShown; // "" for no slope at all
        bool vowels;
        const char* summary;
    };
    // SlopeV2 0 is 12 dB and 1 is 24 dB, but the box shows what holds: the default sound stores 1
    // and shows 12, the legacy ladder stores 0 and shows 24. A box with one possible slope is
    // disabled but still shows it; where there is none it is empty.
    const Case cases[] {
        { "the default sound", 0, 0, 0, 0, 1, false, "LP", false, "12 dB/oct", false, "Clean SVF / LP / 12 dB" },
        { "the legacy ladder", 1, 0, 0, 0, 0, false, "LP", false, "24 dB/oct", false, "Ladder / LP / 24 dB" },
        { "a legacy high-pass", 0, 1, 0, 0, 1, false, "HP", false, "12 dB/oct", false, "Clean SVF / HP / 12 dB" },
        { "the legacy comb", 3, 3, 0, 0, 1, false, "Bypass", false, "", false, "Comb / Bypass" },
        { "clean at 12 dB", 0, 0, 1, 0, 0, true, "Model default", true, "12 dB/oct", false, "Clean SVF / LP / 12 dB" },
        { "clean high-pass at 24 dB", 0, 0, 1, 2, 1, true, "HP", true, "24 dB/oct", false, "Clean SVF / HP / 24 dB" },
        { "clean band-pass", 0, 0, 1, 3, 1, true, "BP", false, "", false, "Clean SVF / BP" },
        { "the ladder at 12 dB", 0, 0, 2, 1, 0, true, "LP", true, "12 dB/oct", false, "Ladder / LP / 12 dB" },
        { "the state variable", 0, 0, 3, 1, 1, true, "LP", false, "12 dB/oct", false, "State Variable / LP" },
        { "the formant", 0, 0, 4, 0, 1, true, "Model default", false, "", true, "Formant / Vowel" },
        { "the comb", 0, 0, 5, 0, 1, true, "Model default", false, "", false, "Comb / Comb +" },
    };
    auto& c = editor->getCharacterControls();
    for (int f = 0; f < 2; ++f)
    {
        const juce::String p = "filter" + juce::String (f + 1);
        for (const auto& k : cases)
        {
            // The first filter's legacy mode has no number in its id, unlike the second's, so it
            // can't be built from the prefix.
            for (const auto& [id, value] : { std::pair { p + "Model", k.model }, { f == 0 ? "filterMode" : "filter2Mode", k.mode },
                                             { p + "ModelV2", k.modelV2 }, { p + "ResponseV2", k.responseV2 }, { p + "SlopeV2", k.slopeV2 } })
                kvane::test::setPlainValue (tree(), id, value);
            // The controls follow the parameters through messages; without this they would still
            // show the case before.
            kvane::test::dispatchPendingMessages();
            const auto where = p + ", " + k.what;
            // Each filter has six boxes in a row, so the second filter's response is at 7 and its
            // slope at 8. The vowel boxes are at 4 and 5 of each six, and the morph dial is at 0
            // or 2.
            auto& response = c.choices[(size_t) (6 * f + 1)];
            auto& slope = c.choices[(size_t) (6 * f + 2)];
            EXPECT_EQ (response.isEnabled(), k.responseEnabled) << where;
            EXPECT_EQ (response.getText(), k.responseShown) << where;
            EXPECT_EQ (slope.isEnabled(), k.slopeEnabled) << where;
            EXPECT_EQ (slope.getText(), k.slopeShown) << where;
            EXPECT_EQ (c.choiceCaptions[(size_t) (6 * f + 2)].isEnabled(), k.slopeEnabled) << where << ": the caption greys with the box";
            for (int v : { 4, 5 })
                EXPECT_EQ (c.choices[(size_t) (6 * f + v)].isEnabled(), k.vowels) << where;
            EXPECT_EQ (c.dials[(size_t) (2 * f)].isEnabled(), k.vowels) << where << ": vowel morph";
            // Showing what holds writes nothing.
            EXPECT_EQ (plainValue (tree(), p + "SlopeV2"), k.slopeV2) << where;
            EXPECT_EQ (plainValue (tree(), p + "ResponseV2"), k.responseV2) << where;

            // The SYNTH page's summary of the same filter tells the same slope.
            editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
            // The synth page shows one filter at a time, so the one under test has to be chosen
            // before its summary is read.
            findControl<juce::ComboBox> (root(), "detail.synth.filter").setSelectedId (f + 1, juce::sendNotificationSync);
            editor->updateFilterModeControls();
            EXPECT_EQ (findControl<juce::Label> (root(), "detail.synth.filter.summary").getText(), k.summary) << where;
            // Back to the character page, so the next case is read there as this one was.
            editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
        }
    }
}
