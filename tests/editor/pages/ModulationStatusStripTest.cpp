/*
 * Checks the status strip's pure rules and then the editor that applies them. The first test feeds
 * numbers to the functions for refresh rate, readout text, envelope redraw and snapshot age. The
 * second changes settings on a processor and calls the editor's update methods itself, then reads
 * the timer rate and the quality caption.
 */
#include "editor/EffectiveValues.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/StatusStripText.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

TEST (StatusStrip, RateDspReadoutAndEnvelopeThresholds)
{
    const int rates[] { 8, 15, 30, 60, 120 };
    for (int quality = 0; quality < 5; ++quality)
        EXPECT_EQ (kvane::editor::statusStripRefreshHz (quality), rates[quality]);
    // A quality outside 0..4 is held to the nearest end of the table.
    EXPECT_EQ (kvane::editor::statusStripRefreshHz (-3), 8);
    EXPECT_EQ (kvane::editor::statusStripRefreshHz (9), 120);

    EXPECT_EQ (kvane::editor::formatDspReadout (12.345f, 2, 8, 0), "DSP 12.3% | VOICES 2/8 | LATE 0");
    EXPECT_EQ (kvane::editor::formatDspReadout (0.0f, 0, 16, 3), "DSP 0.0% | VOICES 0/16 | LATE 3");

    struct Case
    {
        const char* what;
        // Compared with a fixed old state of level 0.5, progress 0.5, stage 3, live. The tolerance
        // shrinks as quality rises: a move of 0.0005 is ignored at quality 2 and counts at 4. A
        // change of stage or liveness counts without any move.
        float newLevel, newProgress;
        int newStage;
        bool newLive;
        int quality;
        bool changed;
    } const cases[] {
        { "nothing moved", 0.5f, 0.5f, 3, true, 2, false },
        { "a fine move at quality 2", 0.5f, 0.5005f, 3, true, 2, false },
        { "the same move at quality 4", 0.5f, 0.5005f, 3, true, 4, true },
        { "a coarse move", 0.504f, 0.5f, 3, true, 1, true },
        { "another stage", 0.5f, 0.5f, 4, true, 2, true },
        { "gone stale", 0.5f, 0.5f, 3, false, 2, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::editor::envelopeActivityChanged (0.5f, 0.5f, 3, true, c.newLevel, c.newProgress, c.newStage, c.newLive, c.quality),
                   c.changed)
            << c.what;

    // Live indicators turn off 300 ms after the last publication.
    EXPECT_TRUE (kvane::isLiveSnapshotFresh (2, 9, 299.0));
    EXPECT_FALSE (kvane::isLiveSnapshotFresh (2, 9, 300.0));
}

TEST (StatusStrip, VisualQualityZeroRefreshesAtEightHertzAndTheQualityCaptionShowsAForcedQuality)
{
    KorvaneAudioProcessor processor;
    processor.setUiVisualQuality (0);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isTimerRunningAt (8));
    processor.setUiVisualQuality (4);
    // The new quality reaches the running timer through this call, so the rate is checked after
    // it.
    editor->applyVisualQualityRate();
    EXPECT_TRUE (editor->isTimerRunningAt (120));

    // The ROUTING page's selector and caption, found by the IDs its builder gives them.
    auto* routing = editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::routingPageIndex);
    ASSERT_NE (routing, nullptr);
    // A std::function captured by reference, so that the lambda can call itself. It searches depth
    // first, does not test the parent it is given, and returns null when no descendant has the ID.
    const std::function<juce::Component* (juce::Component&, const juce::String&)> find = [&find] (juce::Component& parent,
                                                                                                const juce::String& id) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = find (*child, id))
                return found;
        }
        return nullptr;
    };
    auto* quality = dynamic_cast<juce::ComboBox*> (find (*routing, "routing.engineQuality"));
    auto* caption = dynamic_cast<juce::Label*> (find (*routing, "routing.engineQuality.label"));
    // The casts give null both for an ID that was not found and for a component of another type,
    // so this covers both.
    ASSERT_TRUE (quality != nullptr && caption != nullptr);

    editor->refreshQualityControl();
    EXPECT_EQ (caption->getText(), "QUALITY");
    processor.setEngineQualityOverride (2);
    editor->refreshQualityControl();
    EXPECT_EQ (caption->getText(), "QUALITY / FORCE");
    // Item IDs are the quality plus 1, so a forced quality of 2 selects ID 3.
    EXPECT_EQ (quality->getSelectedId(), 3);
    EXPECT_TRUE (quality->getTooltip().startsWith ("Forced for all presets"));

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
