// HOME's filter graph: drags over three decades of cutoff and the whole
// resonance range, keys, Escape, the cutoff lock, and one "Edit filter
// response" undo step per edit, none for an edit that changed nothing.

#include "editor/UndoSteps.h"
#include "editor/home/graph/KorvaneFilterGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Binds a graph to a real processor's parameter tree, so an edit made with the mouse or the keys
// reaches the real undo manager and can be counted and undone there.
struct GraphFixture
{
    GraphFixture()
    {
        graph.state = &processor.getParameterTree();
        graph.cutoffParameter = processor.getParameterTree().getParameter ("filterCutoffHz");
        graph.resonanceParameter = processor.getParameterTree().getParameter ("filterResonance");
        graph.setBounds (0, 0, 312, 116); // inset: 300 x 100
        graph.onClick = [this] { ++clicks; };
        set (1000.0f, 20.0f);
    }
    // Takes plain units, Hz and resonance points, and ends with an empty history, so what a test
    // counts afterwards comes from the graph alone.
    void set (float cutoff, float resonance)
    {
        kvane::test::setPlainValue (processor.getParameterTree(), "filterCutoffHz", cutoff);
        kvane::test::setPlainValue (processor.getParameterTree(), "filterResonance", resonance);
        // The set-up is history the test does not count.
        kvane::editor::flushParameterTree (processor.getParameterTree());
        // Cleared only after the flush: a write still waiting in the tree would otherwise enter
        // the history later and be counted as an edit.
        processor.getUndoManager().clearUndoHistory();
    }
    float cutoff() const { return graph.cutoffParameter->convertFrom0to1 (graph.cutoffParameter->getValue()); }
    float resonance() const { return graph.resonanceParameter->convertFrom0to1 (graph.resonanceParameter->getValue()); }
    // Leaves the button down, so the edit is still open on return. The caller ends it with
    // mouseUp, endEdit or Escape.
    void drag (juce::Point<float> from, juce::Point<float> to, bool shift = false)
    {
        graph.mouseDown (kvane::test::mouseEvent (graph, from));
        graph.mouseDrag (kvane::test::mouseEvent (graph, to, kvane::test::leftButton (shift), from, 1, true));
    }
    // Counts by undoing, so it uses the history up: afterwards the parameters are back at the
    // values they had before the edits.
    int undoCount()
    {
        auto& undo = processor.getUndoManager();
        int n = 0;
        // The limit of 100 ends the loop even if an undo left the history as long as it was.
        while (undo.canUndo() && n < 100)
        {
            EXPECT_EQ (undo.getUndoDescription(), "Edit filter response");
            undo.undo();
            ++n;
        }
        return n;
    }

    // Declared before the graph and so destroyed after it, since the graph points into this
    // processor's tree.
    KorvaneAudioProcessor processor;
    KorvaneFilterGraph graph;
    int clicks = 0;
};
} // namespace

TEST (FilterGraph, DragsSpanThreeDecadesAndTheResonanceRange)
{
    // The inset's 300 pixels span 20 Hz to 20 kHz, so a full-width drag multiplies the cutoff by
    // 1000. Shift takes a tenth of the way: 100 Hz times 1000 to the power 0.1 is about 199.5 Hz.
    // The 100 pixels of height are 100 resonance points, so 50 up turns 20 into 70, while 90 down
    // would give -70 and stops at 0.
    const struct
    {
        const char* what;
        float startCutoff;
        juce::Point<float> move;
        bool shift;
        float cutoff, resonance;
    } cases[] = {
        { "right across the inset width", 20.0f, { 300.0f, 0.0f }, false, 20000.0f, 20.0f },
        { "clamped by the range", 1000.0f, { 300.0f, 0.0f }, false, 20000.0f, 20.0f },
        { "fine with Shift", 100.0f, { 300.0f, 0.0f }, true, 100.0f * std::pow (1000.0f, 0.1f), 20.0f },
        { "up by the inset height", 1000.0f, { 0.0f, -50.0f }, false, 1000.0f, 70.0f },
        { "down to the start and no further", 1000.0f, { 0.0f, 90.0f }, false, 1000.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        GraphFixture f;
        f.set (c.startCutoff, 20.0f);
        f.drag ({ 100.0f, 50.0f }, juce::Point<float> (100.0f, 50.0f) + c.move, c.shift);
        // Released far from where the drag ended: the values must stay those of the last drag
        // event.
        f.graph.mouseUp (kvane::test::mouseEvent (f.graph, { 0.0f, 0.0f }));
        EXPECT_NEAR (f.cutoff(), c.cutoff, c.cutoff * 0.002f) << c.what;
        EXPECT_NEAR (f.resonance(), c.resonance, 0.05f) << c.what;
        EXPECT_EQ (f.undoCount(), 1) << c.what;
        // undoCount has just undone the edit, so the start value must be back.
        EXPECT_NEAR (f.cutoff(), c.startCutoff, c.startCutoff * 0.002f) << c.what << ": undone";
    }
}

TEST (FilterGraph, AnEditThatChangesNothingLeavesNoStepAndEscapePutsADragBack)
{
    GraphFixture f;
    f.graph.mouseDown (kvane::test::mouseEvent (f.graph, { 100.0f, 50.0f }));
    f.graph.mouseUp (kvane::test::mouseEvent (f.graph, { 100.0f, 50.0f }));
    EXPECT_FALSE (f.processor.getUndoManager().canUndo());

    // Without a mouseUp the drag is still running when Escape arrives. 60 pixels right is 0.6 of a
    // decade, about 3981 Hz.
    f.drag ({ 100.0f, 50.0f }, { 160.0f, 20.0f });
    EXPECT_NE (f.cutoff(), 1000.0f);
    EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.graph.isDragging());
    EXPECT_NEAR (f.cutoff(), 1000.0f, 0.01f);
    EXPECT_NEAR (f.resonance(), 20.0f, 1e-3f);
    // Not dragging, Escape is the parent's.
    EXPECT_FALSE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (FilterGraph, KeysStepAndEachPressIsItsOwnStep)
{
    GraphFixture f;
    const float startNormalised = f.graph.cutoffParameter->getValue();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // Each press adds 0.005 of the normalised range, so three add 0.015. With Shift a press is a
    // tenth of that, 0.0005.
    EXPECT_NEAR (f.graph.cutoffParameter->getValue(), startNormalised + 0.015f, 1e-4f);
    EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (f.graph.resonanceParameter->getValue(), 0.2f - 0.0005f, 1e-5f);
    EXPECT_EQ (f.undoCount(), 4);

    int exact = 0;
    f.graph.onExactCutoffRequested = [&exact] { ++exact; };
    EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (f.graph.keyPressed (juce::KeyPress ('q')));
    // Return asks for the exact value and Space acts as a click. The letter is left unhandled and
    // reaches neither counter.
    EXPECT_EQ (exact, 1);
    EXPECT_EQ (f.clicks, 1);
}

TEST (FilterGraph, ALockedCutoffStillLetsTheResonanceMoveAndADisabledGraphOnlyPauses)
{
    GraphFixture f;
    f.graph.canEditCutoff = [] { return false; };
    f.drag ({ 100.0f, 50.0f }, { 250.0f, 30.0f });
    f.graph.endEdit();
    EXPECT_EQ (f.cutoff(), 1000.0f);
    // Only the vertical part of the drag counts: 20 pixels up takes 20 to 40.
    EXPECT_NEAR (f.resonance(), 40.0f, 0.05f);
    // The locked key press is still reported as handled, though the cutoff stays.
    EXPECT_TRUE (f.graph.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (f.cutoff(), 1000.0f);

    GraphFixture g;
    g.graph.setEnabled (false);
    g.drag ({ 100.0f, 50.0f }, { 250.0f, 30.0f });
    EXPECT_FALSE (g.graph.isDragging());
    EXPECT_FALSE (g.graph.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (g.cutoff(), 1000.0f);
    // A right-button press still reaches onClick on a disabled graph, without opening an edit.
    g.graph.mouseDown (kvane::test::mouseEvent (g.graph, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (g.clicks, 1);
    EXPECT_FALSE (g.processor.getUndoManager().canUndo());
}

TEST (FilterGraph, TheHandleSitsOnTheModelledGainAtTheCutoff)
{
    GraphFixture f;
    f.set (1000.0f, 0.0f);
    const auto handle = f.graph.getHandlePosition();
    // 1000 Hz is 50 times the 20 Hz at the left edge, so the handle lies at log 50 / log 1000,
    // about 0.566 of the 300 pixels, after a margin of 6.
    EXPECT_NEAR (handle.x, 6.0f + std::log (50.0f) / std::log (1000.0f) * 300.0f, 0.01f);
    // The plot covers 90 dB downwards from +36 dB. Without resonance the gain at the cutoff is
    // -6.02 dB, which is 42.02 dB below the top, so y is about 54.7.
    EXPECT_NEAR (handle.y, 8.0f + (36.0f + 6.0206f) / 90.0f * 100.0f, 0.01f);

    // The effective cutoff the owner gives is where the handle is drawn.
    f.graph.getDisplayCutoffHz = [] { return 20.0f; };
    EXPECT_NEAR (f.graph.getHandlePosition().x, 6.0f, 1e-4f);
}
