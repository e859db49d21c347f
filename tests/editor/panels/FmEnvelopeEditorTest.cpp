// The FM operator envelope editor: where its points stand and which one a
// click picks, and what each drag or key writes, as one named undo step.

#include "editor/panels/FmEnvelopeModel.h"
#include "editor/panels/KorvaneFmEnvelopeEditor.h"
#include "editor/panels/PanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace env = kvane::editor::fmenvelope;

// Pure geometry, with no component involved. Values come in the order attack, decay, sustain,
// release. The axis works in square roots of the times, and the sustain plateau adds a fixed 15
// units.
TEST (FmEnvelopeModel, SpanPointsAndHitTest)
{
    // The sum would be 1.3 * (1 + 1 + 15 + 1) = 23.4, below the floor, so 30 is returned.
    EXPECT_FLOAT_EQ (env::computeTimeSpan ({ 1, 1, 50, 1 }), 30.0f); // short times keep a 30-unit axis
    // Roots of 100, 400 and 900 are 10, 20 and 30. With the plateau they make 75 units, and the
    // 1.3 headroom gives 97.5.
    EXPECT_FLOAT_EQ (env::computeTimeSpan ({ 100, 400, 50, 900 }), 1.3f * (10 + 20 + 15 + 30));

    const auto plot = env::getPlotArea (345.0f, 140.0f);
    EXPECT_EQ (plot, (juce::Rectangle<float> { 34.0f, 31.0f, 301.0f, 80.0f })); // 80 high in the lab

    // A time of 1e6 has a root of 1000, far past the 30-unit axis passed in. Without the clamp the
    // points would land outside the plot.
    const auto far = env::pointPositions ({ 1.0e6f, 1.0e6f, 50, 1.0e6f }, 30.0f, plot);
    for (const auto& p : far)
        EXPECT_FLOAT_EQ (p.x, plot.getRight()); // fractions clamp at 1

    const auto points = env::pointPositions ({ 100, 400, 50, 900 }, env::computeTimeSpan ({ 100, 400, 50, 900 }), plot);
    // Ten pixels off a point still picks it and sixteen do not. Below the plot, which ends at y =
    // 111, the choice depends on x alone: 180 is just right of the editor's middle at 172.5, so it
    // falls in the third quarter, index 2. Positions beyond either end of the strip go to the
    // nearest letter.
    const struct
    {
        juce::Point<float> at;
        int hit;
    } cases[] {
        { points[0], 0 }, { points[3] + juce::Point<float> (10.0f, 0.0f), 3 }, { points[1] + juce::Point<float> (0.0f, 16.0f), -1 },
        { { 2.0f, 120.0f }, 0 },   // the letter strip, left of its start
        { { 340.0f, 120.0f }, 3 }, // and right of its last quarter
        { { 180.0f, 125.0f }, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (env::hitTestPoint (c.at, 345.0f, 140.0f, points), c.hit) << c.at.toString();
    // Coinciding points: the earlier wins.
    EXPECT_EQ (env::hitTestPoint (far[2], 345.0f, 140.0f, far), 1);
}

namespace
{
struct EditorFixture
{
    KorvaneAudioProcessor processor;
    // Member order matters: the editor is built from the processor's parameter tree and undo
    // manager, so the processor must be constructed first and destroyed last. The index is
    // zero-based, so 1 addresses the fm4Op2 parameters.
    KorvaneFmEnvelopeEditor editor { processor.getParameterTree(), &processor.getUndoManager(), 1 };

    EditorFixture()
    {
        editor.setBounds (0, 0, 345, 140);
        set ("fm4Op2Attack", 100.0f);
        set ("fm4Op2Decay", 400.0f);
        set ("fm4Op2Sustain", 50.0f);
        set ("fm4Op2Release", 900.0f);
        // The parameter tree takes over parameter changes with a delay. Flushing before the
        // history is cleared keeps these four set-up writes from turning up later as undo steps,
        // so each test starts with canUndo() false.
        kvane::editor::flushParameterTree (processor.getParameterTree());
        processor.getUndoManager().clearUndoHistory();
    }
    void set (const char* id, float v) { kvane::test::setPanelParameter (processor, id, v); }
    float get (const char* id) { return processor.getParameterTree().getRawParameterValue (id)->load(); }

    // Plays a whole gesture on one point: press, two drag events and release. The start position
    // is computed from the editor's current values, so it hits the point whatever was set before.
    void drag (int point, juce::Point<float> delta, bool shift)
    {
        // The size must equal the bounds set in the constructor, or the press misses the point.
        const auto plot = env::getPlotArea (345.0f, 140.0f);
        const auto v = editor.readEnvelopeValues();
        const auto from = env::pointPositions (v, env::computeTimeSpan (v), plot)[(size_t) point];
        editor.mouseDown (kvane::test::mouseEvent (editor, from, kvane::test::leftButton (shift), from));
        // Two halves: the second event is applied from the first one's position.
        const auto middle = from + delta * 0.5f, to = from + delta;
        editor.mouseDrag (kvane::test::mouseEvent (editor, middle, kvane::test::leftButton (shift), from, 1, true));
        editor.mouseDrag (kvane::test::mouseEvent (editor, to, kvane::test::leftButton (shift), from, 1, true));
        editor.mouseUp (kvane::test::mouseEvent (editor, to, kvane::test::leftButton (shift), from, 1, true));
    }
};
} // namespace

TEST (FmEnvelopeEditor, PointDragsAndTheirUndoSteps)
{
    // The expected values use the span from before the drag, so the axis scale has to stay fixed
    // during a gesture. If it were recomputed after the first half, "A right" would end near 401
    // instead of 389, well outside the tolerance.
    const float span = env::computeTimeSpan ({ 100, 400, 50, 900 }); // 97.5 units over a 301 px plot
    const float unitsPerPx = span / 301.0f;
    // Horizontal moves add to the square root of the time: 30 px are 9.72 units, so attack becomes
    // 19.72 squared, about 389. With Shift it is 0.97 units, about 120. Vertical moves count
    // against the 80 px plot height: 16 px up is 20 % more sustain, 8 px down is 10 % less. Axes a
    // point does not use are given a delta as well, to show that it is ignored.
    const struct
    {
        const char* name;
        int point;
        juce::Point<float> delta;
        bool shift;
        float attack, decay, sustain, release;
    } cases[] {
        { "A right", 0, { 30.0f, 0.0f }, false, std::pow (10.0f + 30.0f * unitsPerPx, 2.0f), 400, 50, 900 },
        { "A right with Shift is ten times finer", 0, { 30.0f, 0.0f }, true, std::pow (10.0f + 3.0f * unitsPerPx, 2.0f), 400, 50, 900 },
        { "A vertically does nothing", 0, { 0.0f, -30.0f }, false, 100, 400, 50, 900 },
        { "D up-left: less decay, more sustain", 1, { -20.0f, -16.0f }, false, 100, std::pow (20.0f - 20.0f * unitsPerPx, 2.0f), 70, 900 },
        { "S down only", 2, { 40.0f, 8.0f }, false, 100, 400, 40, 900 },
        { "R left", 3, { -15.0f, 5.0f }, false, 100, 400, 50, std::pow (30.0f - 15.0f * unitsPerPx, 2.0f) },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case gives the starting values and an empty undo history again.
        EditorFixture f;
        f.drag (c.point, c.delta, c.shift);
        EXPECT_NEAR (f.get ("fm4Op2Attack"), c.attack, 0.5f) << c.name;
        EXPECT_NEAR (f.get ("fm4Op2Decay"), c.decay, 0.5f) << c.name;
        EXPECT_NEAR (f.get ("fm4Op2Sustain"), c.sustain, 0.05f) << c.name;
        EXPECT_NEAR (f.get ("fm4Op2Release"), c.release, 0.5f) << c.name;

        auto& undo = f.processor.getUndoManager();
        // Unchanged columns hold the literal start values, so these exact comparisons tell whether
        // the case is meant to write at all. A drag without effect must leave no undo step behind.
        const bool moved = c.attack != 100 || c.decay != 400 || c.sustain != 50 || c.release != 900;
        EXPECT_EQ (undo.canUndo(), moved) << c.name;
        if (! moved)
            continue;
        // The text counts operators from one, while the editor was built with index 1.
        EXPECT_EQ (undo.getUndoDescription(), "Shape operator 2 envelope") << c.name;
        undo.undo();
        EXPECT_NEAR (f.get ("fm4Op2Attack"), 100.0f, 0.01f) << c.name << ": one undo restores everything";
        EXPECT_NEAR (f.get ("fm4Op2Decay"), 400.0f, 0.01f) << c.name;
        EXPECT_NEAR (f.get ("fm4Op2Sustain"), 50.0f, 0.01f) << c.name;
        // The press and both drag events must share one transaction; a step for each event would
        // leave something to undo here.
        EXPECT_FALSE (undo.canUndo()) << c.name << ": exactly one step";
    }
}

TEST (FmEnvelopeEditor, KeysEscapeAndExactEntry)
{
    EditorFixture f;
    // -1 is no valid point, so a callback that does not fire is told apart from one that asks for
    // point 0.
    int asked = -1;
    f.editor.onExactEntryRequested = [&asked] (int point) { asked = point; };
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (asked, 0) << "nothing clicked yet: the attack";

    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('r', {}, 'r')));
    EXPECT_EQ (f.editor.getSelectedPoint(), 3);
    const float before = f.get ("fm4Op2Sustain");
    // Up changes the sustain even though the release point is selected.
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (f.get ("fm4Op2Sustain"), before);
    auto& undo = f.processor.getUndoManager();
    ASSERT_TRUE (undo.canUndo());
    // Two presses need two undos. This also brings the sustain back to its start for the drag
    // below.
    undo.undo();
    undo.undo();
    EXPECT_NEAR (f.get ("fm4Op2Sustain"), before, 0.01f) << "each key press is its own step";
    EXPECT_FALSE (undo.canUndo());

    // Escape in a drag puts the values of the mouse-down back.
    const auto plot = env::getPlotArea (345.0f, 140.0f);
    const auto v = f.editor.readEnvelopeValues();
    const auto a = env::pointPositions (v, env::computeTimeSpan (v), plot)[0];
    f.editor.mouseDown (kvane::test::mouseEvent (f.editor, a, kvane::test::leftButton(), a));
    // 50 px are about 16.2 units, so attack rises to roughly 26.2 squared, or 686, clearly over
    // the 150 checked next. No mouse-up follows: Escape has to arrive while the drag is still
    // open.
    f.editor.mouseDrag (kvane::test::mouseEvent (f.editor, a + juce::Point<float> (50.0f, 0.0f), kvane::test::leftButton(), a, 1, true));
    EXPECT_GT (f.get ("fm4Op2Attack"), 150.0f);
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NEAR (f.get ("fm4Op2Attack"), 100.0f, 0.01f);

    // A disabled editor takes no keys.
    f.editor.setEnabled (false);
    EXPECT_FALSE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
}
