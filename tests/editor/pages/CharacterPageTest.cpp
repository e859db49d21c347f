#include "editor/pages/CharacterPageModel.h"

#include "SynthPageFixture.h"
#include "../EditorTestSupport.h"

#include <set>

using kvane::test::boundParameter;
using kvane::test::findControl;
using kvane::test::plainValue;

namespace
{
class CharacterPage : public kvane::test::SoundPageFixture
{
protected:
    void SetUp() override
    {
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
        bound.insert (id);
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (id)))
                EXPECT_EQ (box->getNumItems(), choice->choices.size()) << id;
    }
    EXPECT_EQ (bound.size(), 27u) << "16 choices and 11 dials";
    EXPECT_EQ (findControl<juce::Slider> (root(), "tone.warp.amount.2").getProperties()["modDestination"], juce::var (25));
}

TEST_F (CharacterPage, ChoosingLegacyWritesModelZeroAndReenablesTheSynthLegacyType)
{
    kvane::test::setPlainValue (tree(), "filter1ModelV2", 2.0f); // Ladder
    auto& model = findControl<juce::ComboBox> (root(), "detail.filter1.model");
    EXPECT_EQ (model.getSelectedId(), 3) << "the box follows the parameter";

    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    auto& legacyType = findControl<juce::ComboBox> (root(), "detail.synth.filter.legacyType");
    editor->updateFilterModeControls();
    EXPECT_FALSE (legacyType.isEnabled());

    editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
    processor.getUndoManager().clearUndoHistory();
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
    for (const int view : { 1, 2, 0 })
    {
        editor->setCharacterView (view);
        const bool filters = view == 0;
        for (auto* control : filterViewControls())
            EXPECT_EQ (control->isVisible(), filters) << view << " " << boundParameter (*control);
        EXPECT_EQ (frames (3).size(), filters ? 4u : 0u) << view;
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
    for (const float engine : { 4.0f, 1.0f }) // FM Operators, then Vintage
    {
        kvane::test::setPlainValue (tree(), "osc3Engine", engine);
        juce::Thread::sleep (130); // the rules run in the refresh's slow pass
        editor->runRefreshTick();
        const bool warps = engine < 3.5f;
        const std::pair<juce::Component*, const char*> parts[] {
            { &c.dials[6], "OSC C WARP dial" },         { &c.captions[6], "its caption" },
            { &c.choices[14], "OSC C WARP box" },       { &c.choiceCaptions[14], "its caption" },
        };
        for (const auto& [part, what] : parts)
            EXPECT_EQ (part->isEnabled(), warps) << what << ", engine " << engine;
        EXPECT_EQ (c.captions[6].getText(), "OSC C WARP");
        EXPECT_TRUE (c.choiceCaptions[12].isEnabled()) << "OSC A keeps its warp";
    }
    editor->removeFromDesktop();
}
