// The slow pass of the editor's refresh: the version / updates button and the
// status line.

#include "EditorTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UpdateButtonLook.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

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
