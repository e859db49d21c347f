// PERFORMANCE / OPTIONS: the DSP line, what each control sends to the
// processor and what the panel then shows, and PANIC / CLEAR FX on the sound.

#include "editor/panels/KorvanePerformanceOptionsPanel.h"
#include "editor/panels/PanelTestSupport.h"
#include "editor/panels/PerformanceOptionsModel.h"

#include <gtest/gtest.h>

namespace options = kvane::editor::performanceoptions;

TEST (PerformanceOptions, DspLineRounding)
{
    // Rounding is to one decimal: 99.96 becomes 100.0, 0.04 becomes 0.0 and 0.05 becomes 0.1. A
    // peak of 143.0 shows that percentages are not capped at 100, and the last late count is too
    // large for 32 bits.
    const struct
    {
        float load, peak;
        int voices, polyphony;
        std::uint64_t late;
        const char* text;
    } cases[] {
        { 3.27f, 12.0f, 5, 16, 0, "DSP 3.3%    PEAK 12.0%    VOICES 5 / 16    LATE 0" },
        { 0.0f, 0.0f, 0, 4, 0, "DSP 0.0%    PEAK 0.0%    VOICES 0 / 4    LATE 0" },
        { 99.96f, 143.04f, 64, 64, 12345678901ull, "DSP 100.0%    PEAK 143.0%    VOICES 64 / 64    LATE 12345678901" },
        { 0.04f, 0.05f, 1, 8, 3, "DSP 0.0%    PEAK 0.1%    VOICES 1 / 8    LATE 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (options::dspLine (c.load, c.peak, c.voices, c.polyphony, c.late), c.text);
}

TEST (PerformanceOptions, ChoiceItemsMapToOverrides)
{
    // Items 2 to 6 double from 4 to 64 voices and item 1 forces nothing, which is -1. Items
    // outside the list are held to its ends: 0 gives -1 and 9 gives 64.
    const std::pair<int, int> limits[] { { 1, -1 }, { 2, 4 }, { 3, 8 }, { 4, 16 }, { 5, 32 }, { 6, 64 }, { 0, -1 }, { 9, 64 } };
    for (const auto& [item, voices] : limits)
        EXPECT_EQ (options::polyphonyOverrideForItem (item), voices) << item;
    // The way back is exact only for limits the list offers. An override of 12 has no item of its
    // own and shows as item 1.
    for (const auto& [voices, item] : { std::pair { -1, 1 }, { 4, 2 }, { 64, 6 }, { 12, 1 } })
        EXPECT_EQ (options::itemForPolyphonyOverride (voices), item) << voices;
    // A quality override is the item number less two, so item 1 gives -1 for no override and item
    // 4 gives 2.
    EXPECT_EQ (options::qualityOverrideForItem (1), -1);
    EXPECT_EQ (options::qualityOverrideForItem (4), 2);
}

TEST (PerformanceOptions, OverridesAndLocksReachTheProcessorAndComeBack)
{
    KorvaneAudioProcessor processor;
    KorvanePerformanceOptionsPanel panel (processor);
    panel.setSize (690, 435);
    EXPECT_EQ (panel.getComponentID(), "options.performance");

    // POLYPHONY in Use preset mode edits the sound's limit.
    panel.getChoice (0).setSelectedId (32, juce::sendNotificationSync);
    // The ids of this choice are voice counts, so 32 means 32 voices. The override stays at -1
    // because only the sound's own limit was edited.
    EXPECT_EQ (processor.getEffectivePolyphony(), 32);
    EXPECT_EQ (processor.getPolyphonyOverride(), -1);

    // Forcing a limit: the POLYPHONY choice then shows and edits the forced one.
    panel.getChoice (1).setSelectedId (2, juce::sendNotificationSync);
    // The ids of this choice are item numbers, not voice counts: item 2 stands for 4 voices, as in
    // ChoiceItemsMapToOverrides.
    EXPECT_EQ (processor.getPolyphonyOverride(), 4);
    EXPECT_EQ (panel.getChoice (0).getSelectedId(), 4);
    panel.getChoice (0).setSelectedId (8, juce::sendNotificationSync);
    // Only the forced limit moved to 8. The sound's own 32 was left alone, which shows as soon as
    // the override is lifted below.
    EXPECT_EQ (processor.getPolyphonyOverride(), 8);
    // Use preset limit sends -1 and the sound's 32 shows again.
    panel.getChoice (1).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.getPolyphonyOverride(), -1);
    EXPECT_EQ (panel.getChoice (0).getSelectedId(), 32);

    // Choice 2 sets the engine quality and choice 3 the render quality. Each run ends with item 1,
    // so that removing an override is tested after one has been set.
    const struct
    {
        int choice, item, expected;
    } qualities[] { { 2, 4, 2 }, { 2, 2, 0 }, { 2, 1, -1 }, { 3, 3, 1 }, { 3, 1, -1 } };
    for (const auto& q : qualities)
    {
        panel.getChoice (q.choice).setSelectedId (q.item, juce::sendNotificationSync);
        const int stored = q.choice == 2 ? processor.getEngineQualityOverride() : processor.getRenderQualityOverride();
        EXPECT_EQ (stored, q.expected) << q.choice << " item " << q.item;
        EXPECT_EQ (panel.getChoice (q.choice).getSelectedId(), q.item);
    }

    for (int j = 0; j < 6; ++j)
    {
        auto& toggle = panel.getLockToggle (j);
        EXPECT_EQ (toggle.getComponentID(), juce::String ("options.") + options::lockNames[j]);
        // pressButton flips the toggle, so one press turns a flag on only because a new processor
        // starts with its locks off.
        kvane::test::pressButton (toggle);
        EXPECT_TRUE (processor.getLockFlag (options::lockNames[j])) << options::lockNames[j];
    }
    // Checked while all six locks are on, so it does not tell which of them keeps the tails.
    EXPECT_TRUE (processor.isPreservingFxTails());
    // A flag set elsewhere shows after the next refresh.
    processor.setLockFlag ("lockFx", false);
    panel.updateDspText();
    EXPECT_FALSE (panel.getLockToggle (4).getToggleState());
}

TEST (PerformanceOptions, PanicSilencesWithinOneBlockAndClearFxReleasesHolds)
{
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    KorvanePerformanceOptionsPanel panel (processor);

    // Twenty blocks are 10240 samples, about 213 ms, which gives the notes time to rise. playNotes
    // keeps its buffer to itself, so one more block is rendered below to measure the level.
    kvane::test::playNotes (processor, { 48, 60, 67 }, 20);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    buffer.clear();
    processor.processBlock (buffer, none);
    // An ASSERT and not an EXPECT, because silence after PANIC would prove nothing if the notes
    // had never sounded.
    ASSERT_GT (buffer.getMagnitude (0, 512), 0.01f) << "the notes sound";

    kvane::test::setPanelParameter (processor, "fxSlot1SpaceP7", 1.0f);
    kvane::test::pressButton (panel.getPanicButton());
    // Read before another block is processed, so the hold must be cleared by the press itself and
    // not by later rendering.
    EXPECT_EQ (processor.getParameterTree().getRawParameterValue ("fxSlot1SpaceP7")->load(), 0.0f) << "PANIC clears holds";

    buffer.clear();
    // No note-off is sent, so the silence can come only from PANIC. The limit of 1.0e-4 is -80 dB,
    // and the first check looks at samples 448 to 511 alone to leave room for a fade.
    processor.processBlock (buffer, none);
    // The block after PANIC may fade out; it ends silent, and so is the next.
    EXPECT_LT (buffer.getMagnitude (448, 64), 1.0e-4f);
    buffer.clear();
    processor.processBlock (buffer, none);
    EXPECT_LT (buffer.getMagnitude (0, 512), 1.0e-4f);

    // This hold is set after PANIC and on another slot, so only CLEAR FX can be what releases it.
    kvane::test::setPanelParameter (processor, "fxSlot3BufferP6", 1.0f);
    kvane::test::pressButton (panel.getClearFxButton());
    EXPECT_EQ (processor.getParameterTree().getRawParameterValue ("fxSlot3BufferP6")->load(), 0.0f);
}

TEST (PerformanceOptions, CloseHidesAndTheLineFollowsTheProcessor)
{
    KorvaneAudioProcessor processor;
    KorvanePerformanceOptionsPanel panel (processor);
    panel.setVisible (true);
    // Nothing has been prepared or played, so load, peak and voices are zero. The text is compared
    // only up to the slash, which leaves the sound's voice limit free to change.
    EXPECT_TRUE (panel.getDspText().startsWith ("DSP 0.0%    PEAK 0.0%    VOICES 0 / "));
    kvane::test::pressButton (panel.getCloseButton());
    EXPECT_FALSE (panel.isVisible());
}
