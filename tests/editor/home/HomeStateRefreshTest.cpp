// HOME follows what is not a parameter: the rack's order, routing and
// branches and the scene points' names, with their undo and redo, within one
// refresh tick; and its live surface's ticks do nothing while the page or
// a parent is hidden, and take up again when it shows.

#include "editor/home/KorvaneDashboard.h"
#include "editor/home/live/SurfaceLiveTest.h"
#include "effects/FxKinds.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace juce
{
// JUCE's own one-message step of the Linux message loop (this build has no
// modal loops, so no runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int delayKind = 4, reverbKind = 5;

// HOME on its FX tab over a rack of a Delay followed by a Reverb, with a clean history.
struct RackHome
{
    RackHome()
    {
        auto& processor = home.p.processor;
        processor.clearFxRack();
        delay = processor.addFxEffect (delayKind, true);
        reverb = processor.addFxEffect (reverbKind, true);
        home.p.tree.copyState();
        home.p.history.clearUndoHistory();
        home.dashboard.setFxTabShown (true);
        tick();
    }
    void tick() { home.dashboard.refreshTick (now += 33.0); }
    // An undo or redo as the editor's toolbar runs it, then one tick.
    void step (bool undo)
    {
        auto& history = home.p.history;
        if (undo ? history.undo() : history.redo())
            home.p.processor.syncRuntimeFromStateTrees();
        tick();
    }
    juce::TextButton& row (int r) { return home.dashboard.getPerformanceControls().fxRowButtons[(size_t) r]; }
    juce::String names() { return row (0).getButtonText() + " | " + row (1).getButtonText(); }

    kvane::test::ShownHome home;
    int delay = -1, reverb = -1;
    double now = 1000.0;
};

juce::String rowText (int position, const juce::String& branch, int kind)
{
    return juce::String (position) + (branch.isEmpty() ? juce::String ("    ") : "  [" + branch + "]  ") + kvane::getFxKindDisplayName (kind);
}
} // namespace

TEST (HomeStateRefresh, RackOrderAndRoutingShowWithinOneTickAndSoDoTheirUndoAndRedo)
{
    RackHome h;
    const auto delayFirst = rowText (1, {}, delayKind) + " | " + rowText (2, {}, reverbKind);
    const auto reverbFirst = rowText (1, {}, reverbKind) + " | " + rowText (2, {}, delayKind);
    ASSERT_EQ (h.names(), delayFirst);

    h.home.p.processor.reorderFxChain (h.reverb, 0);
    const int fullBefore = h.home.dashboard.getRefreshState().fullRepaints;
    h.tick();
    EXPECT_EQ (h.names(), reverbFirst) << "a reorder changes no parameter";
    EXPECT_EQ (h.home.dashboard.getRefreshState().fullRepaints, fullBefore + 1);
    h.step (true);
    EXPECT_EQ (h.names(), delayFirst) << "undo";
    h.step (false);
    EXPECT_EQ (h.names(), reverbFirst) << "redo";

    h.home.p.processor.setFxRoutingTopology (1);
    h.tick();
    EXPECT_EQ (h.names(), rowText (1, "A", reverbKind) + " | " + rowText (2, "A", delayKind));
    h.home.p.processor.setFxSlotBranch (h.delay, 1);
    h.tick();
    EXPECT_EQ (h.names(), rowText (1, "A", reverbKind) + " | " + rowText (2, "B", delayKind));
    h.step (true);
    EXPECT_EQ (h.names(), rowText (1, "A", reverbKind) + " | " + rowText (2, "A", delayKind));
    h.step (true);
    EXPECT_EQ (h.names(), reverbFirst) << "the topology's undo";

    // Once shown, an unchanged state costs no update and no full repaint.
    const int full = h.home.dashboard.getRefreshState().fullRepaints;
    h.tick();
    h.tick();
    EXPECT_EQ (h.home.dashboard.getRefreshState().fullRepaints, full);
}

TEST (HomeStateRefresh, FxRowTooltipsNameTheBranchOnlyInAParallelRack)
{
    RackHome h;
    struct Case
    {
        int topology, delayBranch;
        const char* delayTooltip;
    };
    // The Delay fills the first free slot of the cleared rack, slot 1.
    const Case cases[] {
        { 0, 0, "Position 1 / stable slot 1 - click to edit" },
        { 1, 0, "Position 1 / stable slot 1 / branch A - click to edit" },
        { 1, 1, "Position 1 / stable slot 1 / branch B - click to edit" },
        { 2, 2, "Position 1 / stable slot 1 / branch POST - click to edit" },
    };
    ASSERT_EQ (h.delay, 0);
    for (const auto& c : cases)
    {
        h.home.p.processor.setFxRoutingTopology (c.topology);
        h.home.p.processor.setFxSlotBranch (h.delay, c.delayBranch);
        h.home.dashboard.updateFxSummary();
        EXPECT_EQ (h.row (0).getTooltip(), c.delayTooltip) << c.topology << " " << c.delayBranch;
    }
}

TEST (HomeStateRefresh, APointsRenameAndItsUndoShowWithinOneTick)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    d.setScenesOpen (true);
    double now = 1000.0;
    d.refreshTick (now += 33.0);
    auto& pointA = d.getSceneControls().cornerButtons[0];
    ASSERT_EQ (pointA.getButtonText(), "A / ROUND");

    d.getModel().renameScene ("FOO");
    EXPECT_EQ (pointA.getButtonText(), "A / FOO");
    ASSERT_TRUE (home.p.history.undo());
    d.refreshTick (now += 33.0);
    EXPECT_EQ (pointA.getButtonText(), "A / ROUND");
    EXPECT_EQ (d.getSceneControls().sceneNameLabel.getText(), "ROUND");
    ASSERT_TRUE (home.p.history.redo());
    d.refreshTick (now += 33.0);
    EXPECT_EQ (pointA.getButtonText(), "A / FOO");
}

TEST (HomeStateRefresh, TheLiveSurfaceTicksOnlyWhileShownAndAgainWhenAHiddenParentReturns)
{
    juce::Component editorArea; // stands for the editor's page area
    editorArea.setVisible (true);
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    editorArea.addAndMakeVisible (d);
    home.p.processor.setUiVisualQuality (2);
    auto& live = d.getLiveSurface();
    kvane::SceneEvaluationState snapshot;
    live.readSnapshot = [&snapshot] { return snapshot; };
    const auto publish = [&snapshot] (float amplitude) {
        ++snapshot.sequence;
        snapshot.activeVoiceCount = 1;
        snapshot.outputPeak = amplitude;
        snapshot.scope.fill (amplitude);
    };
    const auto newest = [&live] { return live.getOutputHistory()[23][0]; };
    const auto pumpUntil = [] (const std::function<bool()>& done, juce::uint32 ms) {
        const auto deadline = juce::Time::getMillisecondCounter() + ms;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return done();
    };

    // The view drops its history 300 ms after the last new frame, so a wait
    // for a frame to show keeps the frames coming as a playing engine does:
    // one slow message left over from earlier work would otherwise outlast
    // the single frame before the test looks.
    const auto showsFrames = [&] (float amplitude) {
        return pumpUntil ([&] { publish (amplitude); return newest() == amplitude; }, 2000);
    };

    d.cycleSurfaceMode(); // the surface's second step: the live source
    ASSERT_TRUE (live.isVisible());
    ASSERT_TRUE (showsFrames (0.5f)) << "shown, it takes the engine's frames";

    // The editor switching pages hides the page itself; closing a host's
    // container or a tab further up hides a parent, and tells the page nothing.
    const struct
    {
        juce::Component* hidden;
        const char* what;
        float amplitude;
    } cases[] { { &d, "the page", 0.25f }, { &editorArea, "a parent", 0.125f } };
    for (const auto& c : cases)
    {
        c.hidden->setVisible (false);
        publish (c.amplitude);
        pumpUntil ([] { return false; }, 150);
        EXPECT_EQ (newest(), 0.5f) << c.what << " hidden: its ticks do nothing";
        EXPECT_GT (live.getTickIntervalMs(), 0) << c.what << " hidden: the timer keeps its pace";
        c.hidden->setVisible (true);
        EXPECT_TRUE (showsFrames (c.amplitude)) << c.what << " shown again: it ticks again";
        ASSERT_TRUE (showsFrames (0.5f));
    }
}
