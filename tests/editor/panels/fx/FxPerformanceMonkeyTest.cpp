// A seeded monkey over the FX performance pad: slot switches, HOLD presses
// and releases with and without LATCH, the MIDI CC answers (valid or not),
// quality, key, scale, MATCH, STORE A and A / B, and EQ drags and wheel steps
// at any point while the pad's height changes (down to none). Afterwards every
// parameter is finite and in range, and undoing each stretch restores its
// start exactly.

#include "editor/MonkeySupport.h"
#include "editor/UndoSteps.h"
#include "editor/panels/fx/FxPerformancePanel.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Marker = kvane::test::UndoMarker;

std::vector<float> values (KorvaneAudioProcessor& processor) { return kvane::test::parameterValues (processor); }
} // namespace

// Each of the 25 stretches records the parameters, takes 40 random steps, checks the ranges,
// undoes back to the record and then redoes everything, so the next stretch starts from wherever
// this one ended.
TEST (FxPerformanceMonkey, RandomPadActionsStayInRangeAndUndoToTheirStart)
{
    KorvaneAudioProcessor processor;
    std::vector<int> slots;
    for (const int kind : { 14, 21, 22, 26, 16, 5 })
        slots.push_back (processor.addFxEffect (kind));
    FxPerformancePanel pad (processor);
    pad.setSize (1047, 156);

    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    // The fixed seed gives the same choices on every run, so a failure can be repeated. Adding or
    // removing a draw changes all the steps after it.
    juce::Random random (0x33f1u);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // Covers x from -20 to 1080 and y from -10 to 190, so some points fall outside the 1047 by 156
    // pad on every side.
    const auto anyPoint = [&] { return juce::Point<float> (random.nextFloat() * 1100.0f - 20.0f, random.nextFloat() * 200.0f - 10.0f); };

    for (int stretch = 0; stretch < 25; ++stretch)
    {
        // Flushed before the new transaction, so that changes still waiting from earlier do not
        // land inside this stretch and get undone with it.
        kvane::editor::flushParameterTree (tree);
        bool undone = false;
        history.beginNewTransaction ("monkey start");
        // The marker is the first action of the stretch and sets the flag when it is undone. That
        // tells the undo loop where to stop, however many transactions the pad makes.
        history.perform (new Marker (undone));
        const auto start = values (processor);

        for (int i = 0; i < 40; ++i)
        {
            switch (random.nextInt (12))
            {
                case 0: pad.setSlot (slots[(size_t) random.nextInt ((int) slots.size())]); break;
                // Moves the button down or up without a full click, so a hold can stay down
                // through slot switches and other steps.
                case 1: pad.holdButton.setState (random.nextBool() ? juce::Button::buttonDown : juce::Button::buttonNormal); break;
                case 2:
                    // The state is set silently and onClick is called by hand, so the handler runs
                    // exactly once, even when the random state equals the current one.
                    pad.latchButton.setToggleState (random.nextBool(), juce::dontSendNotification);
                    pad.latchButton.onClick();
                    break;
                // Gives -5 to 134, which passes both ends of the MIDI range of 0 to 127.
                case 3: pad.handleHoldCcResult (random.nextInt (140) - 5); break;
                case 4: pad.qualityBox.setSelectedId (1 + random.nextInt (2), juce::sendNotificationSync); break;
                case 5:
                    pad.keyBox.setSelectedId (1 + random.nextInt (12), juce::sendNotificationSync);
                    pad.scaleBox.setSelectedId (1 + random.nextInt (6), juce::sendNotificationSync);
                    break;
                case 6:
                    pad.matchButton.setToggleState (random.nextBool(), juce::dontSendNotification);
                    pad.matchButton.onClick();
                    break;
                case 7: (random.nextBool() ? pad.storeAButton : pad.abButton).onClick(); break;
                case 8: pad.beginEqDrag (anyPoint()); break;
                case 9:
                    // One time in four the height is 0 to 39. At 35 or less the display has no
                    // height left, and eqDragValues must then return nothing.
                    pad.setSize (1047, random.nextInt (4) == 0 ? random.nextInt (40) : 156);
                    pad.dragEqTo (anyPoint());
                    break;
                case 10:
                {
                    juce::MouseWheelDetails wheel {};
                    wheel.deltaY = random.nextFloat() - 0.5f;
                    const auto at = anyPoint();
                    pad.mouseWheelMove (juce::MouseEvent (mouse, at, {}, 1.0f, 0, 0, 0, 0, &pad, &pad, juce::Time(), at, juce::Time(), 1, false), wheel);
                    break;
                }
                // Only 11 arrives here. Drags are begun, moved and ended independently, so a move
                // without a start and an end without a drag are tried as well.
                default: pad.endEqDrag(); break;
            }
            pad.refresh();
        }
        // Ends any hold or drag still open and restores the height before the flush, so that what
        // these steps write is also undone with the stretch.
        pad.holdButton.setState (juce::Button::buttonNormal);
        pad.endEqDrag();
        pad.setSize (1047, 156);
        kvane::editor::flushParameterTree (tree);
        for (auto* p : processor.getParameters())
        {
            const float v = p->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (64);
        }
        // Stops at the marker, or when the history runs out, in which case the assertion below
        // fails instead of the loop going on for ever.
        while (! undone && history.canUndo())
            history.undo();
        ASSERT_TRUE (undone);
        const auto back = values (processor);
        // Compared exactly, with no tolerance, since undo must bring back the stored values and
        // not ones recalculated from them.
        for (size_t k = 0; k < start.size(); ++k)
            ASSERT_EQ (back[k], start[k]) << processor.getParameters()[(int) k]->getName (64) << " in stretch " << stretch;
        while (history.canRedo())
            history.redo();
        // Undo and redo work on the tree, so the processor's rack state is taken from it again
        // before the next stretch.
        processor.syncFxRackStateFromTree();
    }
}
