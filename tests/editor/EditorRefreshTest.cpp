// The editor's refresh: its slow pass (the version / updates button and the
// status line), the window's kept showing state, and the controls that come
// into view.

#include "EditorTestSupport.h"
#include "TestHelpers.h"
#include "editor/EditorVisibility.h"
#include "editor/EffectiveValues.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UpdateButtonLook.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/ParameterBinding.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST (UpdateButtonLook, ShowsTheReleaseOnlyWhileItsNoticeIsDue)
{
    const struct
    {
        bool hasRelease, showNotice;
        const char* expectedText;
        bool highlighted;
    } cases[] {
        { true, true, "UPDATE: 1.0.6", true },
        { true, false, "v1.0.2 / UPDATES", false },   // skipped or reminded later
        { false, false, "v1.0.2 / UPDATES", false },  // nothing on offer
        { false, true, "v1.0.2 / UPDATES", true },    // a stale flag never invents a release
    };
    for (const auto& c : cases)
    {
        const auto look = kvane::editor::updateButtonLook (c.hasRelease, c.showNotice, c.hasRelease ? "1.0.6" : "", "1.0.2");
        EXPECT_EQ (look.text, c.expectedText) << c.hasRelease << c.showNotice;
        EXPECT_EQ (look.highlighted, c.highlighted) << c.hasRelease << c.showNotice;
    }
}

TEST (EditorRefresh, SlowPassKeepsTheUpdatesButtonAndTheStatusLineCurrent)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    double now = 50000.0;
    editor->setStatusClock ([&now] { return now; });
    auto& button = editor->getHeader().versionButton;
    auto& label = editor->getPresetToolbar().statusLabel;

    // Nothing on offer: the installed version in the secondary text colour,
    // following a theme change made through the processor.
    for (const int theme : { 0, 5, 9 })
    {
        processor.setUiSkin (theme);
        for (int pass = 0; pass < 2; ++pass)
        {
            juce::Thread::sleep (130);
            editor->runRefreshTick();
        }
        EXPECT_EQ (button.getButtonText(), "v" JucePlugin_VersionString " / UPDATES") << theme;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId),
                   kvane::ui::themePalette (editor->getThemeIndex()).textSecondary)
            << theme;
    }

    // An expired message gives way to the library's line at the next slow pass.
    editor->showTransientStatus ("Could not save the preference.", true);
    now += 3001.0;
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_EQ (label.getText(), processor.getPresetLibrary().getStatusText());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

// The timer keeps whether the window shows from the changes that can alter
// it, instead of asking the X server on every tick: each change below must
// reach the kept answer at once.
TEST (EditorRefresh, TheKeptShowingStateFollowsEveryChangeOfTheWindow)
{
    juce::Component window, child;
    window.setBounds (0, 0, 200, 100);
    child.setBounds (10, 10, 50, 50);
    window.addAndMakeVisible (child);
    if (! kvane::test::showOnTestDisplay (window))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    kvane::editor::ShowingWatch watch (child);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool showing;
    };
    const Step steps[] {
        { "shown", [] {}, true },
        { "window hidden", [&] { window.setVisible (false); }, false },
        { "window shown", [&] { window.setVisible (true); }, true },
        { "itself hidden", [&] { child.setVisible (false); }, false },
        { "itself shown", [&] { child.setVisible (true); }, true },
        { "taken out of the window", [&] { window.removeChildComponent (&child); }, false },
        { "put back", [&] { window.addChildComponent (child); }, true },
        { "window off the desktop", [&] { window.removeFromDesktop(); }, false },
        { "window on the desktop again", [&] { window.addToDesktop (0); }, true },
    };
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (child.isShowing(), step.showing) << step.what; // what the window itself says
        EXPECT_EQ (watch.isShowing(), step.showing) << step.what;
    }
    window.removeFromDesktop();
}

// A control out of view is skipped by the refresh; when its page comes into
// view it takes what changed meanwhile at the next tick, with nothing else
// moving then.
TEST (EditorRefresh, AControlComingIntoViewShowsWhatChangedWhileItWasHidden)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    auto& tree = processor.getParameterTree();
    const juce::String id ("fmAmount");
    juce::Slider* slider = nullptr;
    for (const auto& bound : kvane::ui::boundSliderRegistry())
        if (bound.state == &tree && bound.control != nullptr
            && bound.control->getProperties()[kvane::ui::props::kvaneParameterId].toString() == id)
            if (auto* s = dynamic_cast<juce::Slider*> (bound.control.getComponent()); s != nullptr && slider == nullptr)
                slider = s;
    ASSERT_NE (slider, nullptr);
    int page = -1;
    for (int i = 0; i < editor->getPageTabs().getNumTabs(); ++i)
        if (auto* content = editor->getPageTabs().getTabContentComponent (i); content != nullptr && content->isParentOf (slider))
            page = i;
    ASSERT_GT (page, KorvaneAudioProcessorEditor::homePage);

    auto& library = processor.getPresetLibrary();
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] {
        { "host automation", [&] { kvane::test::setPlainValue (tree, id, 71.0f); } },
        { "preset load", [&] { library.loadFactoryPreset (1); } },
        { "host automation back", [&] { kvane::test::setPlainValue (tree, id, 12.0f); } },
    };
    for (const auto& c : cases)
    {
        editor->showPage (KorvaneAudioProcessorEditor::homePage);
        editor->runRefreshTick();
        const auto shownBefore = (double) slider->getProperties()[kvane::ui::props::kvaneEffectiveValue];
        c.change();
        editor->runRefreshTick(); // the values move while the control is out of view
        const double expected = editor->getEffectiveValues().getEffectiveValue (id);
        ASSERT_NE (expected, shownBefore) << c.what << ": the change must move the value";
        EXPECT_EQ ((double) slider->getProperties()[kvane::ui::props::kvaneEffectiveValue], shownBefore) << c.what << ": out of view";

        editor->showPage (page);
        editor->runRefreshTick();
        EXPECT_NEAR ((double) slider->getProperties()[kvane::ui::props::kvaneEffectiveValue], expected, 1e-6) << c.what;
    }
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
