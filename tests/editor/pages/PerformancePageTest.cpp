/*
 * Works the PERFORMANCE page through its own controls and checks what reaches the processor, the
 * parameters and the undo history; the layout and text functions are tested without an editor. The
 * route tests write routes as parameters with routeMacro and then call selectMacro, which makes
 * the page read them. Parameter names and labels count routes from 1, while selectedMacroRoute and
 * the processor's range calls count from 0, so MOD 2 is index 1. Where steps are counted, the
 * history is emptied just before the action. Learns and countdowns are driven by hand, by flushing
 * the pending update or running a refresh tick.
 */
#include "PerformanceTestSupport.h"
#include "../EditorTestSupport.h"

#include "editor/pages/performance/MacroAssignments.h"
#include "editor/pages/performance/PerformanceLayout.h"

using kvane::test::PageEditor;
namespace perf = kvane::editor::performance;

namespace
{
// Route n (1-64) driven by macro m (0-7) to synth destination d.
void routeMacro (PageEditor& page, int n, int macro, int destination, float amount = 50.0f)
{
    const auto stem = "mod" + juce::String (n);
    // Macro sources are numbered in a row from 8, so macro 0 writes 8 and macro 4 writes 12. The
    // tests further down compare against these plain numbers.
    page.setPlain (stem + "Source", (float) perf::macroSourceNumber (macro));
    page.setPlain (stem + "Destination", (float) destination);
    page.setPlain (stem + "Amount", amount);
    page.setPlain (stem + "Enabled", 1.0f);
}

void selectMacro (PageEditor& page, int macro)
{
    // The selector's ids start at 1, as id 0 means no selection in a combo box.
    page.editor->getPerformanceControls().selector.setSelectedId (macro + 1, juce::sendNotificationSync);
    // Selecting the macro already shown changes nothing; the list is read again.
    page.editor->refreshMacroAssignments (true);
}
} // namespace

TEST (PerformanceLayout, MacroCellsAreTwoRowsOfFourAndTheSecondFrameFollowsTheMode)
{
    struct Case
    {
        int macro;
        juce::Rectangle<int> dial, learn, clear, readout;
    };
    // The corners of the grid are enough to pin both steps. Columns are 240 apart, so macro 3
    // starts at 52 + 3 * 240 = 772, and the second row lies 245 lower, at 152 + 245 = 397. LEARN
    // and CLEAR stand side by side with a gap of 4 (54 + 104 + 4 = 162).
    const Case cases[] = {
        { 0, { 52, 152, 216, 118 }, { 54, 272, 104, 26 }, { 162, 272, 104, 26 }, { 52, 300, 216, 28 } },
        { 3, { 772, 152, 216, 118 }, { 774, 272, 104, 26 }, { 882, 272, 104, 26 }, { 772, 300, 216, 28 } },
        { 4, { 52, 397, 216, 118 }, { 54, 517, 104, 26 }, { 162, 517, 104, 26 }, { 52, 545, 216, 28 } },
        { 7, { 772, 397, 216, 118 }, { 774, 517, 104, 26 }, { 882, 517, 104, 26 }, { 772, 545, 216, 28 } },
    };
    for (const auto& c : cases)
    {
        const auto cell = perf::macroCell (c.macro);
        EXPECT_EQ (cell.dial, c.dial) << c.macro;
        EXPECT_EQ (cell.learn, c.learn) << c.macro;
        EXPECT_EQ (cell.clear, c.clear) << c.macro;
        EXPECT_EQ (cell.readout, c.readout) << c.macro;
        // The caption is a strip 24 high directly on top of the dial and as wide. For macro 0 it
        // runs from y = 128 to 152.
        EXPECT_EQ (cell.caption, c.dial.withY (c.dial.getY() - 24).withHeight (24)) << c.macro;
    }
    // The same frame changes its title with the mode, so the index of a section must mean the same
    // in both.
    EXPECT_EQ (perf::sections (true)[1].title, "EDIT ASSIGNMENTS");
    EXPECT_EQ (perf::sections (false)[1].title, "MACRO ROUTES");
    EXPECT_EQ (perf::sections (false)[3].bounds, juce::Rectangle<int> (460, 645, 1120, 210));
}

TEST (PerformancePage, PlayModeShowsTheSummaryAndEditModeTheEditControls)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    // Controls that exist once per macro are represented by one of their number, each time a
    // different one.
    const std::vector<juce::Component*> editOnly { &p.colour, &p.name, &p.routes, &p.minSlider, &p.maxSlider, &p.curveType,
                                                   &p.curveSlider, &p.assignTarget, &p.showInMatrix, &p.removeRoute,
                                                   &p.resetValue, &p.clearAssignments, &p.routeStatus, &p.learnButtons[4],
                                                   &p.clearCcButtons[7] };
    const std::vector<juce::Component*> both { &p.macroDials[0], &p.ccReadouts[5], &p.selector, &p.macroCaption,
                                               &p.midiChoices[0], &p.midiDials[2], &p.learnModCc, &p.mpeNote };
    // Play mode comes twice, so that leaving edit mode is tested as well as entering it.
    for (const bool edit : { false, true, false })
    {
        // Setting the toggle without a notification and then calling onClick runs the handler
        // exactly once, with the new state already in place.
        p.configure.setToggleState (edit, juce::dontSendNotification);
        p.configure.onClick();
        EXPECT_EQ (p.configure.getButtonText(), edit ? "DONE / PLAY MACROS" : "EDIT ASSIGNMENTS");
        EXPECT_EQ (p.summary.isVisible(), ! edit);
        for (auto* c : editOnly)
            EXPECT_EQ (c->isVisible(), edit) << c->getComponentID() << " edit " << edit;
        for (auto* c : both)
            EXPECT_TRUE (c->isVisible()) << c->getComponentID();
        // The background keeps its place and its id in both modes, so switching must not replace
        // it.
        EXPECT_EQ (page.editor->getPageBackgrounds()[5].getComponentID(), "macro.background");
    }
    // Checked after the loop has ended in play mode. The clear button is hidden by then but keeps
    // its bounds.
    EXPECT_EQ (p.macroDials[4].getBounds(), juce::Rectangle<int> (52, 397, 216, 118));
    EXPECT_EQ (p.clearAssignments.getBounds(), juce::Rectangle<int> (1392, 497, 163, 36));
}

TEST (PerformancePage, MacroNamesAreTrimmedToTwentyFourAndEachRenameIsOneStep)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    selectMacro (page, 2);
    struct Case
    {
        juce::String typed, stored;
    };
    // The second name has 30 characters and is cut after the X, the 24th. A name of blanks is
    // empty once trimmed and falls back to the macro's default. The last one has letters of more
    // than one byte and must come through whole.
    const Case cases[] = {
        { "  Lead Sweep  ", "Lead Sweep" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "   ", "Macro 3" },
        { juce::String::fromUTF8 ("Ф\xc3\xa9ltro"), juce::String::fromUTF8 ("Ф\xc3\xa9ltro") },
    };
    for (const auto& c : cases)
    {
        page.forgetHistory();
        // setText does not pass the editor's input filter, so the long name reaches the Return
        // handler uncut and the handler's own limit is what is tested here.
        p.name.setText (c.typed, false);
        p.name.onReturnKey();
        EXPECT_EQ (page.processor.getMacroName (2), c.stored) << c.typed;
        // The caption and the selector must follow the rename without a refresh being called.
        EXPECT_EQ (p.macroCaptions[2].getText(), c.stored);
        EXPECT_EQ (p.selector.getItemText (2), c.stored);
        const auto steps = page.stepNames();
        if (c.stored != "Macro 3")
            EXPECT_EQ (steps, juce::StringArray ("Rename macro")) << c.typed;
    }
    // Typing stops at the 24th character.
    p.name.setText ({}, false);
    // Inserting at the caret does pass the input filter, unlike setText, so this tests the limit
    // on typing by itself.
    p.name.insertTextAtCaret ("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ (p.name.getText().length(), perf::maxMacroNameLength);
}

TEST (PerformancePage, ColoursFollowTheThemeAndTheCaptions)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    selectMacro (page, 1);
    // Pairs of item id and colour index, the id being one higher. Macro 1's caption must take the
    // colour at once.
    for (const auto& [id, index] : { std::pair { 8, 7 }, { 1, 0 }, { 4, 3 } })
    {
        p.colour.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (page.processor.getMacroColour (1), index);
        EXPECT_EQ (p.macroCaptions[1].findColour (juce::Label::textColourId), page.editor->getMacroDisplayColour (index));
    }
    const auto palette = kvane::ui::themePalette (0);
    EXPECT_EQ (perf::macroDisplayColour (palette, 3), palette.accent4);  // Blue skips the alert accent
    EXPECT_EQ (perf::macroDisplayColour (palette, 7), palette.textPrimary);
    // An index beyond the end gives the last colour and a negative one the first, so a stored
    // value out of range still has a colour to show.
    EXPECT_EQ (perf::macroDisplayColour (palette, 12), palette.textPrimary);
    EXPECT_EQ (perf::macroDisplayColour (palette, -1), palette.accent0);
}

TEST (PerformanceAssignments, SummaryAndStatusTexts)
{
    // An empty list gives the hint text in place of a count.
    const auto none = perf::summaryText ("Bass Drive", {});
    EXPECT_EQ (none, "Bass Drive\n\nNo assigned targets.\n\nTurn the macros to play.\n"
                     "Choose EDIT ASSIGNMENTS to change targets, ranges, names, colours or MIDI Learn.");
    std::vector<perf::RouteItem> ten;
    for (int n = 1; n <= 10; ++n)
        ten.push_back ({ n, "MOD " + juce::String (n) });
    const auto lines = juce::StringArray::fromLines (perf::summaryText ("M", ten));
    EXPECT_EQ (lines[2], "Assigned targets: 10");
    EXPECT_EQ (lines[4], "MOD 1");
    EXPECT_EQ (lines[11], "MOD 8");
    EXPECT_EQ (lines[12], "+ 2 more routes");

    // The limits come in as fractions and are printed as percentages, 0.5 as 50.00%.
    EXPECT_EQ (perf::routeStatusText (3, "Filter1 Cutoff", 0.0f, 0.5f, 0, 2),
               "EDITING MOD 3 -> Filter1 Cutoff  |  MIN 0.00%  MAX 50.00%  Linear  |  2 ASSIGNMENTS");
    // INVERTED follows from the minimum lying above the maximum, here 80 over 20. A count of one
    // drops the plural.
    EXPECT_EQ (perf::routeStatusText (1, "Amp Level", 0.8f, 0.2f, 2, 1),
               "EDITING MOD 1 -> Amp Level  |  MIN 80.00%  MAX 20.00%  S-Curve  INVERTED  |  1 ASSIGNMENT");

    struct CurveCase
    {
        float mode, curve;
        int type;
    };
    // The mode is looked at first: 1 and 3 both mean S-curve, whatever the curve amount. Otherwise
    // the amount decides, and one as small as 0.0005 still counts as linear. A mode of -1 behaves
    // like 0, so a curve of 10 is exponential.
    for (const auto& c : { CurveCase { 0, 0, 0 }, { 0, 0.0005f, 0 }, { 0, -20, 1 }, { 1, 0, 2 }, { 3, 10, 2 }, { -1, 10, 1 } })
        EXPECT_EQ (perf::curveTypeOf (c.mode, c.curve), c.type) << c.mode << " " << c.curve;
}

TEST (PerformanceAssignments, TheRouteListHoldsTheMacrosConfiguredRoutes)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    routeMacro (page, 2, 1, 3);
    routeMacro (page, 5, 1, 33);
    routeMacro (page, 6, 1, 0);   // no target: not listed
    routeMacro (page, 7, 2, 3);   // another macro
    // A bypassed route still belongs to the macro. It must stay in the list, marked, and not drop
    // out like the route without a target.
    page.setPlain ("mod5Enabled", 0.0f);
    selectMacro (page, 1);
    ASSERT_EQ (p.routes.getNumItems(), 2);
    // The item id is the route number itself, which is why choosing id 5 below selects index 4.
    EXPECT_EQ (p.routes.getItemId (0), 2);
    EXPECT_EQ (p.routes.getItemText (0), "MOD 2  /  Filter1 Cutoff");
    EXPECT_EQ (p.routes.getItemText (1), "MOD 5  /  Amp Level  [BYPASSED]");
    // With nothing selected before, the first listed route is taken.
    EXPECT_EQ (p.selectedMacroRoute, 1);
    EXPECT_EQ (p.minSlider.getValue(), 0.0);
    // No range has been stored for this route, so the sliders show 0 up to its amount of 50.
    EXPECT_EQ (p.maxSlider.getValue(), 50.0);
    EXPECT_TRUE (p.routeStatus.getText().startsWith ("EDITING MOD 2 -> Filter1 Cutoff"));
    EXPECT_TRUE (p.summary.getText().contains ("Assigned targets: 2"));

    // The selection survives while its route stays listed, else the first takes over.
    p.routes.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (p.selectedMacroRoute, 4);
    page.editor->refreshMacroAssignments (true);
    EXPECT_EQ (p.selectedMacroRoute, 4);
    // Taking the source away removes route 5 from the macro, and the selection has to move to a
    // route that is still listed.
    page.setPlain ("mod5Source", 0.0f);
    page.editor->refreshMacroAssignments (true);
    EXPECT_EQ (p.selectedMacroRoute, 1);
    EXPECT_EQ (p.routes.getNumItems(), 1);
}

TEST (PerformanceAssignments, LearnClearRangeAndCurveAreEachOneNamedStep)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    routeMacro (page, 1, 1, 3, 50.0f);
    selectMacro (page, 1);
    ASSERT_EQ (p.selectedMacroRoute, 0);

    // The act performs the edit, the check looks at its effect, and the step is the name the undo
    // history must show for it.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String step;
        std::function<void()> check;
    };
    // The cases build on one another: clear removes the controller that learn has set, max starts
    // from the minimum set before it, and s-curve keeps the curve of 50 left by exponential. They
    // cannot be reordered freely.
    const Case cases[] = {
        { "learn",
          [&] {
              p.learnButtons[1].onClick();
              EXPECT_EQ (p.ccReadouts[1].getText(), "Waiting for MIDI CC...");
              EXPECT_EQ (p.learnButtons[1].getButtonText(), "MOVE CC...");
              // What the processor does when a controller arrives.
              page.processor.cancelMacroMidiLearn();
              // The parameter is one above the controller number, so 22 reads as CC 21. The wait
              // is ended before this write, because a change made while the processor still waits
              // does not count as a learn.
              page.processor.setParameterValue ("macro2CC", 22.0f);
              page.processor.setParameterValue ("macro2", 40.0f);
              // Runs the pending asynchronous update at once, so the test does not depend on the
              // message loop.
              p.learnStep->handleUpdateNowIfNeeded();
          },
          "Learn Macro 2 MIDI CC",
          [&] {
              page.editor->refreshMacroLearnControls();
              EXPECT_EQ (page.processor.getMacroMidiCc (1), 21);
              EXPECT_EQ (p.ccReadouts[1].getText(), "MIDI CC 21");
          } },
        { "clear", [&] { p.clearCcButtons[1].onClick(); }, "Clear Macro 2 MIDI CC",
          [&] { EXPECT_EQ (page.processor.getMacroMidiCc (1), -1); } },
        { "min", [&] { p.minSlider.setValue (10.0, juce::sendNotificationSync); }, "Macro route range",
          [&] {
              // The first edit of a limit turns the amount of 50 into an explicit range. The
              // minimum is now 0.1 and the maximum stays 0.5, and the amount parameter becomes
              // their distance, 40.
              const auto range = page.processor.getMacroRouteRange (0);
              EXPECT_TRUE (range.enabled);
              EXPECT_NEAR (range.minimum, 0.1f, 1e-5f);
              EXPECT_NEAR (range.maximum, 0.5f, 1e-5f);
              EXPECT_NEAR (page.plain ("mod1Amount"), 40.0f, 0.01f);
          } },
        { "max", [&] { p.maxSlider.setValue (-30.0, juce::sendNotificationSync); }, "Macro route range",
          [&] {
              // A maximum of -0.3 lies below the minimum of 0.1, which the status line must report
              // as inverted.
              EXPECT_NEAR (page.processor.getMacroRouteRange (0).maximum, -0.3f, 1e-5f);
              EXPECT_TRUE (p.routeStatus.getText().contains ("INVERTED"));
          } },
        { "exponential", [&] { p.curveType.setSelectedItemIndex (1, juce::sendNotificationSync); }, "Macro route curve",
          [&] {
              // The curve was 0, which would still be linear, so choosing exponential has to
              // supply an amount of its own, 50.
              EXPECT_NEAR (page.plain ("mod1Curve"), 50.0f, 0.01f);
              EXPECT_EQ (page.plain ("mod1CurveMode"), 0.0f);
              EXPECT_TRUE (page.editor->getEnablement().isAllowed (p.curveSlider));
          } },
        { "s-curve", [&] { p.curveType.setSelectedItemIndex (2, juce::sendNotificationSync); }, "Macro route curve",
          [&] {
              EXPECT_NEAR (page.plain ("mod1Curve"), 50.0f, 0.01f);
              EXPECT_EQ (page.plain ("mod1CurveMode"), 1.0f);
          } },
        { "curve", [&] { p.curveSlider.setValue (-25.0, juce::sendNotificationSync); }, "Macro route curve",
          [&] { EXPECT_NEAR (page.plain ("mod1Curve"), -25.0f, 0.01f); } },
        { "linear", [&] { p.curveType.setSelectedItemIndex (0, juce::sendNotificationSync); }, "Macro route curve",
          [&] {
              // Linear clears both the amount and the mode. The curve slider has nothing left to
              // act on and is no longer allowed.
              EXPECT_EQ (page.plain ("mod1Curve"), 0.0f);
              EXPECT_EQ (page.plain ("mod1CurveMode"), 0.0f);
              EXPECT_FALSE (page.editor->getEnablement().isAllowed (p.curveSlider));
          } },
        { "reset value", [&] { p.resetValue.onClick(); }, "Reset macro value", [&] { EXPECT_EQ (page.plain ("macro2"), 0.0f); } },
    };
    for (const auto& c : cases)
    {
        // Emptied before the foreign edit below, so that edit and the case's own step are the only
        // two expected.
        page.forgetHistory();
        // An edit left open elsewhere (a host, another control) must not swallow the step.
        page.processor.getUndoManager().beginNewTransaction ("Somebody else's edit");
        // Flips between -12 and 0, so the value changes on each pass and the foreign transaction
        // is not left empty.
        page.setPlain ("masterGain", page.plain ("masterGain") > -6.0f ? -12.0f : 0.0f);
        c.act();
        c.check();
        const auto steps = page.stepNames();
        ASSERT_GE (steps.size(), 1) << c.what;
        // The case's step has to be the last one and stand apart from the foreign edit. A count of
        // one would mean that it was merged into that edit, and three that it was split.
        EXPECT_EQ (steps[steps.size() - 1], c.step) << c.what;
        EXPECT_EQ (steps.size(), 2) << c.what << ": " << steps.joinIntoString (", ");
    }

    // A learn's step undoes the controller it learned and nothing else.
    page.forgetHistory();
    p.learnButtons[3].onClick();
    page.processor.cancelMacroMidiLearn();
    page.processor.setParameterValue ("macro4CC", 8.0f);
    p.learnStep->handleUpdateNowIfNeeded();
    // One undo must bring the controller back to none, which reads as -1.
    page.processor.getUndoManager().undo();
    EXPECT_EQ (page.processor.getMacroMidiCc (3), -1);
    // A change while the processor still waits, or later by an undo, is no learn.
    page.forgetHistory();
    p.learnButtons[3].onClick();
    // The wait has not been cancelled here, so the change must not be taken for the learned
    // controller.
    page.processor.setParameterValue ("macro4CC", 30.0f);
    p.learnStep->handleUpdateNowIfNeeded();
    EXPECT_FALSE (page.stepNames().contains ("Learn Macro 4 MIDI CC"));
    // A learn the processor gave up is forgotten, so a later change is no learn either.
    page.processor.cancelMacroMidiLearn();
    page.editor->refreshMacroLearnControls();
    page.editor->refreshMacroLearnControls();
    page.forgetHistory();
    // Differs from the 30 written before, so the parameter really changes and the step is tested
    // for the right reason.
    page.processor.setParameterValue ("macro4CC", 40.0f);
    p.learnStep->handleUpdateNowIfNeeded();
    EXPECT_FALSE (page.stepNames().contains ("Learn Macro 4 MIDI CC"));

    // The modulation controller's learn is named the same way.
    page.forgetHistory();
    p.learnModCc.onClick();
    EXPECT_EQ (p.learnModCc.getButtonText(), "MOVE CC...");
    EXPECT_EQ (p.modCcReadout.getText(), "Waiting for CC");
    page.processor.cancelModulationCcLearn();
    // This parameter holds the controller number itself: 74 reads as CC 74, unlike the macros'
    // parameters, which are one higher.
    page.processor.setParameterValue ("modMidiCcNumber", 74.0f);
    p.learnStep->handleUpdateNowIfNeeded();
    EXPECT_EQ (page.stepNames(), juce::StringArray ("Learn modulation MIDI CC"));
    page.editor->refreshMacroLearnControls();
    EXPECT_EQ (p.modCcReadout.getText(), "Source: CC 74");
}

TEST (PerformanceAssignments, CurveEditsLeaveARouteThatNoLongerBelongsToTheMacroAlone)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    routeMacro (page, 3, 0, 3);
    selectMacro (page, 0);
    ASSERT_EQ (p.selectedMacroRoute, 2);
    // The matrix gives the route to LFO 1; the page has not refreshed yet.
    page.setPlain ("mod3Source", 1.0f);
    // Drops the step made by the change of source, so the history must still be empty after the
    // three edits below.
    page.forgetHistory();
    // The page still has route index 2 selected, so the handlers have to look at the route's
    // current source before they write.
    p.curveType.setSelectedItemIndex (2, juce::sendNotificationSync);
    p.curveSlider.setValue (70.0, juce::sendNotificationSync);
    p.minSlider.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (page.plain ("mod3Curve"), 0.0f);
    EXPECT_EQ (page.plain ("mod3CurveMode"), 0.0f);
    // The range is checked too, because the minimum slider writes through a different call than
    // the curve controls.
    EXPECT_FALSE (page.processor.getMacroRouteRange (2).enabled);
    EXPECT_TRUE (page.stepNames().isEmpty());
}

TEST (PerformanceAssignments, ClearAssignmentsAsksFirstAndRemovesExactlyTheMacrosRoutes)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    for (const int n : { 2, 9, 40 })
        routeMacro (page, n, 4, 3);
    // A neighbour that belongs to macro index 5. It shares the destination, so only the source can
    // tell it from the routes to be removed.
    routeMacro (page, 10, 5, 3);
    // Index 8 is route 9, one of the three to be cleared, so its range must go as well.
    page.processor.setMacroRouteRange (8, 0.2f, 0.6f, true);
    selectMacro (page, 4);
    page.forgetHistory();

    p.clearAssignments.onClick();
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");
    // The first click only asks: route 9 still has source 12, which is macro index 4.
    EXPECT_EQ (page.plain ("mod9Source"), 12.0f);
    p.clearAssignments.onClick();
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CLEAR ASSIGNMENTS");
    for (const int n : { 2, 9, 40 })
    {
        EXPECT_EQ (page.plain ("mod" + juce::String (n) + "Source"), 0.0f) << n;
        EXPECT_EQ (page.plain ("mod" + juce::String (n) + "Destination"), 0.0f) << n;
    }
    EXPECT_FALSE (page.processor.getMacroRouteRange (8).enabled);
    EXPECT_EQ (page.plain ("mod10Source"), 13.0f);
    // The removals are one step per route, so it takes three undos to bring all of them back.
    EXPECT_EQ (page.stepNames(), juce::StringArray ({ "Remove modulation route", "Remove modulation route", "Remove modulation route" }));
    EXPECT_EQ (p.routes.getNumItems(), 0);
    EXPECT_EQ (p.routeStatus.getText(), "No assignments. Use ASSIGN TARGET or choose this Macro in DRAG MOD.");
    // Both status lines report it: the matrix's and the editor's.
    EXPECT_EQ (page.editor->getModulationControls().matrix->getStatusLabel().getText(), "CLEARED 3 MACRO ROUTES");
    EXPECT_EQ (page.editor->getPresetToolbar().statusLabel.getText(), "CLEARED 3 MACRO ROUTES");
}

TEST (PerformanceAssignments, ChangingTheMacroDisarmsClearAssignments)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    routeMacro (page, 4, 6, 3);
    selectMacro (page, 0);
    // Arms the button while macro 0 is selected, which has no route of its own here.
    p.clearAssignments.onClick();
    ASSERT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");
    // Touching macro 7's dial makes it the edited macro.
    p.macroDials[6].onDragStart();
    // The button must be disarmed together with the change of macro. Otherwise a second click
    // meant for macro 0 would wipe the routes of the one just touched.
    EXPECT_EQ (p.selectedMacroIndex, 6);
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CLEAR ASSIGNMENTS");
    EXPECT_EQ (p.macroClearArmed, 0);
    p.clearAssignments.onClick();
    // That click was the first one for the new macro, so it only armed the button and route 4
    // keeps source 14.
    EXPECT_EQ (page.plain ("mod4Source"), 14.0f);
}

TEST (PerformanceAssignments, AnArmedClearCountsDownOneASlowRefreshPassAndEndsAtZero)
{
    PageEditor page;
    if (! kvane::test::showOnTestDisplay (*page.editor))
        GTEST_SKIP() << "no display";
    auto& p = page.editor->getPerformanceControls();
    routeMacro (page, 2, 0, 3);
    selectMacro (page, 0);
    // The page is brought to the front so that the slow pass serves it; hidden pages are left
    // alone by the refresh.
    page.editor->showPage (KorvaneAudioProcessorEditor::performancePageIndex);
    EXPECT_EQ (p.macroClearArmed, 0);
    // Each tick after more than 125 ms is a slow pass of the refresh.
    const auto slowPass = [&page] {
        juce::Thread::sleep (130);
        page.editor->runRefreshTick();
    };

    p.clearAssignments.onClick();
    // Thirty passes at no less than about 125 ms each leave the user just under four seconds or
    // more to confirm.
    EXPECT_EQ (p.macroClearArmed, 30);
    slowPass();
    EXPECT_EQ (p.macroClearArmed, 29);
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");

    // The last pass of the count disarms the button and its text; the count stays at 0.
    p.macroClearArmed = 1;
    // The count was set to 1 by hand to save waiting for 29 passes.
    slowPass();
    EXPECT_EQ (p.macroClearArmed, 0);
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CLEAR ASSIGNMENTS");
    slowPass();
    EXPECT_EQ (p.macroClearArmed, 0);
    // Running out of time must not clear anything: the route still has source 8, which is macro 0.
    EXPECT_EQ (page.plain ("mod2Source"), 8.0f);

    // Asking again starts a full count; the confirmation ends it.
    p.clearAssignments.onClick();
    EXPECT_EQ (p.macroClearArmed, 30);
    p.clearAssignments.onClick();
    // Confirming sets the count to 0 at once, so no later pass has anything left to disarm.
    EXPECT_EQ (p.macroClearArmed, 0);
    EXPECT_EQ (page.plain ("mod2Source"), 0.0f);
    // The window leaves the desktop while the editor is still alive, before the PageEditor goes
    // out of scope.
    page.editor->removeFromDesktop();
}

TEST (PerformancePage, TheMidiModeDecidesWhichMidiControlsMeanSomethingAndTheButtonsNavigate)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    const auto& enablement = page.editor->getEnablement();
    struct Case
    {
        int modeId;
        bool channel, mpe, pitchBend;
    };
    // Mode ids are one above the parameter value. The channel choice counts in mode 2 only, the
    // MPE controls in 3 and 4, and the pitch bend dial in 1 and 2, so no mode allows both pitch
    // bend and MPE.
    for (const auto& c : { Case { 1, false, false, true }, { 2, true, false, true }, { 3, false, true, false }, { 4, false, true, false } })
    {
        p.midiChoices[0].setSelectedId (c.modeId, juce::sendNotificationSync);
        EXPECT_EQ (page.plain ("midiInputMode"), (float) (c.modeId - 1));
        kvane::test::dispatchPendingMessages(); // no refresh: the rules follow the choice at once
        EXPECT_EQ (enablement.isAllowed (p.midiChoices[1]), c.channel) << c.modeId;
        EXPECT_EQ (enablement.isAllowed (p.midiChoices[2]), c.mpe) << c.modeId;
        EXPECT_EQ (enablement.isAllowed (p.midiDials[1]), c.mpe) << c.modeId;
        EXPECT_EQ (enablement.isAllowed (p.midiDials[2]), c.mpe) << c.modeId;
        EXPECT_EQ (enablement.isAllowed (p.midiDials[0]), c.pitchBend) << c.modeId;
    }

    // This macro has no route here, so the button has nothing to look for but still opens the
    // matrix view.
    p.showInMatrix.onClick();
    EXPECT_EQ (page.editor->getCurrentPage(), KorvaneAudioProcessorEditor::modulationPageIndex);
    EXPECT_EQ (page.editor->getModulationView(), 2);
    p.assignTarget.onClick();
    EXPECT_EQ (page.editor->getCurrentPage(), KorvaneAudioProcessorEditor::homePage);
}
