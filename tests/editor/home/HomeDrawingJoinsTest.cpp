// HOME's interactive pieces in place: the filter graphs edit their own
// filter's parameters as one "Edit filter response" step, SURFACE's second and
// third step show the live source and output views, and the logo menu's break
// opens the game paused over the vector view.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include "HomeTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Home = kvane::test::ShownHome;
} // namespace

TEST (HomeDrawingJoins, EachFilterGraphEditsItsOwnFilter)
{
    Home home;
    int edited = 0;
    const char* const cutoffs[] { "filterCutoffHz", "filter2CutoffHz" };
    const char* const resonances[] { "filterResonance", "filter2Resonance" };
    for (int f = 0; f < 2; ++f)
    {
        auto& graph = home.dashboard.getFilterControls (f).graph;
        ASSERT_NE (graph.cutoffParameter, nullptr);
        EXPECT_EQ (graph.cutoffParameter, home.p.tree.getParameter (cutoffs[f]));
        EXPECT_EQ (graph.resonanceParameter, home.p.tree.getParameter (resonances[f]));
        ASSERT_FALSE (graph.getBounds().isEmpty()) << f;
        if (! graph.isEnabled())
            continue; // a bypassed filter's graph takes no edits

        const float before = home.p.plain (resonances[f]);
        EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_GT (home.p.plain (resonances[f]), before) << f;
        EXPECT_EQ (kvane::test::homeStepNames (home.p.history), juce::StringArray { "Edit filter response" }) << f;
        home.p.history.undo();
        EXPECT_EQ (home.p.plain (resonances[f]), before) << f;
        home.p.history.clearUndoHistory();
        ++edited;
    }
    EXPECT_GE (edited, 1);
}

TEST (HomeDrawingJoins, SurfaceStepsTwoAndThreeShowTheLiveViews)
{
    Home home;
    auto& live = home.dashboard.getLiveSurface();
    EXPECT_EQ (live.getComponentID(), "home.vector.liveSurface");
    EXPECT_FALSE (live.isVisible());
    const struct
    {
        bool visible;
        int mode;
    } steps[] { { true, 0 }, { true, 1 }, { false, 1 } }; // 2 / SOURCE, 3 / OUTPUT, back to 1 / SURFACE
    for (const auto& step : steps)
    {
        home.dashboard.cycleSurfaceMode();
        EXPECT_EQ (live.isVisible(), step.visible) << home.dashboard.getSurfaceMode();
        if (step.visible)
            EXPECT_EQ (live.displayMode, step.mode);
    }
    // Another view hides the live one.
    home.dashboard.cycleSurfaceMode();
    ASSERT_TRUE (live.isVisible());
    home.dashboard.selectView (2);
    EXPECT_FALSE (live.isVisible());
}

TEST (HomeDrawingJoins, TheBreakOpensTheGamePausedAndClosesBackToTheView)
{
    Home home;
    auto& game = home.dashboard.getVectorBreak();
    EXPECT_FALSE (game.isVisible());
    home.dashboard.openVectorBreak();
    EXPECT_TRUE (game.isVisible());
    EXPECT_TRUE (game.isPaused());
    EXPECT_FALSE (game.getBounds().isEmpty());
    EXPECT_TRUE (game.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (game.isVisible());
}

TEST (HomeDrawingJoins, TheLiveSurfaceAndTheGameCoverTheWholePlot)
{
    // Both stand in for the plot's picture, so they take the plot's whole
    // rectangle: the painter draws nothing there while the live surface shows
    // (no field, no discs), and the game hides the field anyway.
    Home home;
    auto& d = home.dashboard;
    d.cycleSurfaceMode();
    d.openVectorBreak();
    for (const auto size : { juce::Point<int> (1600, 915), juce::Point<int> (1180, 700), juce::Point<int> (2400, 1373) })
    {
        d.setSize (size.x, size.y);
        const auto v = d.getLayout().vectorCoreCard();
        const juce::Rectangle<int> plot (v.getX() + 24, v.getY() + 60, v.getWidth() - 48, v.getHeight() - 182);
        ASSERT_FALSE (plot.isEmpty()) << size.toString();
        EXPECT_EQ (d.getLiveSurface().getBounds().toString(), plot.toString()) << size.toString();
        EXPECT_EQ (d.getVectorBreak().getBounds().toString(), plot.toString()) << size.toString();
    }
}

TEST (HomeDrawingJoins, HomeTogglesAreEachTheirOwnStepInTheEditor)
{
    // KEEP LOW and a filter's STEREO toggle, clicked in the open editor while
    // another step is open, each make one step of their own.
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* home = editor->getDashboard();
    ASSERT_NE (home, nullptr);
    auto& history = processor.getUndoManager();
    float x = 12.0f;
    for (juce::Button* toggle : { (juce::Button*) &home->getPerformanceControls().keepLowToggle, (juce::Button*) &home->getFilterControls (0).stereo })
    {
        x += 10.0f;
        processor.getParameterTree().copyState();
        history.clearUndoHistory();
        history.beginNewTransaction ("Unrelated");
        kvane::test::setPlainValue (processor.getParameterTree(), "vectorX", x);
        processor.getParameterTree().copyState();
        toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
        const auto names = kvane::test::undoStepNames (history);
        ASSERT_EQ (names.size(), 2) << names.joinIntoString (" | ");
        EXPECT_EQ (names[0], "Unrelated");
        EXPECT_NE (names[1], "Unrelated");
    }
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
