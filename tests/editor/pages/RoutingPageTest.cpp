/*
 * Works the ROUTING page of an open editor through its controls and checks what arrives in the
 * parameter tree, the undo history and the processor's quality override. The fixture gives each
 * test a new processor and editor, so no test inherits another's settings. Where a test writes a
 * parameter or the override directly, it calls updateFilterModeControls() before looking at the
 * controls, because that call brings their state up to date.
 */
#include "editor/pages/RoutingPageModel.h"

#include "SynthPageFixture.h"

#include <set>

using kvane::test::boundParameter;
using kvane::test::findControl;
using kvane::test::plainValue;

namespace
{
class RoutingPage : public kvane::test::SoundPageFixture
{
protected:
    void SetUp() override
    {
        // The base opens the editor that showPage needs, so it has to run first.
        SoundPageFixture::SetUp();
        editor->showPage (KorvaneAudioProcessorEditor::routingPageIndex);
    }
    // The page is reached as the parent of a control that lies directly on it. The tests walk its
    // direct children only.
    juce::Component& page() { return *findControl<juce::Component> (root(), "detail.routing.sceneCutoff").getParentComponent(); }
    juce::ComboBox& quality() { return findControl<juce::ComboBox> (root(), "routing.engineQuality"); }
    juce::Label& qualityCaption() { return findControl<juce::Label> (root(), "routing.engineQuality.label"); }
    juce::Slider& cutoff()
    {
        // The dial is found by its bound parameter, not by a component ID. If none matches, the
        // throw ends the test as failed.
        for (auto* child : page().getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && boundParameter (*slider) == "filter2CutoffHz")
                return *slider;
        throw std::runtime_error ("no filter 2 cutoff dial");
    }
};
} // namespace

TEST_F (RoutingPage, EveryControlButQualityIsBoundToItsParameter)
{
    // A set counts a parameter once even if two controls share it, so the checks below ask whether
    // a binding exists, not how many there are.
    std::set<juce::String> bound;
    for (auto* child : page().getChildren())
        if (const auto id = boundParameter (*child); id.isNotEmpty())
        {
            EXPECT_NE (tree().getParameter (id), nullptr) << id;
            bound.insert (id);
        }
    for (const auto& row : kvane::editor::routingpage::dialTable)
        EXPECT_EQ (bound.count (row.parameterId), 1u) << row.parameterId;
    for (const auto& row : kvane::editor::routingpage::choiceTable)
        EXPECT_EQ (bound.count (row.parameterId), juce::String (row.parameterId) == "qualityMode" ? 0u : 1u) << row.parameterId;
    EXPECT_EQ (boundParameter (quality()), "") << "QUALITY goes through the processor";
    // The parameters' own item counts.
    for (auto* child : page().getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && boundParameter (*box).isNotEmpty())
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (boundParameter (*box))))
                EXPECT_EQ (box->getNumItems(), choice->choices.size()) << boundParameter (*box);
}

TEST_F (RoutingPage, QualityWritesThePresetsQualityOrTheForcedOne)
{
    auto& history = processor.getUndoManager();
    history.clearUndoHistory();
    // A negative override means that no quality is forced, so the box edits the preset's own
    // parameter.
    ASSERT_LT (processor.getEngineQualityOverride(), 0);
    EXPECT_EQ (qualityCaption().getText(), "QUALITY");
    // Item IDs are one above the stored value, as JUCE keeps ID 0 for "nothing selected": ID 3
    // writes 2.
    quality().setSelectedId (3, juce::sendNotificationSync); // HIGH 4x
    EXPECT_EQ (plainValue (tree(), "qualityMode"), 2.0f);
    EXPECT_EQ (history.getUndoDescription(), "Quality");

    // Zero is a forced quality, not the absence of one: the box shows ID 1 while qualityMode stays
    // at 2.
    processor.setEngineQualityOverride (0);
    editor->updateFilterModeControls(); // the slow refresh
    EXPECT_EQ (qualityCaption().getText(), "QUALITY / FORCE");
    EXPECT_EQ (quality().getSelectedId(), 1) << "the box shows the quality in force";
    EXPECT_TRUE (quality().getTooltip().startsWith ("Forced for all presets"));
    quality().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getEngineQualityOverride(), 2);
    EXPECT_EQ (plainValue (tree(), "qualityMode"), 2.0f) << "the preset's own quality is untouched";
    // After the previous choice the override and the preset were both 2, so a stray write to the
    // preset would not have shown. ID 2 sets them apart: the override becomes 1 and the preset
    // keeps 2.
    quality().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getEngineQualityOverride(), 1);
    EXPECT_EQ (plainValue (tree(), "qualityMode"), 2.0f);
}

TEST_F (RoutingPage, FilterTwoCutoffGivesWayToAHoldingSceneAndReturnsWhenSwitchedToManual)
{
    editor->updateFilterModeControls();
    EXPECT_TRUE (cutoff().isEnabled());
    kvane::test::holdFilterTwoCutoffByAScene (tree());
    editor->updateFilterModeControls();
    EXPECT_FALSE (cutoff().isEnabled());

    auto& sceneButton = findControl<KorvaneSceneCutoffButton> (root(), "detail.routing.sceneCutoff");
    // The filter index counts from zero, so 1 is filter 2.
    EXPECT_EQ (sceneButton.getFilterIndex(), 1);
    sceneButton.toggleSceneCutoff(); // to manual: the change callback refreshes at once
    EXPECT_TRUE (cutoff().isEnabled());
}

TEST_F (RoutingPage, LegacyTypeStaysEnabledWhateverFilterTwosModel)
{
    // Models 2 and 4 disable the legacy type box on the SYNTH page; here the box has to stay
    // usable with them.
    for (const float model : { 0.0f, 2.0f, 4.0f })
    {
        kvane::test::setPlainValue (tree(), "filter2ModelV2", model);
        editor->updateFilterModeControls();
        for (auto* child : page().getChildren())
            if (boundParameter (*child) == "filter2Mode")
                EXPECT_TRUE (child->isEnabled()) << model;
    }
}

TEST_F (RoutingPage, SectionsAndNoOverlappingControls)
{
    const auto& f = frames (2);
    ASSERT_EQ (f.size(), 5u);
    EXPECT_EQ (f[0].title, "FILTER / STEREO");
    // Position and size: the section runs from x 530 to 1580 and from y 330 to 690.
    EXPECT_EQ (f[4].bounds, juce::Rectangle<int> (530, 330, 1050, 360));
    kvane::test::expectNoOverlappingControls (page());
}
