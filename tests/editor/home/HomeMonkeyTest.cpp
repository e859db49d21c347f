// A seeded monkey over HOME's own gestures, which the editor-wide monkey's
// clicks reach only by chance: XY drags on both fields (points and the base),
// double-clicks, lane typing, point and bank choices, ready-made scenes,
// curves and EVOLVE. After each stretch every parameter is finite and in
// range, and undoing to the stretch's start restores every value exactly.

#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/KorvaneDashboard.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<float> parameterValues (KorvaneAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// The press position is given as p too, so a drag built here reports no distance from where it
// began. Handlers have to work from the position and the gesture opened by mouseDown.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, int clicks, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, p, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, clicks, dragged };
}

// A marker step: undoing it says the stretch is undone to its start.
struct StartMarker : juce::UndoableAction
{
    // The history drops an action whose perform returns false, and a false from undo makes it
    // clear itself, so both return true although they change nothing.
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

TEST (HomeMonkey, DragsTypingAndScenesKeepValuesInRangeAndUndoRestoresEachStretch)
{
    kvane::test::HomeProcessor p;
    KorvaneDashboard home (p.processor, 0);
    home.setSize (1600, 915);
    home.setVisible (true);
    // A fixed seed makes a failing stretch repeat exactly. EVOLVE draws from this same generator
    // through randomNumber, so its choices repeat too.
    juce::Random random (0x484f4d45);
    home.randomNumber = [&random] { return (std::uint32_t) random.nextInt(); };
    // A mix of entries the lane parser takes, such as "+1,5" and the far out-of-range "-1000", and
    // ones it refuses, such as "12k" and "1.2.3".
    const char* typed[] { "50", "+1,5", "-1000", "12k", "", "3.25", "1.2.3", "99999999", "0,001", "-0" };

    for (int stretch = 0; stretch < 40; ++stretch)
    {
        // Flushes pending parameter changes into the tree first, so that none of them is recorded
        // inside the stretch about to begin.
        p.tree.copyState();
        p.history.beginNewTransaction ("monkey start");
        // A transaction with no action in it is never stored. Without the marker the next gesture
        // would begin its own step and the name "monkey start" would be lost.
        p.history.perform (new StartMarker());
        const auto start = parameterValues (p.processor);
        const int stepsBefore = p.history.getNumActionsInCurrentTransaction();
        juce::ignoreUnused (stepsBefore);

        for (int i = 0; i < 25; ++i)
        {
            const auto& layout = home.getLayout();
            const bool sceneField = random.nextBool();
            if (sceneField != home.isScenesOpen())
                home.setScenesOpen (sceneField);
            // The 14 px margin reaches past the scene field's 11 px press margin, so some presses
            // start just outside it and must be ignored.
            const auto area = sceneField ? kvane::ui::sceneField (layout.modulationCard()).bounds.expanded (14.0f)
                                         : layout.vectorCoreCard().toFloat();
            const auto at = [&] {
                return juce::Point<float> (area.getX() + random.nextFloat() * area.getWidth(),
                                           area.getY() + random.nextFloat() * area.getHeight());
            };
            // Nine equal draws, two of which drag, so drags come up twice as often as any other
            // gesture.
            switch (random.nextInt (9))
            {
                case 0:
                case 1:
                {
                    const auto down = at();
                    home.mouseDown (mouseAt (home, down, 1, false));
                    // Counting down to 0 inclusive gives one to five drag moves, never a press
                    // without one.
                    for (int d = random.nextInt (5); d >= 0; --d)
                        home.mouseDrag (mouseAt (home, at(), 1, true));
                    // Sent before mouseUp, so the double-click's reset lands inside the drag that
                    // is still open.
                    if (random.nextInt (4) == 0)
                        home.mouseDoubleClick (mouseAt (home, down, 2, false));
                    home.mouseUp (mouseAt (home, at(), 1, true));
                    break;
                }
                case 2: home.getModel().enterLaneValue (random.nextInt (8), typed[random.nextInt (10)]); break;
                case 3: home.selectSceneCorner (random.nextInt (4)); break;
                case 4: home.chooseSceneBank (random.nextInt (4)); break;
                case 5:
                    if (random.nextBool())
                        home.choosePowerXy (random.nextInt (6));
                    else
                        home.chooseStartingPoint (random.nextInt (8));
                    break;
                case 6: home.getModel().chooseLaneCurve (random.nextInt (8), random.nextInt (11)); break;
                case 7: home.evolve(); break;
                default:
                    if (random.nextBool())
                        home.getModel().toggleOwnSceneXY();
                    else
                        home.getModel().recallScenePoint();
                    break;
            }
            // The clock goes up by 33 ms a step across stretches, so it never runs backwards:
            // stretch 1 begins at 1825.
            if (i % 5 == 0)
                home.refreshTick (1000.0 + 33.0 * (stretch * 25 + i));
        }

        // Flushed again so that the last changes are in the history before it is undone.
        p.tree.copyState();
        for (auto* parameter : p.processor.getParameters())
        {
            const float v = parameter->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (64) << " stretch " << stretch;
        }
        // Also stops on an empty history, which the assertion below then reports instead of
        // looping for ever.
        while (p.history.canUndo() && p.history.getUndoDescription() != "monkey start")
            p.history.undo();
        ASSERT_TRUE (p.history.canUndo()) << "the stretch's start is still in the history";
        // Takes back the marker's own step, with anything recorded in it before a gesture began
        // the next one.
        p.history.undo();
        const auto back = parameterValues (p.processor);
        // Compared exactly, since undo puts stored values back and computes nothing.
        for (size_t k = 0; k < start.size(); ++k)
            ASSERT_EQ (back[k], start[k]) << p.processor.getParameters()[(int) k]->getName (64) << " stretch " << stretch;
        p.history.clearUndoHistory();
    }
}
