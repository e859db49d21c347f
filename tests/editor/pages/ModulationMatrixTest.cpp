/*
 * Checks the modulation matrix at three levels: the layout and verdict functions on their own, a
 * ModMatrixList built on a bare component, and the list inside the complete editor. The Matrix
 * fixture writes routes through the parameter tree and then empties the undo history, so the steps
 * a test reads afterwards come from the list's own actions. Tests work the list through its
 * filters, buttons and menu actions, and compare raw parameter values, visible routes, status text
 * and undo step names. Route indexes count from 0 here, while parameter IDs and shown numbers
 * count from 1.
 */
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/pages/modulation/ModMatrixLayout.h"
#include "editor/pages/modulation/ModMatrixList.h"
#include "editor/pages/modulation/ModMatrixVerdict.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/ThemePalette.h"

#include "../EditorTestSupport.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using kvane::modRouteParameterId;

juce::StringArray stepNames (juce::UndoManager& history) { return kvane::test::undoStepNames (history); }

using kvane::test::ScopedLanguage;

struct Matrix : ::testing::Test
{
    // Declaration order matters: tree is initialised from processor, and members are destroyed in
    // reverse, so the list goes before the view and the processor it was built on.
    KorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    juce::Component view;
    // Milliseconds handed to the list as its clock. A test moves time by changing this value
    // instead of waiting.
    double now = 1000.0;
    // Collects the texts passed to the transient status hook, oldest first; the hook's bool is
    // ignored.
    juce::StringArray transient;
    std::unique_ptr<ModMatrixList> list;

    Matrix()
    {
        view.setSize (1600, 915);
        ModMatrixList::Hooks hooks;
        // Both hooks capture the fixture by pointer, which holds because the fixture owns the
        // list. The clock hook reads now at each call, so later changes to it reach the list.
        hooks.clockMs = [this] { return now; };
        hooks.transientStatus = [this] (const juce::String& text, bool) { transient.add (text); };
        list = std::make_unique<ModMatrixList> (processor, view, std::move (hooks));
        // The copy flushes pending parameter values into the state tree and may record them as
        // undoable changes, so the history has to be cleared second.
        tree.copyState();
        processor.getUndoManager().clearUndoHistory();
    }

    // Route index 0-63, written as a host would (no undo step).
    void route (int index, int source, int destination, int fxTarget = 0, float amount = 50.0f)
    {
        // The enabled switch is not written and stays at its default, which the ACTIVE counts
        // below show to be on. An fxTarget of 0 means no FX target, and amount is in percent.
        kvane::RouteParameterWriter writer (tree);
        writer.set (modRouteParameterId (index + 1, "Source"), (float) source);
        writer.set (modRouteParameterId (index + 1, "Destination"), (float) destination);
        writer.set (modRouteParameterId (index + 1, "FxTarget"), (float) fxTarget);
        writer.set (modRouteParameterId (index + 1, "Amount"), amount);
        writer.finish();
        settle();
    }
    // What a host wrote stays out of the history.
    void settle()
    {
        // Without this flush the values would enter the state tree at some later point and could
        // then count as part of a step the test did not expect.
        tree.copyState();
        processor.getUndoManager().clearUndoHistory();
    }
    void setPlain (const juce::String& id, float value)
    {
        // The value is in the parameter's own units, such as 12 for a destination index, not in
        // the normalised 0 to 1 range.
        kvane::test::setPlainValue (tree, id, value);
        settle();
    }
    // Reads the live value, so no flush of the state tree is needed first. The suffix must name an
    // existing route parameter, because the tree returns a null pointer for an unknown ID.
    float raw (int index, const char* suffix) { return tree.getRawParameterValue (modRouteParameterId (index + 1, suffix))->load(); }
};
} // namespace

TEST (MatrixLayout, DetailsNarrowSourceDestinationAndAmountAndSwapStatusForDetails)
{
    using kvane::editor::MatrixColumn;
    using kvane::editor::matrixRowBounds;
    // Rows are 67 pixels apart, starting at y = 214: row 2 below is at 214 + 2 * 67 = 348.
    EXPECT_EQ (matrixRowBounds (MatrixColumn::source, 0, false), juce::Rectangle<int> (136, 214, 260, 30));
    EXPECT_EQ (matrixRowBounds (MatrixColumn::source, 0, true).getWidth(), 174);
    // With details on, the columns close up with gaps of 8: 136 + 174 + 8 = 318 for the
    // destination, then 318 + 247 + 8 = 573 for the amount.
    EXPECT_EQ (matrixRowBounds (MatrixColumn::destination, 2, true), juce::Rectangle<int> (318, 348, 247, 30));
    EXPECT_EQ (matrixRowBounds (MatrixColumn::amount, 7, true).getX(), 573);
    // The switch is 24 high in a row of 30, so it sits 3 lower than its neighbours: 214 + 67 + 3 =
    // 284.
    EXPECT_EQ (matrixRowBounds (MatrixColumn::enabled, 1, true), juce::Rectangle<int> (98, 284, 26, 24));
    // An empty rectangle means the column is not shown in this mode. Status gives up its place
    // when details are on, and via has none when they are off.
    EXPECT_TRUE (matrixRowBounds (MatrixColumn::status, 0, true).isEmpty());
    EXPECT_TRUE (matrixRowBounds (MatrixColumn::via, 0, false).isEmpty());
    EXPECT_EQ (matrixRowBounds (MatrixColumn::smoothing, 0, true), juce::Rectangle<int> (1234, 214, 280, 30));
    // Rows run from 0 to 7, so row 8 is the first one out of range and gets an empty rectangle
    // too.
    EXPECT_TRUE (matrixRowBounds (MatrixColumn::menu, 8, false).isEmpty());
    EXPECT_EQ (kvane::editor::matrixHeaderBounds (kvane::editor::MatrixHeader::curve, true).getWidth(), 173);
    EXPECT_TRUE (kvane::editor::matrixHeaderBounds (kvane::editor::MatrixHeader::via, false).isEmpty());
}

TEST (MatrixVerdict, EachRouteGetsOneVerdictAndCountsAtMostOneWarning)
{
    using kvane::editor::MatrixTextColour;
    // Fields not listed here keep the struct's defaults. The two special cases below start from
    // this and set their extra fields by hand.
    const auto values = [] (bool enabled, int source, int destination, int fxTarget, float amount, bool poly) {
        kvane::editor::MatrixRouteValues v;
        v.enabled = enabled;
        v.source = source;
        v.destination = destination;
        v.fxTarget = fxTarget;
        v.amount = amount;
        v.poly = poly;
        return v;
    };
    // With the macro range on, Min and Max decide the depth. Both are still 0 here, so the route
    // counts as zero depth in spite of its amount of 50.
    auto macroZero = values (true, 10, 3, 0, 50, false);
    macroZero.macroRangeEnabled = true;
    // A poly Via is no conflict here because the target is a synth destination; the FX case in the
    // table fails for a poly source. The curve alone is enough for "Details set".
    auto viaDetails = values (true, 6, 3, 0, 20, true);
    viaDetails.via = 5;
    viaDetails.viaPoly = true;
    viaDetails.curve = 10;

    struct Case
    {
        const char* what;
        kvane::editor::MatrixRouteValues route;
        const char* verdict;
        const char* status;
        MatrixTextColour numberColour;
        bool active, warning;
    } const cases[] {
        { "empty", values (true, 0, 0, 0, 0, false), "EMPTY", "Choose Source and Destination", MatrixTextColour::secondary, false, false },
        { "pitch bend twice", values (true, 22, 31, 0, 40, true), "P", "Warning: extra Pitch Bend contribution", MatrixTextColour::alert, true, true },
        { "poly LFO to FX", values (true, 1, 0, 2, 40, true), "CONFLICT", "Conflict: target needs Global Source / Via", MatrixTextColour::alert, false, true },
        { "bypassed", values (false, 6, 3, 0, 40, false), "OFF", "Bypassed", MatrixTextColour::secondary, false, false },
        { "macro range 0..0", macroZero, "ZERO", "Zero depth / Macro Min-Max", MatrixTextColour::accent, false, false },
        { "global", values (true, 6, 3, 0, 40, false), "G", "Global", MatrixTextColour::accent, true, false },
        { "via and details", viaDetails, "P", "Poly / Via Velocity / Details set", MatrixTextColour::accent, true, false },
    };
    for (const auto& c : cases)
    {
        const auto v = kvane::editor::judgeMatrixRoute (c.route);
        EXPECT_EQ (v.verdict, c.verdict) << c.what;
        EXPECT_EQ (v.statusText, c.status) << c.what;
        EXPECT_EQ (v.numberColour, c.numberColour) << c.what;
        EXPECT_EQ (v.countsActive, c.active) << c.what;
        EXPECT_EQ (v.countsWarning, c.warning) << c.what;
    }
    // The description is the reason sentence, two spaces, then source, target and the target's
    // rate in brackets.
    EXPECT_EQ (kvane::editor::routeDescription (kvane::editor::judgeMatrixRoute (macroZero)),
               "Macro route is configured but both Min and Max are 0%.  Macro 3 -> Filter1 Cutoff [control-rate target]");
    EXPECT_TRUE (kvane::editor::routeDescription (kvane::editor::judgeMatrixRoute (viaDetails)).contains ("Via is Poly"));
    {
        // The sentences, the names and the rate in the interface language.
        const ScopedLanguage german ("de");
        EXPECT_EQ (kvane::editor::routeDescription (kvane::editor::judgeMatrixRoute (macroZero)),
                   "Makro-Route ist eingerichtet, aber Min und Max sind 0%.  Makro 3 -> Filter 1 Cutoff [Ziel mit Kontrollrate]");
    }

    kvane::editor::MatrixSummary summary;
    for (const auto& c : cases)
        summary.add (kvane::editor::judgeMatrixRoute (c.route));
    // Active are the double pitch bend, the global route and the via route: one G and two P. The
    // warnings are the pitch bend and the conflict, so a route can be active and warn at once,
    // while a conflict warns without being active. Empty, bypassed and zero-depth routes add
    // nothing.
    EXPECT_EQ (summary.text(), "ACTIVE 3   G 1   P 2   WARN 2");
}

TEST_F (Matrix, RowTooltipsAreTheRoutesDescriptionInTheInterfaceLanguage)
{
    route (0, 6, 3, 0, 0.0f); // Mod Wheel -> Filter1 Cutoff at 0 %
    // These values must describe the same route as the parameters just written. The amount is left
    // at its default to match the 0 % above.
    kvane::editor::MatrixRouteValues values;
    values.enabled = true;
    values.source = 6;
    values.destination = 3;
    const ScopedLanguage german ("de");
    // The route was written before the language changed, so the row has to be refreshed to compose
    // its tooltips in German.
    list->refreshRouteEditor();
    const auto expected = kvane::editor::routeDescription (kvane::editor::judgeMatrixRoute (values));
    // Comparing the row with the expected text alone would also pass if both were still English,
    // so the German opening is checked separately.
    EXPECT_TRUE (expected.startsWith ("Route ist eingerichtet")) << expected;
    EXPECT_EQ (list->getRow (0).number.getTooltip(), expected);
    EXPECT_EQ (list->getRow (0).status.getTooltip(), expected);
}

TEST (MatrixInTheEditor, CaptionsAndColumnHeadersAreDimInEveryTheme)
{
    // The editor's own theme pass: every label back to the look-and-feel's
    // colour, then the change announced; the matrix's captions come out dim.
    KorvaneAudioProcessor processor;
    // The caller owns the editor that createEditorIfNeeded returns.
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
    editor->setModulationView (2);
    auto& controls = editor->getModulationControls();
    ASSERT_NE (controls.matrix, nullptr);
    std::vector<juce::Label*> captions;
    for (auto* child : controls.views[2].getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && (label->getText() == "MIDI CC" || label->getText() == "ROUTE BANK"))
            captions.push_back (label);
    // The two captions are found by their text, and the count makes sure that the colour loop
    // below does not run without them. The nine column headers are added next, which makes eleven
    // labels.
    ASSERT_EQ (captions.size(), 2u);
    for (int i = 0; i < 9; ++i)
        captions.push_back (&controls.matrix->getHeader (i));
    for (const int theme : { 0, 1, 7 })
    {
        editor->applyTheme (theme);
        const auto muted = kvane::ui::themePalette (theme).textMuted;
        // If the two colours were equal, the checks below would also pass for labels that merely
        // fall back to the look-and-feel.
        ASSERT_NE (muted, editor->getLookAndFeel().findColour (juce::Label::textColourId)) << theme << ": a plain label differs";
        for (auto* label : captions)
            EXPECT_EQ (label->findColour (juce::Label::textColourId), muted) << theme << " " << label->getText();
    }
    // JUCE expects the processor to be told before its editor is destroyed, and the editor must be
    // gone before the processor leaves scope.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST_F (Matrix, AnAssignedViewWithoutRoutesShowsNoMatchesAndHidesEveryRow)
{
    // View filter IDs are 1 for everything, 2 for assigned routes and 3 for warnings. The
    // synchronous notification runs the change handler before the next line reads the result.
    list->getViewFilter().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (list->getBankChoice().getNumItems(), 1);
    EXPECT_EQ (list->getBankChoice().getItemText (0), "NO MATCHES");
    EXPECT_TRUE (list->getEmptyLabel().isVisible());
    EXPECT_FALSE (list->getPreviousButton().isEnabled());
    EXPECT_FALSE (list->getNextButton().isEnabled());
    for (int r = 0; r < 8; ++r)
        EXPECT_FALSE (list->getRow (r).source.isVisible()) << r;
}

TEST_F (Matrix, NineRoutesMakeTwoBanksAndNextWrapsAround)
{
    // The routes lie at 0, 3, 6 and so on up to 24, so a position in the list differs from the
    // route index and a mix-up of the two would show.
    for (int i = 0; i < 9; ++i)
        route (i * 3, 6, 3);
    list->getViewFilter().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (list->getBankChoice().getNumItems(), 2);
    EXPECT_EQ (list->getBankChoice().getItemText (0), "1 - 8");
    // Bank names count matching routes, not route numbers: the ninth match is route 25.
    EXPECT_EQ (list->getBankChoice().getItemText (1), "9 - 9");
    list->getNextButton().onClick();
    EXPECT_EQ (list->getBank(), 1);
    EXPECT_EQ (list->getVisibleMatrixRoute (0), 24);
    // A row past the last match reports -1.
    EXPECT_EQ (list->getVisibleMatrixRoute (1), -1);
    // The number can carry a mark after a space, as in "2 !", so only the part before the space is
    // compared.
    EXPECT_EQ (list->getRow (0).number.getText().upToFirstOccurrenceOf (" ", false, false), "25");
    list->getNextButton().onClick();
    EXPECT_EQ (list->getBank(), 0);
}

TEST_F (Matrix, WarningsListsConflictsAndDoublePitchBendAndTheSummaryCountsThem)
{
    // Makes LFO 1 poly, which turns its route to an FX target into a conflict.
    setPlain ("lfo1Scope", 1);
    route (0, 22, 31);       // Pitch Bend -> All OSC Pitch
    route (1, 1, 0, 2);      // poly LFO 1 -> FX Slot 1 Output
    route (2, 6, 3);         // Mod Wheel -> Filter1 Cutoff
    list->getViewFilter().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (list->getVisibleRoutes(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (list->getRow (0).status.getText(), "Warning: extra Pitch Bend contribution");
    EXPECT_EQ (list->getRow (1).number.getText(), "2 !");
    // The summary covers the whole matrix and not just the filtered view: G 1 is route 3, which
    // the warnings filter hides. The conflict counts under WARN but not under ACTIVE.
    EXPECT_EQ (list->getStatusLabel().getText(), "ACTIVE 2   G 1   P 1   WARN 2");
}

TEST_F (Matrix, CopyFillsTheClipboardAndPasteDuplicateAndRemoveAreOneStepEach)
{
    route (0, 6, 0, 300, 40.0f);
    // Menu actions used here are 1 copy, 2 paste, 3 duplicate and 4 remove. The first argument is
    // the route's index, not its row.
    list->runRouteMenuAction (0, 1);
    EXPECT_TRUE (list->getClipboard().valid);
    EXPECT_EQ (list->getClipboard().fxTarget, 300.0f);
    EXPECT_TRUE (stepNames (processor.getUndoManager()).isEmpty());
    EXPECT_EQ (list->getStatusLabel().getText(), "COPIED MOD 1");

    // A stale destination under the FX target does not travel.
    setPlain (modRouteParameterId (1, "Destination"), 12);
    list->runRouteMenuAction (0, 1);
    list->runRouteMenuAction (5, 2);
    EXPECT_EQ (raw (5, "Destination"), 0.0f);
    // The wide parameter holds the target plus one, 300 + 1 = 301, and goes back to 0 when the
    // route is removed.
    EXPECT_EQ (raw (5, "FxTargetWide"), 301.0f);
    EXPECT_EQ (raw (5, "Amount"), 40.0f);
    list->runRouteMenuAction (0, 3); // duplicate into the first empty route, 2
    EXPECT_EQ (raw (1, "FxTargetWide"), 301.0f);
    list->runRouteMenuAction (5, 4);
    EXPECT_EQ (raw (5, "FxTargetWide"), 0.0f);
    EXPECT_EQ (raw (5, "Source"), 0.0f);
    // Oldest step first. Duplicating is recorded under the paste name, and neither copy appears.
    EXPECT_EQ (stepNames (processor.getUndoManager()),
               (juce::StringArray { "Paste modulation route", "Paste modulation route", "Remove modulation route" }));
    EXPECT_EQ (transient[transient.size() - 1], "REMOVED MOD 6");

    // A single undo has to bring the removed route back.
    processor.getUndoManager().undo();
    EXPECT_EQ (raw (5, "FxTargetWide"), 301.0f);
}

TEST_F (Matrix, RefusedPastesAndDuplicatesWriteNothing)
{
    setPlain ("lfo1Scope", 1);
    route (0, 1, 0, 5);
    list->runRouteMenuAction (0, 1);
    // Copying the conflicting route is allowed; the scope check comes when it is pasted.
    list->runRouteMenuAction (3, 2);
    EXPECT_EQ (list->getStatusLabel().getText(), "PASTE BLOCKED: FX rack targets are Global-only. Change Source/Via scope to Global.");
    EXPECT_EQ (raw (3, "FxTarget"), 0.0f);

    // Fills every slot, route 0 included, so the duplicate finds no empty route to go to.
    for (int i = 0; i < 64; ++i)
        route (i, 6, 3);
    list->runRouteMenuAction (4, 3);
    EXPECT_EQ (list->getStatusLabel().getText(), "DUPLICATE BLOCKED: ALL 64 ROUTES ARE OCCUPIED");
    // route() clears the history each time, so this covers the duplicate; the paste is covered by
    // the FxTarget check above.
    EXPECT_TRUE (stepNames (processor.getUndoManager()).isEmpty());

    // The message gives way to the summary after 3 s.
    now += 3001.0;
    // Moving the clock changes nothing by itself; the message is replaced at the next refresh.
    list->refreshRouteEditor();
    EXPECT_TRUE (list->getStatusLabel().getText().startsWith ("ACTIVE 64"));
}

TEST_F (Matrix, TheDestinationListWritesTheCombinedIndexAsOneStep)
{
    auto& destination = list->getRow (0).destination;
    // FX targets have the item ID target + 48, so 49 is FX target 1.
    destination.setSelectedId (49, juce::sendNotificationSync); // "FX Slot 1 Input"
    EXPECT_EQ (raw (0, "FxTarget"), 1.0f);
    EXPECT_EQ (raw (0, "Destination"), 0.0f);
    // This entry is a synth target stored in SynthTargetCode, with Destination left at 0. Choosing
    // it must also clear the FX target set just before, or the route would name two targets.
    destination.setSelectedId (46, juce::sendNotificationSync); // "Filter Stereo Spread"
    EXPECT_EQ (raw (0, "SynthTargetCode"), 1.0f);
    EXPECT_EQ (raw (0, "Destination"), 0.0f);
    EXPECT_EQ (raw (0, "FxTarget"), 0.0f);
    EXPECT_EQ (stepNames (processor.getUndoManager()),
               (juce::StringArray { "Change modulation destination", "Change modulation destination" }));
}

TEST_F (Matrix, SelectingAHiddenRouteResetsTheFiltersAndShowsItsBank)
{
    route (20, 6, 3);
    // The route's source is the Mod Wheel, so this filter hides it.
    list->getSourceFilter().setSelectedId (2, juce::sendNotificationSync); // LFO 1 only
    EXPECT_TRUE (list->getVisibleRoutes().empty());
    list->selectRoute (20);
    EXPECT_EQ (list->getSourceFilter().getSelectedId(), 1);
    EXPECT_EQ (list->getViewFilter().getSelectedId(), 1);
    // With both filters reset, position equals route index: 20 / 8 gives bank 2, and the remainder
    // 4 is the row.
    EXPECT_EQ (list->getBank(), 2);
    EXPECT_EQ (list->getVisibleMatrixRoute (4), 20);
}

TEST_F (Matrix, TheListIsNotRebuiltWhileARowSliderIsInUse)
{
    list->getViewFilter().setSelectedId (2, juce::sendNotificationSync);
    route (0, 6, 3);
    list->periodicRefresh();
    ASSERT_EQ (list->getVisibleRoutes().size(), 1u);

    auto& amount = list->getRow (0).amount;
    // An open text box counts as using the slider. A rebuild now could give the row to another
    // route in the middle of an edit.
    amount.showTextBox();
    ASSERT_TRUE (list->isMatrixRowInteractionActive());
    const int rebuilds = list->getRebuildCount();
    route (1, 6, 4);
    list->periodicRefresh();
    EXPECT_EQ (list->getRebuildCount(), rebuilds);
    EXPECT_EQ (list->getVisibleRoutes().size(), 1u);

    // Passing true discards the typed text, so closing the box does not write an amount.
    amount.hideTextBox (true);
    list->periodicRefresh();
    // The change held back during the edit is not lost: the next refresh makes up for it with
    // exactly one rebuild.
    EXPECT_EQ (list->getRebuildCount(), rebuilds + 1);
    EXPECT_EQ (list->getVisibleRoutes().size(), 2u);
    // Nothing changed: no rebuild.
    list->periodicRefresh();
    EXPECT_EQ (list->getRebuildCount(), rebuilds + 1);
}
