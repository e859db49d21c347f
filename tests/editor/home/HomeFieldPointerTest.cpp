// HOME's pointer on its two XY fields, through the dashboard's own mouse
// handlers: which field a press picks (the scene pad while the scene editor
// is open, else the Vector field in the SURFACE and ORBIT views only), a
// press on a point drags that point and selects it, a press elsewhere moves
// the base there, each drag is one undo step; a double-click on the Vector
// field puts the base back to its defaults, a Shift + double-click on the
// VECTOR CORE title opens the break paused.

#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/VectorView.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"

#include "HomeTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kvane::test::homeStepNames;

struct HomePointer : ::testing::Test
{
    kvane::test::ShownHome home;
    KorvaneDashboard& d = home.dashboard;

    juce::MouseEvent at (juce::Point<float> p, int clicks = 1, bool shift = false)
    {
        return kvane::test::mouseEvent (d, p, kvane::test::leftButton (shift), p, clicks);
    }
    // A press, a move and a release, each through the dashboard's handler.
    void dragFrom (juce::Point<float> from, juce::Point<float> to)
    {
        d.mouseDown (at (from));
        d.mouseDrag (at (to));
        d.mouseUp (at (to));
    }
    kvane::ui::HomeField vectorField() const { return kvane::ui::vectorField (d.getLayout().vectorCoreCard()); }
    kvane::ui::HomeField sceneField() const { return kvane::ui::sceneField (d.getLayout().modulationCard()); }
    juce::Point<float> base()
    {
        auto& model = d.getModel();
        return { model.baseParameter (false)->convertFrom0to1 (model.baseParameter (false)->getValue()),
                 model.baseParameter (true)->convertFrom0to1 (model.baseParameter (true)->getValue()) };
    }
    kvane::ScenePoint point (int i) const { return d.getScenePoints()[(size_t) i]; }
    void clearHistory()
    {
        home.p.tree.copyState();
        home.p.history.clearUndoHistory();
    }
    void showView (KorvaneDashboard::VectorView view)
    {
        for (int b = 0; b < (int) kvane::home::viewOfButton.size(); ++b)
            if (kvane::home::viewOfButton[(size_t) b] == view)
                d.selectView (b);
        ASSERT_EQ (d.getViewMode(), view);
        clearHistory();
    }
};

bool samePoints (const std::array<kvane::ScenePoint, 4>& a, const std::array<kvane::ScenePoint, 4>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// The field position (0-100 per axis) of a screen point.
juce::Point<float> fieldPercent (const kvane::ui::HomeField& field, juce::Point<float> p)
{
    const auto f = kvane::ui::screenToField (field, p);
    return { f.x * 100.0f, f.y * 100.0f };
}
} // namespace

TEST_F (HomePointer, TheVectorFieldTakesPressesInSurfaceAndOrbitOnly)
{
    using View = KorvaneDashboard::VectorView;
    const auto field = vectorField();
    ASSERT_FALSE (field.bounds.isEmpty());
    // Empty space a quarter in from the left, a third up; then another spot.
    const auto empty = field.bounds.getRelativePoint (0.25f, 0.66f);
    const auto moved = field.bounds.getRelativePoint (0.6f, 0.4f);

    const struct
    {
        View view;
        bool takes;
    } views[] { { View::surface, true }, { View::orbit, true },  { View::wave, false },
                { View::shape, false },  { View::scope, false }, { View::vizer, false } };
    for (const auto& v : views)
    {
        SCOPED_TRACE ((int) v.view);
        // The base back at its defaults, so that each view's drag moves it anew.
        auto& model = d.getModel();
        for (auto* parameter : { model.baseParameter (false), model.baseParameter (true) })
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        showView (v.view);
        const auto before = base();
        const auto pointsBefore = d.getScenePoints();

        // Empty space: the base jumps there and follows the drag, one step.
        dragFrom (empty, moved);
        if (! v.takes)
        {
            EXPECT_EQ (base(), before);
            EXPECT_TRUE (homeStepNames (home.p.history).isEmpty());
            continue;
        }
        const auto expected = fieldPercent (field, moved);
        EXPECT_NEAR (base().x, expected.x, 0.05f);
        EXPECT_NEAR (base().y, expected.y, 0.05f);
        EXPECT_EQ (homeStepNames (home.p.history), juce::StringArray { "Move Vector base" });
        EXPECT_TRUE (samePoints (d.getScenePoints(), pointsBefore)) << "no point moves";

        // A press on point C drags C and selects it; the base stays.
        clearHistory();
        d.getModel().selectedCorner = 0;
        const auto baseBefore = base();
        const auto c = kvane::ui::fieldToScreen (field, point (2));
        dragFrom (c + juce::Point<float> (field.hitRadius - 2.0f, 0.0f), moved);
        EXPECT_EQ (d.getModel().selectedCorner, 2);
        EXPECT_NEAR (point (2).x * 100.0f, expected.x, 0.05f) << "C sits under the pointer";
        EXPECT_NEAR (point (2).y * 100.0f, expected.y, 0.05f);
        EXPECT_EQ (base(), baseBefore);
        EXPECT_EQ (homeStepNames (home.p.history), juce::StringArray { "Move scene point" });
        home.p.history.undo();
        EXPECT_TRUE (samePoints (d.getScenePoints(), pointsBefore));
    }
}

TEST_F (HomePointer, AnOpenSceneEditorTakesPressesOnItsPadFirst)
{
    d.setScenesOpen (true);
    ASSERT_TRUE (d.isScenesOpen());
    clearHistory();
    const auto field = sceneField();
    // 11 px left of the pad still counts, and lands at X = 0.
    const auto left = juce::Point<float> (field.bounds.getX() - 10.5f, field.bounds.getCentreY());
    dragFrom (left, left);
    EXPECT_NEAR (base().x, 0.0f, 1.0e-4f);
    EXPECT_NEAR (base().y, fieldPercent (field, left).y, 0.05f);
    EXPECT_EQ (homeStepNames (home.p.history), juce::StringArray { "Move Vector base" });

    // 12 px out is outside both fields: nothing.
    clearHistory();
    const auto before = base();
    const auto outside = juce::Point<float> (field.bounds.getX() - 12.5f, field.bounds.getCentreY());
    ASSERT_FALSE (kvane::ui::inVectorPressArea (d.getLayout().vectorCoreCard(), outside.toInt()));
    dragFrom (outside, field.bounds.getCentre());
    EXPECT_EQ (base(), before);
    EXPECT_TRUE (homeStepNames (home.p.history).isEmpty());

    // A point on the pad: pressed, it is selected and dragged.
    const auto b = kvane::ui::fieldToScreen (field, point (1));
    const auto target = field.bounds.getRelativePoint (0.3f, 0.3f);
    dragFrom (b, target);
    EXPECT_EQ (d.getModel().selectedCorner, 1);
    EXPECT_NEAR (point (1).x * 100.0f, fieldPercent (field, target).x, 0.05f);
    EXPECT_EQ (homeStepNames (home.p.history), juce::StringArray { "Move scene point" });
}

TEST_F (HomePointer, DoubleClicksResetTheBaseOrOpenTheBreak)
{
    using View = KorvaneDashboard::VectorView;
    const auto field = vectorField();
    const auto spot = field.bounds.getRelativePoint (0.8f, 0.2f);
    auto& model = d.getModel();
    const juce::Point<float> defaults { model.baseParameter (false)->convertFrom0to1 (model.baseParameter (false)->getDefaultValue()),
                                        model.baseParameter (true)->convertFrom0to1 (model.baseParameter (true)->getDefaultValue()) };

    // SURFACE: the second press starts a drag; the double-click's reset joins it.
    showView (View::surface);
    dragFrom (spot, spot);
    clearHistory();
    ASSERT_NE (base(), defaults);
    d.mouseDown (at (spot, 2));
    d.mouseDoubleClick (at (spot, 2));
    d.mouseUp (at (spot, 2));
    EXPECT_EQ (base(), defaults);
    EXPECT_EQ (homeStepNames (home.p.history), juce::StringArray { "Move Vector base" });

    // WAVE: a double-click on the field does nothing.
    dragFrom (spot, spot); // in SURFACE first, to move the base away
    showView (View::wave);
    const auto before = base();
    ASSERT_NE (before, defaults);
    d.mouseDoubleClick (at (spot, 2));
    EXPECT_EQ (base(), before);

    // The VECTOR CORE title: Shift + double-click opens the break paused;
    // without Shift nothing happens there.
    const auto card = d.getLayout().vectorCoreCard();
    const auto title = juce::Point<float> ((float) card.getX() + 40.0f, (float) card.getY() + 15.0f);
    auto& game = d.getVectorBreak();
    d.mouseDoubleClick (at (title, 2));
    EXPECT_FALSE (game.isVisible());
    d.mouseDoubleClick (at (title, 2, true));
    EXPECT_TRUE (game.isVisible());
    EXPECT_TRUE (game.isPaused());
}
