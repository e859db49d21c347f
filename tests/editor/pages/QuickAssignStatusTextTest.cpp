// The status line the quick-assign button writes when it arms reads wholly in
// the interface language, with the source's name in it.

#include "../../ui/LanguageTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

TEST (QuickAssignStatusText, TheArmedLineIsInTheInterfaceLanguage)
{
    kvane::test::LanguageStateGuard guard;
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    auto& quick = editor->getQuickModulation();
    quick.modulationSourceBox.setSelectedId (2, juce::sendNotificationSync); // LFO 1
    ASSERT_FALSE (quick.modulationAssignArmed);
    quick.modulationDragButton->onClick();

    const auto shown = editor->getPresetToolbar().statusLabel.getText();
    EXPECT_TRUE (shown.startsWith (juce::String::fromUTF8 ("ZIEL WÄHLEN: "))) << shown;
    EXPECT_TRUE (shown.contains (quick.modulationSourceBox.getText())) << shown;
    EXPECT_TRUE (shown.endsWith ("klicke ein hervorgehobenes Bedienelement")) << shown;
    processor.editorBeingDeleted (editor.get());
}
