// The MSEG page: what each unbound control writes and under which undo step
// name, how it follows parameters changed elsewhere, and how the graph, the
// inspectors and the bindings keep one selection.

#include "editor/pages/MsegPage.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"

#include "editor/pages/MsegTestSupport.h"
#include "editor/RepaintSpy.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using Box = MsegPageControls::Box;
using kvane::test::plainValue;
using kvane::test::setPlain;
using kvane::test::stepNames;

namespace
{
// Each test gets a page on a fresh processor with an empty undo history, so the step names it
// reads later are those of its own edits.
struct MsegPage : ::testing::Test
{
    void SetUp() override
    {
        page = std::make_unique<KorvaneMsegEditor> (processor);
        page->setBounds (0, 0, 1600, 800);
        page->setVisible (true);
        // copyState first moves any parameter changes still waiting into the tree. Cleared in the
        // other order, the history could receive them afterwards as steps that a test never made.
        processor.getParameterTree().copyState();
        processor.getUndoManager().clearUndoHistory();
    }
    // Resetting an empty page does nothing, so a test may call TearDown itself before the
    // framework calls it again.
    void TearDown() override { page.reset(); }

    // The synchronous notification runs the page's handler before this returns, so callers can
    // read the parameters at once. A box already showing that index sends no notification, so the
    // choice has to differ from what is shown.
    void choose (Box box, int index)
    {
        page->getControls().boxes[(size_t) box].setSelectedItemIndex (index, juce::sendNotificationSync);
    }
    // Reads the parameter id that the binding leaves in the component's properties. It is empty
    // for a component without one.
    juce::String boundId (juce::Component& c) { return c.getProperties()[kvane::ui::props::kvaneParameterId].toString(); }

    // Declared before the page, so it is destroyed after the page that refers to it.
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneMsegEditor> page;
};
} // namespace

TEST_F (MsegPage, EachUnboundChoiceWritesItsParametersAsOneNamedStep)
{
    // One choice in one box: the parameters set beforehand, the box and item index, the expected
    // undo step name, and the plain values expected afterwards. Parameters listed with the value
    // they already had check that the choice leaves them alone.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> before;
        Box box;
        int index;
        const char* step;
        std::vector<std::pair<const char*, float>> after;
    };
    // Two mappings need their numbers. A sync rate index from 9 up is 8 plus SyncExtension, so
    // index 9 writes extension 1 and keeps SyncRate, while index 4 writes SyncRate 4 and extension
    // 0. PointCount is two less than the number of points, so 2 means four points, 0 to 3: a loop
    // end of 7 comes back to 3, and a loop start of 5 and a sustain point of 6 both to 2.
    const Case cases[] = {
        { "Envelope", {}, Box::mode, 2, "Change MSEG mode", { { "mseg1EnvelopeMode", 1 }, { "mseg1Scope", 1 } } },
        { "Loop after Envelope keeps Poly", { { "mseg1EnvelopeMode", 1 }, { "mseg1Scope", 1 } }, Box::mode, 1,
          "Change MSEG mode", { { "mseg1EnvelopeMode", 0 }, { "mseg1Mode", 1 }, { "mseg1Scope", 1 } } },
        { "Transport keeps Retrigger", { { "mseg1Retrigger", 0 } }, Box::trigger, 2, "Change MSEG trigger",
          { { "mseg1TransportRetrigger", 1 }, { "mseg1Retrigger", 0 } } },
        { "Note after Transport", { { "mseg1TransportRetrigger", 1 }, { "mseg1Retrigger", 0 } }, Box::trigger, 1,
          "Change MSEG trigger", { { "mseg1TransportRetrigger", 0 }, { "mseg1Retrigger", 1 } } },
        { "8 Bars keeps SyncRate", { { "mseg1SyncRate", 5 } }, Box::syncRate, 9, "Change MSEG sync rate",
          { { "mseg1SyncExtension", 1 }, { "mseg1SyncRate", 5 } } },
        { "1/4 after 8 Bars", { { "mseg1SyncExtension", 1 } }, Box::syncRate, 4, "Change MSEG sync rate",
          { { "mseg1SyncExtension", 0 }, { "mseg1SyncRate", 4 } } },
        { "fewer points move the markers", { { "mseg1LoopStart", 5 }, { "mseg1LoopEnd", 7 }, { "mseg1SustainPoint", 6 } },
          Box::points, 2, "Change MSEG point count",
          { { "mseg1PointCount", 2 }, { "mseg1LoopStart", 2 }, { "mseg1LoopEnd", 3 }, { "mseg1SustainPoint", 2 } } },
        { "more points", {}, Box::points, 10, "Change MSEG point count", { { "mseg1PointCount", 10 } } },
    };
    for (const auto& c : cases)
    {
        // This makes a new page per case but keeps the processor, so parameters written by earlier
        // cases stay as they are. A case that depends on a value must list it in its before part.
        SetUp();
        for (const auto& [id, value] : c.before)
            setPlain (processor, id, value);
        // The boxes must show the prepared values first. Otherwise a box could still show the
        // index about to be chosen, and choosing it would notify nobody.
        page->refreshControls();
        // The preparing writes are flushed and forgotten here, so that only the choice below can
        // appear in the history.
        processor.getParameterTree().copyState();
        processor.getUndoManager().clearUndoHistory();

        choose (c.box, c.index);
        for (const auto& [id, value] : c.after)
            EXPECT_EQ (plainValue (processor, id), value) << c.what << ": " << id;
        // Comparing the whole list proves that all the parameters of one choice share a single
        // step, besides checking its name.
        EXPECT_EQ (stepNames (processor.getUndoManager()), juce::StringArray ({ c.step })) << c.what;

        // The refresh shows what was chosen and writes nothing.
        page->refreshControls();
        EXPECT_EQ (page->getControls().boxes[(size_t) c.box].getSelectedItemIndex(), c.index) << c.what;
        EXPECT_EQ (stepNames (processor.getUndoManager()).size(), 1) << c.what;
        TearDown();
    }
}

// The drag callbacks are called by hand, in the order a mouse would cause them, to compare edits
// inside a drag with edits that have none around them.
TEST_F (MsegPage, DurationAndPointTimeKnobsMakeTheirNamedSteps)
{
    auto& c = page->getControls();
    // The duration: drag start opens the step; the change writes the extended duration and switches to it.
    EXPECT_NEAR (c.duration.getValue(), plainValue (processor, "mseg1DurationMs"), 0.05);
    c.duration.onDragStart();
    c.duration.setValue (4321.0, juce::sendNotificationSync);
    // Pushes the duration writes into the tree, and so into the undo history, while the step
    // opened by the drag start is still the current one.
    processor.getParameterTree().copyState();
    EXPECT_NEAR (plainValue (processor, "mseg1DurationMs2"), 4321.0f, 0.05f);
    EXPECT_EQ (plainValue (processor, "mseg1UseDurationMs2"), 1.0f);
    c.duration.onDragEnd();

    // The point time knob moves the selected interior point sideways.
    c.pointSelector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (c.pointTime.isEnabled());
    c.pointTime.onDragStart();
    c.pointTime.setValue (40.0, juce::sendNotificationSync);
    c.pointTime.onDragEnd();
    // Selector ids count from one and graph indices from zero, so id 3 is point 2. The knob is in
    // percent and the graph in fractions: 40.0 becomes 0.40.
    EXPECT_NEAR (page->getGraph().getPointTime (2), 0.40, 1.0e-5);
    EXPECT_EQ (plainValue (processor, "mseg1UsePointTimes"), 1.0f);
    EXPECT_EQ (stepNames (processor.getUndoManager()),
               juce::StringArray ({ "Change MSEG duration", "Change MSEG point time" }));

    // Changes without a drag around them (keys, accessibility clients) are
    // still one named step each, not part of whatever step came before.
    c.duration.setValue (1234.0, juce::sendNotificationSync);
    c.pointTime.setValue (35.0, juce::sendNotificationSync);
    EXPECT_NEAR (page->getGraph().getPointTime (2), 0.35, 1.0e-5);
    EXPECT_FALSE (page->getGraph().isEditOpen());
    EXPECT_EQ (stepNames (processor.getUndoManager()),
               juce::StringArray ({ "Change MSEG duration", "Change MSEG point time", "Change MSEG duration",
                                    "Change MSEG point time" }));

    // The first point's time is fixed.
    c.pointSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (c.pointTime.isEnabled());
    EXPECT_TRUE (c.selection.getText().contains ("Endpoint time is fixed."));
}

// Follows one selection from a graph click through a shrinking point count to a change of MSEG,
// checking the page, the selectors and the bound parameter ids at each stage.
TEST_F (MsegPage, SelectionMovesTogetherBetweenGraphInspectorsAndBindings)
{
    auto& c = page->getControls();
    auto& graph = page->getGraph();
    const auto plot = kvane::editor::mseg::plotArea (graph.getLocalBounds());
    const auto p = graph.getPointPosition (3, plot);
    // Press and release at the same spot select the point without dragging it. The index 3 used
    // here shows up as 4 in selector ids and parameter names.
    graph.mouseDown (kvane::test::mouseEvent (graph, p, kvane::test::leftButton(), p));
    graph.mouseUp (kvane::test::mouseEvent (graph, p, juce::ModifierKeys(), p));
    EXPECT_EQ (page->getSelectedPoint(), 3);
    EXPECT_EQ (page->getSelectedSegment(), 3);
    EXPECT_EQ (c.pointSelector.getSelectedId(), 4);
    EXPECT_EQ (c.boxes[Box::segment].getSelectedId(), 4);
    EXPECT_EQ (boundId (c.pointValue), "mseg1Point4");
    EXPECT_EQ (boundId (c.curve), "mseg1Curve4");
    EXPECT_EQ (boundId (c.boxes[Box::segmentType]), "mseg1SegmentType4");
    // 42.86% is 3/7, the place of the fourth of eight evenly spaced points.
    EXPECT_TRUE (c.selection.getText().startsWith ("POINT 4   42.86% time   20.00% value"));

    // A Linear segment disables the curve knob.
    setPlain (processor, "mseg1SegmentType4", 1);
    // Runs the refresh directly, so the test need not wait for a timer.
    page->runRefreshTick();
    EXPECT_FALSE (c.curve.isEnabled());
    EXPECT_TRUE (c.selection.getText().endsWith ("Curve applies only to Smooth segments."));

    // Fewer points elsewhere: the selection moves to the last point at the next refresh.
    setPlain (processor, "mseg1PointCount", 1);
    // PointCount 1 means three points and two segments, so the selected point 3 falls back to 2
    // and the selected segment 3 to 1.
    page->runRefreshTick();
    EXPECT_EQ (page->getSelectedPoint(), 2);
    EXPECT_EQ (page->getSelectedSegment(), 1);
    EXPECT_EQ (boundId (c.pointValue), "mseg1Point3");

    // MSEG 2: selection back to the first point, every binding and the accent move.
    c.msegSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (page->getSelectedPoint(), 0);
    EXPECT_EQ (graph.getParameterPrefix(), "mseg2");
    EXPECT_EQ (boundId (c.pointValue), "mseg2Point1");
    EXPECT_EQ (boundId (c.boxes[Box::grid]), "mseg2Grid");
    EXPECT_EQ ((int) c.duration.getProperties()[kvane::ui::props::accentRole], 2);
}

TEST_F (MsegPage, TheRefreshFollowsParametersChangedElsewhere)
{
    auto& c = page->getControls();
    // EnvelopeMode decides the mode box on its own here. With Scope at 0 the loop and sustain
    // boxes are disabled and the description gives the reason. RateMode 1 hands the speed from the
    // duration knob to the sync rate box.
    setPlain (processor, "mseg1EnvelopeMode", 1);
    setPlain (processor, "mseg1Scope", 0);
    setPlain (processor, "mseg1RateMode", 1);
    page->runRefreshTick();
    EXPECT_EQ (c.boxes[Box::mode].getSelectedItemIndex(), 2);
    EXPECT_FALSE (c.boxes[Box::loopStart].isEnabled());
    EXPECT_FALSE (c.boxes[Box::sustain].isEnabled());
    EXPECT_TRUE (c.description.getText().startsWith ("Envelope mode is Poly-only."));
    EXPECT_FALSE (c.duration.isEnabled());
    EXPECT_TRUE (c.boxes[Box::syncRate].isEnabled());

    setPlain (processor, "mseg1EnvelopeMode", 0);
    setPlain (processor, "mseg1Mode", 1);
    setPlain (processor, "mseg1RateMode", 0);
    // Extension 3 must show as index 8 + 3 = 11, whatever SyncRate holds.
    setPlain (processor, "mseg1SyncExtension", 3);
    page->runRefreshTick();
    EXPECT_EQ (c.boxes[Box::mode].getSelectedItemIndex(), 1);
    EXPECT_TRUE (c.boxes[Box::loopEnd].isEnabled());
    EXPECT_TRUE (c.duration.isEnabled());
    EXPECT_EQ (c.boxes[Box::syncRate].getSelectedItemIndex(), 11);
    EXPECT_EQ (stepNames (processor.getUndoManager()).size(), 0) << "a refresh writes nothing";
}

TEST_F (MsegPage, LayoutPlacesTheGeneratorGridAndTheInspectorRow)
{
    // Half the fixture's size in each direction, small enough that the graph is left with no
    // height while the controls keep their places.
    page->setBounds (0, 0, 800, 400);
    auto& c = page->getControls();
    // The rows start under the GENERATOR header band, which ends at y 102.
    EXPECT_EQ (c.boxes[Box::clock].getBounds(), juce::Rectangle<int> (168 + 99, 122, 94, 28));
    EXPECT_EQ (c.boxes[Box::points].getBounds(), juce::Rectangle<int> (168, 185, 94, 28));
    EXPECT_GE (c.boxCaptions[Box::clock].getY(), 102);
    EXPECT_EQ (page->getGraph().getHeight(), 0);
    EXPECT_EQ (c.pointSelector.getY(), 350 - 12);
}

TEST_F (MsegPage, TheRefreshRepaintsTheGraphOnlyWhenItsPictureChanged)
{
    auto& repaints = kvane::test::recordRepaints (*page);
    // The first take drops repaints from before the tick, such as those of a parameter change, so
    // the second holds just what the tick itself asked for.
    const auto graphRepaintedAfterTick = [&]
    {
        repaints.take();
        page->runRefreshTick();
        return repaints.take().intersectsRectangle (page->getGraph().getBounds());
    };
    // The first tick may still repaint to catch up with the page's initial state, so its result is
    // ignored.
    graphRepaintedAfterTick();

    for (int tick = 0; tick < 3; ++tick)
        EXPECT_FALSE (graphRepaintedAfterTick()) << "nothing changed, tick " << tick;

    // Host automation moves a point, then turns the loop on: each shows at the next tick.
    setPlain (processor, "mseg1Point3", -40.0f);
    EXPECT_TRUE (graphRepaintedAfterTick());
    // The tick after a change must be quiet again, which shows that the graph remembers the new
    // picture.
    EXPECT_FALSE (graphRepaintedAfterTick());
    setPlain (processor, "mseg1Mode", 1);
    EXPECT_TRUE (graphRepaintedAfterTick());
}
