// A button that shows an on or off state tells a screen reader which one it
// is: JUCE reports a button as checkable, and checked, only when it is
// toggleable. Every view of the editor is shown with the parameters at their
// lowest and at their highest (every switch of a parameter on, then off) and
// with the switches that are no parameters on; every button showing there
// whose state reads on must read checked to a screen reader.

#include "EditorTestSupport.h"
#include "LocaleViews.h"

#include "editor/home/KorvaneDashboard.h"
#include "editor/panels/PerformanceOptionsModel.h"

#include <gtest/gtest.h>

namespace
{
void collectShowingButtons (juce::Component& root, std::vector<juce::Button*>& out)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* button = dynamic_cast<juce::Button*> (child))
            out.push_back (button);
        collectShowingButtons (*child, out);
    }
}

juce::String describe (const juce::Button& button)
{
    return "\"" + button.getButtonText() + "\" (" + button.getComponentID() + ", " + typeid (button).name() + ")";
}

// The buttons of one view whose state is on but which a screen reader hears
// as unchecked, and how many were on.
juce::StringArray unannouncedOnStates (KorvaneAudioProcessorEditor& editor, int& onCount)
{
    std::vector<juce::Button*> buttons;
    collectShowingButtons (editor, buttons);
    juce::StringArray silent;
    for (auto* button : buttons)
    {
        if (! button->getToggleState())
            continue;
        ++onCount;
        auto* handler = button->getAccessibilityHandler();
        const auto state = handler != nullptr ? handler->getCurrentState() : juce::AccessibleState();
        if (! (state.isCheckable() && state.isChecked()))
            silent.addIfNotAlreadyThere (describe (*button));
    }
    return silent;
}

void setEveryParameter (KorvaneAudioProcessor& processor, float normalised)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (normalised);
}
} // namespace

TEST (ToggleStateAccessibility, EveryButtonShowingItsStateOnReadsCheckedToAScreenReader)
{
    kvane::test::OpenedEditor opened;
    opened.open();
    auto& editor = *opened.editor;
    if (! kvane::test::showOnTestDisplay (editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    auto& processor = opened.processor;

    int onCount = 0;
    juce::StringArray silent;
    for (const float extreme : { 1.0f, 0.0f })
    {
        setEveryParameter (processor, extreme);
        // The switches that are no parameters: the on-screen latch, the mono
        // check, the performance locks.
        processor.getKeyboardLatch().setLatchMode (extreme > 0.5f);
        processor.monoCheckEnabled.store (extreme > 0.5f);
        for (const auto* name : kvane::editor::performanceoptions::lockNames)
            processor.setLockFlag (name, extreme > 0.5f);
        for (const auto& view : kvane::test::localeViews())
        {
            view.show (editor);
            editor.runRefreshTick();
            for (const auto& s : unannouncedOnStates (editor, onCount))
                silent.addIfNotAlreadyThere (s + " in " + view.name);
        }
        // HOME's VECTOR CORE views and modulation sources each have their own switches.
        editor.showPage (KorvaneAudioProcessorEditor::homePage);
        auto& home = *editor.getDashboard();
        for (int v = 0; v < 6; ++v)
        {
            home.selectView (v);
            editor.runRefreshTick();
            for (const auto& s : unannouncedOnStates (editor, onCount))
                silent.addIfNotAlreadyThere (s + " in HOME view " + juce::String (v));
        }
    }
    EXPECT_GT (onCount, 100) << "the views show switches that are on";
    EXPECT_TRUE (silent.isEmpty()) << silent.joinIntoString ("\n");
}
