// The editor's service panels: created hidden in the scaled content at their
// places, and opened, toggled and closed by the openers the chrome calls.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ServicePanelWiring, PanelsStartHiddenAtTheirPlacesAndOpenOnRequest)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    const struct
    {
        juce::Component* panel;
        const char* id;
        juce::Rectangle<int> bounds;
    } panels[] = {
        { editor->getUpdatesPanel(), "updates.panel", { 440, 160, 720, 500 } },
        { editor->getUpdateNotice(), "updates.notice", { 510, 240, 580, 190 } },
        { editor->getDiagnosticsPanel(), "options.diagnostics", { 470, 150, 660, 450 } },
    };
    for (const auto& p : panels)
    {
        ASSERT_NE (p.panel, nullptr) << p.id;
        EXPECT_EQ (p.panel->getComponentID(), p.id);
        EXPECT_FALSE (p.panel->isVisible()) << p.id;
        EXPECT_EQ (p.panel->getParentComponent(), &editor->getContent()) << p.id;
        EXPECT_EQ (p.panel->getBoundsInParent(), p.bounds) << p.id;
    }

    // The version / updates button toggles the panel; the notice's "View update" opens it.
    editor->toggleUpdatesPanel();
    EXPECT_TRUE (editor->getUpdatesPanel()->isVisible());
    editor->toggleUpdatesPanel();
    EXPECT_FALSE (editor->getUpdatesPanel()->isVisible());
    editor->getUpdateNotice()->setVisible (true);
    editor->getUpdateNotice()->viewButton.onClick();
    EXPECT_FALSE (editor->getUpdateNotice()->isVisible());
    EXPECT_TRUE (editor->getUpdatesPanel()->isVisible());
    editor->getUpdatesPanel()->closeButton.onClick();
    EXPECT_FALSE (editor->getUpdatesPanel()->isVisible());

    editor->showDiagnosticsPanel();
    EXPECT_TRUE (editor->getDiagnosticsPanel()->isVisible());
    editor->getDiagnosticsPanel()->closeButton.onClick();
    EXPECT_FALSE (editor->getDiagnosticsPanel()->isVisible());

    // A tick with nothing to announce leaves the notice hidden.
    editor->runRefreshTick();
    EXPECT_FALSE (editor->getUpdateNotice()->isVisible());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
