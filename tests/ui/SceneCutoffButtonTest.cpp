/*
 * Follows the scene cutoff button through a full round on a real processor: hidden while no scene
 * acts, then shown as SCENE, switched to MANUAL by a click, undone, and switched back. Parameters
 * are set directly in the tree, and refresh is called afterwards to bring the button in line with
 * them.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "ui/SceneCutoffButton.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Converts the stored 0-1 value to the parameter's own units. The id must exist, as the pointer is
// used unchecked.
float plain (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* p = tree.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}
} // namespace

TEST (SceneCutoffButton, ShowsOnlyWhileAScenesDrivesTheCutoffAndHandsOverWithoutAJump)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    KorvaneSceneCutoffButton button;
    button.refresh(); // unbound: nothing happens
    EXPECT_EQ (button.getButtonText(), juce::String());

    button.bind (processor, 0);
    EXPECT_FALSE (button.isVisible()) << "no scene acts";

    // With vectorX halfway between tones of 1000 and 4000 Hz, the scene's cutoff is their
    // geometric middle, 2000 Hz. The stored 9000 is far off, so a jump would show.
    for (const auto& [id, value] : { std::pair { "homeSceneBank", 1.0f }, { "vectorAmount", 100.0f }, { "vectorX", 50.0f },
                                     { "vectorY", 100.0f }, { "sceneToneA2", 1000.0f }, { "sceneToneB2", 4000.0f },
                                     { "filterCutoffHz", 9000.0f } })
        kvane::test::setPlainValue (tree, id, value);
    // Drops the steps made by the setup, so the single undo below can only concern the click.
    processor.getUndoManager().clearUndoHistory();
    button.refresh();
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), juce::String ("SCENE"));

    int changes = 0;
    button.onSceneModeChanged = [&] { ++changes; };
    button.onClick();
    EXPECT_EQ (changes, 1);
    EXPECT_NEAR (plain (tree, "filterCutoffHz"), 2000.0f, 3.0f) << "manual starts where the scene was";
    EXPECT_LT (plain (tree, "filter1SceneCutoffEnabled"), 0.5f);
    EXPECT_EQ (button.getButtonText(), juce::String ("MANUAL"));
    EXPECT_FALSE (button.getToggleState());

    // One undo step brings back both the switch and the stored cutoff.
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), juce::String ("Edit filter response"));
    processor.getUndoManager().undo();
    EXPECT_NEAR (plain (tree, "filterCutoffHz"), 9000.0f, 1.0f);
    EXPECT_GE (plain (tree, "filter1SceneCutoffEnabled"), 0.5f);

    // From manual, a click follows the scene again and leaves the cutoff alone.
    kvane::test::setPlainValue (tree, "filter1SceneCutoffEnabled", 0.0f);
    button.refresh();
    button.onClick();
    EXPECT_GE (plain (tree, "filter1SceneCutoffEnabled"), 0.5f);
    EXPECT_NEAR (plain (tree, "filterCutoffHz"), 9000.0f, 1.0f);
    EXPECT_EQ (button.getButtonText(), juce::String ("SCENE"));
}
