// The FX performance pad: HOLD with and without LATCH and its MIDI CC, the
// quality, key and scale choices, MATCH, A/B, the EQ band drag (never a NaN or
// inverted gain when the pad has no display height) and its PRESETS menu.

#include "editor/EditorTestSupport.h"
#include "editor/RepaintSpy.h"
#include "editor/UndoSteps.h"
#include "editor/panels/fx/FxPerformancePanel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

#include "TestHelpers.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct PadFixture : public ::testing::Test
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<FxPerformancePanel> pad;

    void SetUp() override
    {
        pad = std::make_unique<FxPerformancePanel> (processor);
        pad->setSize (1047, 156);
    }
    float value (int slot, const juce::String& name)
    {
        return kvane::readParameterOrZero (processor.getParameterTree(), "fxSlot" + juce::String (slot + 1) + name);
    }
    void set (int slot, const juce::String& name, float v) { processor.setParameterValue ("fxSlot" + juce::String (slot + 1) + name, v); }
    int add (int kind)
    {
        const int slot = processor.addFxEffect (kind);
        EXPECT_GE (slot, 0);
        return slot;
    }
    void press (bool down) { pad->holdButton.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal); }
    // The tree records pending values into the history (its timer does it while the editor runs).
    void flush() { kvane::editor::flushParameterTree (processor.getParameterTree()); }
    juce::StringArray steps()
    {
        flush();
        return kvane::test::undoStepNames (processor.getUndoManager());
    }
    // The pad's own writes are recorded in steps it does not name.
    void expectRecordedInAStepOfNoName (const char* what)
    {
        flush();
        EXPECT_TRUE (processor.getUndoManager().canUndo()) << what;
        EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "") << what;
    }
};
} // namespace

TEST_F (PadFixture, HoldTargetsAndTexts)
{
    struct Case { int kind; float bufferMode; const char* text; const char* target; bool shown; } cases[] {
        { 14, 0, "FREEZE", "SpaceP7", true }, { 22, 0, "FREEZE", "SpectralP1", true },
        { 21, 1, "STUTTER", "BufferP6", true }, { 21, 2, "HOLD", "BufferP6", true }, { 21, 0, "HOLD", "BufferP6", true },
        { 15, 0, "HOLD", "", false }, { 1, 0, "HOLD", "", false },
    };
    for (const auto& c : cases)
    {
        processor.clearFxRack();
        const int slot = add (c.kind);
        set (slot, "BufferMode", c.bufferMode);
        pad->setSlot (slot);
        pad->refresh();
        EXPECT_EQ (pad->holdButton.getButtonText(), c.text) << c.kind;
        EXPECT_EQ (FxPerformancePanel::holdTarget (c.kind), c.target);
        EXPECT_EQ (pad->holdButton.isVisible(), c.shown) << c.kind;
        EXPECT_EQ (pad->latchButton.isVisible(), c.shown) << c.kind;
        EXPECT_EQ (pad->midiCcButton.isVisible(), c.shown) << c.kind;
    }
}

TEST_F (PadFixture, HoldIsMomentaryAndLatchToggles)
{
    const int space = add (14);
    pad->setSlot (space);

    // LATCH off: the target follows the button.
    press (true);
    EXPECT_EQ (value (space, "SpaceP7"), 1.0f);
    pad->refresh();
    EXPECT_TRUE (pad->holdButton.getToggleState());
    press (false);
    EXPECT_EQ (value (space, "SpaceP7"), 0.0f);

    // LATCH on: each press toggles, releases write nothing.
    pad->latchButton.setToggleState (true, juce::dontSendNotification);
    pad->latchButton.onClick();
    EXPECT_EQ (value (space, "HoldLatch"), 1.0f);
    const float expected[] { 1.0f, 0.0f, 1.0f };
    for (const float e : expected)
    {
        press (true);
        EXPECT_EQ (value (space, "SpaceP7"), e);
        press (false);
        EXPECT_EQ (value (space, "SpaceP7"), e);
    }
}

TEST_F (PadFixture, AHoldOrFreezePlayedFromRestLeavesTheHistoryAsItWas)
{
    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    for (const int kind : { 14, 21, 22 }) // FREEZE, HOLD, FREEZE
    {
        processor.clearFxRack();
        const int slot = add (kind);
        pad->setSlot (slot);
        const auto target = FxPerformancePanel::holdTarget (kind);
        const auto mix = "fxSlot" + juce::String (slot + 1) + "Mix";
        {
            kvane::editor::UndoStep step (tree, history, "Earlier edit");
            kvane::editor::writeParameterGesture (tree, mix, 0.25f);
        }
        const auto before = steps();

        // A tap, and a hold long enough for the tree to record values while it is down.
        for (const bool recordWhileDown : { false, true })
        {
            press (true);
            EXPECT_EQ (value (slot, target), 1.0f) << kind;
            if (recordWhileDown)
                flush();
            press (false);
            EXPECT_EQ (value (slot, target), 0.0f) << kind;
        }
        EXPECT_EQ (steps(), before) << kind;
        history.undo();
        EXPECT_EQ (value (slot, target), 0.0f) << kind << ": Undo froze with nothing held";
        EXPECT_EQ (tree.getParameter (mix)->getValue(), tree.getParameter (mix)->getDefaultValue()) << kind << ": the earlier edit";
    }

    // A hold already on (latched, then LATCH off): the tap ends it, which
    // changes the sound, and one Undo puts it back on.
    const int slot = processor.getActiveFxSlot (0);
    set (slot, "SpectralP1", 1.0f);
    flush();
    history.clearUndoHistory();
    press (true);
    press (false);
    EXPECT_EQ (value (slot, "SpectralP1"), 0.0f);
    EXPECT_EQ (steps().size(), 1);
    history.undo();
    EXPECT_EQ (value (slot, "SpectralP1"), 1.0f);
}

TEST_F (PadFixture, AHoldEndsAsItsPressBeganItWhenLatchChangesMeanwhile)
{
    const int space = add (14);
    pad->setSlot (space);
    // Pressed momentarily, released after LATCH went on (an Undo or a preset
    // while the button is down): the release still ends the hold.
    press (true);
    set (space, "HoldLatch", 1.0f);
    pad->refresh();
    ASSERT_TRUE (pad->latchButton.getToggleState());
    press (false);
    EXPECT_EQ (value (space, "SpaceP7"), 0.0f);
    // Pressed with LATCH on, released after it went off: the press toggled,
    // the release writes nothing.
    press (true);
    set (space, "HoldLatch", 0.0f);
    pad->refresh();
    press (false);
    EXPECT_EQ (value (space, "SpaceP7"), 1.0f);
}

TEST_F (PadFixture, SwitchingSlotWhileHeldReleasesTheOldSlotOnly)
{
    const int first = add (14), second = add (22);
    set (second, "SpectralP1", 1.0f);
    pad->setSlot (first);
    press (true);
    ASSERT_EQ (value (first, "SpaceP7"), 1.0f);
    pad->setSlot (second);
    EXPECT_EQ (value (first, "SpaceP7"), 0.0f);
    EXPECT_EQ (value (second, "SpectralP1"), 1.0f);
    EXPECT_EQ (pad->holdButton.getState(), juce::Button::buttonNormal);

    // A kind change under the pad releases the hold too.
    pad->setSlot (first);
    press (true);
    processor.changeFxSlotKind (first, 15);
    pad->refresh();
    EXPECT_EQ (value (first, "SpaceP7"), 0.0f);
}

TEST_F (PadFixture, MidiCcMenuResults)
{
    const int slot = add (21);
    pad->setSlot (slot);
    struct Case { int result; float stored; const char* text; } cases[] {
        { 2, 1.0f, "CC 0" }, { 129, 128.0f, "CC 127" }, { 0, 128.0f, "CC 127" }, { 1, 0.0f, "MIDI: OFF" }, { 75, 74.0f, "CC 73" },
    };
    for (const auto& c : cases)
    {
        pad->handleHoldCcResult (c.result);
        pad->refresh();
        EXPECT_EQ (value (slot, "HoldCc"), c.stored) << c.result;
        EXPECT_EQ (pad->midiCcButton.getButtonText(), c.text) << c.result;
    }
}

TEST_F (PadFixture, QualityKeyScaleAndLayout)
{
    struct Case { int kind; bool quality; bool pitch; } cases[] {
        { 1, true, false }, { 14, true, false }, { 16, true, true }, { 25, true, false },
        { 2, false, false }, { 22, false, false }, { 26, false, false }, { 29, false, false },
    };
    for (const auto& c : cases)
    {
        processor.clearFxRack();
        const int slot = add (c.kind);
        pad->setSlot (slot);
        EXPECT_EQ (pad->qualityBox.isVisible(), c.quality) << c.kind;
        EXPECT_EQ (pad->keyBox.isVisible(), c.pitch) << c.kind;
        EXPECT_EQ (pad->scaleBox.isVisible(), c.pitch) << c.kind;
        EXPECT_EQ (pad->keyBox.getX(), c.pitch ? 215 : 515) << c.kind;
        EXPECT_EQ (pad->scaleBox.getBounds(), c.pitch ? juce::Rectangle<int> (302, 0, 195, 28) : juce::Rectangle<int> (602, 0, 155, 28));
        if (! c.quality)
            continue;
        pad->qualityBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (value (slot, "Quality"), 1.0f) << c.kind;
        expectRecordedInAStepOfNoName ("quality");
    }

    // Key and scale write the pitch effect's key and scale; the refresh shows them.
    processor.clearFxRack();
    const int pitch = add (16);
    pad->setSlot (pitch);
    pad->keyBox.setSelectedId (8, juce::sendNotificationSync);
    pad->scaleBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (value (pitch, "PitchP5"), 7.0f);
    EXPECT_EQ (value (pitch, "PitchP6"), 5.0f);
    set (pitch, "PitchP5", 2.0f);
    pad->refresh();
    EXPECT_EQ (pad->keyBox.getText(), "D");

    // The right-hand group from the right edge.
    EXPECT_EQ (pad->qualityBox.getBounds(), juce::Rectangle<int> (1047 - 85, 0, 85, 28));
    EXPECT_EQ (pad->presetsButton.getBounds(), juce::Rectangle<int> (1047 - 187, 0, 95, 28));
    EXPECT_EQ (pad->matchButton.getBounds(), juce::Rectangle<int> (1047 - 289, 0, 95, 28));
}

TEST_F (PadFixture, MatchAndABCompare)
{
    const int slot = add (15);
    pad->setSlot (slot);
    pad->matchButton.setToggleState (true, juce::dontSendNotification);
    pad->matchButton.onClick();
    EXPECT_EQ (kvane::readParameterOrZero (processor.getParameterTree(), "fxLevelMatch"), 1.0f);
    processor.setParameterValue ("fxLevelMatch", 0.0f);
    pad->refresh();
    EXPECT_FALSE (pad->matchButton.getToggleState());

    // A / B stays disabled until STORE A; then it swaps the stored and live states.
    EXPECT_FALSE (pad->abButton.isEnabled());
    set (slot, "EchoP1", 250.0f);
    pad->storeAButton.onClick();
    EXPECT_TRUE (pad->abButton.isEnabled());
    set (slot, "EchoP1", 900.0f);
    pad->abButton.onClick();
    EXPECT_FLOAT_EQ (value (slot, "EchoP1"), 250.0f);
    pad->abButton.onClick();
    EXPECT_FLOAT_EQ (value (slot, "EchoP1"), 900.0f);
}

TEST_F (PadFixture, EqBandDrag)
{
    const int eq = add (26);
    pad->setSlot (eq);
    ASSERT_EQ (pad->getSlotKind(), 26);
    const auto node = [this, eq] (int b) {
        return juce::Point<float> (std::log (value (eq, "ParamEQP" + juce::String (3 * b + 1)) / 20.0f) / std::log (1000.0f) * 1047.0f,
                                   (156.0f + 35.0f) / 2.0f - value (eq, "ParamEQP" + juce::String (3 * b + 2)) * (156.0f - 35.0f) / 48.0f);
    };

    // A press in the control row, or far from every node, selects nothing.
    pad->beginEqDrag ({ node (1).x, 20.0f });
    EXPECT_EQ (pad->getDraggedBand(), -1);
    pad->beginEqDrag ({ node (1).x, 150.0f });
    EXPECT_EQ (pad->getDraggedBand(), -1);

    // Dragging band 2 to the very top: +24 dB, which the parameter's own range limits.
    const float top = processor.getParameterTree().getParameter ("fxSlot" + juce::String (eq + 1) + "ParamEQP5")->getNormalisableRange().end;
    const float before = value (eq, "ParamEQP4");
    pad->beginEqDrag (node (1) + juce::Point<float> (3.0f, 2.0f));
    ASSERT_EQ (pad->getDraggedBand(), 1);
    pad->dragEqTo ({ 523.5f, 0.0f });
    EXPECT_NEAR (value (eq, "ParamEQP5"), top, 1.0e-3f);
    EXPECT_NEAR (value (eq, "ParamEQP4"), 632.456f, 1.0f);
    EXPECT_NE (value (eq, "ParamEQP4"), before);

    // The pad shrinks to the control row mid-drag: no NaN, no inverted gain.
    for (const int height : { 35, 30, 10 })
    {
        pad->setSize (1047, height);
        pad->dragEqTo ({ 100.0f, 5.0f });
        EXPECT_NEAR (value (eq, "ParamEQP5"), top, 1.0e-3f) << height;
        EXPECT_FALSE (std::isnan (value (eq, "ParamEQP5")));
    }
    pad->setSize (1047, 156);
    pad->endEqDrag();
    EXPECT_EQ (pad->getDraggedBand(), -1);
    // The drag is one step of its own, and one Undo takes the whole drag back.
    expectRecordedInAStepOfNoName ("EQ drag");
    processor.getUndoManager().undo();
    EXPECT_EQ (value (eq, "ParamEQP4"), before);

    // The wheel over two overlapping nodes changes both bands' Q.
    set (eq, "ParamEQP1", 1000.0f);
    set (eq, "ParamEQP2", 0.0f);
    set (eq, "ParamEQP4", 1000.0f);
    set (eq, "ParamEQP5", 0.0f);
    const float q1 = value (eq, "ParamEQP3"), q2 = value (eq, "ParamEQP6");
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto at = node (0);
    pad->mouseWheelMove (juce::MouseEvent (source, at, {}, 1.0f, 0, 0, 0, 0, pad.get(), pad.get(), juce::Time(), at, juce::Time(), 1, false),
                         wheel);
    EXPECT_NEAR (value (eq, "ParamEQP3"), q1 * std::exp (0.2f), q1 * 1.0e-3f);
    EXPECT_NEAR (value (eq, "ParamEQP6"), q2 * std::exp (0.2f), q2 * 1.0e-3f);
}

TEST_F (PadFixture, PresetsMenuActsOnThePadsSlotAndOpensFromTheButton)
{
    add (15);
    const int second = add (14);
    pad->setSlot (second);
    int chosenSlot = -1;
    pad->presets.chooseFile = [&chosenSlot] (bool, bool, int slot, juce::ValueTree) { chosenSlot = slot; };
    pad->presets.handlePresetMenuResult (kvane::editor::fx::FxPresetsMenu::saveEffect);
    EXPECT_EQ (chosenSlot, second);

    // A factory effect lands in the pad's slot.
    pad->presets.handlePresetMenuResult (1000 + 32 * 18 + 0);
    EXPECT_EQ (processor.getFxSlotKind (second), 18);

    if (! kvane::test::showOnTestDisplay (*pad))
        GTEST_SKIP() << "no display";
    juce::PopupMenu::dismissAllActiveMenus();
    pad->presetsButton.onClick();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pad->removeFromDesktop();
}

TEST_F (PadFixture, TheDisplayRepaintsWhenWhatItShowsMovesAndOnlyThen)
{
    // A refresh with nothing new leaves the display alone; a value the
    // display draws repaints it; the reverbs' picture animates on every
    // refresh unless visual feedback is off.
    pad->setVisible (true);
    auto& recorder = kvane::test::recordRepaints (*pad);
    const juce::Rectangle<int> display (10, 60, pad->getWidth() - 20, 60);
    const auto refreshRepaints = [&] {
        recorder.clear();
        pad->refresh();
        return recorder.covers (display);
    };

    struct Case
    {
        int kind;
        const char* name; // a value the display draws
        float value;
    } cases[] { { 26, "ParamEQP2", 5.5f }, { 4, "DelayFeedback", 37.0f }, { 15, "EchoP1", 0.61f }, { 16, "PitchP1", 5.0f } };
    for (const auto& c : cases)
    {
        processor.clearFxRack();
        const int slot = add (c.kind);
        pad->setSlot (slot);
        EXPECT_FALSE (refreshRepaints()) << c.kind;
        const float before = value (slot, c.name);
        set (slot, c.name, c.value);
        ASSERT_NE (value (slot, c.name), before) << c.kind << " " << c.name;
        EXPECT_TRUE (refreshRepaints()) << c.kind;
        EXPECT_FALSE (refreshRepaints()) << c.kind;
    }

    // The reverbs' picture moves while sound moves through the slot, and
    // stands still in silence or once the audio stops coming.
    // A built-in sound with a long reverb: its reverb slot carries the sound.
    processor.prepareToPlay (48000.0, 256);
    auto& library = processor.getPresetLibrary();
    for (size_t k = 0; k < library.getFactoryPresets().size(); ++k)
        if (juce::String (library.getFactoryPresets()[k].name) == "Cathedral Glass")
            ASSERT_TRUE (library.loadFactoryPreset ((int) k));
    int reverb = -1;
    for (int n = 15; n >= 0; --n)
        if (processor.getFxSlotKind (n) == 5 || processor.getFxSlotKind (n) == 14)
            reverb = n;
    ASSERT_GE (reverb, 0);
    pad->setSlot (reverb);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    const auto render = [&] (bool noteOn) {
        block.clear();
        midi.clear();
        if (noteOn)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        processor.processBlock (block, midi);
    };
    render (true);
    for (int k = 0; k < 8; ++k) // the note's attack reaches the reverb
        render (false);
    for (const int quality : { 2, 0 })
    {
        processor.setUiVisualQuality (quality);
        refreshRepaints();
        render (false);
        EXPECT_EQ (refreshRepaints(), quality > 0) << quality;
        render (false);
        EXPECT_EQ (refreshRepaints(), quality > 0) << quality;
    }
    processor.setUiVisualQuality (2);
    refreshRepaints();
    render (false);
    refreshRepaints();
    // What a paint draws is what the refresh left, however late it comes.
    const auto painted = kvane::test::paintToImage (*pad);
    juce::Thread::sleep (250);
    EXPECT_TRUE (kvane::test::sameImages (painted, kvane::test::paintToImage (*pad)));
    // No new audio: the picture comes to rest once and asks for nothing more,
    // drawn as a fresh pad draws it.
    EXPECT_TRUE (refreshRepaints());
    EXPECT_FALSE (refreshRepaints());
    FxPerformancePanel fresh (processor);
    fresh.setSize (pad->getWidth(), pad->getHeight());
    fresh.setSlot (pad->getSlot());
    EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (fresh), kvane::test::paintToImage (*pad)));
    processor.releaseResources();
    pad->setCachedComponentImage (nullptr);
}
