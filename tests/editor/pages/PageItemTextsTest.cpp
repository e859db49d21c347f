// Texts the pages give where the parameters' own names would mislead: the
// CHARACTER response list, ROUTING's SPLIT OVERRIDE and the name of HOME's
// spread knobs as quick-modulation targets. A host still sees the
// parameters' own names.

#include "editor/quickmod/QuickModulationControls.h"

#include "SynthPageFixture.h"

using kvane::test::boundParameter;
using kvane::test::findControl;

namespace
{
// The visible control of the shown page bound to a parameter.
template <typename Type>
Type* boundControlOnPage (juce::Component& page, const juce::String& parameterId)
{
    // The direct children are all tried before the search goes deeper, so a control lying on the
    // page itself wins over one nested inside a group.
    for (auto* child : page.getChildren())
        if (auto* control = dynamic_cast<Type*> (child); control != nullptr && boundParameter (*control) == parameterId)
            return control;
    for (auto* child : page.getChildren())
        if (auto* found = boundControlOnPage<Type> (*child, parameterId))
            return found;
    return nullptr;
}

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    // Goes by position and not by item id, so the texts come out in the order in which the list
    // shows them.
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

class PageItemTexts : public kvane::test::SoundPageFixture
{
protected:
    juce::Component& shownPage (int index)
    {
        // The page is made current before it is handed out. The index must name an existing tab,
        // since the content pointer is dereferenced here.
        editor->showPage (index);
        return *editor->getPageTabs().getTabContentComponent (index);
    }
};
} // namespace

TEST_F (PageItemTexts, ListsSayWhatTheirItemsMeanWhileTheHostKeepsTheParametersNames)
{
    struct Case
    {
        int page;
        const char* parameterId;
        juce::StringArray items;
        juce::StringArray hostTexts; // the parameter's own names, at its first and last value
    } const cases[] {
        { KorvaneAudioProcessorEditor::characterPageIndex, "filter1ResponseV2",
          { "Model default", "LP", "HP", "BP", "Notch", "Peak", "Vowel Morph", "Comb +", "Comb -", "Bypass" },
          { "Legacy", "Bypass" } },
        { KorvaneAudioProcessorEditor::characterPageIndex, "filter2ResponseV2",
          { "Model default", "LP", "HP", "BP", "Notch", "Peak", "Vowel Morph", "Comb +", "Comb -", "Bypass" },
          { "Legacy", "Bypass" } },
        { KorvaneAudioProcessorEditor::characterPageIndex, "filter1ModelV2",
          { "Legacy", "Clean / Multi", "Ladder", "State Variable", "Formant", "Comb" }, { "Legacy", "Comb" } },
        { KorvaneAudioProcessorEditor::routingPageIndex, "filterSplitMode", { "Off", "On" }, { "Off", "Split" } },
    };
    for (const auto& c : cases)
    {
        auto* box = boundControlOnPage<juce::ComboBox> (shownPage (c.page), c.parameterId);
        ASSERT_NE (box, nullptr) << c.parameterId;
        // Joining the texts compares count, order and wording in one go, and a failure prints both
        // lists whole.
        EXPECT_EQ (itemTexts (*box).joinIntoString ("|"), c.items.joinIntoString ("|")) << c.parameterId;
        auto* parameter = tree().getParameter (c.parameterId);
        ASSERT_NE (parameter, nullptr) << c.parameterId;
        // getText takes a normalised value, so 0 asks for the first choice and 1 for the last; 64
        // is the length limit of the text. For filterSplitMode the box must read Off and On while
        // the parameter itself still answers Off and Split.
        EXPECT_EQ (parameter->getText (0.0f, 64), c.hostTexts[0]) << c.parameterId;
        EXPECT_EQ (parameter->getText (1.0f, 64), c.hostTexts[1]) << c.parameterId;
    }
}

TEST_F (PageItemTexts, SpreadKnobsAreNamedAsTheirPageCaptionsThem)
{
    // The page is part of each case because one parameter can carry two names: filter1CutoffSpread
    // is FILTER 1 L/R SPREAD on HOME and FILTER 1 CUTOFF SPREAD on ROUTING. The filter1Mix row
    // covers a knob that is no spread.
    struct Case
    {
        int page;
        const char* parameterId;
        const char* targetName;
    } const cases[] {
        { KorvaneAudioProcessorEditor::homePage, "filter1CutoffSpread", "FILTER 1 L/R SPREAD" },
        { KorvaneAudioProcessorEditor::homePage, "filter2CutoffSpread", "FILTER 2 L/R SPREAD" },
        { KorvaneAudioProcessorEditor::routingPageIndex, "filter1CutoffSpread", "FILTER 1 CUTOFF SPREAD" },
        { KorvaneAudioProcessorEditor::routingPageIndex, "filter2CutoffSpread", "FILTER 2 CUTOFF SPREAD" },
        { KorvaneAudioProcessorEditor::homePage, "filter1Mix", "FILTER 1 MIX" },
    };
    for (const auto& c : cases)
    {
        auto* knob = boundControlOnPage<juce::Slider> (shownPage (c.page), c.parameterId);
        ASSERT_NE (knob, nullptr) << c.parameterId;
        // Targets are discovered after the page has been shown and its knob found, so the overlay
        // looked up next is the one for this page's knob and not for its twin on the other page.
        editor->discoverModulationTargets();
        auto* overlay = editor->getQuickModulation().overlayFor (*knob);
        ASSERT_NE (overlay, nullptr) << c.parameterId;
        EXPECT_EQ (overlay->targetName, c.targetName) << c.page << " " << c.parameterId;
    }
}
