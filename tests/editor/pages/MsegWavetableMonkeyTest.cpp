// Seeded random use of the MSEG and WAVETABLE pages beyond what the editor's
// monkey reaches: point drags anywhere on the curve, every generator choice
// and inspector knob, then undo back to each stretch's start; and typing in
// the wavetable filter, choosing rows and sources, moving the region and
// making regions of user WAVs, with the browser's invariants after each event.

#include "editor/pages/MsegPage.h"
#include "editor/pages/WavetablePage.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"

#include "content/WavetableTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Normalised values in the processor's own order, so two snapshots can be compared index by index.
std::vector<float> parameterValues (KorvaneAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// nextFloat stays below 1, so the point lies inside the component.
juce::Point<float> somewhereIn (juce::Random& random, const juce::Component& c)
{
    return { random.nextFloat() * (float) c.getWidth(), random.nextFloat() * (float) c.getHeight() };
}
} // namespace

// Runs 40 stretches of 12 random events. Each stretch starts with an empty history and ends by
// undoing everything, which must bring back the exact values it started from.
TEST (MsegMonkey, RandomEditsStayInRangeAndUndoRestoresEachStretch)
{
    KorvaneAudioProcessor processor;
    KorvaneMsegEditor page (processor);
    page.setBounds (0, 0, 1600, 880);
    page.setVisible (true);
    auto& c = page.getControls();
    auto& graph = page.getGraph();
    auto& history = processor.getUndoManager();
    auto& tree = processor.getParameterTree();
    // A fixed seed repeats the same events on each run, so the stretch and event in a failure
    // message can be reproduced.
    juce::Random random (0x6d736567);

    for (int stretch = 0; stretch < 40; ++stretch)
    {
        // Writes still waiting from the previous stretch must reach the tree before the history is
        // cleared. Arriving later, they would become steps of this stretch, and undoing them would
        // go back past its start.
        kvane::editor::flushParameterTree (tree);
        history.clearUndoHistory();
        const auto start = parameterValues (processor);

        for (int event = 0; event < 12; ++event)
        {
            switch (random.nextInt (6))
            {
                // Two of the six numbers lead here, so about a third of the events are graph
                // gestures.
                case 0:
                case 1:
                {
                    // Mostly on a point (a drag), now and then anywhere (a segment click).
                    const auto plot = kvane::editor::mseg::plotArea (graph.getLocalBounds());
                    const auto down = random.nextInt (4) == 0
                                          ? somewhereIn (random, graph)
                                          : graph.getPointPosition (random.nextInt (graph.getPointCount()), plot);
                    graph.mouseDown (kvane::test::mouseEvent (graph, down, kvane::test::leftButton(), down));
                    auto at = down;
                    // Zero to four moves. With none, the gesture is a plain click.
                    for (int m = random.nextInt (5); m > 0; --m)
                    {
                        at = somewhereIn (random, graph);
                        graph.mouseDrag (kvane::test::mouseEvent (graph, at, kvane::test::leftButton(), down, 1, true));
                    }
                    graph.mouseUp (kvane::test::mouseEvent (graph, at, juce::ModifierKeys(), down, 1, true));
                    break;
                }
                case 2:
                {
                    // Disabled or empty boxes are skipped, as a user could not change them either.
                    auto& box = c.boxes[(size_t) random.nextInt (MsegPageControls::numBoxes)];
                    if (box.isEnabled() && box.getNumItems() > 0)
                        box.setSelectedItemIndex (random.nextInt (box.getNumItems()), juce::sendNotificationSync);
                    break;
                }
                case 3:
                {
                    juce::Slider* knobs[] { &c.duration, &c.pointTime, &c.pointValue, &c.curve };
                    auto& knob = *knobs[random.nextInt (4)];
                    if (knob.isEnabled())
                    {
                        // A drag's start and end around the change, as a mouse gives them.
                        if (knob.onDragStart)
                            knob.onDragStart();
                        knob.setValue (knob.getMinimum() + random.nextDouble() * (knob.getMaximum() - knob.getMinimum()),
                                       juce::sendNotificationSync);
                        if (knob.onDragEnd)
                            knob.onDragEnd();
                    }
                    break;
                }
                case 4:
                    // The id can lie above the current point count, so the page also has to cope
                    // with points that are not there.
                    c.pointSelector.setSelectedId (1 + random.nextInt (32), juce::sendNotificationSync);
                    break;
                default:
                    if (random.nextInt (4) == 0)
                        c.msegSelector.setSelectedId (1 + random.nextInt (2), juce::sendNotificationSync);
                    // Within a stretch the tick is called only here, so several edits can come
                    // between two refreshes.
                    page.runRefreshTick();
                    break;
            }
            // A gesture left open would let later edits run into its undo step.
            ASSERT_FALSE (graph.isEditOpen()) << "stretch " << stretch << " event " << event;
        }

        // Brings the last event's writes into the history, so that the undo below covers them too.
        kvane::editor::flushParameterTree (tree);
        for (auto* p : processor.getParameters())
            ASSERT_TRUE (std::isfinite (p->getValue()) && p->getValue() >= 0.0f && p->getValue() <= 1.0f);
        // Custom times stay ordered with room for the points after them.
        const auto shape = graph.readShape();
        for (int i = 1; i < shape.pointCount; ++i)
            ASSERT_GT (kvane::editor::mseg::effectivePointTime (shape, i), kvane::editor::mseg::effectivePointTime (shape, i - 1));

        while (history.canUndo())
            history.undo();
        // The comparison is exact, without a tolerance: undo has to restore the stored values, not
        // come close to them.
        const auto undone = parameterValues (processor);
        for (size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ (undone[i], start[i]) << processor.getParameters()[(int) i]->getName (64) << " stretch " << stretch;
        // Lets the page catch up with the undone values before the next stretch uses its controls.
        page.runRefreshTick();
    }
}

struct WavetableMonkey : kvane::test::PrivateDataRoot
{
};

// Each of the 400 events is followed by the same checks on selection, buttons, sliders and
// oscillator banks, so a failure names the first event that broke a rule.
TEST_F (WavetableMonkey, RandomBrowsingKeepsTheSelectionListedAndTheButtonsTrue)
{
    userFolder().createDirectory();
    // Two user files, one 32 times as long as the other, give the region controls different
    // material.
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Long Pad.wav"), 32 * 2048));
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Short Saw.wav"), 2048));
    KorvaneAudioProcessor processor;
    KorvaneWavetableBrowser browser (processor);
    browser.setSize (1600, 915);
    browser.setVisible (true);
    // Answers no at once, so the delete path runs without a dialog and without removing a file.
    browser.askToDelete = [] (const juce::String&, std::function<void (bool)> answer) { answer (false); };
    juce::Random random (0x77617665);
    const char* const words[] { "a", "Pad", "s", " ", "zz", "CORE", "" };

    for (int event = 0; event < 400; ++event)
    {
        switch (random.nextInt (8))
        {
            case 0:
                // The false suppresses the editor's change message, so the list is refreshed by
                // hand.
                browser.getSearchEditor().setText (words[random.nextInt (7)], false);
                browser.refreshList();
                break;
            case 1:
                browser.getSourceSelector().setSelectedId (1 + random.nextInt (3), juce::sendNotificationSync);
                break;
            case 2:
                // nextInt needs an upper limit above zero, and the filter can leave the list
                // empty.
                if (browser.getNumRows() > 0)
                    browser.getList().selectRow (random.nextInt (browser.getNumRows()));
                break;
            case 3:
            {
                // Start and end move independently, so a start may be asked to go beyond the end.
                auto& slider = random.nextBool() ? browser.getRegionStartSlider() : browser.getRegionEndSlider();
                if (slider.isEnabled())
                    slider.setValue (random.nextDouble() * 100.0, juce::sendNotificationSync);
                break;
            }
            case 4:
                // Runs for about one event in 48, some eight times in all, which keeps the number
                // of new regions small.
                if (random.nextInt (6) == 0)
                    browser.createRegionFromSelection();
                break;
            case 5:
                // Gives -1 to 4, so it also tries numbers just outside the oscillators 0 to 3
                // checked below.
                browser.setTargetOscillator (random.nextInt (6) - 1);
                if (browser.getLoadButton().isEnabled())
                    browser.loadSelectedWavetable();
                break;
            case 6:
                browser.confirmDeleteSelected();
                if (random.nextInt (10) == 0)
                    browser.rescanLibrary();
                break;
            default:
                // The picture is thrown away. The point is to paint the browser in whatever state
                // the events have left it.
                browser.updateAuditionButton();
                (void) kvane::test::paintToImage (browser, 0.5f);
                break;
        }

        const auto& ids = browser.getVisibleIds();
        const auto& selected = browser.getSelectedId();
        // An empty selection is allowed, but a selected id must be among the rows the filter still
        // lists.
        ASSERT_TRUE (selected.isEmpty() || std::find (ids.begin(), ids.end(), selected) != ids.end())
            << "event " << event;
        // Equality checks both directions: the button may not be on without a bank and a
        // selection, nor off when both are there.
        ASSERT_EQ (browser.getLoadButton().isEnabled(), browser.getPreviewBank() != nullptr && selected.isNotEmpty())
            << "event " << event;
        // findEntry can give null, for which Delete must be off. It is on only for entries of kind
        // 1.
        const auto* entry = processor.getWavetableLibrary().findEntry (selected);
        ASSERT_EQ (browser.getDeleteButton().isEnabled(), entry != nullptr && entry->kind == 1) << "event " << event;
        ASSERT_EQ (browser.getRegionStartSlider().isEnabled(), browser.getSourceOverview().valid) << "event " << event;
        // Whatever was loaded or refused, each oscillator must still have a bank.
        for (int osc = 0; osc < 4; ++osc)
            ASSERT_NE (processor.getOscillatorWavetableBank (osc), nullptr);
    }
    processor.stopWavetableAudition();
}
