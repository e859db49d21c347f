// Every user action on a bound control is one undo step of its own, named
// after the control (its section and caption; a control without a caption
// after its parameter, with the section as the pages name it): a host write
// still waiting to reach the state, or an earlier action, never shares the
// step.

#include "editor/ControlUndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ParameterBinding.h"
#include "ui/SelectorControls.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Reads the parameter itself, not the state tree, and converts its 0-1 value to the parameter's
// own range. The id must exist, since getParameter returns null for an unknown one.
float plain (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = tree.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// The three kinds of control, each bound to a real parameter. The bindings are declared after the
// controls, so they are destroyed first, while the controls still exist.
struct Controls
{
    juce::Slider slider;
    juce::ComboBox box;
    juce::TextButton toggle;
    std::unique_ptr<kvane::ui::ParameterBinding> sliderBinding, boxBinding, toggleBinding;

    explicit Controls (juce::AudioProcessorValueTreeState& tree)
    {
        // Item ids start at 1 while the parameter counts from 0, so "BP" is id 3 and parameter
        // value 2.
        box.addItemList ({ "LP", "HP", "BP", "Bypass" }, 1);
        toggle.setClickingTogglesState (true);
        sliderBinding = kvane::ui::attachParameterSlider (tree, "filterCutoffHz", slider);
        boxBinding = kvane::ui::attachComboBox (tree, "filterMode", box);
        toggleBinding = kvane::ui::attachButton (tree, "fixedVelocityEnabled", toggle);
    }
};
} // namespace

TEST (ParameterBindingUndo, EachUserActionIsOneStepNamedAfterItsParameterAndLeavesOtherWritesOut)
{
    // Called before any control is built, so the bindings made below take part in the step
    // handling it sets up.
    kvane::editor::installControlUndoSteps();

    struct Case
    {
        const char* what;
        const char* parameterId;
        // Null where the control has no caption; the step is then expected to carry the
        // parameter's own name.
        const char* stepName;
        std::function<void (Controls&)> act;
    };
    const Case cases[] {
        { "a dial drag", "filterCutoffHz", "Filter 1 Cutoff",
          [] (Controls& c) {
              // Reports a drag start now and a drag end when it leaves scope, so both values below
              // belong to one gesture.
              juce::Slider::ScopedDragNotification drag (c.slider);
              c.slider.setValue (500.0, juce::sendNotificationSync);
              c.slider.setValue (700.0, juce::sendNotificationSync);
          } },
        { "a choice", "filterMode", "Filter 1 Type", [] (Controls& c) { c.box.setSelectedId (3, juce::sendNotificationSync); } },
        { "a toggle click", "fixedVelocityEnabled", nullptr, [] (Controls& c) { c.toggle.setToggleState (true, juce::sendNotificationSync); } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so no value or undo step carries over from the case
        // before.
        KorvaneAudioProcessor processor;
        auto& tree = processor.getParameterTree();
        auto& history = processor.getUndoManager();
        Controls controls (tree);
        // Drops whatever setting up the processor and the controls may have recorded, so the step
        // found later comes from the action.
        history.clearUndoHistory();

        const float before = plain (tree, c.parameterId);
        // A host write that has not reached the state yet.
        kvane::test::setPlainValue (tree, "masterGain", -7.0f);
        // The copyState call after this writes pending parameter values into the state, where undo
        // records them, instead of waiting for JUCE's timer to do it.
        c.act (controls);
        (void) tree.copyState();

        // If the action had changed nothing, the comparison after undo would pass without proving
        // anything.
        ASSERT_NE (plain (tree, c.parameterId), before) << c.what;
        ASSERT_TRUE (history.canUndo()) << c.what;
        const auto expectedName = c.stepName != nullptr ? juce::String (c.stepName)
                                                        : tree.getParameter (c.parameterId)->getName (64);
        EXPECT_EQ (history.getUndoDescription(), expectedName) << c.what;
        history.undo();
        // For the drag, a result of 500 would mean that its two values had become separate steps.
        EXPECT_EQ (plain (tree, c.parameterId), before) << c.what << ": one undo reverts the whole action";
        EXPECT_NEAR (plain (tree, "masterGain"), -7.0f, 0.01f) << c.what << ": the host's write is not part of the step";
    }
}

TEST (ParameterBindingUndo, TwoDragsAreTwoStepsAndHostChangesReachTheControlsWithoutAStep)
{
    kvane::editor::installControlUndoSteps();
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    Controls controls (tree);
    history.clearUndoHistory();

    for (const double value : { 400.0, 900.0 })
    {
        // Goes out of scope at the end of each pass, so the drag to 400 is finished before the
        // drag to 900 starts.
        juce::Slider::ScopedDragNotification drag (controls.slider);
        controls.slider.setValue (value, juce::sendNotificationSync);
    }
    (void) tree.copyState();
    history.undo();
    // The value passes through the 0-1 form on its way, so it is compared with a tolerance of half
    // a hertz.
    EXPECT_NEAR (plain (tree, "filterCutoffHz"), 400.0f, 0.5f) << "undo reverts only the second drag";

    // The controls follow the parameters (a preset, the host) and write nothing back.
    history.clearUndoHistory();
    kvane::test::setPlainValue (tree, "filterMode", 2.0f);
    kvane::test::setPlainValue (tree, "fixedVelocityEnabled", 1.0f);
    // Parameter value 2 selects the third item, whose id is 3.
    EXPECT_EQ (controls.box.getSelectedId(), 3);
    EXPECT_TRUE (controls.toggle.getToggleState());
    // A control that wrote the value back would leave an action here.
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (history.canUndo());
}

// Covers writeParameterStep, which makes a step without any bound control, so nothing is attached
// here.
TEST (ParameterBindingUndo, AHandlersSingleWriteIsOneStepOfItsOwn)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    history.clearUndoHistory();

    kvane::test::setPlainValue (tree, "masterGain", -7.0f); // a host write still pending
    // Returns true when a step was made. An unchanged value, an unknown id and a NaN each return
    // false and must leave the history alone, which the next description check confirms.
    EXPECT_TRUE (kvane::editor::writeParameterStep (tree, history, "lfo1Wave", 2.0f));
    EXPECT_TRUE (kvane::editor::writeParameterStep (tree, history, "filterMode", 1.0f, "Choose filter response"));
    EXPECT_FALSE (kvane::editor::writeParameterStep (tree, history, "filterMode", 1.0f)) << "no change, no step";
    EXPECT_FALSE (kvane::editor::writeParameterStep (tree, history, "noSuchParameter", 1.0f));
    EXPECT_FALSE (kvane::editor::writeParameterStep (tree, history, "filterMode", std::nanf ("")));

    EXPECT_EQ (history.getUndoDescription(), "Choose filter response");
    // Takes back only the filter choice, from 1 to 0, and uncovers the earlier step.
    history.undo();
    EXPECT_EQ (plain (tree, "filterMode"), 0.0f);
    EXPECT_EQ (plain (tree, "lfo1Wave"), 2.0f) << "the earlier write is a step of its own";
    // No name was passed for this write, so the parameter's name is used.
    EXPECT_EQ (history.getUndoDescription(), tree.getParameter ("lfo1Wave")->getName (64));
    history.undo();
    EXPECT_NE (plain (tree, "lfo1Wave"), 2.0f);
    EXPECT_NEAR (plain (tree, "masterGain"), -7.0f, 0.01f) << "the host's write belongs to neither step";
}
