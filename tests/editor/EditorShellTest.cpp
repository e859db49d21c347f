#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (EditorShell, OpensAtDefaultSizePaintsAndSwitchesEditorOnlyWorkOff)
{
    KorvaneAudioProcessor processor;
    processor.outputPeaks[0].store (0.7f);
    processor.monoCheckEnabled.store (true);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_TRUE (processor.peakMeteringEnabled.load());
    EXPECT_EQ (processor.outputPeaks[0].load(), 0.0f);
    EXPECT_TRUE (processor.getEngine().isUiSnapshotEnabled());
    EXPECT_TRUE (processor.holdsUpdateService());

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    EXPECT_NE (image.getPixelAt (10, 10).getAlpha(), 0);

    // Latch a note so closing has something to release.
    processor.getKeyboardLatch().setLatchMode (true);
    processor.getKeyboardLatch().handleLatchingClick (1, 60, 0.8f);
    ASSERT_TRUE (processor.getKeyboardState().isNoteOn (1, 60));

    processor.editorBeingDeleted (editor.get());
    editor.reset();

    EXPECT_FALSE (processor.peakMeteringEnabled.load());
    EXPECT_FALSE (processor.monoCheckEnabled.load());
    EXPECT_FALSE (processor.getEngine().isUiSnapshotEnabled());
    EXPECT_FALSE (processor.getKeyboardLatch().isLatchMode());
    EXPECT_FALSE (processor.getKeyboardState().isNoteOn (1, 60));
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
