// The stand-alone's window on a 1366 x 768 screen: the editor scales itself
// below 75 % where it must, the window fits the screen's work area with its
// title bar and status band, and the UI SCALE choice keeps its five items.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Pretends the main screen's work area is the given one while it lives.
struct ScreenWorkArea
{
    explicit ScreenWorkArea (juce::Rectangle<int> area)
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        saved = displays.displays;
        for (auto& display : displays.displays)
            if (display.isMain)
                display.userArea = display.totalArea = area;
    }
    ~ScreenWorkArea() { const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays = saved; }

    juce::Array<juce::Displays::Display> saved;
};

// A processor as the stand-alone's wrapper makes it.
std::unique_ptr<KorvaneAudioProcessor> makeStandaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<KorvaneAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The window JUCE's stand-alone puts the editor in: its own title bar with
// minimise and close, 1-pixel border, sized to the editor.
struct StandaloneLikeWindow : juce::DocumentWindow
{
    StandaloneLikeWindow() : juce::DocumentWindow ("Korvane", juce::Colours::black, minimiseButton | closeButton) {}
    void closeButtonPressed() override {}
};
} // namespace

TEST (StandaloneWindowFit, OnA1366By768ScreenTheWindowFitsAndTheContentScalesBelow75Percent)
{
    const ScreenWorkArea screen ({ 0, 0, 1366, 768 });
    auto processor = makeStandaloneProcessor();
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* scale = &editor->getScaleSelector();

    // Sized before the window exists: 74 %, 1184 x 740, which with the title bar is 768 high.
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.74f);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1184, 740));
    EXPECT_EQ ((double) processor->getParameterTree().state.getProperty ("uiScale"), 0.75) << "the choice kept is an item";
    EXPECT_EQ (scale->getText(), "74%");
    EXPECT_EQ (scale->getNumItems(), 5);

    // In its window, placed where JUCE would not put it, and fitted again.
    kvane::test::ignoreTestDisplayErrors(); // a display without a window manager lacks some atoms
    StandaloneLikeWindow window;
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (400, 300);
    editor->applyUiScale (editor->getChosenUiScale());
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (180, 0, 1186, 768));
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1366, 768).contains (window.getBounds()));
    EXPECT_EQ (editor->getScreenBounds(), juce::Rectangle<int> (181, 27, 1184, 740));

    // Choosing a larger scale keeps the window on the screen; the choice is remembered.
    editor->applyUiScale (1.0f);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.74f);
    EXPECT_EQ ((double) processor->getParameterTree().state.getProperty ("uiScale"), 1.0);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1366, 768).contains (window.getBounds()));
    EXPECT_EQ (scale->getText(), "74%");

    window.clearContentComponent();
    processor->editorBeingDeleted (editor.get());
}

TEST (StandaloneWindowFit, ScreensThatHoldAChoiceShowItAndHostsKeepTheirScale)
{
    {
        // 1920 x 1080 under a 40-pixel panel: the stand-alone's first open is 100 %.
        const ScreenWorkArea screen ({ 0, 0, 1920, 1040 });
        auto processor = makeStandaloneProcessor();
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f);
        EXPECT_EQ (editor->getWidth(), 1600);
        EXPECT_EQ (editor->getScaleSelector().getSelectedId(), 3);
        processor->editorBeingDeleted (editor.get());
    }
    {
        // A host's editor ignores the screen: its scale is the stored one.
        const ScreenWorkArea screen ({ 0, 0, 1366, 768 });
        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        EXPECT_FLOAT_EQ (editor->getUiScale(), 0.9f);
        EXPECT_EQ (editor->getWidth(), 1440);
        processor.editorBeingDeleted (editor.get());
    }
}

TEST (StandaloneWindowFit, AWindowResizedFromOutsideTakesTheEditorsSizeBack)
{
    const ScreenWorkArea screen ({ 0, 0, 1920, 1040 });
    auto processor = makeStandaloneProcessor();
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    kvane::test::ignoreTestDisplayErrors(); // a display without a window manager lacks some atoms
    StandaloneLikeWindow window;
    window.setContentNonOwned (editor.get(), true);
    if (! kvane::test::showOnTestDisplay (window))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    editor->applyUiScale (1.0f);
    const auto fitted = window.getBounds();
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (1, 27, 1600, 1000));

    // What a window manager does when the window's border is dragged: the
    // window takes the new size and hands it on to the editor. The next slow
    // pass of the refresh gives the window the editor's size back.
    const auto resizeFromOutside = [&] (int width, int height) {
        window.setSize (width, height);
        ASSERT_NE (editor->getWidth(), 1600);
        juce::Thread::sleep (130);
        editor->runRefreshTick();
    };
    for (const auto& [width, height] : { std::pair { 1300, 900 }, { 1800, 1050 } })
    {
        resizeFromOutside (width, height);
        EXPECT_EQ (window.getBounds(), fitted) << width << " x " << height;
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1, 27, 1600, 1000)) << width << " x " << height;
    }

    // A window manager that keeps its size after being asked once is not
    // asked again; another size is answered again.
    resizeFromOutside (1300, 900);
    resizeFromOutside (1300, 900);
    EXPECT_EQ (window.getWidth(), 1300) << "no tug of war";
    resizeFromOutside (1500, 950);
    EXPECT_EQ (window.getBounds(), fitted);

    window.removeFromDesktop();
    window.clearContentComponent();
    processor->editorBeingDeleted (editor.get());
}

// 125 % and 150 % make a window taller than a 1080-pixel screen: the stand-alone
// keeps 100 %, and says so where the musician looks, in the status line; the
// choice's tooltip speaks of what this build scales, not of Windows.
TEST (StandaloneWindowFit, AScaleTooLargeForTheScreenSaysWhyItGaveWay)
{
    const ScreenWorkArea screen ({ 0, 0, 1920, 1040 });
    auto processor = makeStandaloneProcessor();
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->setStatusClock ([] { return 1000.0; });
    auto& scale = editor->getScaleSelector();
    auto& status = editor->getPresetToolbar().statusLabel;
    EXPECT_FALSE (scale.getTooltip().contains ("Windows")) << scale.getTooltip();
    EXPECT_TRUE (scale.getTooltip().contains ("screen")) << scale.getTooltip();

    for (const auto& [id, asked] : { std::pair { 4, "125%" }, { 5, "150%" } })
    {
        scale.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f) << asked;
        EXPECT_EQ (scale.getSelectedId(), 3) << asked;
        EXPECT_TRUE (status.getText().contains (asked) && status.getText().contains ("100%")) << status.getText();
        EXPECT_TRUE (status.getText().contains ("screen")) << status.getText();
    }
    // A scale that fits says nothing of the kind.
    scale.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.9f);
    EXPECT_FALSE (status.getText().contains ("90%")) << status.getText();
    processor->editorBeingDeleted (editor.get());
}
